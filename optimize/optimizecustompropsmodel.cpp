/*
 * Holds the rows for one level's custom-property grid and serves them to Qt views by column and
 * role. SetRecords replaces the rows but leaves m_pending alone, so choices recorded by
 * ChooseState and OptimizeAll remain after a reload. The state changes emit dataChanged for the
 * optimization and data-type cells only. The sorts reorder m_rows and carry the view's persistent
 * indexes (the current cell and the selection) along with their rows. With no records the model
 * still reports one row, which shows a notice.
 */
#include "optimize/optimizecustompropsmodel.h"

#include "resources/strings.h"
#include "sharedsource/griddelegate.h"
#include "sorvik/wstringqt.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace cv::vek::rovo::optimize {

namespace {

using resources::LoadString;
using resources::Str;
using sharedsource::GridChoice;
using sharedsource::GridChoices;

} // namespace

// Keys the data-type sort. Any state outside the four listed constants ranks 5 and so comes first
// in the default descending order.
int DataTypeRank(std::uint32_t state)
{
    switch (state) {
    case kOptimizedNumeric:
        return 1;
    case kOptimizedInteger:
        return 2;
    case kOptimizedString:
        return 3;
    case kOptimizedTime:
        return 4;
    default:
        return 5;
    }
}

bool COptimizeCustomPropsModel::NameOrder::operator()(const std::u16string &a, const std::u16string &b) const
{
    // Names equal apart from case fall back to code-unit order. "Foo" and "foo" compare equal
    // without case, then 'F' (0x46) is less than 'f' (0x66), so "Foo" sorts first and both stay
    // separate map keys.
    const int order = krn::CompareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

COptimizeCustomPropsModel::COptimizeCustomPropsModel(QObject *parent) : QAbstractTableModel(parent) {}

void COptimizeCustomPropsModel::SetRecords(std::vector<cv::rovo::PropertyRecord> records)
{
    // The reset brackets the replacement, so views drop every index into the old rows. sortedFrom
    // starts at 0 and only matters inside SortRows.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(records.size());
    for (cv::rovo::PropertyRecord &record : records) {
        krn::NoCaseKey name(krn::ToQString(record.name));
        m_rows.push_back(Row{std::move(record), std::move(name), 0});
    }
    endResetModel();
}

int COptimizeCustomPropsModel::RowOf(std::u16string_view name) const
{
    // Linear, case-sensitive scan that returns the first exact match.
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].record.name.view() == name)
            return int(row);
    }
    return -1;
}

std::optional<std::uint32_t> COptimizeCustomPropsModel::PendingState(std::u16string_view name) const
{
    // Returning early skips building a u16string key when no choice exists yet.
    if (m_pending.empty())
        return std::nullopt;
    const auto found = m_pending.find(std::u16string(name));
    return found == m_pending.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
}

bool COptimizeCustomPropsModel::ChooseState(int row, std::uint32_t state)
{
    // row must be a valid record index; there is no bounds check here. The pending entry is
    // overwritten on each new choice and is kept even when the state goes back to the saved one.
    Row &chosen = m_rows[std::size_t(row)];
    if (chosen.record.state == state)
        return false;
    chosen.record.state = state;
    m_pending[chosen.record.name.toU16String()] = state;
    RowChanged(row);
    return true;
}

int COptimizeCustomPropsModel::OptimizeAll()
{
    int changed = 0;
    for (Row &row : m_rows) {
        if (IsOptimized(row.record.state))
            continue;
        // Every changed row gets the server default type, and a single dataChanged covers all rows
        // instead of one signal per row.
        row.record.state = cv::rovo::kOptimizedDefault;
        m_pending[row.record.name.toU16String()] = row.record.state;
        ++changed;
    }
    if (changed)
        AllRowsChanged();
    return changed;
}

void COptimizeCustomPropsModel::ResetUnoccurring()
{
    for (Row &row : m_rows) {
        // m_pending is not touched. The signal is sent even when no row changed.
        if (row.record.occurrences == 0)
            row.record.state = cv::rovo::kNotOptimized;
    }
    AllRowsChanged();
}

// The optimization cell on its own first, so that an editor open on it
// shows the new state.
void COptimizeCustomPropsModel::RowChanged(int row)
{
    emit dataChanged(index(row, OptimizationColumn), index(row, OptimizationColumn));
    emit dataChanged(index(row, DataTypeColumn), index(row, DataTypeColumn));
}

void COptimizeCustomPropsModel::AllRowsChanged()
{
    // Without records, index(RecordCount() - 1, …) would point at row -1, so nothing is emitted.
    if (HasRecords())
        emit dataChanged(index(0, OptimizationColumn), index(RecordCount() - 1, DataTypeColumn));
}

void COptimizeCustomPropsModel::ShowOccurrences(bool shown)
{
    // An unchanged flag returns early, so no redundant header or cell repaint is sent.
    if (m_occurrencesShown == shown)
        return;
    m_occurrencesShown = shown;
    emit headerDataChanged(Qt::Horizontal, PropertyColumn, PropertyColumn);
    if (HasRecords())
        emit dataChanged(index(0, PropertyColumn), index(RecordCount() - 1, PropertyColumn));
}

template <typename Less>
void COptimizeCustomPropsModel::SortRows(Less less)
{
    // The layout signal must come before m_rows is modified so views can save their persistent
    // indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row].sortedFrom = int(row);
    // std::sort is not stable, so rows whose comparator ranks them equal, such as the same
    // data-type rank, may come out in any order.
    std::sort(m_rows.begin(), m_rows.end(), less);

    // The current cell and the selection go with their rows.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        // Maps each old row to its new row. Example: [B, A] sorted by name gives [A (sortedFrom
        // 1), B (sortedFrom 0)], so newRowOf[1] = 0 and newRowOf[0] = 1, and a current cell on old
        // row 0 moves to row 1.
        std::vector<int> newRowOf(m_rows.size());
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            newRowOf[std::size_t(m_rows[row].sortedFrom)] = int(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &old : before) {
            // With no records, newRowOf is empty, so an index on the notice row stays where it is.
            const bool record = old.row() < int(newRowOf.size());
            after << (record ? index(newRowOf[std::size_t(old.row())], old.column()) : old);
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void COptimizeCustomPropsModel::SortByName(bool reverse)
{
    SortRows([reverse](const Row &a, const Row &b) {
        const int order = a.name.Compare(b.name);
        // Reversing flips the comparison itself; name ties stay ordered by name.
        return reverse ? order > 0 : order < 0;
    });
}

void COptimizeCustomPropsModel::SortByOptimization(bool reverse)
{
    // Optimized first (not optimized first when reversed), then by name.
    SortRows([reverse](const Row &a, const Row &b) {
        // Example: when not reversed, an optimized row has aFirst true and a not-optimized row
        // false, so optimized rows lead. Rows with equal flags are ordered by ascending name in
        // both directions.
        const bool aFirst = IsOptimized(a.record.state) != reverse;
        const bool bFirst = IsOptimized(b.record.state) != reverse;
        if (aFirst != bFirst)
            return aFirst;
        return a.name.Compare(b.name) < 0;
    });
}

void COptimizeCustomPropsModel::SortByDataType(bool reverse)
{
    // By descending rank (others, time, string, integer, numeric); reversed ascending.
    SortRows([reverse](const Row &a, const Row &b) {
        const int rankA = DataTypeRank(a.record.state);
        const int rankB = DataTypeRank(b.record.state);
        return reverse ? rankA < rankB : rankA > rankB;
    });
}

int COptimizeCustomPropsModel::rowCount(const QModelIndex &parent) const
{
    // The row that says there are no properties.
    return parent.isValid() ? 0 : std::max(RecordCount(), 1);
}

int COptimizeCustomPropsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString COptimizeCustomPropsModel::StateLabel(std::uint32_t state) const
{
    return LoadString(IsOptimized(state) ? Str::OptimizedState : Str::NotOptimizedState);
}

QString COptimizeCustomPropsModel::DataTypeText(std::uint32_t state) const
{
    switch (state) {
    case kOptimizedInteger:
        return LoadString(Str::IntegerType);
    case kOptimizedNumeric:
        return LoadString(Str::NumericType);
    case kOptimizedString:
        return LoadString(Str::StringType);
    case kOptimizedTime:
        return LoadString(Str::TimeType);
    default:
        return LoadString(Str::UnknownType);
    }
}

QVariant COptimizeCustomPropsModel::CellText(const Row &row, int column) const
{
    switch (column) {
    case PropertyColumn:
        if (!m_occurrencesShown)
            return row.name.Text();
        return resources::FormatString(Str::PropertyWithOccurrences,
                                       {row.name.Text(), QString::number(row.record.occurrences)});
    case OptimizationColumn:
        return StateLabel(row.record.state);
    default:
        return DataTypeText(row.record.state);
    }
}

QVariant COptimizeCustomPropsModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes beyond the one notice row and beyond the three columns.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    const bool editable = index.column() == OptimizationColumn && HasRecords();
    // Every cell except an editable optimization cell, including the notice row, gets the window
    // colour, which marks it as read-only.
    if (role == Qt::BackgroundRole && !editable)
        return QApplication::palette().brush(QPalette::Window);
    if (!HasRecords()) {
        const bool notice = role == Qt::DisplayRole && index.column() == PropertyColumn;
        return notice ? QVariant(LoadString(Str::NoCustomProperties)) : QVariant();
    }
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return CellText(row, index.column());
    case Qt::EditRole:
        // The optimization editor receives the raw state number, not the label.
        return index.column() == OptimizationColumn ? QVariant(int(row.record.state)) : CellText(row, index.column());
    case Qt::FontRole:
        // Bold marks a state that differs from the one saved on the server.
        if (index.column() == OptimizationColumn && row.record.state != row.record.savedState) {
            QFont bold; // only the weight: the rest comes from the grid's font
            bold.setBold(true);
            return bold;
        }
        return {};
    case sharedsource::kGridChoicesRole:
        if (!editable)
            return {};
        // The optimized choice carries the row's current state when it is already optimized, so
        // choosing it again keeps its data type instead of resetting to the default.
        return QVariant::fromValue(GridChoices{
            GridChoice{LoadString(Str::NotOptimizedState), int(cv::rovo::kNotOptimized)},
            GridChoice{LoadString(Str::OptimizedState),
                       int(IsOptimized(row.record.state) ? row.record.state : cv::rovo::kOptimizedDefault)}});
    default:
        return {};
    }
}

QVariant COptimizeCustomPropsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case PropertyColumn:
        return LoadString(m_occurrencesShown ? Str::PropertyOccurrencesHeader : Str::PropertyHeader);
    case OptimizationColumn:
        return LoadString(Str::OptimizationHeader);
    case DataTypeColumn:
        return LoadString(Str::DataTypeHeader);
    default:
        return {};
    }
}

Qt::ItemFlags COptimizeCustomPropsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The notice row is never editable.
    if (index.column() == OptimizationColumn && HasRecords())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool COptimizeCustomPropsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != OptimizationColumn ||
        index.row() >= RecordCount())
        return false;
    bool number = false;
    // Example: "23" parses to 23 and then goes through ChooseState; a non-numeric string is
    // rejected. The function returns true even when the state was unchanged.
    const qlonglong state = value.toString().toLongLong(&number, 10);
    if (!number)
        return false;
    ChooseState(index.row(), std::uint32_t(state));
    return true;
}

} // namespace cv::vek::rovo::optimize
