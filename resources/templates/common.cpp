/*
 * Holds the helpers every template file builds on: a fresh template in the module's face, and the
 * standard button row.
 */
#include "resources/templates/common.h"

#include "resources/strings.h"

namespace resources {

using sharedsource::ControlKind;

namespace {

constexpr char16_t kTemplateFace[] = u"MS Shell Dlg";

} // namespace

// Controls start empty; callers append or assign them after this returns.
sharedsource::DialogTemplate NewTemplate(std::uint16_t id, QSize size, const QString &title)
{
    sharedsource::DialogTemplate dialog;
    dialog.id = id;
    dialog.title = title;
    dialog.size = size;
    dialog.fontFace = QString::fromUtf16(kTemplateFace);
    dialog.pointSize = 8;
    return dialog;
}

// With 50-wide buttons at a step of 54, the row is 158 units wide from left.
void AddStandardButtons(sharedsource::DialogTemplate &dialog, int top, int left)
{
    dialog.controls.push_back({IDOK, ControlKind::DefaultButton, LoadString(Str::Ok), QRect(left, top, 50, 14)});
    dialog.controls.push_back({IDCANCEL, ControlKind::Button, LoadString(Str::Cancel), QRect(left + 54, top, 50, 14)});
    dialog.controls.push_back({IDHELP, ControlKind::Button, LoadString(Str::Help), QRect(left + 108, top, 50, 14)});
}

} // namespace resources
