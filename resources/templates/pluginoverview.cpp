/*
 * Builds the 338×146 Parselets page: a label, a toolbar placeholder at the top right, and a report
 * list with two columns, parselet name and file extensions.
 */
#include "resources/templates/pluginoverview.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;

sharedsource::DialogTemplate PluginOverviewTemplate()
{
    sharedsource::DialogTemplate page = NewTemplate(IDD_PLUGIN_OVERVIEW, QSize(338, 146));
    page.controls = {
        {sharedsource::kNoControlId, ControlKind::Label, LoadString(Str::ActivateParseletLabel), QRect(7, 9, 200, 8)},
        {IDC_PARSELETS_TOOLBAR, ControlKind::Placeholder, {}, QRect(250, 3, 80, 16)},
        {IDC_PARSELET_LIST,
         ControlKind::ReportList,
         {},
         QRect(7, 22, 324, 117),
         0,
         {},
         {LoadString(Str::ParseletNameColumn), LoadString(Str::FileExtensionsColumn)}},
    };
    return page;
}

} // namespace resources
