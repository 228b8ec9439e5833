#pragma once

// The custom properties of one level in a tab of the Optimize Custom
// Properties dialog. The grid loads them from the running server (the level
// property list with the optimization states, then the optimized properties
// that are no longer in the index), lets the user switch them between
// optimized and not optimized, keeps those choices across reloads, counts
// occurrences on request, sorts by any column, and finally writes what
// changed to the optimization editor.

#include "optimize/optimizecustompropsmodel.h"
#include "sharedsource/diagrid.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"
#include "sorvik/wstring.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace cv::vek::rovo::optimize {

class COptimizeCustomPropsGrid final : public sharedsource::ToDiaGrid
{
    Q_OBJECT

public:
    // Loads the level at once and sorts by optimization.
    COptimizeCustomPropsGrid(krn::RefPtr<cv::rovo::IIndexManager> indexManager,
                             krn::RefPtr<cv::rovo::IIndexStatus> indexStatus, const krn::WString &levelKey,
                             QWidget *parent = nullptr);
    ~COptimizeCustomPropsGrid() override;

    // What direct store access counts for a level: 16 channel groups, 32 channels, 8 files.
    static std::uint32_t LevelFlag(std::u16string_view levelKey);

    bool HasProperties() const { return m_model.HasRecords(); }
    bool HasStaleOptimizedProperties() const { return m_staleCount != 0; }
    int StaleCount() const { return m_staleCount; }
    // The properties no longer in the index become not optimized.
    void ResetStaleProperties();
    // Every property not optimized becomes optimized; how many changed.
    int OptimizeAll();
    // The selected rows (the current one when none is) as the user marks them.
    void MarkSelectedOptimized();
    void MarkSelectedNotOptimized();
    // Writes every property whose state the user changed; true when it
    // wrote any. Library failures raise, with the server's code.
    bool ApplyChanges(cv::rovo::IOptimizationEditor *editor);

    // The server counts the occurrences anew; while it does, the grid shows
    // the counts it had.
    void StartOccurrenceCount();
    bool IsCountingOccurrences();
    // Loads again with the counts shown, keeping the sort and the current cell.
    void ShowOccurrences();

    void SortByName(bool reverse);
    void SortByOptimization(bool reverse);
    void SortByDataType(bool reverse);
    // The header's sort button of column: the same column again turns the
    // direction round, another starts in its own direction.
    void OnSortButton(int column);
    int SortColumn() const { return m_sortColumn; }
    bool SortsReversed() const { return !m_sortDefaultDirection; }

    // The element count of the level as the server answered it at the last
    // load; nothing when it could not be asked.
    std::optional<std::uint32_t> ElementCount() const { return m_elementCount; }
    // The share the user gave the other columns by dragging a border, in percent.
    std::optional<int> RememberedShare() const { return m_share; }
    int OptimizationColumnWidth() const { return m_optimizationWidth; }
    int DataTypeColumnWidth() const { return m_dataTypeWidth; }

    // Ends editing in the optimization column by moving to the row's first cell.
    void LeaveOptimizationColumn();

    COptimizeCustomPropsModel &Model() { return m_model; }
    const COptimizeCustomPropsModel &Model() const { return m_model; }

signals:
    // The selection changed, or the current cell moved to a property.
    void selectionTouched();
    // A right click, the Menu key or Shift+F10 asks for the page's commands.
    void commandMenuRequested(const QPoint &globalPosition);

protected:
    QModelIndex NextTabCell(const QModelIndex &current, bool backwards) const override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void Load();
    void ReadLevelProperties(std::vector<cv::rovo::PropertyRecord> &records);
    void ReadStaleProperties(std::vector<cv::rovo::PropertyRecord> &records);
    void AskElementCount();
    void Sort(int column, bool reverse);
    void AfterLoad();
    void ComputeColumnWidths();
    void ApplyColumnWidths();
    void OnColumnDragged(int column, int width);
    // Below the current cell, where a menu opened by key belongs.
    QPoint KeyboardMenuPosition() const;

    krn::RefPtr<cv::rovo::IIndexManager> m_indexManager;
    krn::RefPtr<cv::rovo::IIndexStatus> m_indexStatus;
    const krn::WString m_level;
    COptimizeCustomPropsModel m_model;
    krn::RefPtr<cv::rovo::ILevelPropertyList> m_counting; // the list counting occurrences
    int m_staleCount = 0;
    int m_sortColumn = COptimizeCustomPropsModel::OptimizationColumn;
    bool m_sortDefaultDirection = true;
    std::optional<std::uint32_t> m_elementCount;
    int m_optimizationWidth = 0;
    int m_dataTypeWidth = 0;
    std::optional<int> m_share;
    bool m_applyingWidths = false;
};

} // namespace cv::vek::rovo::optimize
