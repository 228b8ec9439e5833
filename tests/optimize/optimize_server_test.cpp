// The Optimize Custom Properties dialog on a real reference server that has
// indexed generated files: what the user changes on two levels is what the
// server reports afterwards, the element counts are asked per level, the
// server counts occurrences, and the wait window shows only for a slow server.

#include "optimize/optimizecustompropsdlg.h"
#include "optimize/optimizecustompropswaitdlg.h"
#include "resources/templates/optimizecustomprops.h"
#include "serverlibs/datastore.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/propertycalls.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/opendialoglist.h"
#include "support/referencestore.h"
#include "support/scopedenv.h"
#include "support/sorvikprocess.h"
#include "scriptedprompts.h"
#include "uitest.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

namespace api = cv::rovo;
namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using cv::vek::rovo::optimize::COptimizeCustomPropsDlg;
using cv::vek::rovo::optimize::COptimizeCustomPropsGrid;
using cv::vek::rovo::optimize::COptimizeCustomPropsTab;
using cv::vek::rovo::optimize::COptimizeCustomPropsWaitDlg;
using Level = COptimizeCustomPropsDlg::Level;
using Column = cv::vek::rovo::optimize::COptimizeCustomPropsModel::Column;
using namespace std::chrono_literals;
using States = std::map<std::string, int>;

// Number of generated CSV files. The element counts expected per level derive from it: one file
// and one group per file, and two channels (time and speed) per file.
constexpr int kFiles = 3;

class OptimizeOnServer : public testsupport::ReferenceStore
{
protected:
    // Exported through CORVANE_SORVIK_UPDATE_TIMEOUT_MS. The slow-server test sets the server's
    // apply delay to four times this, 1200 ms, so the wait exceeds the timeout.
    static constexpr int kUpdateTimeoutMs = 300;

    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
        // Each file carries "# " and "## " header lines, then "#unit" and "#gain" lines under its
        // two columns. The tests find operator and run on the file level, and unit and gain on the
        // channel level.
        const std::filesystem::path data = m_dir.path() / "data";
        std::filesystem::create_directories(data);
        for (int i = 1; i <= kFiles; ++i) {
            std::ofstream(data / ("run" + std::to_string(i) + ".csv"))
                << "# operator = Ada\n# run = " << i << "\n# recorded = 2024-03-0" << i << "T10:00:00Z\n"
                << "## rate = 100\n## comment = bench " << i
                << "\ntime,speed\n#unit,s,km/h\n#gain,1,2.5\n0,12.5\n1,13.5\n";
        }
        const std::u16string path = QString::fromStdString(data.string()).toStdU16String();
        // The one data folder is seeded as the only area, so the server indexes exactly the kFiles
        // files.
        Seed({{path, path, u"Data"}});
    }
    void TearDown() override
    {
        // The dialog goes first, then any remaining open dialogs such as the wait window are
        // awaited and deferred deletes flushed. Only after that is the server process stopped and
        // the window check run.
        m_dialog.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return sharedsource::OpenDialogs().Count() == 0; }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server.reset();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    // The default local server, once it has indexed the files.
    void StartServer(int applyDelayMs = 0)
    {
        // idle-seconds 0 and the apply delay are passed to the reference server, which logs to
        // server.log in the temp dir.
        m_server = std::make_unique<testsupport::SorvikProcess>(
            SORVIK_SERVER,
            std::vector<std::string>{"--idle-seconds", "0", "--apply-delay-ms", std::to_string(applyDelayMs)},
            m_dir.path() / "server.log");
        ASSERT_TRUE(m_server->WaitUntilServing(""));
        // Being ready to serve does not yet mean the files are indexed, so the log is polled for
        // "indexed: " for up to 30 s.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                QFile log(QString::fromStdString((m_dir.path() / "server.log").string()));
                return log.open(QIODevice::ReadOnly) && log.readAll().contains("indexed: ");
            },
            30000))
            << "the server indexed the files";
    }
    COptimizeCustomPropsDlg &Open(std::int32_t waitFlag)
    {
        // An empty name opens the default server. waitFlag is passed through, and the tests that
        // pass 1 expect a wait window after OK.
        m_dialog = std::make_unique<COptimizeCustomPropsDlg>(WString(), waitFlag);
        m_dialog->SetPrompts(m_prompts);
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        // Lets the work the dialog posts after it shows run before the test inspects it.
        QCoreApplication::processEvents();
        return *m_dialog;
    }
    cv::krn::RefPtr<api::IIndexManager> IndexManager() const
    {
        return serverlibs::GetIndexManager(*serverlibs::OpenSorvik(WString()).sorvik);
    }
    // The optimized properties of a level as the server reports them.
    States Optimized(const char16_t *level) const
    {
        // Each call opens the default server afresh and reads its current index status.
        const auto status = serverlibs::GetIndexStatus(*IndexManager());
        const auto states = serverlibs::StringContainer({});
        const auto names = serverlibs::ListOptimizedProperties(*status, WString(level), *states);
        States found;
        const auto texts = serverlibs::Texts(names.get());
        // ListOptimizedProperties fills states in parallel to the returned names, so entry i of
        // both belongs to one property.
        for (std::size_t i = 0; i < texts.size(); ++i)
            found[testsupport::Narrow(texts[i].view())] = states->GetValues()[i];
        return found;
    }
    void Mark(Level level, const char16_t *name, int command)
    {
        COptimizeCustomPropsTab &tab = *m_dialog->Tab(level);
        auto &model = tab.Grid()->Model();
        // The property's cell is made current first because the toolbar command acts on the
        // current row.
        tab.Grid()->MoveCurrentCell(model.index(model.RowOf(name), Column::PropertyColumn));
        tab.OptimizationToolBar()->Button(command)->click();
    }

    testsupport::TempDir m_dir;
    // These are declared after m_dir, so m_dir already exists when its path is used here. Each
    // variable holds only for the fixture's lifetime.
    testsupport::ScopedEnv m_registry{"CORVANE_REGISTRY", SORVIK_REFERENCE_REGISTRY};
    testsupport::ScopedEnv m_runtime{"CORVANE_RUNTIME_DIR", (m_dir.path() / "run").string()};
    testsupport::ScopedEnv m_mutexes{"CORVANE_MUTEX_DIR", (m_dir.path() / "mutex").string()};
    testsupport::ScopedEnv m_timeout{"CORVANE_SORVIK_UPDATE_TIMEOUT_MS", std::to_string(kUpdateTimeoutMs)};
    std::unique_ptr<testsupport::SorvikProcess> m_server;
    uitest::ScriptedPrompts m_prompts;
    std::unique_ptr<COptimizeCustomPropsDlg> m_dialog;
};

TEST_F(OptimizeOnServer, PropertiesOptimizedAndUnoptimizedOnTwoLevelsAreWhatTheServerReports)
{
    StartServer();
    {
        const auto indexManager = IndexManager();
        const auto editor = serverlibs::GetOptimizationEditor(*indexManager);
        // The server starts with run optimized on the file level and gain on the channel level.
        // These are committed and applied before the dialog opens, so the dialog shows a non-empty
        // starting state.
        serverlibs::OptimizeProperty(*editor, WString(u"sorvik_root"), {WString(u"run"), 0, 0, 101, 0}, 0);
        serverlibs::OptimizeProperty(*editor, WString(u"qdm_channel"), {WString(u"gain"), 0, 0, 101, 0}, 0);
        serverlibs::Commit(*editor);
        serverlibs::WaitForUpdate(*indexManager);
    }
    ASSERT_EQ(Optimized(u"sorvik_root"), (States{{"run", 3}}));
    ASSERT_EQ(Optimized(u"qdm_channel"), (States{{"gain", 10}}));

    COptimizeCustomPropsDlg &dialog = Open(0);
    ASSERT_FALSE(dialog.IsErrorMode());
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_EQ(dialog.Tabs().tabText(1), "Channel Group");
    // Three files give three files and three channel groups, and their two columns give six
    // channels.
    EXPECT_EQ(dialog.Tab(Level::File)->Grid()->ElementCount(), std::optional<std::uint32_t>(kFiles));
    EXPECT_EQ(dialog.Tab(Level::ChannelGroup)->Grid()->ElementCount(), std::optional<std::uint32_t>(kFiles));
    EXPECT_EQ(dialog.Tab(Level::Channel)->Grid()->ElementCount(), std::optional<std::uint32_t>(2 * kFiles));

    // Operator becomes optimized, while run and gain, the two preset properties, are both
    // unmarked.
    Mark(Level::File, u"operator", resources::ID_MARK_OPTIMIZED);
    Mark(Level::File, u"run", resources::ID_MARK_NOT_OPTIMIZED);
    Mark(Level::Channel, u"gain", resources::ID_MARK_NOT_OPTIMIZED);
    // unit by its drop-down list, as a keyboard user would.
    COptimizeCustomPropsGrid &channel = *dialog.Tab(Level::Channel)->Grid();
    QApplication::setActiveWindow(&dialog);
    dialog.Tabs().setCurrentWidget(dialog.Tab(Level::Channel));
    channel.setFocus();
    channel.MoveCurrentCell(channel.Model().index(channel.Model().RowOf(u"unit"), Column::OptimizationColumn));
    // F2 opens the drop-down editor on unit's optimization cell. Down picks the next entry, which
    // the server later reports as optimized.
    QTest::keyClick(&channel, Qt::Key_F2);
    auto *list = channel.findChild<QComboBox *>();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);

    sharedsource::GetControl<QAbstractButton>(&dialog, sharedsource::IDOK).click();
    ASSERT_TRUE(dialog.Committed());
    EXPECT_TRUE(m_prompts.shown.empty()) << "no failure";
    // The commit is applied asynchronously, so the test waits for the update before reading the
    // states back.
    serverlibs::WaitForUpdate(*IndexManager());
    EXPECT_EQ(Optimized(u"sorvik_root"), (States{{"operator", 23}})) << "optimized as the type the index found";
    // The group level had nothing optimized and nothing was marked there, so it stays empty.
    EXPECT_EQ(Optimized(u"qdm_channelgroup"), States{});
    EXPECT_EQ(Optimized(u"qdm_channel"), (States{{"unit", 23}}));
}

TEST_F(OptimizeOnServer, TheServerCountsOccurrencesForTheDisplay)
{
    StartServer();
    COptimizeCustomPropsDlg &dialog = Open(0);
    COptimizeCustomPropsTab &channel = *dialog.Tab(Level::Channel);
    channel.OccurrencesToolBar()->Button(resources::ID_SHOW_OCCURRENCES)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The occurrence tick is driven by hand inside the poll, so the test does not depend
            // on the tab's timer.
            channel.OnOccurrenceTick();
            return channel.OccurrencesAvailable();
        },
        10000));
    const auto &model = channel.Grid()->Model();
    // 6 is one occurrence per channel: 2 channels times 3 files.
    EXPECT_EQ(model.index(model.RowOf(u"unit"), Column::PropertyColumn).data().toString(), "unit (6)");
    EXPECT_EQ(model.index(model.RowOf(u"gain"), Column::PropertyColumn).data().toString(), "gain (6)");
}

// Follows the wait windows until none is left: whether one was ever shown.
bool AWaitWindowShowedUntilAllWent()
{
    bool shown = false;
    // Each poll scans the top-level widgets and remembers whether any wait dialog was shown at any
    // moment. Polling ends once no open dialog is left or after 20 s. A timeout fails the test,
    // but the flag is still returned.
    const bool gone = QTest::qWaitFor(
        [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *wait = qobject_cast<COptimizeCustomPropsWaitDlg *>(window))
                    shown = shown || wait->IsShown();
            }
            return sharedsource::OpenDialogs().Count() == 0;
        },
        20000);
    EXPECT_TRUE(gone);
    return shown;
}

TEST_F(OptimizeOnServer, AServerThatTakesItsTimeShowsTheWaitWindow)
{
    // A 1200 ms apply delay is longer than the 300 ms update timeout, so the wait window has
    // reason to appear.
    StartServer(kUpdateTimeoutMs * 4);
    COptimizeCustomPropsDlg &dialog = Open(1);
    Mark(Level::Channel, u"unit", resources::ID_MARK_OPTIMIZED);
    sharedsource::GetControl<QAbstractButton>(&dialog, sharedsource::IDOK).click();
    // Right after OK exactly one dialog is still open, the wait window, even before it is shown.
    ASSERT_EQ(sharedsource::OpenDialogs().Count(), 1u);
    EXPECT_TRUE(AWaitWindowShowedUntilAllWent());
    EXPECT_EQ(Optimized(u"qdm_channel"), (States{{"unit", 23}}));
}

TEST_F(OptimizeOnServer, AServerThatAppliesAtOnceNeverShowsTheWaitWindow)
{
    StartServer();
    COptimizeCustomPropsDlg &dialog = Open(1);
    Mark(Level::Channel, u"unit", resources::ID_MARK_OPTIMIZED);
    sharedsource::GetControl<QAbstractButton>(&dialog, sharedsource::IDOK).click();
    // With no apply delay the wait window still exists after OK but stays hidden until it goes.
    ASSERT_EQ(sharedsource::OpenDialogs().Count(), 1u);
    EXPECT_FALSE(AWaitWindowShowedUntilAllWent());
    EXPECT_EQ(Optimized(u"qdm_channel"), (States{{"unit", 23}}));
}

} // namespace
