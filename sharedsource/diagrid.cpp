/*
 * Makes the base grid into a dialog control whose Tab key walks the cells in reading order and
 * passes the focus on past the first or last cell. focusNextPrevChild takes Tab when no editor is
 * open, and closeEditor takes it when one is; both ask NextTabCell for the target and move there
 * with MoveCurrentCell. keyPressEvent ignores the keys the surrounding dialog owns, so that they
 * reach the dialog.
 */
#include "sharedsource/diagrid.h"

#include <QKeyEvent>

namespace sharedsource {

ToDiaGrid::ToDiaGrid(QWidget *parent) : ToBaseGrid(parent) {}

void ToDiaGrid::MoveCurrentCell(const QModelIndex &index)
{
    if (!index.isValid() || !selectionModel())
        return;
    // ClearAndSelect with Rows leaves the current cell's whole row as the only selection.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

QModelIndex ToDiaGrid::NextTabCell(const QModelIndex &current, bool backwards) const
{
    // An empty model gives no target, so Tab leaves the grid.
    if (!model() || model()->rowCount() == 0 || model()->columnCount() == 0)
        return {};
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    // With no current cell, Tab enters at the first cell and Shift+Tab leaves.
    if (!current.isValid())
        return backwards ? QModelIndex() : model()->index(0, 0);
    // Cells are numbered row by row. In a 3 × 4 model, cell (1,3) is 7 and Tab gives 8, which is
    // (2,0); Shift+Tab from (0,0) gives -1, which is out of range.
    const int at = current.row() * columns + current.column() + (backwards ? -1 : 1);
    if (at < 0 || at >= rows * columns)
        return {};
    return model()->index(at / columns, at % columns);
}

bool ToDiaGrid::focusNextPrevChild(bool next)
{
    if (!tabKeyNavigation())
        return ToBaseGrid::focusNextPrevChild(next);
    const QModelIndex target = NextTabCell(currentIndex(), !next);
    if (!target.isValid())
        return QWidget::focusNextPrevChild(next); // past either end: out of the grid
    MoveCurrentCell(target);
    return true;
}

void ToDiaGrid::keyPressEvent(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((tab && (event->modifiers() & Qt::ControlModifier)) || enter || event->key() == Qt::Key_Escape) {
        // An ignored key goes on to the parent widgets, so the dialog gets Enter for its default
        // button and Escape to close.
        event->ignore();
        return;
    }
    ToBaseGrid::keyPressEvent(event);
}

void ToDiaGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in an editor moves on by the grid's own rule, not the view's.
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    // The hint is replaced for Tab so that the view does not move the current item before this
    // method does.
    ToBaseGrid::closeEditor(editor, tab ? QAbstractItemDelegate::NoHint : hint);
    if (!tab)
        return;
    const QModelIndex target = NextTabCell(currentIndex(), hint == QAbstractItemDelegate::EditPreviousItem);
    if (target.isValid())
        MoveCurrentCell(target);
    else
        QWidget::focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

// The current cell's dotted frame shows only while the focus is elsewhere.
void ToDiaGrid::focusInEvent(QFocusEvent *event)
{
    ToBaseGrid::focusInEvent(event);
    // The viewport is repainted so that the focus frame appears or disappears at once.
    viewport()->update();
}

void ToDiaGrid::focusOutEvent(QFocusEvent *event)
{
    ToBaseGrid::focusOutEvent(event);
    viewport()->update();
}

} // namespace sharedsource
