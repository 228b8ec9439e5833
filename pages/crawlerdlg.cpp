/*
 * Loads the indexer settings from the configuration view into two Values snapshots, shows m_edited
 * in the page's controls, and on save writes to the configuration editor only the fields that
 * differ from m_loaded. Reload fills both snapshots and the schedule (m_kind, m_workingDate).
 * DataExchange moves m_edited to and from the controls, and the slots for recurrence, weekday,
 * trigger and Start Now update m_edited, m_workingDate or m_changed. SavePage needs Reload to have
 * run first, since its comparisons and the schedule it writes start from what Reload stored.
 */
#include "pages/crawlerdlg.h"

#include "entry/errors/statuscall.h"
#include "pages/indexmonitoringdlg.h"
#include "pages/indexschedule.h"
#include "resources/templates/indexer.h"
#include "sharedsource/spinedit.h"
#include "sharedsource/waitcursor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace pages {

using cv::vek::CallWithStatus;
using resources::LoadString;
using resources::Str;
using sharedsource::GetControl;

namespace {

// List position for no entry: setCurrentIndex(-1) leaves the list without a selection, and
// SavePage never turns kNone into a schedule kind.
constexpr int kNone = -1;

// The enum values are the list positions, so position 3 is Recurrence::Never.
bool Shows(int recurrence, Recurrence entry)
{
    return recurrence == int(entry);
}

} // namespace

CCrawlerDlg::CCrawlerDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                         cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent)
    : CPropertyPage(resources::kIndexerTemplate, parent), m_view(std::move(view)), m_editor(std::move(editor))
{
    using namespace resources;
    // The three labels keep a fixed size, the lists, picker, hints, group and trigger text widen
    // to the right, and the spin edits and buttons move with the right edge.
    for (int fixed : {IDC_RECURRENCE_LABEL, IDC_WEEKDAY_LABEL, IDC_START_TIME_LABEL})
        AddConstraint(fixed, NSFlexHorizontallyFixed, NSFlexVerticallyFixed);
    for (int stretched : {IDC_RECURRENCE, IDC_WEEKDAY, IDC_START_TIME, IDC_NEVER_HINT, IDC_START_NOW_HINT,
                          IDC_SCHEDULE_GROUP, IDC_TRIGGER_TEXT, IDC_IDLE_TIME_LABEL})
        AddConstraint(stretched, NSFlexExpandRight, NSFlexVerticallyFixed);
    for (int moved : {IDC_IDLE_TIME, IDC_FILE_TIMEOUT, IDC_START_NOW, IDC_TRIGGER_BUTTON})
        AddConstraint(moved, NSFlexMoveRight, NSFlexVerticallyFixed);
}

sharedsource::ToSpinEdit &CCrawlerDlg::IdleTimeEdit() const
{
    return GetControl<sharedsource::ToSpinEdit>(this, resources::IDC_IDLE_TIME);
}

sharedsource::ToSpinEdit &CCrawlerDlg::FileTimeoutEdit() const
{
    return GetControl<sharedsource::ToSpinEdit>(this, resources::IDC_FILE_TIMEOUT);
}

QComboBox &CCrawlerDlg::RecurrenceList() const
{
    return GetControl<QComboBox>(this, resources::IDC_RECURRENCE);
}

QComboBox &CCrawlerDlg::WeekdayList() const
{
    return GetControl<QComboBox>(this, resources::IDC_WEEKDAY);
}

QTimeEdit &CCrawlerDlg::StartTimePicker() const
{
    return GetControl<QTimeEdit>(this, resources::IDC_START_TIME);
}

bool CCrawlerDlg::OnInitDialog()
{
    IdleTimeEdit().SetRange(0, kMaxIdleTime);
    FileTimeoutEdit().SetRange(kMinFileTimeout, kMaxFileTimeout);
    // Hours and minutes only, matching SavePage, which zeroes the seconds of a changed start time.
    StartTimePicker().setDisplayFormat(QStringLiteral("HH:mm"));
    // The user's choices only: showing the loaded values changes nothing.
    connect(&RecurrenceList(), &QComboBox::activated, this, &CCrawlerDlg::OnRecurrenceChosen);
    connect(&WeekdayList(), &QComboBox::activated, this, &CCrawlerDlg::OnWeekdayChosen);
    connect(&GetControl<QPushButton>(this, resources::IDC_START_NOW), &QPushButton::clicked, this,
            &CCrawlerDlg::OnStartNow);
    connect(&GetControl<QPushButton>(this, resources::IDC_TRIGGER_BUTTON), &QPushButton::clicked, this,
            &CCrawlerDlg::OnChooseTrigger);
    CPropertyPage::OnInitDialog();
    return true;
}

std::int32_t CCrawlerDlg::Reload()
{
    // A fresh comparison starts here: earlier Start Now presses or trigger choices no longer
    // count, and both hints are hidden again.
    m_changed = false;
    GetControl<QLabel>(this, resources::IDC_START_NOW_HINT).hide();
    GetControl<QLabel>(this, resources::IDC_NEVER_HINT).hide();
    std::int32_t result = 0;
    if (m_view) {
        try {
            sharedsource::CWaitCursor busy;
            cv::rovo::IConfigurationView &view = *m_view;
            // Only a stored trigger of exactly 1 counts as on; any other value loads as 0.
            m_loaded.trigger = CallWithStatus([&](std::int32_t *status) { return view.GetChangeTrigger(status); }) == 1;
            // The page shows the stored value divided by 1000 (30000 shows as 30); SavePage
            // multiplies by 1000 again.
            m_loaded.fileTimeout =
                CallWithStatus([&](std::int32_t *status) { return view.GetFileTimeout(status); }) / 1000;
            m_loaded.idleTime = CallWithStatus([&](std::int32_t *status) { return view.GetIdleTime(status); });
            // If a read throws, the fields read before it keep their new values and the page still
            // shows them; only the result reports the failure.
            CallWithStatus([&](std::int32_t *status) { view.GetSchedule(&m_kind, &m_workingDate, status); });
        } catch (const cv::vek::Exception &) {
            result = kLoadFailed;
        }
    }
    // The calendar fields as stored: the weekday and the time are the
    // server's, whatever the time zone of this machine.
    const std::optional<ShownKind> shown = RecurrenceOfKind(m_kind);
    m_edited = m_loaded;
    m_edited.recurrence = shown ? int(shown->recurrence) : kNone;
    // The older weekly form shows as weekly and counts as changed, so the
    // next save writes it in the present form.
    m_loaded.recurrence = shown && !shown->rewritten ? m_edited.recurrence : kNone;
    // An hour or minute out of range gives an invalid QTime, shown as 00:00; reading the picker
    // back then differs from the loaded time, so saving counts it as changed.
    m_loaded.startTime = m_edited.startTime = QTime(m_workingDate.hour, m_workingDate.minute);
    m_loaded.weekday = m_edited.weekday = WeekdayOf(m_workingDate).value_or(kNone);
    DataExchange(false);
    return result;
}

bool CCrawlerDlg::DataExchange(bool save)
{
    if (save) {
        m_edited.idleTime = IdleTimeEdit().Value();
        m_edited.fileTimeout = FileTimeoutEdit().Value();
        m_edited.recurrence = RecurrenceList().currentIndex();
        m_edited.weekday = WeekdayList().currentIndex();
        m_edited.startTime = StartTimePicker().time();
        return true;
    }
    // An empty input clears the spin edit's text instead of showing 0.
    const auto show = [](sharedsource::ToSpinEdit &edit, const IntegerInput &value) {
        if (value)
            edit.SetValue(*value);
        else
            edit.Edit().clear();
    };
    show(IdleTimeEdit(), m_edited.idleTime);
    show(FileTimeoutEdit(), m_edited.fileTimeout);
    RecurrenceList().setCurrentIndex(m_edited.recurrence);
    WeekdayList().setCurrentIndex(m_edited.weekday);
    StartTimePicker().setTime(m_edited.startTime.isValid() ? m_edited.startTime : QTime(0, 0));
    ShowRecurrenceControls(m_edited.recurrence);
    ShowTrigger();
    return true;
}

void CCrawlerDlg::ShowRecurrenceControls(int recurrence)
{
    using namespace resources;
    const bool never = Shows(recurrence, Recurrence::Never);
    // Any position but Hourly, Daily or Never shows the weekday, so kNone does too; Never hides
    // both the start time and the weekday.
    const bool weekday = !never && !Shows(recurrence, Recurrence::Hourly) && !Shows(recurrence, Recurrence::Daily);
    for (int id : {IDC_START_TIME_LABEL, IDC_START_TIME})
        GetControl<QWidget>(this, id).setVisible(!never);
    for (int id : {IDC_WEEKDAY_LABEL, IDC_WEEKDAY})
        GetControl<QWidget>(this, id).setVisible(weekday);
    GetControl<QLabel>(this, IDC_NEVER_HINT).setVisible(never);
}

void CCrawlerDlg::ShowTrigger()
{
    GetControl<QLineEdit>(this, resources::IDC_TRIGGER_TEXT)
        .setText(LoadString(m_edited.trigger == 1 ? Str::TriggerTextDataFileChanges : Str::TriggerTextNone));
}

void CCrawlerDlg::OnRecurrenceChosen(int index)
{
    m_edited.recurrence = index;
    ShowRecurrenceControls(index);
}

void CCrawlerDlg::OnWeekdayChosen(int index)
{
    // SetWeekdayDate indexes its table with at(), which throws for a negative index.
    if (index < 0)
        return;
    m_edited.weekday = index;
    // The date SavePage writes follows the last weekday activated, not DataExchange's reading of
    // the list.
    SetWeekdayDate(m_workingDate, index);
}

bool CCrawlerDlg::IdleTimeAccepted()
{
    if (InRange(m_edited.idleTime, 0, kMaxIdleTime))
        return true;
    Ask(RangeError(Str::EnterIntegerBetween, 0, kMaxIdleTime));
    return false;
}

bool CCrawlerDlg::FileTimeoutAccepted()
{
    if (InRange(m_edited.fileTimeout, kMinFileTimeout, kMaxFileTimeout))
        return true;
    Ask(RangeError(Str::EnterIntegerBetween, kMinFileTimeout, kMaxFileTimeout));
    return false;
}

bool CCrawlerDlg::CanLeavePage()
{
    // Reads the controls first so the checks judge what is typed now; && stops at the first
    // failure, so only one message shows.
    DataExchange(true);
    return IdleTimeAccepted() && FileTimeoutAccepted();
}

bool CCrawlerDlg::SavePage()
{
    if (!m_editor)
        return false;
    DataExchange(true);
    cv::rovo::IConfigurationEditor &editor = *m_editor;
    const auto record = [](auto &&call) {
        sharedsource::CWaitCursor busy;
        CallWithStatus(call);
    };
    // An empty file time-out differs from a loaded one and is refused by FileTimeoutAccepted
    // before the dereference below.
    if (m_edited.fileTimeout != m_loaded.fileTimeout) {
        if (!FileTimeoutAccepted())
            throw cv::vek::com::errInputRejected;
        record([&](std::int32_t *status) { editor.SetFileTimeout(*m_edited.fileTimeout * 1000, status); });
        m_changed = true;
    }
    if (m_edited.idleTime != m_loaded.idleTime) {
        if (!IdleTimeAccepted())
            throw cv::vek::com::errInputRejected;
        record([&](std::int32_t *status) { editor.SetIdleTime(*m_edited.idleTime, status); });
        m_changed = true;
    }
    // The working date already carries the chosen weekday; hour and minute change only with the
    // time, so 02:30 edited to 03:15 gives 03:15:00.
    cv::rovo::CalendarTime when = m_workingDate;
    if (m_edited.startTime != m_loaded.startTime) {
        when.hour = m_edited.startTime.hour();
        when.minute = m_edited.startTime.minute();
        when.second = 0;
        m_changed = true;
    }
    if (m_edited.weekday != m_loaded.weekday)
        m_changed = true;
    if (m_edited.recurrence != m_loaded.recurrence && m_edited.recurrence != kNone) {
        m_kind = KindOfRecurrence(Recurrence(m_edited.recurrence));
        m_changed = true;
    }
    if (m_edited.trigger != m_loaded.trigger) {
        record([&](std::int32_t *status) { editor.PrepareTriggerChange(0, status); });
        record([&](std::int32_t *status) { editor.SetTriggerOptions(0, 15, status); });
        record([&](std::int32_t *status) { editor.SetChangeTrigger(m_edited.trigger, status); });
        m_changed = true;
    }
    // Any change rewrites the schedule, as the page shows it.
    if (m_changed)
        record([&](std::int32_t *status) { editor.SetSchedule(m_kind, when, status); });
    // True also after Start Now or an OK in the triggers dialog, since those set m_changed too.
    return m_changed;
}

void CCrawlerDlg::OnStartNow()
{
    if (!m_editor)
        return;
    try {
        sharedsource::CWaitCursor busy;
        CallWithStatus([&](std::int32_t *status) { m_editor->StartIndexingNow(0, status); });
    } catch (const cv::vek::Exception &e) {
        Ask(resources::ServerError(e, Str::ConfigurationWriteError));
        return;
    }
    GetControl<QLabel>(this, resources::IDC_START_NOW_HINT).show();
    m_changed = true;
}

void CCrawlerDlg::OnChooseTrigger()
{
    CIndexMonitoringDlg dialog(m_edited.trigger, this);
    if (dialog.DoModal() != sharedsource::kResultOk)
        return;
    m_edited.trigger = dialog.IsChangeTriggered() ? 1 : 0;
    // Set even when the same trigger is chosen again: SavePage then rewrites the schedule but
    // skips the trigger calls, which compare values.
    m_changed = true;
    ShowTrigger();
}

} // namespace pages
