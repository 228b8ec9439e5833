// The Indexer and Advanced tabs and the reset dialog, end to end: the
// module's own dialogs with real widgets, the reference libraries and store,
// and a running reference server, whose statistics sorvik-config reports.

#include "configdialog/resetsorvikdlg.h"
#include "configdialog/rovoconfigdlg.h"
#include "pages/crawlerdlg.h"
#include "pages/indexmonitoringdlg.h"
#include "pages/myskadvanceddlg.h"
#include "resources/templates/advanced.h"
#include "resources/templates/indexer.h"
#include "resources/templates/indexmonitoring.h"
#include "resources/templates/resetsorvik.h"
#include "runningsorvik.h"
#include "scriptedprompts.h"
#include "serverlibs/searchareas.h"
#include "sharedsource/spinedit.h"
#include "sorvik/wstringqt.h"
#include "support/polluntil.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace cv::vek::rovo::configdialog;
namespace serverlibs = cv::vek::rovo::serverlibs;
using sharedsource::GetControl;
using configdialogtest::RunningSorvik;

// A header and two data rows; the tests write this body under several file names to give the
// server files to index.
const std::string kCsv = "time,speed\n0,1\n1,2\n";

// Every value both tabs edit, as the store holds it.
struct Stored
{
    // These defaults hold only until ReadStore fills every field.
    std::uint32_t idle = 0, fileTimeout = 0, browse = 0, query = 0;
    std::int32_t trigger = -1, kind = -1;
    std::vector<int> when;
    std::string indexPath;

    // The defaulted comparison makes EXPECT_EQ compare every field, the six calendar values and
    // the index path included.
    bool operator==(const Stored &) const = default;
};

// Lets gtest print a mismatched Stored as readable values in failure messages.
std::ostream &operator<<(std::ostream &out, const Stored &s)
{
    out << "idle " << s.idle << ", file " << s.fileTimeout << ", browse " << s.browse << ", query " << s.query
        << ", trigger " << s.trigger << ", kind " << s.kind << ", when";
    for (int field : s.when)
        out << ' ' << field;
    return out << ", index " << s.indexPath;
}

// A new configuration view is opened on each call, so this reads what the store holds now, not
// what any open dialog shows.
Stored ReadStore()
{
    const auto config = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), cv::krn::WString());
    cv::rovo::IConfigurationView &view = *config.view;
    Stored s;
    // One status variable is shared by every getter; the single check at the end sees the value
    // the last getter left in it.
    std::int32_t status = 0;
    s.idle = view.GetIdleTime(&status);
    s.fileTimeout = view.GetFileTimeout(&status);
    view.GetTimeouts(&s.browse, &s.query, &status);
    s.trigger = view.GetChangeTrigger(&status);
    cv::rovo::CalendarTime when{};
    view.GetSchedule(&s.kind, &when, &status);
    // The schedule's calendar time is flattened in year, month, day, hour, minute, second order,
    // the order the tests list them in.
    s.when = {when.year, when.month, when.day, when.hour, when.minute, when.second};
    cv::krn::WString path;
    view.GetIndexPath(&path, &status);
    s.indexPath = cv::krn::ToQString(path).toStdString();
    EXPECT_EQ(status, 0);
    return s;
}

class ServerDialogs : public RunningSorvik
{
protected:
    void TearDown() override
    {
        // The dialog is destroyed before RunningSorvik::TearDown runs, ending its use of the
        // configuration first.
        m_dialog.reset();
        RunningSorvik::TearDown();
    }

    // Prompts are scripted, so any file or folder question the dialog asks is answered from
    // m_prompts instead of waiting for a user.
    CROVOConfigDlg &OpenProperties()
    {
        m_dialog = std::make_unique<CROVOConfigDlg>(cv::krn::WString(), 0);
        m_dialog->SetPrompts(m_prompts);
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        EXPECT_FALSE(m_dialog->IsErrorMode());
        return *m_dialog;
    }
    QWidget &Page(PageSlot slot)
    {
        QWidget *page = m_dialog->Page(slot);
        EXPECT_NE(page, nullptr);
        // Making the page current mirrors the user opening its tab before editing it.
        m_dialog->Tabs().setCurrentWidget(page);
        return *page;
    }
    static void Type(QWidget &page, int id, const QString &text)
    {
        auto &spin = GetControl<sharedsource::ToSpinEdit>(&page, id);
        // Selecting the old text first makes the typed digits replace the value instead of adding
        // to it.
        spin.Edit().selectAll();
        QTest::keyClicks(&spin.Edit(), text);
    }
    static void Choose(QWidget &page, int id, int index)
    {
        auto &list = GetControl<QComboBox>(&page, id);
        list.setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal for a user's choice, so it is
        // emitted by hand to run the page's handler as a real choice would.
        emit list.activated(index);
    }
    void Press(int button) { GetControl<QAbstractButton>(m_dialog.get(), button).click(); }

    // Edits every value of both tabs.
    void EditBothTabs(const std::filesystem::path &newIndex)
    {
        QWidget &indexer = Page(PageSlot::Indexer);
        using namespace resources;
        Type(indexer, IDC_IDLE_TIME, QStringLiteral("120"));
        Type(indexer, IDC_FILE_TIMEOUT, QStringLiteral("30"));
        Choose(indexer, IDC_RECURRENCE, 2);
        Choose(indexer, IDC_WEEKDAY, 4);
        GetControl<QTimeEdit>(&indexer, IDC_START_TIME).setTime(QTime(4, 15));
        // The triggers dialog is modal, so the poller is armed before the click that opens it; it
        // answers by ticking no triggers and pressing OK.
        uitest::ModalPoller poller;
        poller.Expect("the triggers dialog", uitest::Is<pages::CIndexMonitoringDlg>(), [](QWidget &w) {
            GetControl<QAbstractButton>(&w, IDC_TRIGGER_NONE).click();
            GetControl<QAbstractButton>(&w, IDOK).click();
        });
        GetControl<QAbstractButton>(&indexer, IDC_TRIGGER_BUTTON).click();
        EXPECT_TRUE(poller.Done());

        QWidget &advanced = Page(PageSlot::Advanced);
        Type(advanced, IDC_BROWSE_TIMEOUT, QStringLiteral("12"));
        Type(advanced, IDC_QUERY_TIMEOUT, QStringLiteral("40"));
        // The browse button takes its folder from the scripted prompts, so the folder must be
        // queued before the click.
        m_prompts.folders = {QString::fromStdString(newIndex.string())};
        GetControl<QAbstractButton>(&advanced, IDC_INDEX_LOCATION_BROWSE).click();
    }

    uitest::ScriptedPrompts m_prompts;
    std::unique_ptr<CROVOConfigDlg> m_dialog;
};

TEST_F(ServerDialogs, EveryValueOfBothTabsReachesTheStoreAfterOkAndTheTimeoutsTheRunningServer)
{
    Write("a.csv", kCsv);
    IndexData();
    StartServer(1);
    const std::filesystem::path moved = m_dir.path() / "store" / "moved-index";
    // Read before any edit, to show afterwards that the location really changed.
    const std::string oldIndex = ReadStore().indexPath;

    OpenProperties();
    EditBothTabs(moved);
    // The edits stay in the dialog: the store's idle time is still 0 until OK.
    EXPECT_EQ(ReadStore().idle, 0u) << "nothing before OK";
    Press(resources::IDOK);
    // Every scripted answer was used up, so each prompt the edits raised was one the script
    // expected.
    EXPECT_TRUE(m_prompts.answers.empty());
    // The file timeout typed as 30 is stored as 30000, and choosing no triggers stores trigger 0;
    // hour 4 and minute 15 come from the time edit.
    EXPECT_EQ(ReadStore(), (Stored{120, 30000, 12, 40, 0, cv::rovo::kScheduleWeekly, {2005, 6, 17, 4, 15, 0},
                                   moved.string()}));
    EXPECT_NE(oldIndex, moved.string());

    // At once, and said in the status file of the index where it is now.
    EXPECT_TRUE(testsupport::PollUntil(
        [&] {
            // The server writes its timeouts in milliseconds to the status file of the moved
            // index: 12 becomes 12000 and 40 becomes 40000.
            return std::filesystem::exists(moved / "status.sqlite") &&
                   QueryValue(moved / "status.sqlite",
                              "SELECT value FROM counters WHERE name = 'browse_timeout_ms'") == 12000 &&
                   QueryValue(moved / "status.sqlite",
                              "SELECT value FROM counters WHERE name = 'query_timeout_ms'") == 40000;
        },
        std::chrono::seconds(10)));
    // The file count still reads 1 once the index has moved.
    EXPECT_TRUE(StatsSay("files", 1)) << "the index moved with its files";
}

TEST_F(ServerDialogs, StartNowThenOkIndexesANewFileAtOnceWhateverTheIdleTime)
{
    Write("a.csv", kCsv);
    IndexData();
    StartServer(1);
    // An idle time of 600 s keeps the server from picking up b.csv on its own while the test runs.
    Configure([](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) { editor.SetIdleTime(600, status); });
    WaitUntilApplied();
    Write("b.csv", kCsv);
    // If the server had already indexed b.csv, the test could not show what Start Now did.
    ASSERT_EQ(Stats().at("files"), 1u) << "the new file waits for 600 s of quiet";

    OpenProperties();
    GetControl<QAbstractButton>(&Page(PageSlot::Indexer), resources::IDC_START_NOW).click();
    // Timed from just before OK, so the 10 s bound covers OK and the indexing it starts.
    const auto confirmed = std::chrono::steady_clock::now();
    Press(resources::IDOK);
    EXPECT_TRUE(StatsSay("files", 2, std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - confirmed, std::chrono::seconds(10));
    // Start Now triggers indexing without being stored as a change of idle time.
    EXPECT_EQ(ReadStore().idle, 600u) << "the idle time stays as it was";
}

class ResetOnTheServer : public ServerDialogs
{
protected:
    // The reset dialog on the local Sorvik with the boxes ticked as given
    // ("1010": index and configuration, index, time-outs, failures), each
    // question answered OK.
    void Reset(const std::string &boxes)
    {
        // Each reset opens its own Sorvik handle, so no state carries over from an earlier reset's
        // dialog.
        const auto sorvik = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), cv::krn::WString()).sorvik;
        CResetSorvikDlg dialog(sorvik.get());
        dialog.SetPrompts(m_prompts);
        ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
        // The file checkboxes are used below, so the running server must support them.
        ASSERT_TRUE(dialog.FilesResetSupported());
        using namespace resources;
        const int ids[] = {IDC_RESET_INDEX_AND_CONFIGURATION, IDC_RESET_INDEX, IDC_RESET_TIMEOUT_FILES,
                           IDC_RESET_FAILED_FILES};
        // Character i of boxes sets checkbox i in the order of ids; boxes needs at least four
        // characters.
        for (int i = 0; i < 4; ++i)
            GetControl<QCheckBox>(&dialog, ids[i]).setChecked(boxes[std::size_t(i)] == '1');
        GetControl<QAbstractButton>(&dialog, IDOK).click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), sharedsource::kResultOk);
    }
    std::int64_t Failures() const
    {
        // coalesce turns a missing failures row into 0, so a status file without that counter
        // reads as no failures.
        return StatusValue("SELECT coalesce((SELECT value FROM counters WHERE name = 'failures'), 0)");
    }
};

TEST_F(ResetOnTheServer, AServerOfVersion2Point0ResetsNoFilesAndOneOf2Point01Does)
{
    // A fresh dialog each time, so FilesResetSupported reflects whichever server runs at that
    // moment.
    const auto supported = [] {
        const auto sorvik = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), cv::krn::WString()).sorvik;
        CResetSorvikDlg dialog(sorvik.get());
        EXPECT_EQ(dialog.CreateModeless(nullptr), 1);
        const bool files = dialog.FilesResetSupported();
        dialog.close();
        return files;
    };
    EXPECT_FALSE(supported()) << "no server runs";
    // Version 2.0.0 must report no file resets and 2.1.0 must report them; each server must exit
    // with status 0 on SIGTERM before the next one starts.
    for (auto [version, files] : {std::pair{"2.0.0", false}, std::pair{"2.1.0", true}}) {
        m_server = Start({"--version", version}, "");
        EXPECT_EQ(supported(), files) << version;
        EXPECT_EQ(m_server->Stop(SIGTERM), 0);
        m_server.reset();
    }
}

TEST_F(ResetOnTheServer, EachResetChosenChangesWhatTheServerReports)
{
    Write("a.csv", kCsv);
    Write("b.csv", kCsv);
    // A data row with one field under a two-column header, so parsing it fails and counts one
    // failure.
    Write("broken.csv", "time,speed\n0\n");
    IndexData();
    StartServer(2);
    EXPECT_EQ(Failures(), 1);
    // No new indexing spoils what follows.
    Configure([](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) { editor.SetIdleTime(600, status); });
    // Waits until the server has taken the new idle time, so no indexing runs between the resets.
    WaitUntilApplied();
    // Writes three timed-out CSV files straight into the status database, which the statistics
    // then report.
    Sql("INSERT INTO parselet_timeouts VALUES ('CSV', 3)");
    ASSERT_TRUE(StatsSay("files timed out", 3));

    // One box per reset, narrowest first; the checks after each show what that reset changed and
    // what it left.
    Reset("0010");
    EXPECT_TRUE(StatsSay("files timed out", 0));
    EXPECT_EQ(Stats().at("files"), 2u);
    EXPECT_EQ(Failures(), 1);

    Reset("0001");
    // Failures clear asynchronously, so this polls instead of reading once.
    EXPECT_TRUE(testsupport::PollUntil([&] { return Failures() == 0; }, std::chrono::seconds(5)));

    // Resetting only the index keeps the configuration: one search area is still listed.
    Reset("0100");
    EXPECT_TRUE(StatsSay("files", 0)) << "the index is gone, and waits for the idle time";
    EXPECT_EQ(Stats().at("channels"), 0u);
    const auto config = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), cv::krn::WString());
    EXPECT_EQ(serverlibs::Texts(serverlibs::ListSearchAreas(*config.view).get()).size(), 1u);

    // Resetting index and configuration drops the search areas and sets the idle time back to 60,
    // undoing the 600 set above.
    Reset("1000");
    EXPECT_TRUE(serverlibs::Texts(serverlibs::ListSearchAreas(*config.view).get()).empty())
        << "the configuration went back to its defaults";
    EXPECT_EQ(ReadStore().idle, 60u);
    EXPECT_TRUE(StatsSay("files", 0));
}

} // namespace
