#include "sharedsource/currentitemselection.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

namespace sharedsource {

namespace {

void SelectCurrent(QAbstractItemView &view)
{
    QItemSelectionModel *selection = view.selectionModel();
    if (view.selectionMode() != QAbstractItemView::SingleSelection || !selection)
        return;
    const QModelIndex current = selection->currentIndex();
    if (!current.isValid() || selection->isSelected(current))
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (view.selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    selection->select(current, flags);
}

// Sees the focus arrive before the view does: an item that is current
// already is selected here; when there is none, the view makes the first
// one current, and the current-item signal selects it.
class FocusWatch final : public QObject
{
public:
    explicit FocusWatch(QAbstractItemView &view) : QObject(&view), m_view(view) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            SelectCurrent(m_view);
        return false;
    }

private:
    QAbstractItemView &m_view;
};

} // namespace

void SelectCurrentItemAlways(QAbstractItemView &view)
{
    view.installEventFilter(new FocusWatch(view));
    if (QItemSelectionModel *selection = view.selectionModel())
        QObject::connect(selection, &QItemSelectionModel::currentChanged, &view, [&view] { SelectCurrent(view); });
}

} // namespace sharedsource
