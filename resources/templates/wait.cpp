/*
 * Builds the 160×44 wait window, which is not visible at first; its placeholder and its animation
 * both cover the whole window.
 */
#include "resources/templates/wait.h"

namespace resources {

using sharedsource::ControlKind;

sharedsource::DialogTemplate WaitTemplate()
{
    sharedsource::DialogTemplate window = NewTemplate(IDD_WAIT, QSize(160, 44));
    window.visible = false;
    window.controls = {
        {IDC_WAIT_PLACEHOLDER, ControlKind::Placeholder, {}, QRect(0, 0, 160, 44)},
        {IDC_WAIT_ANIMATION, ControlKind::Animation, {}, QRect(0, 0, 160, 44)},
    };
    return window;
}

} // namespace resources
