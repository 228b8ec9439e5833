#pragma once

// The panel a dialog shows in place of its contents when it cannot read what
// it would edit: the error icon and text where the contents were (with the
// cause on a line of its own below when it is known), OK and Cancel to close
// the dialog, and Help below Cancel, in a window half as high.

#include <QString>

#include <vector>

class CNSFlexDialog;

namespace sharedsource {

// The controls of a template that make up its error panel; text, cause and
// icon are hidden until the panel shows.
struct ErrorPanel
{
    int textId = 0;
    int causeId = 0; // 0: the template has no line for a cause
    int iconId = 0;
    std::vector<int> replaced; // the contents and the buttons that act on them
};

// Shows the panel: text and icon, the cause when one is given, the replaced
// controls hidden; Help moves to Cancel's left edge 10 pixels below Cancel;
// the window's height halves (its width and position stay) while the
// buttons keep their distance to the bottom edge, and that smaller window
// becomes the dialog's minimum size and layout baseline.
void ShowErrorPanel(CNSFlexDialog &dialog, const ErrorPanel &panel, const QString &cause = {});

} // namespace sharedsource
