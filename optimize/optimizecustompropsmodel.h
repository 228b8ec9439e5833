#pragma once

// The custom properties of one level as the grid shows them: a row per
// record in display order with the property, its optimization (a drop-down
// list) and its data type; the user's choices, kept by property name so
// that they outlive a reload; and the three sorts.

#include "krn/nocase.h"
#include "sorvik/rovoapi.h"
#include "sorvik/wstring.h"

#include <QAbstractTableModel>
#include <QFont>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cv::vek::rovo::optimize {

// Optimization states besides cv::rovo::kNotOptimized and kOptimizedDefault.
constexpr std::uint32_t kOptimizedInteger = 3;
constexpr std::uint32_t kOptimizedNumeric = 10;
constexpr std::uint32_t kOptimizedString = 23;
constexpr std::uint32_t kOptimizedTime = 30;

constexpr bool IsOptimized(std::uint32_t state)
{
    return state != cv::rovo::kNotOptimized;
}

// Numeric 1, integer 2, string 3, time 4, anything else 5.
int DataTypeRank(std::uint32_t state);

class COptimizeCustomPropsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        PropertyColumn,
        OptimizationColumn,
        DataTypeColumn,
        ColumnCount
    };

    explicit COptimizeCustomPropsModel(QObject *parent = nullptr);

    // Replaces the records, in this order.
    void SetRecords(std::vector<cv::rovo::PropertyRecord> records);
    int RecordCount() const { return int(m_rows.size()); }
    bool HasRecords() const { return !m_rows.empty(); }
    const cv::rovo::PropertyRecord &Record(int row) const { return m_rows[std::size_t(row)].record; }
    // The row of the property of that name, or -1.
    int RowOf(std::u16string_view name) const;

    // The state the user chose for the property, kept until the dialog goes.
    std::optional<std::uint32_t> PendingState(std::u16string_view name) const;
    // Gives row the state the user chose; false when it had it already.
    bool ChooseState(int row, std::uint32_t state);
    // Every record not optimized becomes optimized with the server's
    // default data type, as the user's choice; how many changed.
    int OptimizeAll();
    // Every record without occurrences (no longer in the index) becomes not
    // optimized; no choice is recorded for them.
    void ResetUnoccurring();

    // "Property (#)" and "name (n)" once the occurrences are to be shown.
    void ShowOccurrences(bool shown);
    bool OccurrencesShown() const { return m_occurrencesShown; }

    // The records reordered; reverse gives each sort's other direction.
    void SortByName(bool reverse);
    void SortByOptimization(bool reverse);
    void SortByDataType(bool reverse);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The optimization column: the value is read as a decimal integer.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Row
    {
        cv::rovo::PropertyRecord record;
        krn::NoCaseKey name;
        int sortedFrom; // the row's place before the sort
    };

    // Orders names without regard to case, and keeps names that differ
    // only in case apart: the server tells such properties apart.
    struct NameOrder
    {
        bool operator()(const std::u16string &a, const std::u16string &b) const;
    };

    template <typename Less>
    void SortRows(Less less);
    void RowChanged(int row);
    void AllRowsChanged();
    QVariant CellText(const Row &row, int column) const;
    QString StateLabel(std::uint32_t state) const;
    QString DataTypeText(std::uint32_t state) const;

    std::vector<Row> m_rows;
    std::map<std::u16string, std::uint32_t, NameOrder> m_pending;
    bool m_occurrencesShown = false;
};

} // namespace cv::vek::rovo::optimize
