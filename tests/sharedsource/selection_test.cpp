// Single-selection trees and lists keep the item under the focus frame
// selected, driven by keys in a real (offscreen) window: Tab into the list,
// Home, End, and a current item that moves without the mouse.

#include "sharedsource/basedlg.h"
#include "sharedsource/reportlist.h"
#include "uitest.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace sharedsource;

// kEdit comes first in the template, so it is the control before the lists in the focus chain.
constexpr int kEdit = 100, kSingle = 101, kTree = 102, kMulti = 103;

// Only kSingle has style::kSingleSelection. kMulti, without it, allows several rows to be
// selected, and the tree has no style of its own.
DialogTemplate ListsTemplate()
{
    DialogTemplate t;
    t.id = 60030;
    t.title = QStringLiteral("Lists");
    t.size = QSize(240, 200);
    t.fontFace = QStringLiteral("DejaVu Sans");
    t.controls = {
        {kEdit, ControlKind::Edit, {}, QRect(5, 5, 100, 12)},
        {kSingle, ControlKind::ReportList, {}, QRect(5, 20, 110, 80), style::kSingleSelection},
        {kTree, ControlKind::Tree, {}, QRect(120, 20, 110, 80)},
        {kMulti, ControlKind::ReportList, {}, QRect(5, 105, 110, 80)},
    };
    return t;
}

class ListsDialog final : public ToBaseDlg<CNSFlexDialog>
{
public:
    ListsDialog() : ToBaseDlg({60030, &ListsTemplate}, nullptr) {}
};

class CurrentIsSelected : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { uitest::Application(); }
    void SetUp() override
    {
        // The dialog is created here rather than in the initializer, so a failed creation stops
        // the test through ASSERT.
        ASSERT_EQ(m_dialog->CreateModeless(nullptr), 1);
        // Each view gets three rows, "first", "second" and "third", with none of them selected or
        // current.
        for (int id : {kSingle, kTree, kMulti}) {
            auto &view = GetControl<QTreeWidget>(m_dialog.get(), id);
            for (const char *text : {"first", "second", "third"})
                new QTreeWidgetItem(&view, {QString::fromLatin1(text)});
        }
        QApplication::setActiveWindow(m_dialog.get());
        // Waits until the dialog is active so that key clicks reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    }
    void TearDown() override
    {
        m_dialog.reset();
        uitest::ExpectNoWindowsLeft();
    }

    QTreeWidget &View(int id) { return GetControl<QTreeWidget>(m_dialog.get(), id); }
    // Tab from the control before view, as a keyboard user reaches it.
    void TabInto(QTreeWidget &view)
    {
        // Focuses the control before the view and then presses Tab from it. Each focus change is
        // given up to 5 seconds to happen.
        QWidget *before = view.previousInFocusChain();
        before->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([before] { return before->hasFocus(); }, 5000));
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&view] { return view.hasFocus(); }, 5000));
    }
    // The texts of the selected items, and of the current one after "|".
    static std::string Shown(const QTreeWidget &view)
    {
        // For example, with "second" selected and current the result is "second | second". With
        // nothing selected and "second" current it is "| second".
        std::string shown;
        for (const QTreeWidgetItem *item : view.selectedItems())
            shown += item->text(0).toStdString() + " ";
        return shown + "| " + (view.currentItem() ? view.currentItem()->text(0).toStdString() : "none");
    }

    // A new dialog for each test, created in SetUp and destroyed in TearDown.
    std::unique_ptr<ListsDialog> m_dialog = std::make_unique<ListsDialog>();
};

TEST_F(CurrentIsSelected, TabIntoAReportListSelectsItsFirstRowAndHomeAndEndSelectWhatTheyReach)
{
    QTreeWidget &list = View(kSingle);
    EXPECT_EQ(Shown(list), "| none");
    TabInto(list);
    EXPECT_EQ(Shown(list), "first | first");
    // End and Home move the current row, and the selection follows it.
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(Shown(list), "third | third");
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(Shown(list), "first | first");
}

TEST_F(CurrentIsSelected, AnUnselectedCurrentItemIsSelectedWhenTheFocusComesBack)
{
    QTreeWidget &list = View(kSingle);
    TabInto(list);
    QTest::keyClick(&list, Qt::Key_Down);
    // Clearing the selection leaves "second" as the current row but unselected.
    list.clearSelection();
    EXPECT_EQ(Shown(list), "| second");
    // Tabbing back selects the current row, not the first one.
    TabInto(list);
    EXPECT_EQ(Shown(list), "second | second") << "Home on it would have selected nothing";
    // Ctrl+Down moves only the focus frame, but in a single-selection list the selection follows
    // it.
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Shown(list), "third | third") << "moving the focus frame alone moves the selection too";
}

TEST_F(CurrentIsSelected, ACurrentItemSetWithoutSelectionIsSelected)
{
    QTreeWidget &tree = View(kTree);
    // NoUpdate makes the third row current without selecting it, yet it ends up selected anyway.
    tree.setCurrentItem(tree.topLevelItem(2), 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(Shown(tree), "third | third");
    TabInto(tree);
    QTest::keyClick(&tree, Qt::Key_Home);
    EXPECT_EQ(Shown(tree), "first | first") << "a tree of a template keeps the rule too";
}

TEST_F(CurrentIsSelected, ListsOfSeveralSelectedRowsAreLeftAsTheyAre)
{
    // This list allows several selected rows, so the focus frame rests on "first" with nothing
    // selected, and Ctrl+Down moves only the frame.
    QTreeWidget &list = View(kMulti);
    TabInto(list);
    EXPECT_EQ(Shown(list), "| first") << "several rows may be selected: the focus frame alone selects none";
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Shown(list), "| second");
}

} // namespace
