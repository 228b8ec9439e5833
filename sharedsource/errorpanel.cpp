/*
 * Reveals a dialog's error panel: its text, its icon and any known cause appear while the controls
 * it replaces hide. Help then drops below Cancel, and OK, Cancel and Help rise together so the
 * panel fits a window half as high, which RebaseLayout makes the new minimum size and layout
 * baseline.
 */
#include "sharedsource/errorpanel.h"

#include "sharedsource/flexdialog.h"

#include <QLabel>

namespace sharedsource {

namespace {

constexpr int kHelpBelowCancel = 10;

void ShowCause(CNSFlexDialog &dialog, int causeId, const QString &cause)
{
    // No cause line in the template, or no cause given, leaves the line hidden.
    if (causeId == 0 || cause.isEmpty())
        return;
    auto &line = GetControl<QLabel>(&dialog, causeId);
    line.setText(cause);
    line.setToolTip(cause); // for a reason longer than the panel shows
    line.setTextInteractionFlags(Qt::TextSelectableByMouse);
    line.show();
}

} // namespace

void ShowErrorPanel(CNSFlexDialog &dialog, const ErrorPanel &panel, const QString &cause)
{
    GetControl<QWidget>(&dialog, panel.textId).show();
    GetControl<QWidget>(&dialog, panel.iconId).show();
    ShowCause(dialog, panel.causeId, cause);
    for (int id : panel.replaced)
        GetControl<QWidget>(&dialog, id).hide();

    QWidget &ok = GetControl<QWidget>(&dialog, IDOK);
    QWidget &cancel = GetControl<QWidget>(&dialog, IDCANCEL);
    QWidget &help = GetControl<QWidget>(&dialog, IDHELP);
    const int bottomMargin = dialog.height() - (cancel.y() + cancel.height());
    help.move(cancel.x(), cancel.y() + cancel.height() + kHelpBelowCancel);

    const QSize half(dialog.width(), dialog.height() / 2);
    // Brings Help's bottom edge to bottomMargin above the halved height: in a window 400 high with
    // Cancel at 350..373, the margin is 27, Help ends at 406, and the shift is 406+27-200=233.
    const int shift = help.y() + help.height() + bottomMargin - half.height();
    for (QWidget *button : {&ok, &cancel, &help})
        button->move(button->x(), button->y() - shift);
    dialog.RebaseLayout(half);
}

} // namespace sharedsource
