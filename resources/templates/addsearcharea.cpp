/*
 * Builds the Add Search Area template from the shared NewTemplate and AddStandardButtons helpers,
 * and the header pairs it with its id in kAddSearchAreaTemplate.
 */
#include "resources/templates/addsearcharea.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;

sharedsource::DialogTemplate AddSearchAreaTemplate()
{
    sharedsource::DialogTemplate dialog =
        NewTemplate(IDD_ADD_SEARCH_AREA, QSize(250, 74), LoadString(Str::AddSearchAreaTitle));
    dialog.controls = {
        {IDC_ALIAS_LABEL, ControlKind::Label, LoadString(Str::AliasLabel), QRect(7, 9, 52, 8)},
        {IDC_ALIAS, ControlKind::Edit, {}, QRect(62, 7, 181, 13)},
        {IDC_PATH_LABEL, ControlKind::Label, LoadString(Str::PathLabel), QRect(7, 29, 52, 8)},
        {IDC_PATH, ControlKind::Edit, {}, QRect(62, 27, 161, 13)},
        {IDC_BROWSE, ControlKind::BitmapButton, QStringLiteral("browse"), QRect(227, 27, 16, 13), 0,
         LoadString(Str::ChooseFolder)},
    };
    // Left 85 ends the button row at 243, 7 units inside the 250-wide dialog.
    AddStandardButtons(dialog, 53, 85);
    return dialog;
}

} // namespace resources
