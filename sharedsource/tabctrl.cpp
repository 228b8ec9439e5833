/*
 * Implements a tab widget whose page changes by click, arrow key, wheel or Ctrl+Tab all pass
 * through RequestPage, which skips disabled pages and asks CanLeavePage about the current page
 * first. An event filter intercepts the tab bar's own input so the bar cannot switch pages by
 * itself. FollowTabStrip places a page's controls in the focus chain after the strip, and
 * TabCtrlOfPage finds the control holding a page.
 */
#include "sharedsource/tabctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace sharedsource {

ToTabCtrl::ToTabCtrl(QWidget *parent) : QTabWidget(parent)
{
    // The strip changes pages on its own; every such change goes through the leave check.
    tabBar()->installEventFilter(this);
}

// Returns -1 when no enabled page lies that way; from -1 with step 1 the search starts at page 0.
int ToTabCtrl::NextEnabledPage(int from, int step) const
{
    for (int index = from + step; index >= 0 && index < count(); index += step) {
        if (isTabEnabled(index))
            return index;
    }
    return -1;
}

bool ToTabCtrl::RequestPage(int index)
{
    // The -1 from NextEnabledPage fails this check, so stepping past either end changes nothing.
    if (index < 0 || index >= count() || index == currentIndex() || !isTabEnabled(index))
        return false;
    if (currentIndex() >= 0 && !CanLeavePage(currentIndex()))
        return false;
    setCurrentIndex(index);
    return true;
}

bool ToTabCtrl::SelectNextPage(bool backwards)
{
    return RequestPage(NextEnabledPage(currentIndex(), backwards ? -1 : 1));
}

// Returns true for every page, so this definition never refuses a change.
bool ToTabCtrl::CanLeavePage(int)
{
    return true;
}

void ToTabCtrl::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    // These keys are consumed even when switching is off, so QTabWidget's own Ctrl+Tab handling,
    // which would skip the leave check, never runs.
    if (ctrl && (tab || page)) {
        if (m_keyboardSwitching) {
            const bool backwards = event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp ||
                                   (tab && (event->modifiers() & Qt::ShiftModifier));
            SelectNextPage(backwards);
        }
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

bool ToTabCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabBar())
        return QTabWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const int index = tabBar()->tabAt(mouse->position().toPoint());
        // Other buttons, the current tab and disabled tabs fall through to the bar.
        if (index < 0 || index == currentIndex() || !isTabEnabled(index))
            break;
        RequestPage(index);
        // Consumed whether or not the change was allowed, so a refused change leaves the bar
        // unchanged.
        return true;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            break;
        int step = 0;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
            step = -1;
        else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
            step = 1;
        if (step == 0)
            break;
        // In right-to-left layouts the tabs run from right to left, so Left moves forward; Up and
        // Down keep their sense.
        if (isRightToLeft() && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))
            step = -step;
        RequestPage(NextEnabledPage(currentIndex(), step));
        return true;
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Horizontal scrolling counts only when there is no vertical delta; scrolling up moves to
        // the earlier page, and the wheel is always consumed.
        const int delta = wheel->angleDelta().y() ? wheel->angleDelta().y() : wheel->angleDelta().x();
        if (delta != 0)
            RequestPage(NextEnabledPage(currentIndex(), delta > 0 ? -1 : 1));
        return true;
    }
    default:
        break;
    }
    return QTabWidget::eventFilter(watched, event);
}

void FollowTabStrip(QTabWidget &tabs, QWidget &page)
{
    // The page's controls in their own order, after the strip and after the
    // controls of the pages added before it, which follow the strip (their
    // pages themselves may stand anywhere in the chain).
    const auto inEarlierPage = [&tabs, &page](const QWidget *w) {
        for (int i = 0; i < tabs.count() && tabs.widget(i) != &page; ++i) {
            if (tabs.widget(i)->isAncestorOf(w))
                return true;
        }
        return false;
    };
    // Starts at the bar and keeps the last focusable control of earlier pages found directly after
    // it; the walk stops at the first widget outside them.
    QWidget *previous = tabs.tabBar();
    for (QWidget *w = previous->nextInFocusChain(); w && w != tabs.tabBar() && inEarlierPage(w);
         w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            previous = w;
    }
    // Each control that takes the focus moves with what lies inside it.
    std::vector<QWidget *> controls;
    // Walks the whole chain from the page back round to it, taking focusable descendants in chain
    // order and skipping those inside a control already taken.
    for (QWidget *w = page.nextInFocusChain(); w && w != &page; w = w->nextInFocusChain()) {
        const bool inside = std::any_of(controls.begin(), controls.end(),
                                        [w](const QWidget *control) { return control->isAncestorOf(w); });
        if (page.isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus && !inside)
            controls.push_back(w);
    }
    for (QWidget *control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

ToTabCtrl *TabCtrlOfPage(const QWidget *page)
{
    // A page sits in QTabWidget's stacked widget, whose parent is the tab widget; null when page
    // is null, not in such a stack, or held by something other than a ToTabCtrl.
    const QWidget *stack = page ? page->parentWidget() : nullptr;
    if (!qobject_cast<const QStackedWidget *>(stack))
        return nullptr;
    return qobject_cast<ToTabCtrl *>(stack->parentWidget());
}

} // namespace sharedsource
