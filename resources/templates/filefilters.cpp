#include "resources/templates/filefilters.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
namespace style = sharedsource::style;

sharedsource::DialogTemplate FileFiltersTemplate()
{
    constexpr unsigned kList = style::kNoHeader | style::kSingleSelection;
    sharedsource::DialogTemplate page = NewTemplate(IDD_FILE_FILTERS, QSize(338, 146));
    // The priority list follows the list whose Parselets it shows: a
    // keyboard user passing through the non-indexable list would select an
    // extension there and find the priority list showing that one.
    page.controls = {
        {IDC_INDEXABLE_LABEL, ControlKind::Label, LoadString(Str::IndexableExtensionsLabel), QRect(7, 9, 110, 8)},
        {IDC_INDEXABLE_EXTENSIONS, ControlKind::ReportList, {}, QRect(7, 19, 110, 60), kList},
        {IDC_PRIORITY_LABEL, ControlKind::Label, LoadString(Str::ParseletPriorityLabel), QRect(125, 9, 120, 8)},
        {IDC_PARSELET_PRIORITIES, ControlKind::ReportList, {}, QRect(125, 22, 206, 117), kList},
        {IDC_NON_INDEXABLE_LABEL, ControlKind::Label, LoadString(Str::NonIndexableExtensionsLabel),
         QRect(7, 84, 110, 8)},
        {IDC_NON_INDEXABLE_EXTENSIONS, ControlKind::ReportList, {}, QRect(7, 94, 110, 45), kList},
        {IDC_PRIORITY_TOOLBAR, ControlKind::Placeholder, {}, QRect(270, 3, 60, 16)},
    };
    return page;
}

} // namespace resources
