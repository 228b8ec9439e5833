/*
 * Item delegate for a grid whose cells may offer a fixed list of choices under kGridChoicesRole.
 * While such a cell is current, it is painted as a closed combo box, and it is edited with a
 * QComboBox that commits and closes as soon as the user picks. Cells without choices use the
 * standard delegate throughout. The current cell also gets a dotted frame while the focus is
 * outside the grid, so it stays visible.
 */
#include "sharedsource/griddelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QSignalBlocker>

namespace sharedsource {

namespace {

const QAbstractItemView *ViewOf(const QStyleOptionViewItem &option)
{
    // Null when the painting widget is absent or not an item view.
    return qobject_cast<const QAbstractItemView *>(option.widget);
}

bool IsCurrent(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QAbstractItemView *view = ViewOf(option);
    // Compares with the view's current index rather than a focus state, so the cell is still
    // marked when the grid has lost focus.
    return view && view->currentIndex() == index;
}

// The grid, or its editor, has the focus.
bool FocusWithin(const QAbstractItemView &view)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == &view || view.isAncestorOf(focus));
}

GridChoices ChoicesOf(const QModelIndex &index)
{
    return index.data(kGridChoicesRole).value<GridChoices>();
}

} // namespace

ToGridDelegate::ToGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void ToGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool current = IsCurrent(option, index);
    // A choices cell looks like a combo box only while it is current; otherwise it paints as plain
    // text.
    if (current && !ChoicesOf(index).isEmpty())
        PaintDropDown(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);

    const QAbstractItemView *view = ViewOf(option);
    if (current && view && !FocusWithin(*view)) {
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A 1-pixel outline spans width+1 pixels, so shrinking by one keeps the frame inside the
        // cell: a 100x20 cell is framed from 0,0 to 99,19.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void ToGridDelegate::PaintDropDown(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    // Fills in the cell's text and font from the model for the combo's label.
    initStyleOption(&item, index);
    QStyleOptionComboBox combo;
    combo.rect = option.rect;
    combo.state = option.state | QStyle::State_Enabled;
    combo.palette = option.palette;
    combo.fontMetrics = QFontMetrics(item.font);
    combo.direction = option.direction;
    combo.currentText = item.text;
    combo.editable = false;
    combo.frame = true;
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    painter->save();
    painter->setFont(item.font);
    // Frame and arrow first, then the label on top of them.
    style->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, option.widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, option.widget);
    painter->restore();
}

QWidget *ToGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const GridChoices choices = ChoicesOf(index);
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    // A pick is the user's decision: stored at once, and the editing ends.
    auto *self = const_cast<ToGridDelegate *>(this);
    // activated fires only on a user pick, never on setCurrentIndex, so filling the list in
    // setEditorData commits nothing.
    connect(combo, &QComboBox::activated, self, [self, combo] {
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void ToGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // The entries may change with the value (the cell's own state among them).
    const QSignalBlocker quiet(combo);
    // Rebuilt on every call because the choices can depend on the cell's current value.
    combo->clear();
    for (const GridChoice &choice : ChoicesOf(index))
        combo->addItem(choice.label, choice.value);
    // Matches the cell's value as an int against each choice's value; a value not in the list
    // selects the first entry.
    const int at = combo->findData(index.data(Qt::EditRole).toInt());
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

void ToGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // An index of -1 only happens with an empty list, and then the model is left unchanged.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), Qt::EditRole);
}

void ToGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // The combo covers exactly the cell, with no extra room.
    if (qobject_cast<QComboBox *>(editor))
        editor->setGeometry(option.rect);
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

} // namespace sharedsource
