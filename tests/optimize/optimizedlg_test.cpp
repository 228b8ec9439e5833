// The Optimize Custom Properties dialog on an in-memory server behind spies:
// its tabs, its error panel, the questions after it shows, OK with one
// commit and its failures, Optimize All, help, and the tab pages' toolbars
// and occurrence display.

#include "entry/errors/lasterror.h"
#include "optimize/optimizecustompropsdlg.h"
#include "resources/strings.h"
#include "resources/templates/optimizecustomprops.h"
#include "sharedsource/opendialoglist.h"
#include "sorvik/vekexception.h"
#include "support/fakepropertyserver.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"
#include "scriptedprompts.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace api = cv::rovo;
using cv::krn::WString;
using cv::vek::rovo::optimize::COptimizeCustomPropsDlg;
using cv::vek::rovo::optimize::COptimizeCustomPropsGrid;
using cv::vek::rovo::optimize::COptimizeCustomPropsTab;
using Level = COptimizeCustomPropsDlg::Level;
using Column = cv::vek::rovo::optimize::COptimizeCustomPropsModel::Column;
using resources::LoadString;
using resources::Str;
using sharedsource::GetControl;
using sharedsource::MessageResult;
using testsupport::Lines;
using uitest::BoxLine;

// The state that means "not optimized". Other states in the fake are plain numbers passed through
// unchanged.
constexpr std::uint32_t kNot = api::kNotOptimized;

// Fixture that shows the dialog on a FakePropertyServer seeded with three levels. Every server
// call goes through a spy that records it in m_log, and message boxes go to scripted prompts.
class OptimizeDialog : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
        // In each property entry the last field is the state; State() reads it back, for example
        // 23 for unit.
        m_server->levels[u"sorvik_root"].properties = {{u"operator", 3, kNot}, {u"run", 3, 3}};
        m_server->levels[u"qdm_channelgroup"].properties = {{u"rate", 3, 10}};
        m_server->levels[u"qdm_channel"].properties = {{u"unit", 9, 23}, {u"gain", 6, kNot}};
    }
    void TearDown() override
    {
        // The dialog goes first, then up to 5 s are allowed for any wait window to close. Deferred
        // deletes are flushed before checking that no window is left.
        m_dialog.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return sharedsource::OpenDialogs().Count() == 0; }, 5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    // Shows the dialog on the server and lets the checks that follow its showing run.
    COptimizeCustomPropsDlg &Open(std::int32_t waitFlag = 0)
    {
        // The factory captures its own handles to the log and the server rather than this, and
        // wraps the server's Sorvik in a spy. The name the dialog passes in is ignored.
        auto log = m_log;
        auto server = m_server;
        m_dialog =
            std::make_unique<COptimizeCustomPropsDlg>(WString(), waitFlag, nullptr, [log, server](const WString &) {
                return testsupport::SpyOn(server.Sorvik(), log);
            });
        m_dialog->SetPrompts(m_prompts);
        m_dialog->SetHelpTarget(m_help.Target());
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        QCoreApplication::processEvents();
        return *m_dialog;
    }
    COptimizeCustomPropsTab &Tab(Level level) const { return *m_dialog->Tab(level); }
    COptimizeCustomPropsGrid &Grid(Level level) const { return *Tab(level).Grid(); }
    std::uint32_t State(Level level, const char16_t *name) const
    {
        // Reads the model record, not the server, so choices show here before OK writes them.
        const auto &model = Grid(level).Model();
        return model.Record(model.RowOf(name)).state;
    }
    void Choose(Level level, const char16_t *name, std::uint32_t state)
    {
        auto &model = Grid(level).Model();
        // Sets the optimization cell through setData as an int, without opening the drop-down
        // editor.
        model.setData(model.index(model.RowOf(name), Column::OptimizationColumn), int(state));
    }
    void Press(int button) { GetControl<QAbstractButton>(m_dialog.get(), button).click(); }
    // The entries of the menu the key opens in the grid, after picking choose.
    static std::vector<std::string> MenuByKey(QWidget &grid, const QKeyCombination &key, const QString &choose)
    {
        // Opens the menu by the key, picks the entry named choose, and returns the texts. Disabled
        // entries end in "(off)" and separators read "-".
        return uitest::WithMenu([&] { QTest::keyClick(&grid, key.key(), key.keyboardModifiers()); }, choose).entries;
    }
    // OK and Cancel hide the dialog; m_dialog still owns it.
    bool Closed() const { return !m_dialog->isVisible(); }
    static std::string Box(const char *caption, Str text, const char *icon, const char *buttons)
    {
        return BoxLine(QString::fromLatin1(caption), LoadString(text), icon, buttons);
    }
    std::vector<std::string> Writes() const
    {
        // Keeps only the write calls and the commit, in the order they reached the server.
        return m_log->Only({"OptimizeProperty", "UnoptimizeProperty", "Commit"});
    }

    testsupport::FakePropertyServer m_server;
    std::shared_ptr<testsupport::CallLog> m_log = std::make_shared<testsupport::CallLog>();
    uitest::ScriptedPrompts m_prompts;
    uitest::HelpRecorder m_help;
    std::unique_ptr<COptimizeCustomPropsDlg> m_dialog;
};

TEST_F(OptimizeDialog, ALevelPerTabTitledByTheServerAndTheFirstWithPropertiesSelected)
{
    // With the File level empty, Channel Group is the first tab that has properties, so it is
    // current.
    m_server->levels[u"sorvik_root"].properties.clear();
    COptimizeCustomPropsDlg &dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "Optimize Custom Properties for Lab");
    ASSERT_EQ(dialog.Tabs().count(), 3);
    EXPECT_EQ(dialog.Tabs().tabText(0), "File");
    EXPECT_EQ(dialog.Tabs().tabText(1), "Channel Group");
    EXPECT_EQ(dialog.Tabs().tabText(2), "Channel");
    EXPECT_EQ(dialog.Tabs().currentWidget(), &Tab(Level::ChannelGroup));
    EXPECT_TRUE(m_prompts.shown.empty()) << "indexing has completed and nothing is stale";
    EXPECT_EQ(m_log->Only({"GetLevelProperties"}),
              (Lines{"GetLevelProperties sorvik_root", "GetLevelProperties qdm_channelgroup",
                     "GetLevelProperties qdm_channel"}));
    EXPECT_FALSE(Tab(Level::File).OptimizationToolBar()->IsButtonEnabled(resources::ID_MARK_OPTIMIZED))
        << "a level without properties has nothing to mark";
    EXPECT_FALSE(Tab(Level::File).OccurrencesToolBar()->IsButtonEnabled(resources::ID_SHOW_OCCURRENCES));
    EXPECT_TRUE(Tab(Level::Channel).OptimizationToolBar()->IsButtonEnabled(resources::ID_MARK_NOT_OPTIMIZED));

    // An empty server name gives the fallback title. Calling Open again replaces m_dialog, which
    // destroys the first dialog.
    m_server->sorvikName.clear();
    EXPECT_EQ(Open().windowTitle(), "Optimize Custom Properties for My Sorvik");
}

TEST_F(OptimizeDialog, WithoutARunningServerTheErrorPanelShowsAndOkOnlyCloses)
{
    // Without an index manager the dialog opens in error mode.
    m_log->noIndexManager = true;
    COptimizeCustomPropsDlg &dialog = Open();
    ASSERT_TRUE(dialog.IsErrorMode());
    EXPECT_EQ(cv::vek::LastFailure().kind, cv::vek::FailureKind::ErrorMode);
    EXPECT_FALSE(dialog.Tabs().isVisible());
    EXPECT_FALSE(GetControl<QWidget>(&dialog, resources::IDC_OPTIMIZE_ALL).isVisible());
    EXPECT_TRUE(GetControl<QWidget>(&dialog, resources::IDC_OPTIMIZE_ERROR_TEXT).isVisible());
    EXPECT_EQ(GetControl<QLabel>(&dialog, resources::IDC_OPTIMIZE_ERROR_CAUSE).text(),
              "The Sorvik's server is not running");
    QWidget &cancel = GetControl<QWidget>(&dialog, sharedsource::IDCANCEL);
    QWidget &help = GetControl<QWidget>(&dialog, sharedsource::IDHELP);
    EXPECT_EQ(help.x(), cancel.x());
    // Help sits under Cancel: bottom()+1 is the first pixel row below Cancel, plus a 10 px gap.
    EXPECT_EQ(help.y(), cancel.geometry().bottom() + 1 + 10);

    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(m_help.calls, Lines{"ROAM_SEARCH_CONFIGURE_ERROR_DIALOG@7"});
    m_log->Clear();
    // The log is cleared first to show that Optimize All and OK in error mode reach the server not
    // at all, and OK only closes.
    Press(resources::IDC_OPTIMIZE_ALL);
    Press(sharedsource::IDOK);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(dialog.result(), sharedsource::kResultOk);
    EXPECT_TRUE(m_log->calls.empty());
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(OptimizeDialog, IndexingUnderWayIsWarnedOfOnceAndNothingIsAskedAboutStaleProperties)
{
    // Three of seven done means indexing is under way. Only that warning shows, and the stale
    // property "old" keeps state 23.
    m_server->done = 3;
    m_server->total = 7;
    m_server->levels[u"qdm_channel"].stale = {{u"old", 23}};
    Open();
    EXPECT_EQ(m_prompts.Lines(), (Lines{Box("Warning", Str::IndexingNotCompleted, "warning", "ok")}));
    EXPECT_EQ(State(Level::Channel, u"old"), 23u);
    // Queued events are run to show that no further prompt follows later.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_prompts.shown.size(), 1u);
}

TEST_F(OptimizeDialog, AServerThatCannotTellItsProgressIsNeitherWarnedOfNorAsked)
{
    m_server->levels[u"qdm_channel"].stale = {{u"old", 23}};
    // When progress cannot be read, neither the warning nor the stale question appears, and OK
    // still writes the chosen change.
    m_log->failures["GetIndexingProgress"] = api::status::ServerNotResponding;
    COptimizeCustomPropsDlg &dialog = Open();
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_TRUE(dialog.isVisible()) << "the dialog goes on";
    Choose(Level::Channel, u"gain", 0);
    Press(sharedsource::IDOK);
    EXPECT_EQ(Writes(), (Lines{"OptimizeProperty qdm_channel | gain | 0 | 0", "Commit"}));
}

TEST_F(OptimizeDialog, StalePropertiesOnTwoLevelsAreAskedAboutOnceAndYesResetsBothNoNeither)
{
    // Each round seeds fresh stale properties, scripts the answer, and opens a new dialog that
    // replaces the previous one.
    for (const MessageResult answer : {MessageResult::Yes, MessageResult::No}) {
        SCOPED_TRACE(answer == MessageResult::Yes ? "Yes" : "No");
        const std::uint32_t kept = answer == MessageResult::Yes ? kNot : 23u;
        m_server->levels[u"qdm_channel"].stale = {{u"old", 23}};
        m_server->levels[u"sorvik_root"].stale = {{u"former", 3}};
        m_prompts.shown.clear();
        m_prompts.answers = {answer};
        m_log->Clear();
        Open();
        EXPECT_EQ(m_prompts.Lines(), (Lines{Box("Warning", Str::StalePropertiesQuestion, "warning", "yes-no")}));
        EXPECT_EQ(State(Level::Channel, u"old"), kept);
        EXPECT_EQ(State(Level::File, u"former"), answer == MessageResult::Yes ? kNot : 3u);
        Press(sharedsource::IDOK);
        // Yes resets both stale properties. OK then writes them in level order, the file level
        // before the channel level, with one commit. No writes nothing.
        EXPECT_EQ(Writes(), answer == MessageResult::No
                                ? Lines{}
                                : (Lines{"UnoptimizeProperty sorvik_root | former | 101",
                                         "UnoptimizeProperty qdm_channel | old | 101", "Commit"}));
        EXPECT_EQ(m_server.StateOf(u"qdm_channel", u"old"), kept);
    }
}

TEST_F(OptimizeDialog, OkWithoutChangesWritesAndCommitsNothingAndNoWaitWindowFollows)
{
    // With waitFlag 1 but no changes there is nothing to commit, so no wait window is left open.
    Open(1);
    m_log->Clear();
    Press(sharedsource::IDOK);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(m_dialog->Committed());
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 0u);
}

TEST_F(OptimizeDialog, OkWritesTheLevelsInOrderCommitsOnceAndTheWaitWindowFollows)
{
    Open(1);
    // The choices are made out of level order. The writes still go File, Channel Group, Channel,
    // followed by a single commit.
    Choose(Level::Channel, u"unit", kNot);
    Choose(Level::File, u"operator", 0);
    Choose(Level::ChannelGroup, u"rate", kNot);
    m_log->Clear();
    Press(sharedsource::IDOK);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Writes(), (Lines{"OptimizeProperty sorvik_root | operator | 0 | 0",
                               "UnoptimizeProperty qdm_channelgroup | rate | 101",
                               "UnoptimizeProperty qdm_channel | unit | 101", "Commit"}));
    EXPECT_EQ(m_server->commits, 1);
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 1u) << "the wait window, hidden until the server is slow";
}

TEST_F(OptimizeDialog, ACommitThatTimesOutIsReportedAndTheDialogClosesWithoutAWaitWindow)
{
    for (const auto &[code, text] : {std::pair{api::status::UpdateTimedOut, Str::UpdateTimedOut},
                                     std::pair{api::status::StoreUnavailable, Str::OptimizeWriteError}}) {
        m_prompts.shown.clear();
        // Each round fails the commit with another code and expects that code's message. The
        // dialog still closes with OK, no wait window opens, and the server keeps gain as not
        // optimized.
        m_log->failures["Commit"] = code;
        Open(1);
        Choose(Level::Channel, u"gain", 0);
        Press(sharedsource::IDOK);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(m_dialog->result(), sharedsource::kResultOk);
        EXPECT_EQ(m_prompts.Lines(), (Lines{Box("Server Error", text, "error", "ok")}));
        EXPECT_EQ(cv::vek::LastFailure().kind, cv::vek::FailureKind::Failed);
        EXPECT_EQ(sharedsource::OpenDialogs().Count(), 0u);
        EXPECT_EQ(m_server.StateOf(u"qdm_channel", u"gain"), kNot);
    }
}

TEST_F(OptimizeDialog, OptimizeAllCountsEachLevelAndWritesNothingBeforeOk)
{
    Open();
    m_log->Clear();
    // Optimize All sets every not-optimized property to 0: gain on the channel level and operator
    // on the file level. rate is already optimized, hence 0 group properties.
    Press(resources::IDC_OPTIMIZE_ALL);
    EXPECT_EQ(m_prompts.Lines(),
              (Lines{BoxLine(LoadString(Str::ServerInformation),
                             "Added 1 channel properties, 0 group properties, and 1 file properties for optimization.",
                             "information", "ok")}));
    EXPECT_EQ(State(Level::Channel, u"gain"), 0u);
    EXPECT_TRUE(Writes().empty());

    m_prompts.shown.clear();
    // After the first press nothing is left to add, so the second press reports that instead, and
    // only OK writes the two changes.
    Press(resources::IDC_OPTIMIZE_ALL);
    EXPECT_EQ(m_prompts.Lines(), (Lines{Box("Server Information", Str::NoPropertiesAdded, "information", "ok")}));
    Press(sharedsource::IDOK);
    EXPECT_EQ(Writes(), (Lines{"OptimizeProperty sorvik_root | operator | 0 | 0",
                               "OptimizeProperty qdm_channel | gain | 0 | 0", "Commit"}));
}

TEST_F(OptimizeDialog, HelpAndTheModulesIconForAHostThatDoesNotWait)
{
    COptimizeCustomPropsDlg &dialog = Open(0);
    QTest::keyClick(&dialog, Qt::Key_F1);
    // F1 and the Help button open the same topic.
    Press(sharedsource::IDHELP);
    EXPECT_EQ(m_help.calls, (Lines{"ROAM_SEARCH_OPTIMIZED_PROPERTIES@7", "ROAM_SEARCH_OPTIMIZED_PROPERTIES@7"}));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // waitFlag 0 gives the window an icon and 1 gives none. This Open replaces the dialog above.
    EXPECT_TRUE(Open(1).windowIcon().isNull());
}

TEST_F(OptimizeDialog, EnterAndEscapeInTheGridNeverCloseTheDialog)
{
    COptimizeCustomPropsDlg &dialog = Open();
    QApplication::setActiveWindow(&dialog);
    COptimizeCustomPropsGrid &grid = Grid(Level::File);
    grid.setFocus();
    // The grid takes Return, Enter and Escape itself, so none of them reaches the dialog as OK or
    // Cancel.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(&grid, key);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(m_log->Only({"Commit"}).empty());
}

TEST_F(OptimizeDialog, LeavingATabEndsTheEditingOfItsOptimizationCell)
{
    COptimizeCustomPropsDlg &dialog = Open();
    QApplication::setActiveWindow(&dialog);
    COptimizeCustomPropsGrid &grid = Grid(Level::File);
    const QModelIndex cell = grid.Model().index(0, Column::OptimizationColumn);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    ASSERT_NE(grid.findChild<QComboBox *>(), nullptr);
    dialog.Tabs().setCurrentWidget(&Tab(Level::Channel));
    // Leaving the tab moves the current cell to the property column of the same row.
    EXPECT_EQ(grid.currentIndex(), grid.Model().index(0, Column::PropertyColumn));
    // The drop-down editor is removed by deferred deletion, so posted deletes are flushed before
    // checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid.findChild<QComboBox *>(), nullptr) << "the drop-down list is gone";
}

TEST_F(OptimizeDialog, TheToolbarMarksTheSelectedPropertiesAndASelectionEnablesOptimizedAgain)
{
    // Adding offset gives two not-optimized channel properties to select together, while unit
    // stays out of the selection.
    m_server->levels[u"qdm_channel"].properties.push_back({u"offset", 2, kNot});
    Open();
    COptimizeCustomPropsTab &channel = Tab(Level::Channel);
    COptimizeCustomPropsGrid &grid = *channel.Grid();
    const auto &model = grid.Model();
    grid.selectionModel()->select(model.index(model.RowOf(u"gain"), 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid.selectionModel()->select(model.index(model.RowOf(u"offset"), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    channel.OptimizationToolBar()->Button(resources::ID_MARK_OPTIMIZED)->click();
    EXPECT_EQ(State(Level::Channel, u"gain"), 0u);
    EXPECT_EQ(State(Level::Channel, u"offset"), 0u);
    EXPECT_EQ(State(Level::Channel, u"unit"), 23u);

    // The button is disabled and the tooltip overwritten by hand. A new selection must recompute
    // both from the selected rows.
    channel.OptimizationToolBar()->SetButtonEnabled(resources::ID_MARK_OPTIMIZED, false);
    channel.OptimizationToolBar()->SetToolTip(resources::ID_MARK_NOT_OPTIMIZED, QStringLiteral("something else"));
    grid.selectionModel()->select(model.index(model.RowOf(u"unit"), 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(channel.OptimizationToolBar()->IsButtonEnabled(resources::ID_MARK_OPTIMIZED));
    EXPECT_EQ(channel.OptimizationToolBar()->Button(resources::ID_MARK_NOT_OPTIMIZED)->toolTip(), "Not Optimized");
    channel.OptimizationToolBar()->Button(resources::ID_MARK_NOT_OPTIMIZED)->click();
    EXPECT_EQ(State(Level::Channel, u"unit"), kNot);
}

TEST_F(OptimizeDialog, TheToolbarsCommandsAreAMenuAwayFromTheKeyboard)
{
    Open();
    COptimizeCustomPropsTab &channel = Tab(Level::Channel);
    COptimizeCustomPropsGrid &grid = *channel.Grid();
    m_dialog->Tabs().setCurrentWidget(&channel);
    grid.setCurrentIndex(grid.Model().index(grid.Model().RowOf(u"gain"), Column::PropertyColumn));
    // The disabled toolbar command appears disabled in the menu as well, so the menu mirrors the
    // toolbar state.
    channel.OptimizationToolBar()->SetButtonEnabled(resources::ID_MARK_NOT_OPTIMIZED, false);
    EXPECT_EQ(
        MenuByKey(grid, Qt::ShiftModifier | Qt::Key_F10, QStringLiteral("Optimized")),
        (std::vector<std::string>{"Optimized", "Not Optimized (off)", "-", "Show occurrences of custom properties"}));
    EXPECT_EQ(State(Level::Channel, u"gain"), 0u);

    // The Menu key opens the same menu. While occurrences are updating, the refresh entry is off.
    MenuByKey(grid, QKeyCombination(Qt::Key_Menu), QStringLiteral("Show occurrences of custom properties"));
    EXPECT_TRUE(channel.IsUpdatingOccurrences());
    EXPECT_EQ(MenuByKey(grid, QKeyCombination(Qt::Key_Menu), QString()).back(),
              "Refresh occurrences of custom properties (off)");
}

TEST_F(OptimizeDialog, OccurrencesAreCountedWithDotsOfProgressThenShown)
{
    // With countingAnswers set to 2, the result arrives on the third tick. Before that, the
    // progress text gains one dot on the second tick and none on the first.
    m_server->countingAnswers = 2;
    m_server->counted[u"qdm_channel"] = {{u"unit", 77}};
    Open();
    COptimizeCustomPropsTab &channel = Tab(Level::Channel);
    QToolButton *show = channel.OccurrencesToolBar()->Button(resources::ID_SHOW_OCCURRENCES);
    auto &progress = GetControl<QLabel>(&channel, resources::IDC_OCCURRENCES_PROGRESS);
    show->click();
    EXPECT_TRUE(channel.IsUpdatingOccurrences());
    EXPECT_FALSE(show->isEnabled());
    EXPECT_EQ(show->toolTip(), "Refresh occurrences of custom properties");
    EXPECT_TRUE(progress.isVisibleTo(&channel));
    EXPECT_EQ(progress.text(), "Updating occurrences. This may take some time.");

    channel.OnOccurrenceTick();
    EXPECT_EQ(progress.text(), "Updating occurrences. This may take some time.");
    channel.OnOccurrenceTick();
    EXPECT_EQ(progress.text(), "Updating occurrences. This may take some time..");
    EXPECT_FALSE(channel.OccurrencesAvailable());
    channel.OnOccurrenceTick();
    EXPECT_TRUE(channel.OccurrencesAvailable());
    EXPECT_FALSE(channel.IsUpdatingOccurrences());
    EXPECT_TRUE(show->isEnabled());
    EXPECT_FALSE(progress.isVisibleTo(&channel));
    const auto &model = channel.Grid()->Model();
    EXPECT_EQ(model.headerData(Column::PropertyColumn, Qt::Horizontal).toString(), "Property (#)");
    EXPECT_EQ(model.index(model.RowOf(u"unit"), Column::PropertyColumn).data().toString(), "unit (77)");
    // Only the channel level was counted, so only its header gains "(#)".
    EXPECT_EQ(Grid(Level::File).Model().headerData(Column::PropertyColumn, Qt::Horizontal).toString(), "Property")
        << "each level counts on its own";
}

} // namespace
