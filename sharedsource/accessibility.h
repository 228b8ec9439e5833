#pragma once

// What a screen reader needs of the module's windows: a name for every
// control (from its label, without the mnemonic's ampersand, or from its
// tool tip), named column headers, and roles that say what a window is (a
// tab page is a page, not a dialog inside the dialog; a toolbar a toolbar).

#include <QString>

class QWidget;

namespace sharedsource {

// text as a name: without the mnemonic's ampersand ("&&" stays one "&"),
// without the spaces around it and a label's closing colon.
QString AccessibleNameOf(const QString &text);

// Gives control its name, and the name to what a screen reader sees of it:
// the edit field inside a spin edit, a header that is hidden or has no title.
void NameControl(QWidget &control, const QString &name);

// Whether text can serve as a name: "..." or an empty text cannot.
bool IsNameText(const QString &text);

// The roles of the toolkit's own windows, for every window made after it
// in this application.
void InstallAccessibleRoles();

} // namespace sharedsource
