/*
 * Builds the Advanced page template: an index-location row, then a group holding two labelled spin
 * edits, with no title or buttons of its own.
 */
#include "resources/templates/advanced.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
namespace style = sharedsource::style;

sharedsource::DialogTemplate AdvancedTemplate()
{
    sharedsource::DialogTemplate page = NewTemplate(IDD_ADVANCED, QSize(338, 146));
    // The location edit is read-only and ends at 307, four units before the browse button. The
    // spin edits span 254 to 324, seven units inside the group's right edge at 331.
    page.controls = {
        {IDC_INDEX_LOCATION_LABEL, ControlKind::Label, LoadString(Str::IndexLocationLabel), QRect(7, 9, 300, 8)},
        {IDC_INDEX_LOCATION, ControlKind::Edit, {}, QRect(7, 20, 300, 13), style::kReadOnly},
        {IDC_INDEX_LOCATION_BROWSE, ControlKind::BitmapButton, QStringLiteral("browse"), QRect(311, 20, 20, 13), 0,
         LoadString(Str::ChooseFolder)},
        {IDC_TIMEOUTS_GROUP, ControlKind::GroupBox, LoadString(Str::TimeoutsGroup), QRect(7, 42, 324, 50)},
        {IDC_BROWSE_TIMEOUT_LABEL, ControlKind::Label, LoadString(Str::BrowseTimeoutLabel), QRect(14, 57, 230, 8)},
        {IDC_BROWSE_TIMEOUT, ControlKind::SpinEdit, {}, QRect(254, 55, 70, 12)},
        {IDC_QUERY_TIMEOUT_LABEL, ControlKind::Label, LoadString(Str::QueryTimeoutLabel), QRect(14, 74, 230, 8)},
        {IDC_QUERY_TIMEOUT, ControlKind::SpinEdit, {}, QRect(254, 72, 70, 12)},
    };
    return page;
}

} // namespace resources
