#pragma once

// One property level in the Optimize Custom Properties dialog: the grid of
// its custom properties; on the right a toolbar that marks the selected
// properties optimized or not optimized; on the left one that has the
// server count anew how many elements carry each property and then shows
// the counts, with a progress text while the server counts.

#include "optimize/optimizecustompropsgrid.h"
#include "sharedsource/basedlg.h"
#include "sharedsource/tabpagewnd.h"
#include "sharedsource/toolbar.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"
#include "sorvik/wstring.h"

#include <QTimer>

#include <chrono>

namespace cv::vek::rovo::optimize {

class COptimizeCustomPropsTab final : public sharedsource::ToBaseDlg<sharedsource::ToTabPageWnd<CNSFlexDialog>>
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kOccurrenceTick{1500};

    COptimizeCustomPropsTab(krn::RefPtr<cv::rovo::IIndexManager> indexManager,
                            krn::RefPtr<cv::rovo::IIndexStatus> indexStatus,
                            krn::RefPtr<cv::rovo::IOptimizationEditor> editor, const krn::WString &levelKey,
                            QWidget *parent = nullptr);
    ~COptimizeCustomPropsTab() override;

    // Makes the toolbars and the grid, which loads the level.
    bool OnInitDialog() override;

    bool HasProperties() const;
    bool HasStaleOptimizedProperties() const;
    void ResetStaleProperties();
    int OptimizeAll();
    // Writes the grid's changes to the dialog's optimization editor; true
    // when anything was written. Library failures raise.
    bool ApplyChanges();

    // The user selected in the grid: Optimized may be used again.
    void OnGridSelection();
    void OnCommand(int command);

    COptimizeCustomPropsGrid *Grid() const { return m_grid; }
    sharedsource::ToToolBar *OptimizationToolBar() const { return m_optimization; }
    sharedsource::ToToolBar *OccurrencesToolBar() const { return m_occurrences; }
    bool OccurrencesAvailable() const { return m_occurrencesAvailable; }
    bool IsUpdatingOccurrences() const { return m_occurrenceTimer.isActive(); }
    // Each tick of the occurrence count (also for tests that do not wait 1500 ms).
    void OnOccurrenceTick();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void StartOccurrenceCount();
    // The commands of both toolbars, as their buttons stand, for the keyboard.
    void ShowCommandMenu(const QPoint &globalPosition);
    void EnableButtons(bool enabled);

    krn::RefPtr<cv::rovo::IIndexManager> m_indexManager;
    krn::RefPtr<cv::rovo::IIndexStatus> m_indexStatus;
    krn::RefPtr<cv::rovo::IOptimizationEditor> m_editor;
    const krn::WString m_level;
    COptimizeCustomPropsGrid *m_grid = nullptr;
    sharedsource::ToToolBar *m_optimization = nullptr;
    sharedsource::ToToolBar *m_occurrences = nullptr;
    QTimer m_occurrenceTimer;
    int m_ticks = 0;
    bool m_occurrencesAvailable = false;
};

} // namespace cv::vek::rovo::optimize
