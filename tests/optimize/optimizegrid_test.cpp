// The custom-properties grid of one level on an in-memory server behind
// spies: what it loads, how it shows and sorts the properties, what the
// user's changes do and what reaches the optimization editor.

#include "optimize/optimizecustompropsgrid.h"
#include "resources/strings.h"
#include "serverlibs/propertycalls.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/griddelegate.h"
#include "sorvik/vekexception.h"
#include "support/fakepropertyserver.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"
#include "uitest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace api = cv::rovo;
namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using cv::vek::rovo::optimize::COptimizeCustomPropsGrid;
using Column = cv::vek::rovo::optimize::COptimizeCustomPropsModel::Column;
using testsupport::Lines;

constexpr std::uint32_t kNot = api::kNotOptimized;

// Each test gets an in-memory property server whose qdm_channel level is seeded in SetUp. Load
// reaches that server through a spy that writes every call into m_log, so a test can check both
// the rows and the calls behind them. A test may change m_server or m_log.failures before calling
// Load.
class CustomPropsGrid : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
        // Each entry gives a name, the occurrence count shown after ShowOccurrences, and an
        // optimization state; kNot keeps the property out of the index, which shows as Not
        // optimized with an Unknown data type.
        m_server->levels[u"qdm_channel"].properties = {
            {u"unit", 5, 23}, {u"gain", 4, 10}, {u"offset", 4, kNot}, {u"Sensor", 2, kNot}};
        // A stale entry is listed as optimized by the server but is missing from the level's
        // property list; it becomes the "old" row, with no occurrences, loaded after the level's
        // own properties.
        m_server->levels[u"qdm_channel"].stale = {{u"old", 23}};
    }
    void TearDown() override
    {
        // The shown grid must be destroyed before the leftover-window check, or it would count as
        // a window left open.
        m_grid.reset();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    // Can be called more than once in a test: each call builds a new spy, index manager and grid
    // and destroys the previous grid, so a reference from an earlier Load is then dangling. Every
    // spy writes to the same m_log, so failures named beforehand apply to the load.
    COptimizeCustomPropsGrid &Load(const std::u16string &level = u"qdm_channel")
    {
        const auto sorvik = testsupport::SpyOn(m_server.Sorvik(), m_log);
        m_indexManager = serverlibs::GetIndexManager(*sorvik);
        m_grid = std::make_unique<COptimizeCustomPropsGrid>(m_indexManager, serverlibs::GetIndexStatus(*m_indexManager),
                                                            WString(level));
        // A fixed size keeps the viewport width, and with it the column widths and header click
        // points, the same on every run.
        m_grid->resize(600, 300);
        m_grid->show();
        return *m_grid;
    }

    // Each row as "property | optimization | data type", bold states marked with *.
    Lines Rows() const
    {
        Lines rows;
        const auto &model = m_grid->Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            std::string line;
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex cell = model.index(row, column);
                // The separator goes before every column but the first, so a row with empty cells
                // reads "text |  | ".
                line += (column ? " | " : "") + cell.data().toString().toStdString();
                // In these tests a bold state is a choice that differs from what was loaded and is
                // not yet applied.
                if (cell.data(Qt::FontRole).value<QFont>().bold())
                    line += "*";
            }
            rows.push_back(line);
        }
        return rows;
    }
    // Rows move when the grid sorts or reloads, so tests look a row up by name each time instead
    // of keeping its number.
    int RowOf(const char16_t *name) const { return m_grid->Model().RowOf(name); }
    void Select(std::initializer_list<const char16_t *> names)
    {
        // Clearing first leaves only the named rows selected, each selected across all its
        // columns.
        m_grid->clearSelection();
        for (const char16_t *name : names)
            m_grid->selectionModel()->select(m_grid->Model().index(RowOf(name), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void ClickHeader(int column)
    {
        QHeaderView &header = m_grid->SortHeader();
        // The click lands 5 pixels inside the section's left edge, at mid height, so it hits the
        // title rather than a border, where a press would start a resize.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // RecordCount rather than rowCount: the empty grid still shows one row of text with no
        // property behind it.
        for (int row = 0; row < m_grid->Model().RecordCount(); ++row)
            names.push_back(testsupport::Narrow(m_grid->Model().Record(row).name.view()));
        return names;
    }

    testsupport::FakePropertyServer m_server;
    // Shared with every spy made by Load, so the log and the failures span several loads in one
    // test.
    std::shared_ptr<testsupport::CallLog> m_log = std::make_shared<testsupport::CallLog>();
    // Kept so a test can ask the same spied connection for an optimization editor after loading.
    cv::krn::RefPtr<api::IIndexManager> m_indexManager;
    std::unique_ptr<COptimizeCustomPropsGrid> m_grid;
};

TEST_F(CustomPropsGrid, ShowsTheLevelsPropertiesThenTheStaleOnesOptimizedFirst)
{
    COptimizeCustomPropsGrid &grid = Load();
    // The default sort is on the optimization column: optimized rows come first, and names run in
    // case-insensitive order within each group (offset before Sensor).
    EXPECT_EQ(Rows(), (Lines{"gain | Optimized | Numeric", "old | Optimized | String", "unit | Optimized | String",
                             "offset | Not optimized | Unknown", "Sensor | Not optimized | Unknown"}));
    EXPECT_TRUE(grid.HasStaleOptimizedProperties());
    EXPECT_EQ(grid.StaleCount(), 1);
    const api::PropertyRecord &old = grid.Model().Record(RowOf(u"old"));
    EXPECT_EQ(old.occurrences, 0u);
    EXPECT_EQ(old.loadPosition, 4u) << "after the four of the level property list";
    // Only keeps the named calls in their order: the level list is read and fetched before the
    // stale properties are listed.
    EXPECT_EQ(m_log->Only({"GetLevelProperties", "Fetch", "GetCount", "ListOptimizedProperties"}),
              (Lines{"GetLevelProperties qdm_channel", "Fetch", "GetCount", "ListOptimizedProperties qdm_channel"}));
    // One state query per level property, four here; the stale property is not asked.
    EXPECT_EQ(m_log->Count("GetOptimizationState"), 4);
    EXPECT_FALSE(grid.ElementCount()) << "the fake server has no instance to ask";
}

TEST_F(CustomPropsGrid, WhatTheServerCannotTellIsLeftOutWithoutAWord)
{
    // Properties read before the failure stay; without the whole list none
    // can be told to be gone from the index.
    m_server->levels[u"qdm_channel"].stale.clear();
    // Every state query fails, so no property's state is known and none is shown.
    m_log->failures["GetOptimizationState"] = api::status::ServerNotResponding;
    // The comma operator runs Load before Rows reads the new grid.
    EXPECT_EQ((Load(), Rows()), (Lines{"No custom properties available. |  | "}));
    EXPECT_FALSE(m_grid->HasStaleOptimizedProperties()) << "gain and unit are in the index";
    EXPECT_EQ(m_log->Count("ListOptimizedProperties"), 0);
    // The failures are replaced as a whole, so state queries succeed again and only the stale
    // listing fails; the four level properties still show.
    m_log->failures = {{"ListOptimizedProperties", api::status::ServerNotResponding}};
    EXPECT_EQ((Load(), Rows().size()), 4u);
    // With both lists failing, the grid has no property at all.
    m_log->failures = {{"GetLevelProperties", api::status::ServerNotRunning}};
    m_log->failures["ListOptimizedProperties"] = api::status::ServerNotRunning;
    EXPECT_EQ((Load(), Rows()), (Lines{"No custom properties available. |  | "}));
    EXPECT_FALSE(m_grid->HasProperties());
}

TEST_F(CustomPropsGrid, AnOptimizedStringPropertyMarkedNotOptimizedAndChosenOptimizedAgainIsWrittenWithTheDefaultType)
{
    COptimizeCustomPropsGrid &grid = Load();
    Select({u"unit"});
    // Marking changes the row at once but writes nothing yet; the bold marks the pending choice.
    grid.MarkSelectedNotOptimized();
    EXPECT_EQ(Rows()[size_t(RowOf(u"unit"))], "unit | Not optimized* | Unknown");

    const QModelIndex cell = grid.Model().index(RowOf(u"unit"), Column::OptimizationColumn);
    // The grid needs the focus for the F2 key to reach it and open the editor on the current cell.
    grid.setFocus();
    grid.setCurrentIndex(cell);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *combo = grid.findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr) << "F2 opens the drop-down list";
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Not optimized");
    // Item 1 stores state 0, the same value the record takes once it is picked.
    EXPECT_EQ(combo->itemData(1).toInt(), 0) << "Optimized, with the server's default data type";
    // Down moves from Not optimized to the next item; the delegate writes the pick to the model
    // without any confirming key.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(grid.Model().Record(RowOf(u"unit")).state, 0u) << "the pick is stored at once";
    // The type shows Unknown rather than String, since the state picked is 0 and not the loaded
    // 23.
    EXPECT_EQ(Rows()[size_t(RowOf(u"unit"))], "unit | Optimized* | Unknown");

    const auto editor = serverlibs::GetOptimizationEditor(*m_indexManager);
    // Clearing the log leaves only what ApplyChanges sends.
    m_log->Clear();
    // True because one change was written: a single OptimizeProperty carrying state 0.
    EXPECT_TRUE(grid.ApplyChanges(editor.get()));
    EXPECT_EQ(m_log->Only({"OptimizeProperty", "UnoptimizeProperty"}),
              (Lines{"OptimizeProperty qdm_channel | unit | 0 | 0"}));
}

TEST_F(CustomPropsGrid, AChoiceTakenBackWritesNothing)
{
    COptimizeCustomPropsGrid &grid = Load();
    Select({u"offset", u"Sensor"});
    grid.MarkSelectedOptimized();
    EXPECT_EQ(Rows()[size_t(RowOf(u"offset"))], "offset | Optimized* | Unknown");
    // Going back to the loaded state drops the pending choice, and the bold with it.
    grid.MarkSelectedNotOptimized();
    EXPECT_EQ(Rows()[size_t(RowOf(u"offset"))], "offset | Not optimized | Unknown");
    const auto editor = serverlibs::GetOptimizationEditor(*m_indexManager);
    m_log->Clear();
    // False when nothing differs from what was loaded; a null editor gives false too, and neither
    // call reaches the server, not even for a commit.
    EXPECT_FALSE(grid.ApplyChanges(editor.get()));
    EXPECT_FALSE(grid.ApplyChanges(nullptr));
    EXPECT_TRUE(m_log->calls.empty());
}

TEST_F(CustomPropsGrid, WithoutASelectionTheCurrentRowIsMarked)
{
    COptimizeCustomPropsGrid &grid = Load();
    // The Clear flag moves the current index while leaving the selection empty, so marking falls
    // back to the current row alone.
    grid.selectionModel()->setCurrentIndex(grid.Model().index(RowOf(u"Sensor"), 0), QItemSelectionModel::Clear);
    grid.MarkSelectedOptimized();
    EXPECT_EQ(grid.Model().Record(RowOf(u"Sensor")).state, 0u);
    EXPECT_EQ(grid.Model().Record(RowOf(u"offset")).state, kNot);
}

TEST_F(CustomPropsGrid, ChangesSurviveTheOccurrenceReloadButThoseOfStalePropertiesDoNot)
{
    // The counted table overrides the occurrence count of unit for the count run, so its row reads
    // 12 rather than the 5 it was loaded with.
    m_server->counted[u"qdm_channel"] = {{u"unit", 12}};
    COptimizeCustomPropsGrid &grid = Load();
    Select({u"offset"});
    grid.MarkSelectedOptimized();
    // Resetting turns the stale row into a pending Not optimized choice, which the reload below
    // drops.
    grid.ResetStaleProperties();
    EXPECT_EQ(Rows()[size_t(RowOf(u"old"))], "old | Not optimized* | Unknown");
    grid.MoveCurrentCell(grid.Model().index(RowOf(u"offset"), Column::OptimizationColumn));

    // Against the fake server the count has already finished when StartOccurrenceCount returns.
    grid.StartOccurrenceCount();
    EXPECT_FALSE(grid.IsCountingOccurrences());
    grid.ShowOccurrences();
    EXPECT_EQ(grid.Model().headerData(Column::PropertyColumn, Qt::Horizontal).toString(), "Property (#)");
    // The counts follow the names; offset keeps its pending choice and now sorts among the
    // optimized rows, while old is back to its loaded state.
    EXPECT_EQ(Rows(), (Lines{"gain (4) | Optimized | Numeric", "offset (4) | Optimized* | Unknown",
                             "old (0) | Optimized | String", "unit (12) | Optimized | String",
                             "Sensor (2) | Not optimized | Unknown"}));
    // The reload moves offset from row 3 to row 1, and the current cell moves with it.
    EXPECT_EQ(grid.currentIndex(), grid.Model().index(RowOf(u"offset"), Column::OptimizationColumn))
        << "the current cell stays on its property";
}

TEST_F(CustomPropsGrid, ChoicesKeepPropertiesWhoseNamesDifferOnlyInCaseApart)
{
    // Two names differing from existing ones only in case, both not optimized.
    m_server->levels[u"qdm_channel"].properties.push_back({u"UNIT", 1, kNot});
    m_server->levels[u"qdm_channel"].properties.push_back({u"OFFSET", 1, kNot});
    COptimizeCustomPropsGrid &grid = Load();
    Select({u"offset"});
    grid.MarkSelectedOptimized();
    grid.ShowOccurrences();
    EXPECT_EQ(grid.Model().Record(RowOf(u"offset")).state, 0u);
    // The choice made for offset is kept through the reload without being passed to OFFSET.
    EXPECT_EQ(grid.Model().Record(RowOf(u"OFFSET")).state, kNot) << "another property of the server";
}

TEST_F(CustomPropsGrid, AHeaderClickedTwiceTurnsTheOrderRoundAnotherStartsInItsOwnDirection)
{
    m_server->levels[u"qdm_channel"].properties = {
        {u"unit", 5, 23}, {u"gain", 4, 10}, {u"offset", 4, kNot}, {u"count", 4, 3}, {u"Start", 4, 30}};
    m_server->levels[u"qdm_channel"].stale.clear();
    COptimizeCustomPropsGrid &grid = Load();
    ASSERT_TRUE(grid.SortHeader().HasSortButtons());
    // Before any click the arrow sits on the optimization column, the default sort.
    EXPECT_EQ(grid.SortHeader().ArrowColumn(), Column::OptimizationColumn);

    // The first click on a new column sorts by name in ascending, case-insensitive order (Start
    // between offset and unit).
    ClickHeader(Column::PropertyColumn);
    EXPECT_EQ(Names(), (std::vector<std::string>{"count", "gain", "offset", "Start", "unit"}));
    ClickHeader(Column::PropertyColumn);
    EXPECT_EQ(Names(), (std::vector<std::string>{"unit", "Start", "offset", "gain", "count"}));
    EXPECT_FALSE(grid.SortHeader().ArrowAscending());

    // The data-type column starts descending, by the rank given in the message, rather than
    // keeping the property column's reversed direction.
    ClickHeader(Column::DataTypeColumn);
    EXPECT_EQ(Names(), (std::vector<std::string>{"offset", "Start", "unit", "count", "gain"}))
        << "descending rank: others, time, string, integer, numeric";
    ClickHeader(Column::DataTypeColumn);
    EXPECT_EQ(Names(), (std::vector<std::string>{"gain", "count", "unit", "Start", "offset"}));

    // Ascending: optimized rows first, each group in name order.
    ClickHeader(Column::OptimizationColumn);
    EXPECT_EQ(Names(), (std::vector<std::string>{"count", "gain", "Start", "unit", "offset"}));
    // Reversed: the not-optimized group comes first, yet names inside each group keep their
    // ascending order.
    ClickHeader(Column::OptimizationColumn);
    EXPECT_EQ(Names(), (std::vector<std::string>{"offset", "count", "gain", "Start", "unit"}));
    EXPECT_EQ(grid.SortColumn(), Column::OptimizationColumn);
    EXPECT_TRUE(grid.SortsReversed());
}

TEST_F(CustomPropsGrid, OneRecordGivesNoSortButtonsAndNoneTakesTheWholeWidth)
{
    m_server->levels[u"qdm_channel"].properties = {{u"unit", 5, 23}};
    m_server->levels[u"qdm_channel"].stale.clear();
    // With a single record the header has no sort buttons.
    EXPECT_FALSE(Load().SortHeader().HasSortButtons());
    // The click hits a plain title, so the sort stays on the default optimization column.
    ClickHeader(Column::PropertyColumn);
    EXPECT_EQ(m_grid->SortColumn(), Column::OptimizationColumn) << "a title without a button sorts nothing";

    // With no records the grid shows only its placeholder text.
    m_server->levels[u"qdm_channel"].properties.clear();
    COptimizeCustomPropsGrid &empty = Load();
    EXPECT_FALSE(empty.SortHeader().HasSortButtons());
    // The property column takes the whole viewport, the optimization column is hidden at width 0,
    // and the layout is fixed.
    EXPECT_EQ(empty.columnWidth(Column::PropertyColumn), empty.viewport()->width());
    EXPECT_EQ(empty.columnWidth(Column::OptimizationColumn), 0);
    EXPECT_EQ(empty.SortHeader().sectionResizeMode(Column::PropertyColumn), QHeaderView::Fixed);
    // The placeholder row cannot be edited, so no drop-down opens on it.
    EXPECT_FALSE(empty.Model().flags(empty.Model().index(0, Column::OptimizationColumn)) & Qt::ItemIsEditable);
}

TEST_F(CustomPropsGrid, ADraggedBorderGivesTheOtherColumnsTheRememberedShare)
{
    COptimizeCustomPropsGrid &grid = Load();
    const int width = grid.viewport()->width();
    const int optimization = grid.OptimizationColumnWidth();
    const int dataType = grid.DataTypeColumnWidth();
    // Before any drag, the optimization and data-type columns have their own widths, and the
    // property column takes the rest.
    EXPECT_EQ(grid.columnWidth(Column::OptimizationColumn), optimization);
    EXPECT_EQ(grid.columnWidth(Column::DataTypeColumn), dataType);
    EXPECT_EQ(grid.columnWidth(Column::PropertyColumn), width - optimization - dataType);
    EXPECT_EQ(grid.SortHeader().sectionResizeMode(Column::DataTypeColumn), QHeaderView::Fixed);

    // The user drags the property column's right border 100 pixels to the left.
    QWidget *header = grid.SortHeader().viewport();
    // The property column starts at x 0, so its last pixel is its width minus one.
    const int border = grid.columnWidth(Column::PropertyColumn) - 1;
    const int dragged = border - 100;
    // Events go straight to the header viewport. Moves carry no button of their own but the held
    // left button; presses and releases carry the left button.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, 5), header->mapToGlobal(QPointF(x, 5)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(header, &event);
    };
    send(QEvent::MouseButtonPress, border, Qt::LeftButton);
    send(QEvent::MouseMove, dragged, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, dragged, Qt::NoButton);

    ASSERT_TRUE(grid.RememberedShare());
    const int share = *grid.RememberedShare();
    // The share is the whole percent of the viewport right of the new border: with a width of,
    // say, 580 and dragged at 379, (580 - 380) * 100 / 580 = 34.
    EXPECT_EQ(share, (width - (dragged + 1)) * 100 / width);
    // The data-type column gets that share of the width the property column had before the drag,
    // but no less than the default width. The property column keeps what the two others leave,
    // with the same floor.
    const int expectedDataType = std::max(grid.DefaultColumnWidth(), (width - optimization - dataType) * share / 100);
    EXPECT_EQ(grid.columnWidth(Column::DataTypeColumn), expectedDataType);
    EXPECT_EQ(grid.columnWidth(Column::PropertyColumn),
              std::max(grid.DefaultColumnWidth(), width - optimization - expectedDataType));
}

TEST_F(CustomPropsGrid, TabWrapsFromTheLastDataTypeCellAndShiftTabFromTheFirstOptimizationCell)
{
    COptimizeCustomPropsGrid &grid = Load();
    // The grid moves into a shown window holding one more focusable widget, so the focus has
    // somewhere to go when it leaves the grid.
    QWidget after;
    grid.setParent(&after);
    auto *next = new QWidget(&after);
    next->setFocusPolicy(Qt::StrongFocus);
    after.show();
    // The window must be active for the grid to hold the focus and take the key presses.
    QApplication::setActiveWindow(&after);
    grid.setFocus();
    const auto &model = grid.Model();
    const int last = model.RecordCount() - 1;

    grid.setCurrentIndex(model.index(last, Column::DataTypeColumn));
    QTest::keyClick(&grid, Qt::Key_Tab);
    // Tab wraps from the last row's data-type cell to the first row's optimization cell, skipping
    // the property column.
    EXPECT_EQ(grid.currentIndex(), model.index(0, Column::OptimizationColumn));
    QTest::keyClick(&grid, Qt::Key_Tab);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex(), model.index(1, Column::OptimizationColumn)) << "row 1's data type, then row 2";
    QTest::keyClick(&grid, Qt::Key_Backtab);
    // Shift+Tab from row 1's optimization cell goes back to row 0's data-type cell.
    EXPECT_EQ(grid.currentIndex(), model.index(0, Column::DataTypeColumn));
    grid.setCurrentIndex(model.index(0, Column::OptimizationColumn));
    QTest::keyClick(&grid, Qt::Key_Backtab);
    EXPECT_EQ(grid.currentIndex(), model.index(last, Column::DataTypeColumn));
    // Wrapping backwards also selects the row it lands on.
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(last, {})) << "the row of the current cell";

    grid.setCurrentIndex(model.index(0, Column::PropertyColumn));
    QTest::keyClick(&grid, Qt::Key_Backtab);
    // Only a property cell lets the focus out of the grid.
    EXPECT_FALSE(grid.hasFocus()) << "before the first cell the focus leaves the grid";
    // The window would delete its child grid when it goes out of scope, so the grid is taken back
    // before m_grid deletes it in TearDown.
    grid.setParent(nullptr);
}

TEST_F(CustomPropsGrid, AnEditorThatFailsStopsTheWritingWithItsCode)
{
    COptimizeCustomPropsGrid &grid = Load();
    // Every property gets a pending change, so several writes are queued.
    grid.OptimizeAll();
    const auto editor = serverlibs::GetOptimizationEditor(*m_indexManager);
    m_log->failures["OptimizeProperty"] = api::status::InvalidArgument;
    m_log->Clear();
    // ApplyChanges throws rather than returning, carrying the failed call's status code.
    try {
        grid.ApplyChanges(editor.get());
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const cv::vek::Exception &e) {
        EXPECT_EQ(e.Code(), api::status::InvalidArgument);
    }
    // The first failed write stops the run, so no later property is sent.
    EXPECT_EQ(m_log->Count("OptimizeProperty"), 1) << "the first failure ends the writing";
}

TEST(CustomPropsGridLevel, TheElementCountIsAskedForTheGridsLevel)
{
    // LevelFlag is static and needs no server. A mixed-case name is matched as well, and a name it
    // does not know gives the same value as sorvik_root.
    EXPECT_EQ(COptimizeCustomPropsGrid::LevelFlag(u"qdm_channelgroup"), 16u);
    EXPECT_EQ(COptimizeCustomPropsGrid::LevelFlag(u"QDM_Channel"), 32u);
    EXPECT_EQ(COptimizeCustomPropsGrid::LevelFlag(u"sorvik_root"), 8u);
    EXPECT_EQ(COptimizeCustomPropsGrid::LevelFlag(u"anything"), 8u);
}

} // namespace
