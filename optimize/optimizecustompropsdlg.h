#pragma once

// The Optimize Custom Properties dialog: which custom properties the
// server stores optimized, for each property level (file, channel group,
// channel) on a tab of its own. The user's changes go to the server's
// optimization editor on OK and are committed once; a host that waits for
// the server then sees the wait window until the server has applied them.
// Without a running server the dialog shows its error panel instead.

#include "optimize/optimizecustompropstab.h"
#include "serverlibs/searchareas.h"
#include "sharedsource/basedlg.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"
#include "sorvik/wstring.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace cv::vek::rovo::optimize {

class COptimizeCustomPropsDlg final : public sharedsource::ToBaseDlg<CNSFlexDialog>
{
    Q_OBJECT

public:
    static constexpr char16_t kHelpTopic[] = u"ROAM_SEARCH_OPTIMIZED_PROPERTIES";

    // The property levels, in the order of their tabs.
    enum class Level
    {
        File,
        ChannelGroup,
        Channel,
    };
    static constexpr Level kLevels[] = {Level::File, Level::ChannelGroup, Level::Channel};
    // "sorvik_root", "qdm_channelgroup", "qdm_channel".
    static std::u16string_view LevelKey(Level level);

    // Opens the Sorvik of connection at once and takes what the dialog
    // needs of its running server; what cannot be had stays absent and
    // shows as the error panel. Font and help come from SetHostSettings.
    COptimizeCustomPropsDlg(const krn::WString &connection, std::int32_t waitFlag, QWidget *parent = nullptr,
                            serverlibs::SorvikOpener open = serverlibs::ModuleSorvikOpener());
    ~COptimizeCustomPropsDlg() override;

    bool OnInitDialog() override;
    std::u16string HelpTopic() const override;

    // OK: the changes of every level written and committed once, then the
    // dialog closes, also after a failure, which the user is told of.
    void accept() override;
    // Every property of every level that is not optimized becomes optimized
    // (written on OK); the user is told how many.
    void OnOptimizeAll();
    // After the dialog shows: warns while indexing runs, else asks once
    // whether optimized properties no longer in the index become not optimized.
    void CheckIndex();

    bool IsErrorMode() const { return m_errorMode; }
    const std::u16string &ErrorCause() const { return m_errorCause; }
    // True once OK has committed changes.
    bool Committed() const { return m_committed; }
    COptimizeCustomPropsTab *Tab(Level level) const { return m_tabs[std::size_t(level)].get(); }
    const QString &LevelTitle(Level level) const { return m_titles[std::size_t(level)]; }
    sharedsource::ToTabCtrl &Tabs() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TakeServerObjects(const krn::WString &connection, const serverlibs::SorvikOpener &open);
    void ReadLevelTitles(cv::rovo::IIndexManager &indexManager);
    void AddTabs();
    void SelectFirstTabWithProperties();
    void EnterErrorMode();
    void AskAboutStaleProperties();
    bool ApplyAndCommit();

    std::int32_t m_waitFlag;
    QString m_sorvikName;
    krn::RefPtr<cv::rovo::IIndexManager> m_indexManager;
    krn::RefPtr<cv::rovo::IIndexStatus> m_indexStatus;
    krn::RefPtr<cv::rovo::IOptimizationEditor> m_editor;
    std::array<QString, std::size(kLevels)> m_titles;
    std::array<std::unique_ptr<COptimizeCustomPropsTab>, std::size(kLevels)> m_tabs;
    bool m_errorMode = false;
    std::u16string m_errorCause;
    std::int32_t m_errorCode = 0;
    bool m_checked = false;
    bool m_committed = false;
};

} // namespace cv::vek::rovo::optimize
