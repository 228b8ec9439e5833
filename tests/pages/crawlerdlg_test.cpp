// The Indexer page with real widgets inside the properties dialog, on the
// reference store behind spies: what it shows of the stored schedule, what
// it refuses, and exactly what reaches the editor.

#include "pages/crawlerdlg.h"
#include "pages/indexmonitoringdlg.h"
#include "pages/indexschedule.h"
#include "resources/strings.h"
#include "resources/templates/indexer.h"
#include "resources/templates/indexmonitoring.h"
#include "resources/templates/sorvikproperties.h"
#include "pageonthestore.h"
#include "support/scopedenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::GetControl;
using testsupport::Lines;
using uitest::BoxLine;
namespace rovo = cv::rovo;

// The range prompt for whole numbers, as the page shows it when a value falls outside
// minimum..maximum.
std::string RangeBox(const char *minimum, const char *maximum)
{
    return pagestest::RangeBox(Str::EnterIntegerBetween, minimum, maximum);
}

// The Indexer page, opened in the properties dialog on the store, with the editor's calls logged.
class IndexerPage : public pagestest::PageOnTheStore<pages::CCrawlerDlg, testsupport::PageHost::Slot::Indexer>
{
protected:
    // Writes only the schedule into the store. Tests call it before OpenPage, so the page loads
    // it.
    static void StoreSchedule(std::int32_t kind, rovo::CalendarTime when)
    {
        Store([&](rovo::IConfigurationEditor &editor, std::int32_t *status) { editor.SetSchedule(kind, when, status); });
    }
    pages::CCrawlerDlg &Page() const { return ThePage(); }

    QComboBox &Recurrence() const { return Control<QComboBox>(resources::IDC_RECURRENCE); }
    QComboBox &Weekday() const { return Control<QComboBox>(resources::IDC_WEEKDAY); }
    QTimeEdit &StartTime() const { return Control<QTimeEdit>(resources::IDC_START_TIME); }
    // True only if the control and all its parents are visible, so a hidden page shows nothing.
    bool Shown(int id) const { return Control<QWidget>(id).isVisible(); }

    // Chooses an entry of a list by keys, as a user does.
    static void Choose(QComboBox &list, int index)
    {
        list.setFocus();
        // Home, then index Down presses, walk the list from its first entry. The ASSERT fails if
        // the list holds fewer entries.
        QTest::keyClick(&list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(&list, Qt::Key_Down);
        ASSERT_EQ(list.currentIndex(), index);
    }

    // What reached the editor, the indexer's operations only.
    Lines EditorCalls() const
    {
        // Leaves out the dialog's other calls, such as CommitConfiguration, so comparisons see
        // only what the page wrote.
        return m_log->Only({"SetFileTimeout", "SetIdleTime", "PrepareTriggerChange", "SetTriggerOptions",
                            "SetChangeTrigger", "SetSchedule", "StartIndexingNow"});
    }
};

// The schedule's tests also run in time zones far from UTC (as POSIX rules,
// which need no zone files): the page shows and writes the stored calendar
// fields, whatever the zone of this machine.
struct Zone
{
    // Becomes the suffix of each test's name.
    const char *name;
    // A POSIX TZ string.
    const char *rule;
};

class IndexerSchedule : public IndexerPage, public ::testing::WithParamInterface<Zone>
{
protected:
    // TZ is set, and tzset() makes the C library reread it, before the base SetUp. This way the
    // page opens under the zone. TearDown works in reverse: the base first, then TZ is restored
    // and reread.
    void SetUp() override
    {
        m_zone = std::make_unique<testsupport::ScopedEnv>("TZ", GetParam().rule);
        ::tzset();
        IndexerPage::SetUp();
    }
    void TearDown() override
    {
        IndexerPage::TearDown();
        m_zone.reset();
        ::tzset();
    }

    std::unique_ptr<testsupport::ScopedEnv> m_zone;
};

// Stored values: 30500 ms shows as 30 s. Trigger 0 shows as None. 6 September 2008 shows as
// Saturday, and 23:45:10 shows as 23:45 in every zone.
TEST_P(IndexerSchedule, ShowsTheStoredValuesAndTheControlsTheRecurrenceNeeds)
{
    Store([](rovo::IConfigurationEditor &editor, std::int32_t *status) {
        editor.SetIdleTime(120, status);
        editor.SetFileTimeout(30500, status);
        editor.PrepareTriggerChange(0, status);
        editor.SetChangeTrigger(0, status);
        editor.SetSchedule(rovo::kScheduleWeekly, {2008, 9, 6, 23, 45, 10}, status);
    });
    pages::CCrawlerDlg &page = OpenPage();
    EXPECT_FALSE(page.LoadFailed());
    using namespace resources;
    EXPECT_EQ(Spin(IDC_IDLE_TIME).Value(), 120u);
    EXPECT_EQ(Spin(IDC_FILE_TIMEOUT).Value(), 30u) << "milliseconds to seconds, rounded down";
    EXPECT_EQ(Control<QLineEdit>(IDC_TRIGGER_TEXT).text(), LoadString(Str::TriggerTextNone));
    EXPECT_EQ(Recurrence().currentText(), LoadString(Str::Weekly));
    EXPECT_EQ(Weekday().currentText(), LoadString(Str::Saturday)) << "6 September 2008, as stored";
    EXPECT_EQ(StartTime().time(), QTime(23, 45)) << "the stored hour, not converted to local time";
    for (int id : {IDC_TRIGGER_TEXT, IDC_TRIGGER_BUTTON, IDC_IDLE_TIME, IDC_FILE_TIMEOUT, IDC_RECURRENCE,
                   IDC_START_TIME, IDC_WEEKDAY, IDC_START_NOW})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(IDC_NEVER_HINT));
    EXPECT_FALSE(Shown(IDC_START_NOW_HINT));

    // Never hides the start time and weekday and shows its hint. Hourly and Daily show the start
    // time but no weekday.
    Choose(Recurrence(), int(pages::Recurrence::Never));
    EXPECT_TRUE(Shown(IDC_NEVER_HINT));
    for (int id : {IDC_START_TIME_LABEL, IDC_START_TIME, IDC_WEEKDAY_LABEL, IDC_WEEKDAY})
        EXPECT_FALSE(Shown(id)) << id;
    for (pages::Recurrence daily : {pages::Recurrence::Hourly, pages::Recurrence::Daily}) {
        Choose(Recurrence(), int(daily));
        EXPECT_TRUE(Shown(IDC_START_TIME));
        EXPECT_TRUE(Shown(IDC_START_TIME_LABEL));
        EXPECT_FALSE(Shown(IDC_WEEKDAY));
        EXPECT_FALSE(Shown(IDC_WEEKDAY_LABEL));
        EXPECT_FALSE(Shown(IDC_NEVER_HINT));
    }
    EXPECT_TRUE(EditorCalls().empty()) << "nothing is written before the dialog saves";
}

// The weekday is written as a date that falls on it. Choosing Wednesday (index 2) at 02:30 writes
// kind 3 with 1977-9-14, and reading the store back after the commit gives the same fields.
TEST_P(IndexerSchedule, WeeklyOnWednesdayAtHalfPastTwoWritesKind3With14September1977)
{
    OpenPage(); // the store's default: daily at 02:00 on 27 June 2005
    Choose(Recurrence(), int(pages::Recurrence::Weekly));
    Choose(Weekday(), 2);
    StartTime().setFocus();
    StartTime().setTime(QTime(2, 30));
    EXPECT_TRUE(Page().SavePage());
    EXPECT_EQ(EditorCalls(), (Lines{"SetSchedule 3 | 1977-9-14 2:30:0"}));
    m_host->Commit();
    std::int32_t kind = -1;
    rovo::CalendarTime when{};
    std::int32_t status = 0;
    Open().view->GetSchedule(&kind, &when, &status);
    EXPECT_EQ(kind, rovo::kScheduleWeekly);
    EXPECT_EQ((std::vector<int>{when.year, when.month, when.day, when.hour, when.minute, when.second}),
              (std::vector<int>{1977, 9, 14, 2, 30, 0}));
}

// Changing only the idle time still rewrites the schedule. The seconds (42) survive, though the
// page shows only hours and minutes.
TEST_P(IndexerSchedule, ChangingOnlyTheIdleTimeRewritesTheScheduleAsLoaded)
{
    StoreSchedule(rovo::kScheduleHourly, {1980, 6, 19, 7, 15, 42});
    OpenPage();
    Type(Spin(resources::IDC_IDLE_TIME), QStringLiteral("300"));
    EXPECT_TRUE(Page().SavePage());
    EXPECT_EQ(EditorCalls(), (Lines{"SetIdleTime 300", "SetSchedule 1 | 1980-6-19 7:15:42"}))
        << "the seconds too, as stored";
}

// kScheduleWeeklyLegacy loads as Weekly and makes SavePage report a change untouched. It is
// written back as kind 3 with the same date.
TEST_P(IndexerSchedule, TheOlderWeeklyFormShowsAsWeeklyAndIsWrittenBackAsWeekly)
{
    StoreSchedule(rovo::kScheduleWeeklyLegacy, {2005, 6, 17, 4, 0, 0});
    OpenPage();
    EXPECT_EQ(Recurrence().currentText(), LoadString(Str::Weekly));
    EXPECT_EQ(Weekday().currentText(), LoadString(Str::Friday));
    EXPECT_TRUE(Page().SavePage()) << "counts as changed without a touch";
    EXPECT_EQ(EditorCalls(), (Lines{"SetSchedule 3 | 2005-6-17 4:0:0"}));
}

// Values typed or chosen equal to the loaded ones leave SavePage false and write nothing.
TEST_P(IndexerSchedule, NothingChangedWritesNothing)
{
    StoreSchedule(rovo::kScheduleDaily, {2005, 6, 26, 3, 0, 0});
    OpenPage();
    // The same values chosen again are no change.
    Choose(Recurrence(), int(pages::Recurrence::Daily));
    Type(Spin(resources::IDC_IDLE_TIME), QStringLiteral("60"));
    EXPECT_FALSE(Page().SavePage());
    EXPECT_TRUE(EditorCalls().empty());
}

// The click writes StartIndexingNow at once, not at save. Saving after it alone reports a change
// and writes the loaded schedule (kind 2). Reload returns 0 and hides the hint.
TEST_F(IndexerPage, StartNowAloneRecordsTheRequestShowsTheHintAndMakesSaveReportAChange)
{
    OpenPage();
    Control<QPushButton>(resources::IDC_START_NOW).click();
    EXPECT_TRUE(Shown(resources::IDC_START_NOW_HINT));
    EXPECT_EQ(EditorCalls(), (Lines{"StartIndexingNow 0"})) << "recorded at once";
    EXPECT_TRUE(Page().SavePage());
    EXPECT_EQ(EditorCalls(), (Lines{"StartIndexingNow 0", "SetSchedule 2 | 2005-6-27 2:0:0"}));
    EXPECT_EQ(Page().Reload(), 0);
    EXPECT_FALSE(Shown(resources::IDC_START_NOW_HINT)) << "a new load hides the hint";
}

// The poller answers the modal triggers dialog. Cancel changes nothing. OK on the trigger already
// set counts as a change but writes only the schedule. Choosing None writes the three trigger
// calls in order, before the schedule.
TEST_F(IndexerPage, TheTriggerIsWrittenInItsThreeCallsAfterTheTriggersDialog)
{
    OpenPage(); // the store's default: data file changes
    EXPECT_EQ(Control<QLineEdit>(resources::IDC_TRIGGER_TEXT).text(), LoadString(Str::TriggerTextDataFileChanges));
    uitest::ModalPoller poller;
    const auto choose = [](int radio, int button) {
        return [radio, button](QWidget &w) {
            GetControl<QRadioButton>(&w, radio).click();
            GetControl<QPushButton>(&w, button).click();
        };
    };
    poller.Expect("the triggers dialog, cancelled", uitest::Is<pages::CIndexMonitoringDlg>(),
                  choose(resources::IDC_TRIGGER_NONE, resources::IDCANCEL));
    Control<QPushButton>(resources::IDC_TRIGGER_BUTTON).click();
    EXPECT_EQ(Control<QLineEdit>(resources::IDC_TRIGGER_TEXT).text(), LoadString(Str::TriggerTextDataFileChanges));
    EXPECT_FALSE(Page().SavePage()) << "Cancel leaves the page unchanged";

    poller.Expect("the triggers dialog, the trigger that was set", uitest::Is<pages::CIndexMonitoringDlg>(),
                  [](QWidget &w) {
                      EXPECT_TRUE(GetControl<QRadioButton>(&w, resources::IDC_TRIGGER_FILE_CHANGES).isChecked());
                      GetControl<QPushButton>(&w, resources::IDOK).click();
                  });
    Control<QPushButton>(resources::IDC_TRIGGER_BUTTON).click();
    EXPECT_TRUE(Page().SavePage()) << "the trigger that was set, chosen again, still counts as a change";
    EXPECT_EQ(EditorCalls(), (Lines{"SetSchedule 2 | 2005-6-27 2:0:0"}));
    m_log->Clear();

    poller.Expect("the triggers dialog, None", uitest::Is<pages::CIndexMonitoringDlg>(),
                  choose(resources::IDC_TRIGGER_NONE, resources::IDOK));
    Control<QPushButton>(resources::IDC_TRIGGER_BUTTON).click();
    EXPECT_TRUE(poller.Done());
    EXPECT_EQ(Control<QLineEdit>(resources::IDC_TRIGGER_TEXT).text(), LoadString(Str::TriggerTextNone));
    EXPECT_TRUE(Page().SavePage());
    EXPECT_EQ(EditorCalls(), (Lines{"PrepareTriggerChange 0", "SetTriggerOptions 0 | 15", "SetChangeTrigger 0",
                                    "SetSchedule 2 | 2005-6-27 2:0:0"}));
}

// The idle time must lie in 0..9999 and the timeout in 5..9999. Each CanLeavePage checks the idle
// time first and shows one box for the first failure. So 10000 and an empty field report the idle
// range, and only at 9999 does the timeout of 4 report its own.
TEST_F(IndexerPage, OutOfRangeValuesKeepTheTabAndRefuseTheSaveEachWithItsRange)
{
    OpenPage();
    sharedsource::ToSpinEdit &idle = Spin(resources::IDC_IDLE_TIME);
    sharedsource::ToSpinEdit &timeout = Spin(resources::IDC_FILE_TIMEOUT);
    Type(timeout, QStringLiteral("4"));
    Type(idle, QStringLiteral("10000"));
    EXPECT_FALSE(Page().CanLeavePage());
    Type(idle, QString());
    EXPECT_FALSE(Page().CanLeavePage()) << "an empty field is no number in range";
    Type(idle, QStringLiteral("9999"));
    EXPECT_FALSE(Page().CanLeavePage());
    EXPECT_EQ(m_prompts.Lines(), (std::vector<std::string>{RangeBox("0", "9999"), RangeBox("0", "9999"),
                                                            RangeBox("5", "9999")}))
        << "the idle time is tested first";

    // OK: the page says why, the dialog stays open and nothing is committed.
    m_prompts.shown.clear();
    Press(resources::IDOK);
    EXPECT_TRUE(m_host->Frame().isVisible());
    EXPECT_EQ(m_prompts.Lines(), (std::vector<std::string>{RangeBox("5", "9999")}));
    EXPECT_EQ(m_log->Count("CommitConfiguration"), 0);

    // Seconds become milliseconds (9999 gives 9999000). The order of writes is timeout, idle time,
    // then schedule.
    Type(timeout, QStringLiteral("9999"));
    EXPECT_TRUE(Page().CanLeavePage());
    EXPECT_TRUE(Page().SavePage());
    EXPECT_EQ(EditorCalls(), (Lines{"SetFileTimeout 9999000", "SetIdleTime 9999", "SetSchedule 2 | 2005-6-27 2:0:0"}));
}

// The failing SetSchedule reaches the dialog, which shows ConfigurationWriteError and commits
// nothing.
TEST_F(IndexerPage, AnEditorFailureReachesTheDialogWhichSaysSo)
{
    OpenPage();
    Type(Spin(resources::IDC_IDLE_TIME), QStringLiteral("30"));
    m_log->failures["SetSchedule"] = rovo::status::StoreUnavailable;
    Press(resources::IDOK);
    EXPECT_EQ(m_prompts.Lines(), (std::vector<std::string>{BoxLine(
                                     LoadString(Str::ServerError), LoadString(Str::ConfigurationWriteError), "error", "ok")}))
        << "not a change lost without a word";
    EXPECT_EQ(m_log->Count("CommitConfiguration"), 0);
}

TEST_F(IndexerPage, EnterAndEscapeStayOnThePage)
{
    OpenPage();
    // Neither Return nor Escape in the spin's edit closes the dialog.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(&Spin(resources::IDC_IDLE_TIME).Edit(), key);
        EXPECT_TRUE(m_host->Frame().isVisible());
    }
}

// UTC, a zone fourteen hours east with no summer time, and one ten hours west that has summer
// time.
INSTANTIATE_TEST_SUITE_P(TimeZones, IndexerSchedule,
                         ::testing::Values(Zone{"UTC", "UTC0"}, Zone{"Kiritimati", "<+14>-14"},
                                           Zone{"Adak", "HST10HDT,M3.2.0,M11.1.0"}),
                         [](const ::testing::TestParamInfo<Zone> &info) { return std::string(info.param.name); });

} // namespace
