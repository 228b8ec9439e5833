/*
 * Builds the dialog that shows one tab per property level and writes the user's optimization
 * choices to the server. The constructor opens the Sorvik and takes the index manager, the index
 * status and the optimization editor, keeping an error cause instead when one cannot be had or a
 * call throws. OnInitDialog then either adds the tabs or switches to the error panel. After the
 * first show, CheckIndex runs queued. accept writes every tab's changes, commits once through the
 * editor, closes the dialog and, only after a commit, hands over to FollowTheServer.
 */
#include "optimize/optimizecustompropsdlg.h"

#include "optimize/sorvikdialogframe.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates/optimizecustomprops.h"
#include "serverlibs/failurereport.h"
#include "serverlibs/propertycalls.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/errorpanel.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/vekexception.h"
#include "sorvik/wstringqt.h"

#include <QPushButton>

namespace cv::vek::rovo::optimize {

namespace {

using krn::RefPtr;
using krn::WString;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using Level = COptimizeCustomPropsDlg::Level;

// Level values double as indices into m_titles and m_tabs; this holds because kLevels lists File,
// ChannelGroup, Channel in their enum order 0, 1, 2.
std::size_t IndexOf(Level level)
{
    return std::size_t(level);
}

// The names under which the property model knows the levels, in the order
// they are looked up.
struct ModelLevel
{
    const char16_t *name;
    Level level;
};
// Unlike LevelKey, the file level is looked up here as "file", not "sorvik_root".
constexpr ModelLevel kModelLevels[] = {
    {u"file", Level::File},
    {u"qdm_channel", Level::Channel},
    {u"qdm_channelgroup", Level::ChannelGroup},
};

// Only the first character is raised to upper case; an empty text is returned as it is.
QString Capitalised(const std::u16string &text)
{
    QString shown = QString::fromStdU16String(text);
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    return shown;
}

} // namespace

// Channel breaks out of the switch to the final return, so any value outside the enum also yields
// "qdm_channel".
std::u16string_view COptimizeCustomPropsDlg::LevelKey(Level level)
{
    switch (level) {
    case Level::File:
        return u"sorvik_root";
    case Level::ChannelGroup:
        return u"qdm_channelgroup";
    case Level::Channel:
        break;
    }
    return u"qdm_channel";
}

// The tabs grow in both directions, the Optimize All button keeps to the right edge and the error
// texts stretch sideways. Server objects are taken here so that OnInitDialog already knows whether
// to enter error mode.
COptimizeCustomPropsDlg::COptimizeCustomPropsDlg(const WString &connection, std::int32_t waitFlag, QWidget *parent,
                                                 serverlibs::SorvikOpener open)
    : ToBaseDlg(resources::kOptimizeCustomPropsTemplate, parent), m_waitFlag(waitFlag)
{
    using namespace resources;
    AddStandardButtonConstraints(true);
    AddConstraint(IDC_OPTIMIZE_TABS, NSFlexExpandRight, NSFlexExpandDown, true);
    AddConstraint(IDC_OPTIMIZE_ALL, NSFlexMoveRight, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_OPTIMIZE_ERROR_TEXT, NSFlexExpandRight, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_OPTIMIZE_ERROR_CAUSE, NSFlexExpandRight, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_OPTIMIZE_ERROR_ICON, NSFlexHorizontallyFixed, NSFlexVerticallyFixed, true);
    SetHelpTopic(kHelpTopic);
    TakeServerObjects(connection, open);
}

COptimizeCustomPropsDlg::~COptimizeCustomPropsDlg() = default;

// Each step returns at the first missing object with its own cause text. If GetOptimizationEditor
// or GetIndexStatus returns nothing, no cause is set here, yet OnInitDialog still enters error
// mode because it checks all three objects.
void COptimizeCustomPropsDlg::TakeServerObjects(const WString &connection, const serverlibs::SorvikOpener &open)
{
    // Whatever cannot be had stays absent; the dialog then shows its error panel.
    try {
        const RefPtr<cv::rovo::ISorvik> sorvik = open(connection);
        if (!sorvik) {
            m_errorCause = LoadString(Str::OptimizeNoSorvik).toStdU16String();
            return;
        }
        m_sorvikName = krn::ToQString(serverlibs::SorvikName(*sorvik));
        m_indexManager = serverlibs::GetIndexManager(*sorvik);
        if (!m_indexManager) {
            m_errorCause = LoadString(Str::OptimizeServerNotRunning).toStdU16String();
            return;
        }
        ReadLevelTitles(*m_indexManager);
        m_editor = serverlibs::GetOptimizationEditor(*m_indexManager);
        m_indexStatus = serverlibs::GetIndexStatus(*m_indexManager);
    } catch (const Exception &e) {
        m_errorCause = serverlibs::DescribeFailure(e);
        m_errorCode = e.Code();
    }
}

// Levels the model or translator does not provide keep an empty title. Exceptions are not caught
// here: they reach the catch in TakeServerObjects, before the editor and index status are taken,
// and so lead to error mode.
void COptimizeCustomPropsDlg::ReadLevelTitles(cv::rovo::IIndexManager &indexManager)
{
    const RefPtr<cv::rovo::IServerContext> context = serverlibs::GetServerContext(indexManager);
    const RefPtr<cv::rovo::IPropertyModel> model = context ? serverlibs::GetPropertyModel(*context) : nullptr;
    if (!model)
        return;
    const RefPtr<cv::rovo::ITranslator> translator =
        serverlibs::GetTranslator(*model, krn::FromQString(LoadString(Str::PropertyLanguage)));
    for (const ModelLevel &entry : kModelLevels) {
        const RefPtr<cv::rovo::ILevelDescription> level = serverlibs::GetLevel(*model, WString(entry.name));
        if (level && translator)
            m_titles[IndexOf(entry.level)] = krn::ToQString(serverlibs::GetDisplayName(*translator, *level));
    }
}

sharedsource::ToTabCtrl &COptimizeCustomPropsDlg::Tabs() const
{
    return sharedsource::GetControl<sharedsource::ToTabCtrl>(this, resources::IDC_OPTIMIZE_TABS);
}

bool COptimizeCustomPropsDlg::OnInitDialog()
{
    // The base initialisation runs first so that the controls exist before the button is
    // connected.
    ToBaseDlg::OnInitDialog();
    connect(&sharedsource::GetControl<QPushButton>(this, resources::IDC_OPTIMIZE_ALL), &QPushButton::clicked, this,
            &COptimizeCustomPropsDlg::OnOptimizeAll);
    ShowModuleIcon(*this, m_waitFlag);
    setWindowTitle(FormatString(Str::OptimizeTitle, DisplayName(m_sorvikName)));
    if (!m_indexManager || !m_indexStatus || !m_editor) {
        EnterErrorMode();
        return true;
    }
    AddTabs();
    SelectFirstTabWithProperties();
    return true;
}

// A tab whose AddTabPage returns a negative index is destroyed at the end of its iteration,
// leaving its slot empty; Tab() then returns null for that level and OnOptimizeAll does nothing.
void COptimizeCustomPropsDlg::AddTabs()
{
    sharedsource::ToTabCtrl &tabs = Tabs();
    for (Level level : kLevels) {
        auto tab = std::make_unique<COptimizeCustomPropsTab>(m_indexManager, m_indexStatus, m_editor,
                                                             WString(LevelKey(level)), &tabs);
        if (sharedsource::AddTabPage(tabs, *tab, m_titles[IndexOf(level)]) >= 0)
            m_tabs[IndexOf(level)] = std::move(tab);
    }
}

// When no tab has properties, the tab control keeps whatever tab it already shows.
void COptimizeCustomPropsDlg::SelectFirstTabWithProperties()
{
    for (Level level : kLevels) {
        if (COptimizeCustomPropsTab *tab = Tab(level); tab && tab->HasProperties()) {
            Tabs().setCurrentWidget(tab);
            return;
        }
    }
}

// m_errorMode is set first so that HelpTopic already answers with the error topic. The panel gets
// the text, cause and icon controls and, grouped apart, the tabs and the Optimize All button.
void COptimizeCustomPropsDlg::EnterErrorMode()
{
    using namespace resources;
    m_errorMode = true;
    serverlibs::RecordFailure(FailureKind::ErrorMode, m_errorCode, m_errorCause);
    sharedsource::ShowErrorPanel(*this,
                                 {IDC_OPTIMIZE_ERROR_TEXT,
                                  IDC_OPTIMIZE_ERROR_CAUSE,
                                  IDC_OPTIMIZE_ERROR_ICON,
                                  {IDC_OPTIMIZE_TABS, IDC_OPTIMIZE_ALL}},
                                 Capitalised(m_errorCause));
}

std::u16string COptimizeCustomPropsDlg::HelpTopic() const
{
    return m_errorMode ? std::u16string(kErrorHelpTopic) : std::u16string(kHelpTopic);
}

// Show events can repeat; m_checked limits the index check to the first one in the dialog's life.
void COptimizeCustomPropsDlg::showEvent(QShowEvent *event)
{
    ToBaseDlg::showEvent(event);
    if (m_checked)
        return;
    m_checked = true;
    // Once the dialog is on the screen, so that its questions have an owner to show over.
    QMetaObject::invokeMethod(this, &COptimizeCustomPropsDlg::CheckIndex, Qt::QueuedConnection);
}

// Nothing is checked in error mode. The wait cursor covers only the progress query, not the
// messages that follow.
void COptimizeCustomPropsDlg::CheckIndex()
{
    if (m_errorMode || !m_indexStatus)
        return;
    serverlibs::IndexingProgress progress;
    try {
        sharedsource::CWaitCursor busy;
        progress = serverlibs::GetIndexingProgress(*m_indexStatus);
    } catch (const Exception &) {
        // A server that cannot tell its progress gets neither the warning nor the question.
        return;
    }
    if (!progress.Completed()) {
        Ask(resources::WarningNotice(LoadString(Str::IndexingNotCompleted)));
        return;
    }
    AskAboutStaleProperties();
}

// The levels are visited as Channel, ChannelGroup, File, not in tab order. The question is asked
// at most once, on the first tab with stale properties, and its answer then applies to that tab
// and to every later one with stale properties; with none, the user is not asked.
void COptimizeCustomPropsDlg::AskAboutStaleProperties()
{
    bool asked = false;
    bool reset = false;
    for (Level level : {Level::Channel, Level::ChannelGroup, Level::File}) {
        COptimizeCustomPropsTab *tab = Tab(level);
        if (!tab || !tab->HasStaleOptimizedProperties())
            continue;
        if (!asked) {
            asked = true;
            reset = Ask(resources::WarningYesNo(LoadString(Str::StalePropertiesQuestion))) ==
                    sharedsource::MessageResult::Yes;
        }
        if (reset)
            tab->ResetStaleProperties();
    }
}

// The tab's ApplyChanges is called before testing written, so every tab writes even after an
// earlier one did; the reverse order would short-circuit. Commit runs only when some tab wrote
// something.
bool COptimizeCustomPropsDlg::ApplyAndCommit()
{
    sharedsource::CWaitCursor busy;
    bool written = false;
    for (Level level : kLevels) {
        if (COptimizeCustomPropsTab *tab = Tab(level))
            written = tab->ApplyChanges() || written;
    }
    if (!written)
        return false;
    serverlibs::Commit(*m_editor);
    return true;
}

// If ApplyAndCommit throws, the assignment never happens and m_committed stays false, so the
// failure is recorded and shown, the dialog still closes and FollowTheServer is skipped.
void COptimizeCustomPropsDlg::accept()
{
    if (!m_errorMode) {
        try {
            m_committed = ApplyAndCommit();
        } catch (const Exception &e) {
            serverlibs::RecordFailure(FailureKind::Failed, e);
            Ask(resources::ServerError(e, Str::OptimizeWriteError));
        }
    }
    done(sharedsource::kResultOk);
    if (m_committed)
        FollowTheServer(m_indexManager, m_waitFlag, LoadString(Str::OptimizingProperties), *this);
}

// All three tabs must exist, else this returns without a message. The counts are reported in the
// order channel, group, file; for example 3, 0 and 2 fill the formatted text, while three zeros
// give NoPropertiesAdded instead.
void COptimizeCustomPropsDlg::OnOptimizeAll()
{
    if (m_errorMode)
        return;
    for (const auto &tab : m_tabs) {
        if (!tab)
            return;
    }
    const int channel = Tab(Level::Channel)->OptimizeAll();
    const int group = Tab(Level::ChannelGroup)->OptimizeAll();
    const int file = Tab(Level::File)->OptimizeAll();
    const QString text = channel || group || file
                             ? FormatString(Str::PropertiesAddedForOptimization,
                                            {QString::number(channel), QString::number(group), QString::number(file)})
                             : LoadString(Str::NoPropertiesAdded);
    Ask(resources::ServerInformation(text));
}

} // namespace cv::vek::rovo::optimize
