/*
 * Builds the Indexer page template: a read-only trigger text with a button beside it, then
 * idle-time and file-timeout spin edits. A schedule group follows, with recurrence, start-time and
 * weekday fields, two hidden hints and a Start Now button. Combo box items are taken from the
 * string table when the template is built.
 */
#include "resources/templates/indexer.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
namespace style = sharedsource::style;

sharedsource::DialogTemplate IndexerTemplate()
{
    using sharedsource::kNoControlId;
    sharedsource::DialogTemplate page = NewTemplate(IDD_INDEXER, QSize(338, 146));
    // Two labels use kNoControlId and cannot be looked up by id. The Never hint spans y 89 to 115,
    // over the start-time and weekday rows, and the Start Now hint sits left of the Start Now
    // button; both start hidden. The recurrence items stand in the order Hourly, Daily, Weekly,
    // Never, so index 3 is Never, and the weekdays run Monday to Sunday.
    page.controls = {
        {kNoControlId, ControlKind::Label, LoadString(Str::AutomaticIndexingLabel), QRect(7, 9, 120, 8)},
        {IDC_TRIGGER_TEXT, ControlKind::Edit, {}, QRect(130, 7, 178, 12), style::kReadOnly},
        {IDC_TRIGGER_BUTTON, ControlKind::Button, LoadString(Str::TriggersButton), QRect(312, 6, 19, 14), 0,
         LoadString(Str::TriggersTitle)},
        {IDC_IDLE_TIME_LABEL, ControlKind::Label, LoadString(Str::IdleTimeLabel), QRect(7, 28, 240, 8)},
        {IDC_IDLE_TIME, ControlKind::SpinEdit, {}, QRect(261, 26, 70, 12)},
        {kNoControlId, ControlKind::Label, LoadString(Str::FileTimeoutLabel), QRect(7, 44, 240, 8)},
        {IDC_FILE_TIMEOUT, ControlKind::SpinEdit, {}, QRect(261, 42, 70, 12)},
        {IDC_SCHEDULE_GROUP, ControlKind::GroupBox, LoadString(Str::IndexingScheduleGroup), QRect(7, 60, 324, 80)},
        {IDC_RECURRENCE_LABEL, ControlKind::Label, LoadString(Str::RecurrenceLabel), QRect(14, 75, 60, 8)},
        {IDC_RECURRENCE, ControlKind::ComboBox, {}, QRect(78, 73, 120, 60), 0, {},
         {LoadString(Str::Hourly), LoadString(Str::Daily), LoadString(Str::Weekly), LoadString(Str::Never)}},
        {IDC_START_TIME_LABEL, ControlKind::Label, LoadString(Str::StartTimeLabel), QRect(14, 91, 60, 8)},
        {IDC_START_TIME, ControlKind::TimePicker, {}, QRect(78, 89, 60, 12)},
        {IDC_WEEKDAY_LABEL, ControlKind::Label, LoadString(Str::WeekdayLabel), QRect(14, 107, 60, 8)},
        {IDC_WEEKDAY, ControlKind::ComboBox, {}, QRect(78, 105, 120, 90), 0, {},
         {LoadString(Str::Monday), LoadString(Str::Tuesday), LoadString(Str::Wednesday), LoadString(Str::Thursday),
          LoadString(Str::Friday), LoadString(Str::Saturday), LoadString(Str::Sunday)}},
        {IDC_NEVER_HINT, ControlKind::Text, LoadString(Str::NeverHint), QRect(14, 89, 310, 26), style::kHidden},
        {IDC_START_NOW_HINT, ControlKind::Text, LoadString(Str::StartNowHint), QRect(14, 122, 240, 14),
         style::kHidden},
        {IDC_START_NOW, ControlKind::Button, LoadString(Str::StartNowButton), QRect(264, 120, 60, 14)},
    };
    return page;
}

} // namespace resources
