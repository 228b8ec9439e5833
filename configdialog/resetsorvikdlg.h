#pragma once

// "Reset My Sorvik": throws away indexing results of one Sorvik so that its
// server indexes again: the whole index and with it the configuration, the
// whole index, or only the files whose indexing timed out or failed (which
// a running server of version 2.01 or later can do). Asks before each reset.

#include "resources/strings.h"
#include "sharedsource/basedlg.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"

namespace cv::vek::rovo::configdialog {

class CResetSorvikDlg final : public sharedsource::ToBaseDlg<CNSFlexDialog>
{
    Q_OBJECT

public:
    static constexpr char16_t kHelpTopic[] = u"QPSKTK_RESET_MYSORVIK_DIALOG";

    // Takes a reference to sorvik; without one the dialog is not to be run.
    // Font and help come from SetHostSettings or the window around it.
    explicit CResetSorvikDlg(cv::rovo::ISorvik *sorvik, QWidget *parent = nullptr);

    bool HasNoSorvik() const { return !m_sorvik; }
    bool FilesResetSupported() const { return m_filesResetSupported; }

    struct Choices
    {
        bool indexAndConfiguration = false;
        bool index = true;
        bool timeoutFiles = true;
        bool failedFiles = true;

        bool operator==(const Choices &) const = default;
    };
    const Choices &Chosen() const { return m_choices; }

    bool OnInitDialog() override;

protected:
    bool DataExchange(bool save) override;
    // Asks and resets what was chosen; false keeps the dialog open (a
    // question declined, a file reset the server cannot do). A failed reset
    // is reported and closes the dialog.
    bool OnApply(std::uintptr_t applyContext) override;

private:
    void OnBoxClicked(int id, bool ticked);
    bool ResetSorvik(std::int32_t mode, resources::Str question);
    bool ResetFiles();

    krn::RefPtr<cv::rovo::ISorvik> m_sorvik;
    Choices m_choices;
    bool m_filesResetSupported = false;
};

} // namespace cv::vek::rovo::configdialog
