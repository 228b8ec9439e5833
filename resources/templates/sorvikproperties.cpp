/*
 * Builds the 360×220 properties dialog frame: a custom tab control, Import and Export buttons at
 * the top right, the standard buttons, and then an error panel of text, cause and icon that starts
 * hidden.
 */
#include "resources/templates/sorvikproperties.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
namespace style = sharedsource::style;

sharedsource::DialogTemplate SorvikPropertiesTemplate()
{
    sharedsource::DialogTemplate dialog =
        NewTemplate(IDD_SORVIK_PROPERTIES, QSize(360, 220), LoadString(Str::PropertiesTitle));
    dialog.controls = {
        {IDC_PROPERTY_TABS, ControlKind::Custom, {}, QRect(7, 25, 346, 167)},
        {IDC_IMPORT, ControlKind::Button, LoadString(Str::ImportButton), QRect(247, 6, 50, 14)},
        {IDC_EXPORT, ControlKind::Button, LoadString(Str::ExportButton), QRect(303, 6, 50, 14)},
    };
    AddStandardButtons(dialog, 199, 195);
    // The error panel is pushed after the standard buttons, so its three controls end the list.
    // Their rectangles match those of the error panel in the Optimize Custom Properties dialog
    // exactly.
    dialog.controls.push_back({IDC_CONFIG_ERROR_TEXT, ControlKind::Text, LoadString(Str::ConfigurationReadError),
                               QRect(36, 12, 317, 20), style::kHidden});
    dialog.controls.push_back({IDC_CONFIG_ERROR_CAUSE, ControlKind::Text, {}, QRect(36, 34, 317, 30), style::kHidden});
    dialog.controls.push_back(
        {IDC_CONFIG_ERROR_ICON, ControlKind::Icon, QStringLiteral("error"), QRect(7, 7, 21, 21), style::kHidden, {}, {},
         LoadString(Str::ErrorIcon)});
    return dialog;
}

} // namespace resources
