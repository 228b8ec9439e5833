/*
 * Builds the 338×146 Search Areas page: a toolbar placeholder at the top right and, below it, a
 * custom tree control carrying the Search Areas tab string.
 */
#include "resources/templates/searchareas.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;

sharedsource::DialogTemplate SearchAreasTemplate()
{
    sharedsource::DialogTemplate page = NewTemplate(IDD_SEARCH_AREAS, QSize(338, 146));
    page.controls = {
        {IDC_SEARCH_AREAS_TOOLBAR, ControlKind::Placeholder, {}, QRect(250, 3, 80, 16)},
        {IDC_SEARCH_AREA_TREE, ControlKind::Custom, {}, QRect(7, 22, 324, 117), 0, {}, {},
         LoadString(Str::SearchAreasTab)},
    };
    return page;
}

} // namespace resources
