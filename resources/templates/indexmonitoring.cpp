/*
 * Builds the index-monitoring triggers dialog: a 232×104 template titled with the triggers string,
 * two radio buttons, an information icon with an empty explanation text beside it, then the
 * standard buttons.
 */
#include "resources/templates/indexmonitoring.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
namespace style = sharedsource::style;

sharedsource::DialogTemplate IndexMonitoringTemplate()
{
    sharedsource::DialogTemplate dialog =
        NewTemplate(IDD_INDEX_MONITORING, QSize(232, 104), LoadString(Str::TriggersTitle));
    dialog.controls = {
        {IDC_TRIGGER_NONE, ControlKind::RadioButton, LoadString(Str::TriggerNone), QRect(10, 10, 212, 10),
         style::kGroup},
        {IDC_TRIGGER_FILE_CHANGES, ControlKind::RadioButton, LoadString(Str::TriggerFileChanges),
         QRect(10, 24, 212, 10)},
        {IDC_TRIGGER_ICON, ControlKind::Icon, QStringLiteral("information"), QRect(10, 44, 21, 21), 0, {}, {},
         LoadString(Str::Information)},
        {IDC_TRIGGER_EXPLANATION, ControlKind::Text, {}, QRect(38, 46, 184, 26)},
    };
    AddStandardButtons(dialog, 82, 64);
    return dialog;
}

} // namespace resources
