/*
 * Implements a report-style tree widget with flat rows, whole-row selection and an optional column
 * of state images. A private delegate on column 0 paints the state image left of the cell's
 * content, widens the cell for it and hides the style's own check indicator; the list stores each
 * row's state in a private role beside a check role for screen readers. Presses on the image
 * rectangle and plain Space are caught before QTreeWidget sees them and turned into signals,
 * leaving the state itself to the caller.
 */
#include "sharedsource/reportlist.h"

#include "sharedsource/currentitemselection.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace sharedsource {

namespace {

// Private role on column 0; the state is an int, 0 when never set.
constexpr int kStateRole = Qt::UserRole + 0x5e1;
constexpr int kStateMargin = 2;

// Draws the state image in front of the first column's own content. The
// check state a row carries is for screen readers: no check box of the
// style's is drawn, and the list's signals, not the delegate, decide on
// clicks and Space.
class StateImageDelegate final : public QStyledItemDelegate
{
public:
    StateImageDelegate(const QList<QPixmap> &images, QObject *parent) : QStyledItemDelegate(parent), m_images(images) {}

    // Widest image in logical pixels plus a margin on each side, e.g. a 32-pixel image at ratio 2
    // gives 16 + 4 = 20; 0 without images.
    static int Width(const QList<QPixmap> &images)
    {
        int width = 0;
        for (const QPixmap &image : images)
            width = std::max(width, int(image.width() / image.devicePixelRatio()));
        return width ? width + 2 * kStateMargin : 0;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Other columns, and a list with no images, paint as usual.
        const int width = index.column() == 0 ? Width(m_images) : 0;
        if (width == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The content is moved right by the image column so text never runs under the image.
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(option.rect.left() + width);
        QStyledItemDelegate::paint(painter, rest, index);
        const int state = index.data(kStateRole).toInt();
        // State 0 and states without an image draw nothing, leaving the column empty.
        if (state <= 0 || state >= m_images.size())
            return;
        const QPixmap &image = m_images[state];
        const QSize size = image.size() / image.devicePixelRatio();
        // Centred vertically in the row, inset by the margin from the cell's left edge.
        const QPoint at(option.rect.left() + kStateMargin,
                        option.rect.top() + (option.rect.height() - size.height()) / 2);
        painter->drawPixmap(QRect(at, size), image);
    }

    // Returning false without passing the event on keeps the delegate from toggling the check
    // state on clicks or keys.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == 0 && !m_images.isEmpty()) {
            size.rwidth() += Width(m_images);
            // Rows are at least as tall as the first image so it is not clipped; the list uses
            // uniform row heights.
            size.setHeight(
                std::max(size.height(), int(m_images.front().height() / m_images.front().devicePixelRatio())));
        }
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }

private:
    QList<QPixmap> m_images;
};

} // namespace

ToReportList::ToReportList(QWidget *parent) : QTreeWidget(parent)
{
    // Flat rows with no expand decoration: only top-level items are used, as Rows and SelectRow
    // show.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    SelectCurrentItemAlways(*this);
}

void ToReportList::SetColumns(const QStringList &titles)
{
    setColumnCount(int(titles.size()));
    setHeaderLabels(titles);
}

void ToReportList::SetStateImages(const QList<QPixmap> &images, const QList<int> &tickedStates)
{
    m_stateImages = images;
    m_tickedStates = tickedStates;
    // The new delegate is installed before the old one is deleted, so the view never holds a
    // deleted delegate; on the first call previous is null.
    QAbstractItemDelegate *previous = itemDelegateForColumn(0);
    setItemDelegateForColumn(0, new StateImageDelegate(images, this));
    delete previous;
    viewport()->update();
}

void ToReportList::SetState(QTreeWidgetItem &item, int state)
{
    item.setData(0, kStateRole, state);
    // The check role is set only for states that have an image; for others any earlier check role
    // stays as it was.
    if (state > 0 && state < m_stateImages.size())
        item.setData(0, Qt::CheckStateRole, m_tickedStates.contains(state) ? Qt::Checked : Qt::Unchecked);
}

int ToReportList::State(const QTreeWidgetItem &item)
{
    return item.data(0, kStateRole).toInt();
}

int ToReportList::StateImageWidth() const
{
    return StateImageDelegate::Width(m_stateImages);
}

QRect ToReportList::StateImageRect(const QTreeWidgetItem &item) const
{
    // visualItemRect is empty for rows not shown, which yields an empty rect.
    const QRect row = visualItemRect(&item);
    const int width = StateImageWidth();
    if (width == 0 || row.isNull())
        return {};
    // Taken from the header so horizontal scrolling moves the rect with column 0.
    const int left = header()->sectionViewportPosition(0);
    return QRect(left, row.top(), width, row.height());
}

void ToReportList::FitColumns()
{
    for (int column = 0; column < columnCount(); ++column)
        resizeColumnToContents(column);
}

QList<QTreeWidgetItem *> ToReportList::Rows() const
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        rows << topLevelItem(i);
    return rows;
}

// Out-of-range rows leave the list unchanged; otherwise the row becomes current, the only one
// selected, and is scrolled into view.
void ToReportList::SelectRow(int row)
{
    if (QTreeWidgetItem *item = topLevelItem(row)) {
        setCurrentItem(item);
        clearSelection();
        item->setSelected(true);
        scrollToItem(item);
    }
}

bool ToReportList::ClickedStateImage(const QMouseEvent &event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    QTreeWidgetItem *item = itemAt(event.position().toPoint());
    // Only hits within the image column count; the rest of the row falls through to normal
    // selection.
    if (!item || !StateImageRect(*item).contains(event.position().toPoint()))
        return false;
    emit stateImageClicked(item);
    return true;
}

void ToReportList::mousePressEvent(QMouseEvent *event)
{
    if (ClickedStateImage(*event)) {
        // Consumed so the press neither selects the row nor moves the current item.
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ToReportList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (ClickedStateImage(*event)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void ToReportList::keyPressEvent(QKeyEvent *event)
{
    // Space with a modifier, or in a list without images, keeps its usual meaning.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && StateImageWidth() > 0) {
        emit spacePressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace sharedsource
