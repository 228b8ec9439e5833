// What a screen reader is told of every window the gallery pictures, read
// through Qt's accessibility interfaces of the real widgets: a dialog added
// to the gallery is checked without a line here.

#include "entry/dialoggallery.h"
#include "referencesorvik.h"
#include "resources/templates/searchareas.h"
#include "sharedsource/dialogtemplate.h"
#include "sharedsource/tabpagewnd.h"
#include "support/tempdir.h"
#include "uitest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <map>

namespace cv::vek::rovo::testing {
namespace {

// Roles of what a user acts on; a container (a filler, a panel) needs no name.
bool IsControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::ColumnHeader:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::Graphic:
        return true;
    default:
        return false;
    }
}

QString Describe(QAccessibleInterface &iface)
{
    const QObject *object = iface.object();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::number(iface.role(), 16), iface.text(QAccessible::Name),
             object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName()
                    : QStringLiteral("item"));
}

// Hidden by the window itself (an error panel, a hint): no screen reader
// reads it. Pages that are not shown are read when their tab is chosen.
bool IsHiddenPart(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isHidden() && !widget->isWindow() &&
           !dynamic_cast<const sharedsource::ITabPageNavigation *>(widget);
}

// Names, roles and rows, down the accessible tree.
void CheckTree(QAccessibleInterface &iface, QStringList &faults)
{
    if (IsHiddenPart(iface.object()))
        return;
    const QString name = iface.text(QAccessible::Name);
    if (name.contains(QLatin1Char('&')))
        faults << Describe(iface) + QStringLiteral(": the mnemonic's ampersand in its name");
    if (IsControlRole(iface.role()) && name.trimmed().isEmpty())
        faults << Describe(iface) + QStringLiteral(": no name");
    if (QAccessibleTableInterface *table = iface.tableInterface()) {
        const auto *view = qobject_cast<const QAbstractItemView *>(iface.object());
        if (view && view->model() && table->rowCount() < view->model()->rowCount())
            faults << Describe(iface) + QStringLiteral(": %1 rows of %2 exposed")
                                            .arg(table->rowCount())
                                            .arg(view->model()->rowCount());
    }
    // A combo box's list is Qt's own popup, named by the combo box.
    if (iface.role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < iface.childCount(); ++i) {
        if (QAccessibleInterface *child = iface.child(i))
            CheckTree(*child, faults);
    }
}

bool HasMnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&'))
                return true;
            ++i;
        }
    }
    return false;
}

// Every widget that takes the focus says what it is; every label's mnemonic leads to one.
void CheckWidgets(QWidget &window, QStringList &faults)
{
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(widget); label && HasMnemonic(label->text())) {
            const QWidget *buddy = label->buddy();
            if (!buddy || buddy->focusPolicy() == Qt::NoFocus)
                faults << QStringLiteral("label \"%1\": its mnemonic reaches no control").arg(label->text());
        }
        const bool insideCombo =
            widget->parentWidget() && qobject_cast<QComboBox *>(widget->parentWidget()->parentWidget());
        const bool hidden = !widget->isVisibleTo(&window) && IsHiddenPart(widget->parentWidget());
        if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || widget->focusProxy() || insideCombo ||
            hidden || IsHiddenPart(widget))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        if (!iface || iface->role() == QAccessible::NoRole || iface->role() == QAccessible::Client)
            faults << QStringLiteral("%1 %2 takes the focus but has no role")
                          .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
        else if (iface->text(QAccessible::Name).isEmpty() && widget->accessibleName().isEmpty())
            faults << Describe(*iface) + QStringLiteral(": takes the focus but has no name");
    }
}

class GalleryAccessibility : public ReferenceSorvik
{
protected:
    void SetUp() override
    {
        uitest::Application();
        ReferenceSorvik::SetUp();
    }

    // Each picture's window as a screen reader would have read it.
    std::map<QString, QStringList> ReadGallery(const std::function<void(QWidget &, const QString &)> &more = {})
    {
        std::map<QString, QStringList> faults;
        RenderDialogGallery(QString::fromStdString(m_pictures.path().string()), nullptr,
                            [&](QWidget &window, const QString &file) {
                                QStringList found;
                                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&window))
                                    CheckTree(*iface, found);
                                CheckWidgets(window, found);
                                faults[file] = found;
                                if (more)
                                    more(window, file);
                            });
        return faults;
    }

    testsupport::TempDir m_pictures;
};

TEST_F(GalleryAccessibility, EveryControlOfEveryPicturedWindowHasANameWithoutAmpersandAndARole)
{
    Seed({{u"/data/A", u"/data/A", u"Alpha"}, {u"/data/A/tmp", u"", u"tmp", true}});
    const std::map<QString, QStringList> faults = ReadGallery();
    EXPECT_GE(faults.size(), 20u) << "every dialog, page and box of the gallery";
    for (const auto &[file, found] : faults)
        EXPECT_TRUE(found.isEmpty()) << file.toStdString() << ":\n  " << found.join(QStringLiteral("\n  ")).toStdString();
    uitest::ExpectNoWindowsLeft();
}

// What a screen reader found wrong before: an unnamed tree with a header
// called "1", pages that were unnamed dialogs inside the dialog, toolbar
// buttons that Tab never reached, and the error panel's nameless icon.
TEST_F(GalleryAccessibility, TheSearchAreasPageItsTreeToolbarAndTheErrorIcon)
{
    Seed({{u"/data/A", u"/data/A", u"Alpha"}});
    bool sawPage = false;
    bool sawErrorIcon = false;
    ReadGallery([&](QWidget &window, const QString &file) {
        if (file == QLatin1String("properties-error.png")) {
            const QWidget *icon = nullptr;
            for (QLabel *label : window.findChildren<QLabel *>())
                if (!label->pixmap().isNull())
                    icon = label;
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->accessibleName(), QStringLiteral("Error"));
            sawErrorIcon = true;
        }
        if (file != QLatin1String("properties-search-areas.png"))
            return;
        auto *tabs = window.findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        QWidget *page = tabs->currentWidget();
        QAccessibleInterface *pageFace = QAccessible::queryAccessibleInterface(page);
        EXPECT_EQ(pageFace->text(QAccessible::Name), QStringLiteral("Search Areas"));
        EXPECT_NE(pageFace->role(), QAccessible::Dialog) << "a page, not a dialog inside the dialog";

        auto &tree = sharedsource::GetControl<QTreeWidget>(page, resources::IDC_SEARCH_AREA_TREE);
        QAccessibleInterface *treeFace = QAccessible::queryAccessibleInterface(&tree);
        EXPECT_EQ(treeFace->text(QAccessible::Name), QStringLiteral("Search Areas"));
        EXPECT_EQ(tree.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Search Areas"));
        ASSERT_NE(treeFace->tableInterface(), nullptr);
        EXPECT_EQ(treeFace->tableInterface()->rowCount(), 1) << "the search area is a row a screen reader reads";

        // After the tree, Tab leads to the toolbar's commands that can be used now.
        QWidget *next = tree.nextInFocusChain();
        while (next && next != page && !(next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        auto *button = qobject_cast<QToolButton *>(next);
        ASSERT_NE(button, nullptr) << "Tab from the tree reaches no toolbar button";
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button->parentWidget())->role(), QAccessible::ToolBar);
        sawPage = true;
    });
    EXPECT_TRUE(sawPage);
    EXPECT_TRUE(sawErrorIcon);
    uitest::ExpectNoWindowsLeft();
}

} // namespace
} // namespace cv::vek::rovo::testing
