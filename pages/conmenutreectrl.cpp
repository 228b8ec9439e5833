/*
 * Implements the Search Areas tree: it makes light items for search areas and excluded folders,
 * runs in-place renames through a delegate, and builds and shows the context menu. Menu choices,
 * Delete, F2, ends of renames and info tips are passed to the parent widget, which is looked up
 * with a dynamic_cast to ISearchAreaTreeOwner on each use. Search-area items carry their position
 * under Qt::UserRole and are the only editable ones. Menus opened from the keyboard and info tips
 * are placed by the geometry of the selected or hovered item.
 */
#include "pages/conmenutreectrl.h"

#include "resources/strings.h"
#include "resources/templates/searchareas.h"
#include "sharedsource/currentitemselection.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <functional>

namespace pages {

using resources::LoadString;
using resources::Str;

namespace {

bool IsEnterOrEscape(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Escape;
}

// The rename field keeps Enter and Escape: they end the rename, never the
// dialog around the page.
class LabelEdit final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The base class handles the key first, so the line edit still commits or cancels;
        // accepting only afterwards marks the key as handled so it travels no further.
        QLineEdit::keyPressEvent(event);
        if (IsEnterOrEscape(*event))
            event->accept();
    }
};

// In-place renames whose end the tree's owner accepts or refuses.
class LabelDelegate final : public QStyledItemDelegate
{
public:
    using EndEdit = std::function<bool(const QModelIndex &, const QString &)>;

    LabelDelegate(QObject *parent, EndEdit endEdit) : QStyledItemDelegate(parent), m_endEdit(std::move(endEdit)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every rename uses a LabelEdit, whatever the option or index.
        return new LabelEdit(parent);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // When the owner refuses the text, the model is not written and the item keeps its
        // previous label.
        if (m_endEdit(index, static_cast<QLineEdit *>(editor)->text()))
            QStyledItemDelegate::setModelData(editor, model, index);
    }

    QRect TextRect(const QStyleOptionViewItem &view, const QModelIndex &index, const QWidget *widget) const
    {
        // A copy of the option is filled for index so that the icon and text of that item decide
        // where the style places the text rectangle.
        QStyleOptionViewItem option = view;
        initStyleOption(&option, index);
        return widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    }

private:
    EndEdit m_endEdit;
};

// Keeps its text and icon as members instead of in the variant lists of a
// plain item, and its text as a part of a string it shares: a tree of a
// hundred thousand excluded folders is then made and freed with a fraction
// of the allocations.
class TreeItem final : public QTreeWidgetItem
{
public:
    TreeItem(TextPart text, const QIcon &icon) : QTreeWidgetItem(UserType), m_text(std::move(text)), m_decoration(icon)
    {}

    QVariant data(int column, int role) const override
    {
        // The display and edit roles both read the same part, so the rename field starts with the
        // shown label.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return Text();
        if (column == 0 && role == Qt::DecorationRole)
            return m_decoration;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QString text = value.toString();
            // Identical text keeps the shared string and emits nothing; new text becomes a whole
            // string of its own, with from 0 and size equal to its length.
            if (text != Text()) {
                m_text = {text, 0, text.size()};
                emitDataChanged();
            }
        } else if (column == 0 && role == Qt::DecorationRole) {
            m_decoration = value;
            // A decoration change is stored and announced without comparing it to the old icon.
            emitDataChanged();
        } else {
            // Other roles and columns, including the position under Qt::UserRole, use the base
            // item's storage.
            QTreeWidgetItem::setData(column, role, value);
        }
    }

private:
    QString Text() const
    {
        // When the part covers the whole string, that string is returned as it is; otherwise
        // sliced copies the part out, e.g. whole "C:\a\b" with from 3 and size 3 gives "a\b".
        const bool whole = m_text.from == 0 && m_text.size == m_text.whole.size();
        return whole ? m_text.whole : m_text.whole.sliced(m_text.from, m_text.size);
    }

    TextPart m_text;
    QVariant m_decoration; // holds the icon without an allocation of its own
};

} // namespace

CConMenuCTreeCtrl::CConMenuCTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // With single selection and the current item always selected, SelectedItem and currentItem
    // agree.
    setSelectionMode(SingleSelection);
    sharedsource::SelectCurrentItemAlways(*this);
    setUniformRowHeights(true);
    // A click on an item that is already selected starts a rename; EditLabel starts the others.
    setEditTriggers(SelectedClicked);
    // The owner is looked up when each edit ends; a missing item or owner refuses the text.
    setItemDelegate(new LabelDelegate(this, [this](const QModelIndex &index, const QString &text) {
        QTreeWidgetItem *item = itemFromIndex(index);
        ISearchAreaTreeOwner *owner = Owner();
        return item && owner && owner->OnEndLabelEdit(*item, text);
    }));
}

QTreeWidgetItem *CConMenuCTreeCtrl::NewSearchAreaItem(const QString &text, const QIcon &icon, int position)
{
    // A search area's text is the whole string: from 0, size its length.
    auto *item = new TreeItem({text, 0, text.size()}, icon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    SetPosition(*item, position);
    return item;
}

QTreeWidgetItem *CConMenuCTreeCtrl::NewExcludedFolderItem(TextPart text, const QIcon &icon)
{
    return new TreeItem(std::move(text), icon);
}

int CConMenuCTreeCtrl::Position(const QTreeWidgetItem &item)
{
    // An item that has no stored position, such as an excluded folder, reads as 0.
    return item.data(0, Qt::UserRole).toInt();
}

void CConMenuCTreeCtrl::SetPosition(QTreeWidgetItem &item, int position)
{
    item.setData(0, Qt::UserRole, position);
}

QTreeWidgetItem *CConMenuCTreeCtrl::SelectedItem() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void CConMenuCTreeCtrl::Select(QTreeWidgetItem *item)
{
    if (!item)
        clearSelection();
    setCurrentItem(item);
}

bool CConMenuCTreeCtrl::EditLabel(QTreeWidgetItem *item)
{
    // Focus is set first so that the editor receives keys; the result checks that the view really
    // entered its editing state.
    if (!item || !IsSearchArea(*item))
        return false;
    setFocus(Qt::OtherFocusReason);
    editItem(item);
    return IsEditingLabel();
}

std::unique_ptr<QMenu> CConMenuCTreeCtrl::MakeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setFont(font());
    // The command goes into the action's data, from which ShowContextMenu reads it back.
    const auto add = [&menu](Str text, int command, bool enabled) {
        QAction *action = menu->addAction(LoadString(text));
        action->setData(command);
        action->setEnabled(enabled);
    };
    const QTreeWidgetItem *selected = SelectedItem();
    const bool area = selected && IsSearchArea(*selected);
    // For a child item the position stays 0, but area keeps Up and Down disabled anyway. With
    // three areas, the one at 0 cannot go up and the one at 2 (count minus 1) cannot go down.
    const int position = area ? Position(*selected) : 0;

    using namespace resources;
    add(Str::AddSearchAreaMenu, ID_ADD_SEARCH_AREA, true);
    // Exclude, Remove and Explore only need some selected item; the pointer converts to bool.
    add(Str::ExcludeSubfolderMenu, ID_EXCLUDE_SUBFOLDER, selected);
    add(Str::RemoveMenu, ID_REMOVE_SEARCH_AREA, selected);
    add(Str::UpMenu, ID_SEARCH_AREA_UP, area && position != 0);
    add(Str::DownMenu, ID_SEARCH_AREA_DOWN, area && position != topLevelItemCount() - 1);
    menu->addSeparator();
    add(Str::RenameMenu, ID_RENAME_SEARCH_AREA, area);
    menu->addSeparator();
    add(Str::ExploreMenu, ID_EXPLORE_FOLDER, selected);
    return menu;
}

QPoint CConMenuCTreeCtrl::KeyboardMenuPosition() const
{
    const QTreeWidgetItem *selected = SelectedItem();
    if (!selected)
        return mapToGlobal(QPoint(0, 0));
    const QModelIndex index = indexFromItem(selected);
    QStyleOptionViewItem option;
    // The option takes the view's settings and the item's rectangle in viewport coordinates, which
    // is why the result is mapped from the viewport.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The cast relies on the LabelDelegate installed by the constructor.
    const QRect text = static_cast<const LabelDelegate *>(itemDelegate())->TextRect(option, index, this);
    // The rectangle's bottom() is its last row; the corner lies below it.
    return viewport()->mapToGlobal(QPoint(text.left(), text.top() + text.height()));
}

QString CConMenuCTreeCtrl::InfoTipAt(const QPoint &viewportPosition) const
{
    const QTreeWidgetItem *item = itemAt(viewportPosition);
    const ISearchAreaTreeOwner *owner = Owner();
    return item && owner ? owner->InfoTip(*item) : QString();
}

void CConMenuCTreeCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A keyboard-opened menu appears below the selected item. A mouse click first selects the item
    // under the cursor, or clears the selection on empty space, so the menu's states match what
    // was clicked.
    if (event->reason() != QContextMenuEvent::Mouse) {
        ShowContextMenu(KeyboardMenuPosition());
        return;
    }
    Select(itemAt(event->pos()));
    ShowContextMenu(event->globalPos());
}

void CConMenuCTreeCtrl::keyPressEvent(QKeyEvent *event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    // Only the exact modifiers count, so Ctrl+Shift+F10 opens no menu.
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        ShowContextMenu(KeyboardMenuPosition());
        return;
    }
    // While a rename runs, Delete and F2 get the default handling.
    if (!IsEditingLabel() && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_F2)) {
        event->accept();
        Forward(event->key() == Qt::Key_Delete ? resources::ID_REMOVE_SEARCH_AREA : resources::ID_RENAME_SEARCH_AREA);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool CConMenuCTreeCtrl::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    // Returning true consumes the event, so the view shows no tooltip of its own; the item's
    // rectangle hides the tip once the mouse leaves it.
    const QString tip = InfoTipAt(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(itemAt(help->pos())));
    return true;
}

ISearchAreaTreeOwner *CConMenuCTreeCtrl::Owner() const
{
    // A parent that does not implement the interface yields null, and then every call that needs
    // the owner does nothing.
    return dynamic_cast<ISearchAreaTreeOwner *>(parentWidget());
}

void CConMenuCTreeCtrl::ShowContextMenu(const QPoint &globalPosition)
{
    // The menu has no parent: the tree may go while the menu is open.
    const std::unique_ptr<QMenu> menu = MakeContextMenu();
    // exec runs a nested event loop during which the tree may be deleted; the QPointer then reads
    // null, and the choice is dropped.
    const QPointer<CConMenuCTreeCtrl> alive(this);
    const QAction *chosen = menu->exec(globalPosition);
    if (chosen && alive)
        Forward(chosen->data().toInt());
}

void CConMenuCTreeCtrl::Forward(int command)
{
    if (ISearchAreaTreeOwner *owner = Owner())
        owner->OnTreeCommand(command);
}

} // namespace pages
