/*
 * Sets up the QTableView under the module's grids in its constructor and keeps the row height
 * following the font. Every row is the font's height plus two margins plus kExtraRowHeight,
 * recomputed on each FontChange. SelectedRows gives commands the rows to act on. After a
 * mouse-started edit, edit drops down the list of a combo box editor at once.
 */
#include "sharedsource/basegrid.h"

#include "sharedsource/griddelegate.h"

#include <QComboBox>
#include <QEvent>

#include <algorithm>

namespace sharedsource {

namespace {

constexpr int kExtraRowHeight = 5;
// Above and below the text of a cell, as the style leaves room for a frame.
constexpr int kTextMargin = 2;

} // namespace

ToBaseGrid::ToBaseGrid(QWidget *parent) : QTableView(parent), m_header(new CVekGridSortCtrl(this))
{
    setHorizontalHeader(m_header);
    setItemDelegate(new ToGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragEnabled(false);
    setTabKeyNavigation(true);
    verticalHeader()->hide();
    // With the row header hidden and its sections fixed, rows cannot be resized, and all of them
    // take the default size that FitRowHeight sets.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsMovable(false);
    FitRowHeight();
}

int ToBaseGrid::DefaultColumnWidth() const
{
    return m_header->defaultSectionSize();
}

int ToBaseGrid::DefaultRowHeight() const
{
    // For example, a font 16 pixels high gives 16 + 2 × 2 = 20, and FitRowHeight then makes rows
    // 25 pixels high.
    return fontMetrics().height() + 2 * kTextMargin;
}

void ToBaseGrid::FitRowHeight()
{
    // The minimum is dropped to 0 so that a small font can give rows shorter than the style's
    // usual minimum section size.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight() + kExtraRowHeight);
}

std::vector<int> ToBaseGrid::SelectedRows() const
{
    std::vector<int> rows;
    if (selectionModel()) {
        // selectedRows lists only rows selected in every column, which SelectRows makes the usual
        // case. It returns them in selection order, hence the sort.
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    // With no selection, the current row stands in, so commands still have a row to act on.
    if (rows.empty() && currentIndex().isValid())
        rows.push_back(currentIndex().row());
    return rows;
}

bool ToBaseGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Only mouse triggers open the list; an edit started from the keyboard leaves it closed.
    if (trigger == QAbstractItemView::SelectedClicked || trigger == QAbstractItemView::DoubleClicked) {
        for (QComboBox *combo : viewport()->findChildren<QComboBox *>(Qt::FindDirectChildrenOnly)) {
            if (combo->isVisible())
                QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
        }
    }
    return true;
}

void ToBaseGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The row height follows the font whenever the font changes.
    if (event->type() == QEvent::FontChange)
        FitRowHeight();
}

} // namespace sharedsource
