/*
 * Builds one level's page of the Optimize Custom Properties dialog: a grid plus two toolbars,
 * created in OnInitDialog. Toolbar clicks and the grid's context menu requests go through
 * OnCommand to the grid. A single-shot timer polls the grid while it counts occurrences, animating
 * the progress label until counting ends. The dialog-level calls check m_grid first, because the
 * grid exists only after OnInitDialog.
 */
#include "optimize/optimizecustompropstab.h"

#include "resources/strings.h"
#include "resources/templates/optimizecustomprops.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace cv::vek::rovo::optimize {

namespace {

using resources::LoadString;
using resources::Str;

constexpr int kProgressDots = 5;

} // namespace

COptimizeCustomPropsTab::COptimizeCustomPropsTab(krn::RefPtr<cv::rovo::IIndexManager> indexManager,
                                                 krn::RefPtr<cv::rovo::IIndexStatus> indexStatus,
                                                 krn::RefPtr<cv::rovo::IOptimizationEditor> editor,
                                                 const krn::WString &levelKey, QWidget *parent)
    : ToBaseDlg(resources::kOptimizeCustomPropsTabTemplate, parent),
      m_indexManager(std::move(indexManager)),
      m_indexStatus(std::move(indexStatus)),
      m_editor(std::move(editor)),
      m_level(levelKey)
{
    using namespace resources;
    // Layout rules for resizing: the optimization toolbar keeps to the right edge, and the grid
    // grows in both directions.
    AddConstraint(IDC_OPTIMIZATION_TOOLBAR, NSFlexMoveRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_OCCURRENCES_TOOLBAR, NSFlexHorizontallyFixed, NSFlexVerticallyFixed);
    AddConstraint(IDC_CUSTOM_PROPS_GRID, NSFlexExpandRight, NSFlexExpandDown);
    AddConstraint(IDC_OCCURRENCES_PROGRESS, NSFlexExpandRight, NSFlexVerticallyFixed);
    // The timer is single-shot and OnOccurrenceTick restarts it, so ticks cannot pile up while one
    // is being handled.
    m_occurrenceTimer.setSingleShot(true);
    m_occurrenceTimer.setInterval(kOccurrenceTick);
    connect(&m_occurrenceTimer, &QTimer::timeout, this, &COptimizeCustomPropsTab::OnOccurrenceTick);
}

COptimizeCustomPropsTab::~COptimizeCustomPropsTab()
{
    // The grid goes before the page's members do, and tells nobody.
    if (m_grid) {
        // Disconnecting first keeps the grid's signals from reaching a page that is part way
        // through destruction.
        QObject::disconnect(m_grid, nullptr, this, nullptr);
        delete m_grid;
    }
}

bool COptimizeCustomPropsTab::OnInitDialog()
{
    using namespace resources;
    // The grid first: Tab from the tab strip reaches it before the toolbars' buttons.
    m_grid = new COptimizeCustomPropsGrid(m_indexManager, m_indexStatus, m_level, this);
    PlaceOver(*m_grid, IDC_CUSTOM_PROPS_GRID);
    m_grid->show();
    m_optimization = new sharedsource::ToToolBar(QStringLiteral("optimizationtoolbar"),
                                                 {{ID_MARK_OPTIMIZED, LoadString(Str::OptimizedTool)},
                                                  {ID_MARK_NOT_OPTIMIZED, LoadString(Str::NotOptimizedTool)}},
                                                 this);
    m_occurrences = new sharedsource::ToToolBar(QStringLiteral("occurrencestoolbar"),
                                                {{ID_SHOW_OCCURRENCES, LoadString(Str::ShowOccurrencesTool)}}, this);
    for (sharedsource::ToToolBar *bar : {m_optimization, m_occurrences}) {
        connect(bar, &sharedsource::ToToolBar::commandTriggered, this, &COptimizeCustomPropsTab::OnCommand);
        bar->show();
    }
    PlaceToolBar(*m_optimization, IDC_OPTIMIZATION_TOOLBAR, sharedsource::ToolBarPlacement::RightAligned);
    PlaceToolBar(*m_occurrences, IDC_OCCURRENCES_TOOLBAR, sharedsource::ToolBarPlacement::Over);

    connect(m_grid, &COptimizeCustomPropsGrid::selectionTouched, this, &COptimizeCustomPropsTab::OnGridSelection);
    connect(m_grid, &COptimizeCustomPropsGrid::commandMenuRequested, this, &COptimizeCustomPropsTab::ShowCommandMenu);
    // A level without properties starts with every toolbar button disabled.
    EnableButtons(m_grid->HasProperties());

    // The base class runs last, once the grid and toolbars are in place.
    ToBaseDlg::OnInitDialog();
    return true;
}

void COptimizeCustomPropsTab::EnableButtons(bool enabled)
{
    using namespace resources;
    m_optimization->SetButtonEnabled(ID_MARK_OPTIMIZED, enabled);
    m_optimization->SetButtonEnabled(ID_MARK_NOT_OPTIMIZED, enabled);
    m_occurrences->SetButtonEnabled(ID_SHOW_OCCURRENCES, enabled);
}

bool COptimizeCustomPropsTab::HasProperties() const
{
    return m_grid && m_grid->HasProperties();
}

bool COptimizeCustomPropsTab::HasStaleOptimizedProperties() const
{
    return m_grid && m_grid->HasStaleOptimizedProperties();
}

void COptimizeCustomPropsTab::ResetStaleProperties()
{
    if (m_grid)
        m_grid->ResetStaleProperties();
}

int COptimizeCustomPropsTab::OptimizeAll()
{
    return m_grid ? m_grid->OptimizeAll() : 0;
}

bool COptimizeCustomPropsTab::ApplyChanges()
{
    return m_grid && m_grid->ApplyChanges(m_editor.get());
}

void COptimizeCustomPropsTab::OnGridSelection()
{
    if (!HasProperties())
        return;
    // Selection changes re-enable the mark-optimized button and restore the not-optimized tooltip,
    // but only when the level has properties.
    m_optimization->SetButtonEnabled(resources::ID_MARK_OPTIMIZED, true);
    m_optimization->SetToolTip(resources::ID_MARK_NOT_OPTIMIZED, LoadString(Str::NotOptimizedTool));
}

void COptimizeCustomPropsTab::OnCommand(int command)
{
    if (!m_grid)
        return;
    switch (command) {
    case resources::ID_MARK_OPTIMIZED:
        m_grid->MarkSelectedOptimized();
        break;
    case resources::ID_MARK_NOT_OPTIMIZED:
        m_grid->MarkSelectedNotOptimized();
        break;
    case resources::ID_SHOW_OCCURRENCES:
        StartOccurrenceCount();
        break;
    default:
        break;
    }
}

void COptimizeCustomPropsTab::ShowCommandMenu(const QPoint &globalPosition)
{
    using namespace resources;
    // The menu has no parent: the page may go while the menu is open.
    const auto menu = std::make_unique<QMenu>();
    // Each menu item takes its text from its button's tooltip and its enabled state from the
    // button, so menu and toolbar always agree.
    menu->setFont(font());
    const auto add = [&menu](const sharedsource::ToToolBar &bar, int command) {
        QAction *action = menu->addAction(bar.Button(command)->toolTip());
        action->setData(command);
        action->setEnabled(bar.IsButtonEnabled(command));
    };
    add(*m_optimization, ID_MARK_OPTIMIZED);
    add(*m_optimization, ID_MARK_NOT_OPTIMIZED);
    menu->addSeparator();
    add(*m_occurrences, ID_SHOW_OCCURRENCES);
    const QPointer<COptimizeCustomPropsTab> alive(this);
    // exec runs a nested event loop. The QPointer detects whether the page was destroyed
    // meanwhile, and unique_ptr deletes the menu either way.
    const QAction *chosen = menu->exec(globalPosition);
    if (chosen && alive)
        OnCommand(chosen->data().toInt());
}

void COptimizeCustomPropsTab::StartOccurrenceCount()
{
    using namespace resources;
    m_grid->StartOccurrenceCount();
    m_occurrenceTimer.start();
    auto &progress = sharedsource::GetControl<QLabel>(this, IDC_OCCURRENCES_PROGRESS);
    progress.setText(LoadString(Str::UpdatingOccurrences));
    progress.show();
    // The button stays disabled until OnOccurrenceTick sees the count finish. Its tooltip changes
    // because later clicks count the occurrences again.
    m_occurrences->SetButtonEnabled(ID_SHOW_OCCURRENCES, false);
    m_ticks = 0;
    m_occurrences->SetToolTip(ID_SHOW_OCCURRENCES, LoadString(Str::RefreshOccurrencesTool));
}

void COptimizeCustomPropsTab::OnOccurrenceTick()
{
    using namespace resources;
    auto &progress = sharedsource::GetControl<QLabel>(this, IDC_OCCURRENCES_PROGRESS);
    if (m_grid->IsCountingOccurrences()) {
        m_occurrenceTimer.start();
        // Between 0 and 4 dots follow the text; for example, m_ticks 7 gives 7 % 5 = 2 dots.
        progress.setText(LoadString(Str::UpdatingOccurrences) + QString(m_ticks % kProgressDots, QLatin1Char('.')));
        ++m_ticks;
        return;
    }
    m_occurrenceTimer.stop();
    m_occurrencesAvailable = true;
    // The grid reloads with the counts shown, keeping its sort and current cell.
    m_grid->ShowOccurrences();
    m_occurrences->SetButtonEnabled(ID_SHOW_OCCURRENCES, true);
    progress.hide();
}

void COptimizeCustomPropsTab::hideEvent(QHideEvent *event)
{
    // Leaving the optimization column ends its editing, so no editor stays behind.
    if (m_grid)
        m_grid->LeaveOptimizationColumn();
    ToBaseDlg::hideEvent(event);
}

} // namespace cv::vek::rovo::optimize
