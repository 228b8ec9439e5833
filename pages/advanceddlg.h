#pragma once

// The browse and connection time-out of the Advanced page: the layer every
// Sorvik has. CMySKAdvancedDlg builds the page on it; each of its
// operations runs this layer's first.

#include "pages/integerinput.h"
#include "pages/propertypage.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"

#include <functional>

namespace sharedsource {
class ToSpinEdit;
}

namespace pages {

class CAdvancedDlg : public CPropertyPage
{
    Q_OBJECT

public:
    static constexpr std::uint32_t kMinTimeout = 3;
    static constexpr std::uint32_t kMaxTimeout = 9999;
    static constexpr std::uint32_t kDefaultBrowseTimeout = 5;

    // Font, help and prompts come from the window around the page.
    CAdvancedDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                 cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent = nullptr);

    // A time-out of 0 (not set) shows as its default.
    std::int32_t Reload() override;
    // A browse and connection time-out out of range is refused (after saying
    // so) with cv::vek::com::cErrCode 21; one the editor refuses is left
    // unchanged.
    bool SavePage() override;
    bool CanLeavePage() override;
    // The running server takes up a changed time-out at once.
    void AfterCommit(cv::rovo::ISorvik *sorvik) override;

    bool OnInitDialog() override;

protected:
    bool DataExchange(bool save) override;

    // Both time-outs in seconds as GetTimeouts answered them (0: not set).
    struct Timeouts
    {
        std::uint32_t browse = 0;
        std::uint32_t query = 0;
    };
    const Timeouts &LoadedTimeouts() const { return m_timeouts; }
    // The running server's index manager, or null; failures pass.
    static cv::krn::RefPtr<cv::rovo::IIndexManager> RunningServer(cv::rovo::ISorvik &sorvik);
    static void SetServiceTimeout(cv::rovo::IIndexManager &server, std::int32_t kind, std::uint32_t seconds);
    // Runs one call of the editor under the wait cursor; failures pass.
    template <typename Call>
    void Record(Call &&call)
    {
        RecordCall(std::function<void(cv::rovo::IConfigurationEditor &, std::int32_t *)>(std::forward<Call>(call)));
    }

    cv::rovo::IConfigurationView *View() const { return m_view.get(); }
    cv::rovo::IConfigurationEditor *Editor() const { return m_editor.get(); }
    sharedsource::ToSpinEdit &SpinEdit(int id) const;

    bool m_changed = false;

private:
    void RecordCall(const std::function<void(cv::rovo::IConfigurationEditor &, std::int32_t *)> &call);

    cv::krn::RefPtr<cv::rovo::IConfigurationView> m_view;
    cv::krn::RefPtr<cv::rovo::IConfigurationEditor> m_editor;
    Timeouts m_timeouts;
    IntegerInput m_loadedBrowse;
    IntegerInput m_browse;
};

} // namespace pages
