/*
 * Gives the module's controls names that a screen reader can speak, and gives toolbars and tab
 * pages their roles. AccessibleNameOf turns label text into a name, and NameControl applies that
 * name to a control and to the inner parts that a reader sees. InstallAccessibleRoles registers a
 * factory that Qt asks for each object's accessible interface.
 */
#include "sharedsource/accessibility.h"

#include "sharedsource/spinedit.h"
#include "sharedsource/tabpagewnd.h"
#include "sharedsource/toolbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

namespace sharedsource {

namespace {

// A column title that would be read out as its number ("1") or as nothing.
void NameUntitledColumns(QTreeWidget &tree, const QString &name)
{
    QTreeWidgetItem *header = tree.headerItem();
    for (int column = 0; column < tree.columnCount(); ++column) {
        // When the header is hidden every column is renamed, since a reader still announces it;
        // otherwise only the untitled columns are renamed.
        if (tree.isHeaderHidden() || header->text(column).isEmpty())
            header->setText(column, name);
    }
}

QAccessibleInterface *ToolkitRoles(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Returning nullptr leaves the object to Qt's other factories or its default interface.
    if (!widget)
        return nullptr;
    if (qobject_cast<ToToolBar *>(widget))
        return new QAccessibleWidget(widget, QAccessible::ToolBar);
    // dynamic_cast is used because ITabPageNavigation is tested as a plain C++ base, not through
    // Qt's meta-object.
    if (dynamic_cast<ITabPageNavigation *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

} // namespace

QString AccessibleNameOf(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An ampersand is dropped and the character after it is kept as written, so "&Save &&
        // Close:" gives "Save & Close". A lone "&" at the end is dropped.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        name += text[i];
    }
    name = name.trimmed();
    // Only one closing colon is removed; the trim after it removes the spaces that stood before
    // it.
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

bool IsNameText(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

void NameControl(QWidget &control, const QString &name)
{
    control.setAccessibleName(name);
    // The line edit inside a spin edit is what takes the focus, so it gets the name too.
    if (auto *spin = qobject_cast<ToSpinEdit *>(&control))
        spin->Edit().setAccessibleName(name);
    if (auto *tree = qobject_cast<QTreeWidget *>(&control))
        NameUntitledColumns(*tree, name);
}

void InstallAccessibleRoles()
{
    // Qt forgets every factory with the application that it ends and takes
    // one factory only once, so each window asks again.
    QAccessible::installFactory(&ToolkitRoles);
}

} // namespace sharedsource
