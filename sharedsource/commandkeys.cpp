/*
 * Binds a key to a toolbar command: a QShortcut on control clicks the command's button, and the
 * key's native text is appended to the button's tool tip, as in "Delete (Del)".
 */
#include "sharedsource/commandkeys.h"

#include <QShortcut>
#include <QToolButton>

namespace sharedsource {

void BindCommandKey(ToToolBar &toolBar, int command, const QKeySequence &key, QWidget &control,
                    Qt::ShortcutContext context)
{
    QToolButton *button = toolBar.Button(command);
    // An unknown command gets neither a key nor a tip.
    if (!button)
        return;
    toolBar.SetToolTip(command,
                       QStringLiteral("%1 (%2)").arg(button->toolTip(), key.toString(QKeySequence::NativeText)));
    // The shortcut's parent is control, so it is destroyed along with control.
    auto *shortcut = new QShortcut(key, &control);
    shortcut->setContext(context);
    // A disabled button ignores the click, as it ignores the mouse.
    QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
}

} // namespace sharedsource
