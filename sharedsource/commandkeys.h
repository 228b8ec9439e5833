#pragma once

// Keys for toolbar commands, so that a keyboard user reaches every command
// a toolbar offers: the key clicks the command's button (which does nothing
// while the button is disabled), and the button's tool tip names the key.

#include "sharedsource/toolbar.h"

#include <QKeySequence>

namespace sharedsource {

// While the focus is in control (or, with Qt::WidgetWithChildrenShortcut,
// anywhere inside it), key runs the command of toolBar.
void BindCommandKey(ToToolBar &toolBar, int command, const QKeySequence &key, QWidget &control,
                    Qt::ShortcutContext context = Qt::WidgetShortcut);

} // namespace sharedsource
