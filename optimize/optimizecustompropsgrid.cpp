/*
 * Shows one level's custom properties with their optimization state in a grid backed by
 * COptimizeCustomPropsModel. Load reads the level's properties from the index manager, takes each
 * saved state from the index status with any pending choice from the model laid over it, appends
 * optimized properties the list did not contain, and asks the direct store for the element count;
 * server failures leave what was read so far. The constructor loads, sorts, computes the widths
 * and lets AfterLoad set up the header. The user's choices change only the model; ApplyChanges
 * writes each record whose state differs from its saved state to the editor.
 */
#include "optimize/optimizecustompropsgrid.h"

#include "dunemere/idirectstoreaccess.h"
#include "krn/nocase.h"
#include "resources/strings.h"
#include "serverlibs/datastore.h"
#include "serverlibs/propertycalls.h"
#include "serverlibs/searchareas.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/vekexception.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>
#include <span>
#include <unordered_set>

namespace cv::vek::rovo::optimize {

namespace {

using Model = COptimizeCustomPropsModel;
using cv::rovo::PropertyRecord;
using krn::RefPtr;
using krn::WString;
using resources::LoadString;
using resources::Str;

// Level flags that LevelFlag chooses for the direct store's GetElementCount.
constexpr std::uint32_t kFileLevelFlag = 8;
constexpr std::uint32_t kChannelGroupLevelFlag = 16;
constexpr std::uint32_t kChannelLevelFlag = 32;

// Room for the drop-down button beside the text of the optimization column.
constexpr char16_t kDropDownRoom[] = u"<>AA";

} // namespace

// The model is set before the header signals are connected; Load must precede Sort, and
// ComputeColumnWidths must precede AfterLoad, which applies the widths.
COptimizeCustomPropsGrid::COptimizeCustomPropsGrid(RefPtr<cv::rovo::IIndexManager> indexManager,
                                                   RefPtr<cv::rovo::IIndexStatus> indexStatus, const WString &levelKey,
                                                   QWidget *parent)
    : ToDiaGrid(parent),
      m_indexManager(std::move(indexManager)),
      m_indexStatus(std::move(indexStatus)),
      m_level(levelKey),
      m_model(this)
{
    setModel(&m_model);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(&SortHeader(), &sharedsource::CVekGridSortCtrl::sortButtonClicked, this,
            &COptimizeCustomPropsGrid::OnSortButton);
    connect(&SortHeader(), &sharedsource::CVekGridSortCtrl::columnDragged, this,
            &COptimizeCustomPropsGrid::OnColumnDragged);
    Load();
    Sort(m_sortColumn, false);
    ComputeColumnWidths();
    AfterLoad();
}

COptimizeCustomPropsGrid::~COptimizeCustomPropsGrid() = default;

// The comparison ignores case; any other key, "sorvik_root" included, gets the file flag.
std::uint32_t COptimizeCustomPropsGrid::LevelFlag(std::u16string_view levelKey)
{
    if (krn::EqualsNoCase(levelKey, u"qdm_channelgroup"))
        return kChannelGroupLevelFlag;
    if (krn::EqualsNoCase(levelKey, u"qdm_channel"))
        return kChannelLevelFlag;
    return kFileLevelFlag;
}

// Both try blocks share no state but complete, so a failure while reading stale properties also
// skips AskElementCount. SetRecords always runs, replacing earlier records even with an empty
// list.
void COptimizeCustomPropsGrid::Load()
{
    sharedsource::CWaitCursor busy;
    if (!m_indexManager)
        return;
    std::vector<PropertyRecord> records;
    // What could be read is shown; the server's failures are not the user's to handle here.
    bool complete = false;
    try {
        ReadLevelProperties(records);
        complete = true;
    } catch (const Exception &) {
    }
    try {
        // Only against the whole list can a property be told to be no longer in the index.
        if (complete)
            ReadStaleProperties(records);
        AskElementCount();
    } catch (const Exception &) {
    }
    m_model.SetRecords(std::move(records));
}

// Each record starts with an empty name, no occurrences, both states not optimized and its list
// index as position. A pending choice from the model replaces only state, so the user's choice
// survives a reload while savedState keeps the server's value for ApplyChanges.
void COptimizeCustomPropsGrid::ReadLevelProperties(std::vector<PropertyRecord> &records)
{
    const RefPtr<cv::rovo::ILevelPropertyList> list = serverlibs::GetLevelProperties(*m_indexManager, m_level);
    if (!list)
        return;
    serverlibs::Fetch(*list);
    const std::uint32_t count = serverlibs::PropertyCount(*list);
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        PropertyRecord record{{}, 0, cv::rovo::kNotOptimized, cv::rovo::kNotOptimized, i};
        serverlibs::GetProperty(*list, i, record.name, record.occurrences);
        if (m_indexStatus)
            record.state = serverlibs::GetOptimizationState(*m_indexStatus, m_level, record.name);
        record.savedState = record.state;
        if (const std::optional<std::uint32_t> chosen = m_model.PendingState(record.name))
            record.state = *chosen;
        records.push_back(std::move(record));
    }
}

// ListOptimizedProperties fills states in parallel with the names, value k belonging to name k.
// Added records start with zero occurrences and state equal to savedState, so they are written
// only once changed, for example by ResetUnoccurring. The seen set also drops names repeated in
// texts: records a, b with texts b, c, c and three states add c once.
void COptimizeCustomPropsGrid::ReadStaleProperties(std::vector<PropertyRecord> &records)
{
    if (!m_indexStatus)
        return;
    const RefPtr<cv::vekex::IContainer> states = serverlibs::StringContainer({});
    const RefPtr<cv::vekex::IStringList> names = serverlibs::ListOptimizedProperties(*m_indexStatus, m_level, *states);
    const std::span<const WString> texts = serverlibs::Texts(names.get());
    if (texts.empty())
        return;
    const std::uint32_t stateCount = states->GetValueCount();
    const std::int16_t *values = states->GetValues();
    // The names seen refer to the records' own texts, which stay where they
    // are: the records never need more room than this.
    records.reserve(records.size() + texts.size());
    std::unordered_set<std::u16string_view> seen;
    seen.reserve(records.size() + texts.size());
    for (const PropertyRecord &record : records)
        seen.insert(record.name.view());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (seen.count(texts[k].view()))
            continue;
        // A list with fewer states than names ends where its states end.
        if (k >= stateCount || !values)
            break;
        // The signed 16-bit value is widened through int32 first, so a negative value becomes a
        // large unsigned state.
        const auto state = std::uint32_t(std::int32_t(values[k]));
        records.push_back(PropertyRecord{texts[k], 0, state, state, std::uint32_t(records.size())});
        seen.insert(records.back().name.view());
        ++m_staleCount;
    }
}

// The store access is opened on the server context's port name, with flag 0 when GetServerFlag is
// true and 1 otherwise; Adopt takes over the reference that CreateDirectStoreAccess returns.
void COptimizeCustomPropsGrid::AskElementCount()
{
    const RefPtr<cv::rovo::IServerContext> context = serverlibs::GetServerContext(*m_indexManager);
    if (!context)
        return;
    const WString portName = serverlibs::GetPortName(*context);
    const std::uint32_t flag = serverlibs::GetServerFlag(*m_indexManager) ? 0 : 1;
    const auto access = RefPtr<dunemere::IDirectStoreAccess>::Adopt(dunemere::CreateDirectStoreAccess(portName, flag));
    m_elementCount = access->GetElementCount(LevelFlag(m_level));
}

void COptimizeCustomPropsGrid::AfterLoad()
{
    const bool records = m_model.HasRecords();
    // Sort buttons appear only with two or more records.
    SortHeader().SetSortButtons(m_model.RecordCount() >= 2);
    SortHeader().SetSortArrow(m_sortColumn, m_sortDefaultDirection);
    // The data type column's border never moves, and no border moves without records.
    SortHeader().setSectionResizeMode(Model::PropertyColumn, records ? QHeaderView::Interactive : QHeaderView::Fixed);
    SortHeader().setSectionResizeMode(Model::OptimizationColumn,
                                      records ? QHeaderView::Interactive : QHeaderView::Fixed);
    SortHeader().setSectionResizeMode(Model::DataTypeColumn, QHeaderView::Fixed);
    ApplyColumnWidths();
}

void COptimizeCustomPropsGrid::ResetStaleProperties()
{
    m_model.ResetUnoccurring();
}

int COptimizeCustomPropsGrid::OptimizeAll()
{
    const int changed = m_model.OptimizeAll();
    viewport()->update();
    return changed;
}

// Rows already optimized keep their own optimized state; only the others get the default one.
void COptimizeCustomPropsGrid::MarkSelectedOptimized()
{
    if (!m_model.HasRecords())
        return;
    for (int row : SelectedRows()) {
        if (!IsOptimized(m_model.Record(row).state))
            m_model.ChooseState(row, cv::rovo::kOptimizedDefault);
    }
    viewport()->update();
}

void COptimizeCustomPropsGrid::MarkSelectedNotOptimized()
{
    if (!m_model.HasRecords())
        return;
    for (int row : SelectedRows()) {
        if (IsOptimized(m_model.Record(row).state))
            m_model.ChooseState(row, cv::rovo::kNotOptimized);
    }
    viewport()->update();
}

// A null editor writes nothing and returns false. An optimized state is passed on as it is; any
// other changed state unoptimizes the property. The result is true when at least one call was
// made.
bool COptimizeCustomPropsGrid::ApplyChanges(cv::rovo::IOptimizationEditor *editor)
{
    if (!editor)
        return false;
    bool written = false;
    for (int row = 0; row < m_model.RecordCount(); ++row) {
        const PropertyRecord &record = m_model.Record(row);
        if (record.state == record.savedState)
            continue;
        if (IsOptimized(record.state))
            serverlibs::OptimizeProperty(*editor, m_level, record, record.state);
        else
            serverlibs::UnoptimizeProperty(*editor, m_level, record);
        written = true;
    }
    return written;
}

// Any earlier count is dropped first, so m_counting holds a list only after StartOccurrenceCount
// succeeded.
void COptimizeCustomPropsGrid::StartOccurrenceCount()
{
    m_counting.Reset();
    if (!m_indexManager)
        return;
    sharedsource::CWaitCursor busy;
    try {
        RefPtr<cv::rovo::ILevelPropertyList> list = serverlibs::GetLevelProperties(*m_indexManager, m_level);
        if (!list)
            return;
        serverlibs::StartOccurrenceCount(*list);
        m_counting = std::move(list);
    } catch (const Exception &) {
        // No count runs; the display shows what the server has.
    }
}

// Once the server reports the count finished, or fails to answer, the list is dropped, so later
// calls return false without asking the server.
bool COptimizeCustomPropsGrid::IsCountingOccurrences()
{
    if (!m_counting)
        return false;
    try {
        if (serverlibs::IsCountingOccurrences(*m_counting))
            return true;
    } catch (const Exception &) {
        // A server that cannot say counts no longer.
    }
    m_counting.Reset();
    return false;
}

// The current record's name is kept across the reload so the current cell can return to the same
// property; if it is gone, the old row is clamped to the last row. The sort repeats the user's
// column and direction.
void COptimizeCustomPropsGrid::ShowOccurrences()
{
    const QModelIndex current = currentIndex();
    const bool onRecord = current.isValid() && current.row() < m_model.RecordCount();
    const std::u16string name = onRecord ? m_model.Record(current.row()).name.toU16String() : std::u16string();
    Load();
    m_model.ShowOccurrences(true);
    Sort(m_sortColumn, !m_sortDefaultDirection);
    AfterLoad();
    if (current.isValid()) {
        int row = name.empty() ? -1 : m_model.RowOf(name);
        if (row < 0)
            row = std::min(current.row(), m_model.rowCount() - 1);
        selectionModel()->setCurrentIndex(m_model.index(row, current.column()), QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

void COptimizeCustomPropsGrid::SortByName(bool reverse)
{
    m_model.SortByName(reverse);
}

void COptimizeCustomPropsGrid::SortByOptimization(bool reverse)
{
    m_model.SortByOptimization(reverse);
}

void COptimizeCustomPropsGrid::SortByDataType(bool reverse)
{
    m_model.SortByDataType(reverse);
}

// Every column other than the property and optimization columns sorts by data type.
void COptimizeCustomPropsGrid::Sort(int column, bool reverse)
{
    sharedsource::CWaitCursor busy;
    switch (column) {
    case Model::PropertyColumn:
        SortByName(reverse);
        break;
    case Model::OptimizationColumn:
        SortByOptimization(reverse);
        break;
    default:
        SortByDataType(reverse);
        break;
    }
}

// Clicking the sorted column flips the direction; another column starts in the default direction.
// The reverse flag passed to Sort is the opposite of m_sortDefaultDirection.
void COptimizeCustomPropsGrid::OnSortButton(int column)
{
    if (column < 0 || column >= Model::ColumnCount)
        return;
    m_sortDefaultDirection = column != m_sortColumn || !m_sortDefaultDirection;
    m_sortColumn = column;
    Sort(column, !m_sortDefaultDirection);
    SortHeader().SetSortArrow(m_sortColumn, m_sortDefaultDirection);
    viewport()->update();
}

// Only the text advance is scaled by the DPI, 144 dpi giving 1.5, not the drop-down room; both
// widths are at least the default width.
void COptimizeCustomPropsGrid::ComputeColumnWidths()
{
    const QFontMetrics metrics = fontMetrics();
    const double scale = logicalDpiX() / 96.0;
    const int defaultWidth = DefaultColumnWidth();
    const auto scaled = [&](Str text) { return int(metrics.horizontalAdvance(LoadString(text)) * scale); };
    m_optimizationWidth = std::max(defaultWidth, scaled(Str::NotOptimizedState) +
                                                     metrics.horizontalAdvance(QString::fromUtf16(kDropDownRoom)));
    m_dataTypeWidth = std::max(defaultWidth, scaled(Str::DefaultDataTypeWidth));
}

// m_applyingWidths keeps OnColumnDragged from reacting to the widths set here. Without records the
// property column takes the whole width. With a share, width 500, optimization 100, data type 80
// and share 25 give a data type column of (500 - 100 - 80) * 25 / 100 = 80 and a property column
// of 320.
void COptimizeCustomPropsGrid::ApplyColumnWidths()
{
    const int width = viewport()->width();
    m_applyingWidths = true;
    if (!m_model.HasRecords()) {
        setColumnWidth(Model::PropertyColumn, width);
        setColumnWidth(Model::OptimizationColumn, 0);
        setColumnWidth(Model::DataTypeColumn, 0);
    } else {
        const int defaultWidth = DefaultColumnWidth();
        int dataType = m_dataTypeWidth;
        if (m_share)
            dataType = std::max(defaultWidth, (width - m_optimizationWidth - m_dataTypeWidth) * *m_share / 100);
        setColumnWidth(Model::PropertyColumn, std::max(defaultWidth, width - m_optimizationWidth - dataType));
        setColumnWidth(Model::OptimizationColumn, m_optimizationWidth);
        setColumnWidth(Model::DataTypeColumn, dataType);
    }
    m_applyingWidths = false;
}

// The share is the percentage of the grid width right of the dragged border: dragging to 300 in a
// 500-wide grid gives 40.
void COptimizeCustomPropsGrid::OnColumnDragged(int column, int width)
{
    const int gridWidth = viewport()->width();
    if (m_applyingWidths || !m_model.HasRecords() || gridWidth <= 0 || column == Model::DataTypeColumn)
        return;
    m_share = (gridWidth - width) * 100 / gridWidth;
    ApplyColumnWidths();
}

// Only the current cell moves, to the property column of the same row; the selection stays.
void COptimizeCustomPropsGrid::LeaveOptimizationColumn()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() == Model::OptimizationColumn)
        selectionModel()->setCurrentIndex(m_model.index(current.row(), Model::PropertyColumn),
                                          QItemSelectionModel::NoUpdate);
}

// Tab wraps around the rows: forward from the data type column goes to the next row's optimization
// column, the last row going to row 0; backwards from the optimization column goes to the previous
// row's data type column, row 0 going to the last row.
QModelIndex COptimizeCustomPropsGrid::NextTabCell(const QModelIndex &current, bool backwards) const
{
    const int records = m_model.RecordCount();
    if (records == 0 || !current.isValid())
        return ToDiaGrid::NextTabCell(current, backwards);
    if (!backwards && current.column() == Model::DataTypeColumn)
        return m_model.index((current.row() + 1) % records, Model::OptimizationColumn);
    if (backwards && current.column() == Model::OptimizationColumn)
        return m_model.index((current.row() + records - 1) % records, Model::DataTypeColumn);
    return ToDiaGrid::NextTabCell(current, backwards);
}

void COptimizeCustomPropsGrid::resizeEvent(QResizeEvent *event)
{
    ToDiaGrid::resizeEvent(event);
    // The column widths depend on the viewport width, so they are applied again after each resize.
    ApplyColumnWidths();
}

void COptimizeCustomPropsGrid::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A mouse request opens the menu at the pointer; any other reason opens it under the current
    // cell.
    emit commandMenuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                          : KeyboardMenuPosition());
}

void COptimizeCustomPropsGrid::keyPressEvent(QKeyEvent *event)
{
    // Only the Menu key without modifiers and Shift+F10 open the menu; all other keys go to the
    // base grid.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        ToDiaGrid::keyPressEvent(event);
        return;
    }
    event->accept();
    emit commandMenuRequested(KeyboardMenuPosition());
}

QPoint COptimizeCustomPropsGrid::KeyboardMenuPosition() const
{
    const QRect cell = visualRect(currentIndex());
    // Without a valid current cell the menu goes to the viewport's top-left corner.
    if (!cell.isValid())
        return viewport()->mapToGlobal(QPoint(0, 0));
    // The rectangle's bottom() is its last row; the corner lies below it.
    return viewport()->mapToGlobal(QPoint(cell.left(), cell.top() + cell.height()));
}

void COptimizeCustomPropsGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    ToDiaGrid::currentChanged(current, previous);
    // The signal is sent only when the current cell lies on a record row.
    if (current.isValid() && current.row() < m_model.RecordCount())
        emit selectionTouched();
}

void COptimizeCustomPropsGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    ToDiaGrid::selectionChanged(selected, deselected);
    emit selectionTouched();
}

} // namespace cv::vek::rovo::optimize
