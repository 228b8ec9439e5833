#pragma once

// A grid inside a dialog or tab page. Tab and Shift+Tab move from cell to
// cell, where NextTabCell says, and leave the grid at either end; Ctrl+Tab,
// Enter and Escape are left to the page or dialog around it (an open editor
// takes Enter and Escape first). Moving the current cell, by key or by
// mouse, selects its row.

#include "sharedsource/basegrid.h"

namespace sharedsource {

class ToDiaGrid : public ToBaseGrid
{
    Q_OBJECT

public:
    explicit ToDiaGrid(QWidget *parent = nullptr);

    // Makes index the current cell and selects its row alone.
    void MoveCurrentCell(const QModelIndex &index);

protected:
    // Where Tab (Shift+Tab when backwards) goes from current; an invalid
    // index lets the focus leave the grid. By default the next cell of the
    // row, then the first cell of the next row (and backwards alike).
    virtual QModelIndex NextTabCell(const QModelIndex &current, bool backwards) const;

    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace sharedsource
