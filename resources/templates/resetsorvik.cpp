/*
 * Builds the 232×104 reset dialog: OK, Cancel and Help buttons stacked on the right, and a
 * captionless group box holding four check boxes spaced 20 units apart.
 */
#include "resources/templates/resetsorvik.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;

sharedsource::DialogTemplate ResetSorvikTemplate()
{
    sharedsource::DialogTemplate dialog =
        NewTemplate(IDD_RESET_SORVIK, QSize(232, 104), LoadString(Str::ResetSorvikTitle));
    dialog.controls = {
        {IDOK, ControlKind::DefaultButton, LoadString(Str::Ok), QRect(175, 7, 50, 14)},
        {IDCANCEL, ControlKind::Button, LoadString(Str::Cancel), QRect(175, 24, 50, 14)},
        {IDHELP, ControlKind::Button, LoadString(Str::Help), QRect(175, 41, 50, 14)},
        {IDC_RESET_GROUP, ControlKind::GroupBox, {}, QRect(7, 3, 160, 94)},
        {IDC_RESET_INDEX_AND_CONFIGURATION, ControlKind::CheckBox, LoadString(Str::ResetIndexAndConfigurationBox),
         QRect(15, 16, 146, 10)},
        {IDC_RESET_INDEX, ControlKind::CheckBox, LoadString(Str::ResetIndexBox), QRect(15, 36, 146, 10)},
        {IDC_RESET_TIMEOUT_FILES, ControlKind::CheckBox, LoadString(Str::ResetTimeoutFilesBox),
         QRect(15, 56, 146, 10)},
        {IDC_RESET_FAILED_FILES, ControlKind::CheckBox, LoadString(Str::ResetFailedFilesBox), QRect(15, 76, 146, 10)},
    };
    return dialog;
}

} // namespace resources
