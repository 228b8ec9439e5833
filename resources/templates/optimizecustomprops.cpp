/*
 * Builds two templates. The first is the 360×240 Optimize Custom Properties dialog, with a tab
 * control, an Optimize All button, the standard buttons and a hidden error panel. The second is
 * the 338×166 page shown inside a tab, with two toolbar placeholders, a hidden progress text and a
 * grid placeholder.
 */
#include "resources/templates/optimizecustomprops.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
namespace style = sharedsource::style;

sharedsource::DialogTemplate OptimizeCustomPropsTemplate()
{
    sharedsource::DialogTemplate dialog = NewTemplate(IDD_OPTIMIZE_CUSTOM_PROPS, QSize(360, 240));
    dialog.controls = {
        {IDC_OPTIMIZE_TABS, ControlKind::TabControl, {}, QRect(7, 25, 346, 187)},
        {IDC_OPTIMIZE_ALL, ControlKind::Button, LoadString(Str::OptimizeAllButton), QRect(283, 6, 70, 14)},
    };
    AddStandardButtons(dialog, 219, 195);
    // The three error-panel controls are pushed after the standard buttons, so they end the
    // controls list. They start hidden, and they overlap the top area where the tabs and the
    // Optimize All button sit.
    dialog.controls.push_back({IDC_OPTIMIZE_ERROR_TEXT, ControlKind::Text, LoadString(Str::OptimizeReadError),
                               QRect(36, 12, 317, 20), style::kHidden});
    dialog.controls.push_back(
        {IDC_OPTIMIZE_ERROR_CAUSE, ControlKind::Text, {}, QRect(36, 34, 317, 30), style::kHidden});
    dialog.controls.push_back(
        {IDC_OPTIMIZE_ERROR_ICON, ControlKind::Icon, QStringLiteral("error"), QRect(7, 7, 21, 21), style::kHidden, {},
         {}, LoadString(Str::ErrorIcon)});
    return dialog;
}

sharedsource::DialogTemplate OptimizeCustomPropsTabTemplate()
{
    sharedsource::DialogTemplate page = NewTemplate(IDD_OPTIMIZE_CUSTOM_PROPS_TAB, QSize(338, 166));
    // The Placeholder entries mark where the toolbars and the grid go, as the header names them.
    // The progress text lies between the two toolbars and starts hidden.
    page.controls = {
        {IDC_OCCURRENCES_TOOLBAR, ControlKind::Placeholder, {}, QRect(4, 2, 20, 16)},
        {IDC_OCCURRENCES_PROGRESS, ControlKind::Text, {}, QRect(30, 6, 220, 10), style::kHidden},
        {IDC_OPTIMIZATION_TOOLBAR, ControlKind::Placeholder, {}, QRect(270, 2, 60, 16)},
        {IDC_CUSTOM_PROPS_GRID, ControlKind::Placeholder, {}, QRect(4, 21, 330, 141), 0, {}, {},
         LoadString(Str::CustomPropertiesGrid)},
    };
    return page;
}

} // namespace resources
