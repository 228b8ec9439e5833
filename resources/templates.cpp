/*
 * Builds the dialog and page templates as plain data. Each function fills a DialogTemplate with an
 * id, a translated title, a size in dialog units and the template face at 8 points. It also fills
 * a list of controls, each given by id, kind, caption or resource name and rectangle, and
 * optionally by style bits and a tooltip. Texts are looked up through LoadString each time a
 * function runs, so a template carries whatever translation is current then. AddStandardButtons
 * appends the OK, Cancel and Help row after a dialog's own controls, while the page and the wait
 * window get no buttons and no title.
 */
#include "resources/templates.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;
using sharedsource::ControlTemplate;
using sharedsource::DialogTemplate;
namespace style = sharedsource::style;

namespace {

// The template's own face; the host's dialog font replaces it at run time.
constexpr char16_t kTemplateFace[] = u"MS Shell Dlg";

void AddStandardButtons(DialogTemplate &dialog, int top, int left)
{
    // Buttons are 50 wide at a step of 54, which leaves 4 units between them: with left 85 they
    // sit at 85, 139 and 193 and the row ends at 243.
    dialog.controls.push_back({IDOK, ControlKind::DefaultButton, LoadString(Str::Ok), QRect(left, top, 50, 14)});
    dialog.controls.push_back({IDCANCEL, ControlKind::Button, LoadString(Str::Cancel), QRect(left + 54, top, 50, 14)});
    dialog.controls.push_back({IDHELP, ControlKind::Button, LoadString(Str::Help), QRect(left + 108, top, 50, 14)});
}

} // namespace

DialogTemplate AddSearchAreaTemplate()
{
    DialogTemplate dialog;
    dialog.id = IDD_ADD_SEARCH_AREA;
    dialog.title = LoadString(Str::AddSearchAreaTitle);
    dialog.size = QSize(250, 74);
    dialog.fontFace = QString::fromUtf16(kTemplateFace);
    dialog.pointSize = 8;
    // The alias edit ends at 243, level with the browse button's right edge, and the path edit
    // stops at 223 to leave a 4-unit gap before the button. The browse button takes a resource
    // name in place of a caption, style 0 and the ChooseFolder tooltip.
    dialog.controls = {
        {IDC_ALIAS_LABEL, ControlKind::Label, LoadString(Str::AliasLabel), QRect(7, 9, 52, 8)},
        {IDC_ALIAS, ControlKind::Edit, {}, QRect(62, 7, 181, 13)},
        {IDC_PATH_LABEL, ControlKind::Label, LoadString(Str::PathLabel), QRect(7, 29, 52, 8)},
        {IDC_PATH, ControlKind::Edit, {}, QRect(62, 27, 161, 13)},
        {IDC_BROWSE, ControlKind::BitmapButton, QStringLiteral("browse"), QRect(227, 27, 16, 13), 0,
         LoadString(Str::ChooseFolder)},
    };
    AddStandardButtons(dialog, 53, 85);
    return dialog;
}

DialogTemplate IndexMonitoringTemplate()
{
    DialogTemplate dialog;
    dialog.id = IDD_INDEX_MONITORING;
    dialog.title = LoadString(Str::TriggersTitle);
    dialog.size = QSize(232, 104);
    dialog.fontFace = QString::fromUtf16(kTemplateFace);
    dialog.pointSize = 8;
    // Only the first radio button carries kGroup, and the explanation text has no caption in the
    // template.
    dialog.controls = {
        {IDC_TRIGGER_NONE, ControlKind::RadioButton, LoadString(Str::TriggerNone), QRect(10, 10, 212, 10),
         style::kGroup},
        {IDC_TRIGGER_FILE_CHANGES, ControlKind::RadioButton, LoadString(Str::TriggerFileChanges),
         QRect(10, 24, 212, 10)},
        {IDC_TRIGGER_ICON, ControlKind::Icon, QStringLiteral("information"), QRect(10, 44, 21, 21)},
        {IDC_TRIGGER_EXPLANATION, ControlKind::Text, {}, QRect(38, 46, 184, 26)},
    };
    // Left 64 puts the row at 64 to 222, 10 units from the 232-wide edge, which matches the other
    // controls' left margin of 10.
    AddStandardButtons(dialog, 82, 64);
    return dialog;
}

DialogTemplate SorvikPropertiesTemplate()
{
    DialogTemplate dialog;
    dialog.id = IDD_SORVIK_PROPERTIES;
    dialog.title = LoadString(Str::PropertiesTitle);
    dialog.size = QSize(360, 220);
    dialog.fontFace = QString::fromUtf16(kTemplateFace);
    dialog.pointSize = 8;
    dialog.controls = {
        {IDC_PROPERTY_TABS, ControlKind::Custom, {}, QRect(7, 25, 346, 167)},
        {IDC_IMPORT, ControlKind::Button, LoadString(Str::ImportButton), QRect(247, 6, 50, 14)},
        {IDC_EXPORT, ControlKind::Button, LoadString(Str::ExportButton), QRect(303, 6, 50, 14)},
    };
    // Left 195 ends the row at 353, the right edge of both the tabs and the Export button.
    AddStandardButtons(dialog, 199, 195);
    // These are pushed after the standard buttons and start hidden; the error text, cause and icon
    // overlap the Import/Export row and the tab area.
    dialog.controls.push_back({IDC_CONFIG_ERROR_TEXT, ControlKind::Text, LoadString(Str::ConfigurationReadError),
                               QRect(36, 12, 317, 20), style::kHidden});
    dialog.controls.push_back({IDC_CONFIG_ERROR_CAUSE, ControlKind::Text, {}, QRect(36, 34, 317, 30), style::kHidden});
    dialog.controls.push_back(
        {IDC_CONFIG_ERROR_ICON, ControlKind::Icon, QStringLiteral("error"), QRect(7, 7, 21, 21), style::kHidden});
    return dialog;
}

DialogTemplate SearchAreasTemplate()
{
    DialogTemplate page;
    page.id = IDD_SEARCH_AREAS;
    page.size = QSize(338, 146);
    page.fontFace = QString::fromUtf16(kTemplateFace);
    page.pointSize = 8;
    page.controls = {
        {IDC_SEARCH_AREAS_TOOLBAR, ControlKind::Placeholder, {}, QRect(250, 3, 80, 16)},
        {IDC_SEARCH_AREA_TREE, ControlKind::Custom, {}, QRect(7, 22, 324, 117)},
    };
    return page;
}

DialogTemplate WaitTemplate()
{
    DialogTemplate window;
    window.id = IDD_WAIT;
    window.size = QSize(160, 44);
    window.fontFace = QString::fromUtf16(kTemplateFace);
    window.pointSize = 8;
    window.visible = false;
    window.controls = {
        {IDC_WAIT_PLACEHOLDER, ControlKind::Placeholder, {}, QRect(0, 0, 160, 44)},
        {IDC_WAIT_ANIMATION, ControlKind::Animation, {}, QRect(0, 0, 160, 44)},
    };
    return window;
}

} // namespace resources
