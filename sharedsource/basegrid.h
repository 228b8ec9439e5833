#pragma once

// The table every grid of the module stands on: a QTableView whose header
// is a CVekGridSortCtrl and whose cells a ToGridDelegate draws and edits.
// Whole rows are selected, several at a time with Shift, Ctrl and the
// keyboard; text that does not fit ends with an ellipsis; rows are of one
// height, 5 pixels taller than the font needs, and neither rows nor columns
// move. A drop-down cell edited by the mouse drops its list down at once.

#include "sharedsource/vekgridsortctrl.h"

#include <QTableView>

#include <vector>

namespace sharedsource {

class ToBaseGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ToBaseGrid(QWidget *parent = nullptr);

    using QTableView::edit;

    CVekGridSortCtrl &SortHeader() const { return *m_header; }
    // The width a column gets when nothing else decides.
    int DefaultColumnWidth() const;
    // The height the font needs for a row, without the grid's extra pixels.
    int DefaultRowHeight() const;
    // The selected rows in ascending order, or the current row when none is selected.
    std::vector<int> SelectedRows() const;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FitRowHeight();

    CVekGridSortCtrl *m_header;
};

} // namespace sharedsource
