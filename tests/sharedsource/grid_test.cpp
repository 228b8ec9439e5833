// The toolkit's grid: the header with sort buttons and arrows, drop-down
// cells, and Tab, Ctrl+Tab, Enter and Escape in a grid inside a dialog.

#include "sharedsource/diagrid.h"
#include "sharedsource/griddelegate.h"
#include "sharedsource/vekgridsortctrl.h"
#include "uitest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using sharedsource::CVekGridSortCtrl;
using sharedsource::GridChoice;
using sharedsource::GridChoices;
using sharedsource::ToDiaGrid;

// Remembers the keys that reached it after the grid let them go.
class KeyCatcher final : public QWidget
{
public:
    // The keys that reached the window, in the order they arrived. A bare Control press is left
    // out, so Ctrl+Tab is recorded as just Tab.
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Control)
            keys.push_back(event->key());
        // Accepting the key stops it from travelling on to the window's parent.
        event->accept();
    }
};

class Grid : public ::testing::Test
{
protected:
    // Each test gets a fresh 3 by 3 model whose cells read "row,column", for example "1,2" in row
    // 1, column 2.
    void SetUp() override
    {
        uitest::Application();
        m_model.setRowCount(3);
        m_model.setColumnCount(3);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                m_model.setItem(row, column, new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
        m_window = std::make_unique<KeyCatcher>();
        m_grid = new ToDiaGrid(m_window.get());
        m_grid->setModel(&m_model);
        m_grid->setGeometry(0, 0, 400, 200);
        // A focusable sibling of the grid, so a Tab past the last cell has somewhere to land.
        m_next = new QWidget(m_window.get());
        m_next->setFocusPolicy(Qt::StrongFocus);
        m_window->resize(400, 240);
        m_window->show();
        // Making the window active lets focus and key clicks take effect even on an offscreen
        // platform.
        QApplication::setActiveWindow(m_window.get());
        m_grid->setFocus();
    }
    void TearDown() override
    {
        // Deleting the window also deletes the grid and m_next, which are its children. Doing it
        // here means the grid is gone before m_model is destroyed, and before the check that no
        // windows are left.
        m_window.reset();
        uitest::ExpectNoWindowsLeft();
    }
    void Click(int column)
    {
        CVekGridSortCtrl &header = m_grid->SortHeader();
        // The click lands 5 pixels into the column's title and halfway down the header, in
        // viewport coordinates.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
    }

    QStandardItemModel m_model;
    std::unique_ptr<KeyCatcher> m_window;
    ToDiaGrid *m_grid = nullptr;
    QWidget *m_next = nullptr;
};

TEST_F(Grid, TitlesAreSortButtonsOnlyWhenTheGridSaysSo)
{
    CVekGridSortCtrl &header = m_grid->SortHeader();
    // Records the column number carried by each sortButtonClicked.
    QSignalSpy clicks(&header, &CVekGridSortCtrl::sortButtonClicked);
    // The arrow is set while titles are still plain, to show that plain titles ignore it.
    header.SetSortArrow(1, true);
    Click(1);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(header.ArrowOf(1).isNull()) << "plain titles show no arrow";

    header.SetSortButtons(true);
    Click(2);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 2);
    const QImage up = header.ArrowOf(1).toImage();
    // The arrows are 9 by 9 images. The corner pixel is transparent, and the centre pixel at (4,4)
    // is black for the up arrow and gray 0x80 for the down arrow.
    ASSERT_EQ(up.size(), QSize(9, 9)) << "the 96 dpi set";
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0) << "white is transparent";
    EXPECT_EQ(up.pixel(4, 4), qRgb(0, 0, 0)) << "the up arrow";
    header.SetSortArrow(1, false);
    EXPECT_EQ(header.ArrowOf(1).toImage().pixel(4, 4), qRgb(0x80, 0x80, 0x80)) << "the down arrow";
    // Column 0 never had an arrow set, so it has none.
    EXPECT_TRUE(header.ArrowOf(0).isNull());
}

TEST_F(Grid, ABorderLetGoOfIsReportedOnceWithItsWidth)
{
    CVekGridSortCtrl &header = m_grid->SortHeader();
    QSignalSpy dragged(&header, &CVekGridSortCtrl::columnDragged);
    // A width set by the program itself must not be reported as a drag.
    m_grid->setColumnWidth(0, 150);
    EXPECT_EQ(dragged.count(), 0) << "the grid's own widths are no drag";
    QWidget *viewport = header.viewport();
    // Press and release name LeftButton as the button that changed, while moves name no button and
    // carry the held button in buttons. y is 5, inside the header.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, 5), viewport->mapToGlobal(QPointF(x, 5)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    // Column 0 spans x 0 to 149, so a press at 149 grabs its right border. Dragging to 100 shrinks
    // the column by 49, from 150 to 101.
    send(QEvent::MouseButtonPress, 149, Qt::LeftButton);
    send(QEvent::MouseMove, 120, Qt::LeftButton);
    send(QEvent::MouseMove, 100, Qt::LeftButton);
    EXPECT_EQ(dragged.count(), 0) << "not before the button is let go";
    send(QEvent::MouseButtonRelease, 100, Qt::NoButton);
    ASSERT_EQ(dragged.count(), 1);
    // The signal carries the column, then its new width.
    EXPECT_EQ(dragged.at(0).at(0).toInt(), 0);
    EXPECT_EQ(dragged.at(0).at(1).toInt(), m_grid->columnWidth(0));
    EXPECT_EQ(m_grid->columnWidth(0), 101);
}

TEST_F(Grid, ADropDownCellStoresThePickedValueAtOnce)
{
    QStandardItem &cell = *m_model.item(1, 1);
    // The stored value 101 matches the value of "Not optimized", so the combo box opens on that
    // text.
    cell.setData(101, Qt::EditRole);
    cell.setData(QVariant::fromValue(GridChoices{GridChoice{QStringLiteral("Not optimized"), 101},
                                                 GridChoice{QStringLiteral("Optimized"), 23}}),
                 sharedsource::kGridChoicesRole);
    m_grid->setCurrentIndex(cell.index());
    // F2 starts editing, and the delegate gives the grid a QComboBox child as the editor.
    QTest::keyClick(m_grid, Qt::Key_F2);
    auto *combo = m_grid->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Not optimized");
    EXPECT_EQ(combo->count(), 2);
    // Down moves to "Optimized", and its value 23 is written to the cell without pressing Enter.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(cell.data(Qt::EditRole).toInt(), 23);
    // The editor is deleted later, so pending deletions are run before checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_grid->findChild<QComboBox *>(), nullptr) << "the pick ends the editing";
    EXPECT_TRUE(m_grid->hasFocus());
}

TEST_F(Grid, ADropDownCellEditedByTheMouseDropsItsListDown)
{
    QStandardItem &cell = *m_model.item(2, 1);
    cell.setData(QVariant::fromValue(GridChoices{GridChoice{QStringLiteral("Not optimized"), 101},
                                                 GridChoice{QStringLiteral("Optimized"), 0}}),
                 sharedsource::kGridChoicesRole);
    const QPoint at = m_grid->visualRect(cell.index()).center();
    // The first click makes the cell current and the double-click opens the editor. The list
    // should then drop down by itself within 2 seconds.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, at);
    auto *combo = m_grid->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 2000));
    // The popup is closed so that no window is left open at teardown.
    combo->hidePopup();
}

TEST_F(Grid, TabWalksTheCellsAndLeavesTheGridAtEitherEnd)
{
    // Tab from the last cell of row 0 wraps to the first cell of row 1 and selects that row.
    // Backtab comes back to where it started.
    m_grid->setCurrentIndex(m_model.index(0, 2));
    QTest::keyClick(m_grid, Qt::Key_Tab);
    EXPECT_EQ(m_grid->currentIndex(), m_model.index(1, 0));
    EXPECT_EQ(m_grid->SelectedRows(), std::vector<int>{1});
    QTest::keyClick(m_grid, Qt::Key_Backtab);
    EXPECT_EQ(m_grid->currentIndex(), m_model.index(0, 2));

    m_grid->setCurrentIndex(m_model.index(2, 2));
    // Tab from the last cell, (2,2), leaves the grid for m_next. Backtab from (0,0) leaves it in
    // the other direction.
    QTest::keyClick(m_grid, Qt::Key_Tab);
    EXPECT_TRUE(m_next->hasFocus()) << "past the last cell";
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_model.index(0, 0));
    QTest::keyClick(m_grid, Qt::Key_Backtab);
    EXPECT_FALSE(m_grid->hasFocus()) << "before the first cell";
}

TEST_F(Grid, CtrlTabEnterAndEscapeAreLeftToTheWindowAround)
{
    m_grid->setCurrentIndex(m_model.index(0, 0));
    // Ctrl+Tab, Return and Escape all pass through the grid to the KeyCatcher, in that order, and
    // the current cell does not move.
    QTest::keyClick(m_grid, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(m_grid, Qt::Key_Return);
    QTest::keyClick(m_grid, Qt::Key_Escape);
    EXPECT_EQ(m_window->keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape}));
    EXPECT_EQ(m_grid->currentIndex(), m_model.index(0, 0));
}

TEST_F(Grid, SelectedRowsAreTheSelectionOrElseTheCurrentRow)
{
    // Clear makes (1,1) current with nothing selected, so SelectedRows falls back to the current
    // row, 1.
    m_grid->selectionModel()->setCurrentIndex(m_model.index(1, 1), QItemSelectionModel::Clear);
    EXPECT_EQ(m_grid->SelectedRows(), std::vector<int>{1});
    m_grid->selectRow(2);
    // Row 2 is selected first and then row 0, yet the result is {0, 2}: rows come back in
    // ascending order, not in the order they were selected.
    m_grid->selectionModel()->select(m_model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(m_grid->SelectedRows(), (std::vector<int>{0, 2}));
    // The grid's rows are 5 pixels taller than DefaultRowHeight.
    EXPECT_EQ(m_grid->verticalHeader()->defaultSectionSize(), m_grid->DefaultRowHeight() + 5);
}

} // namespace
