/*
 * Helpers for tests that drive real Qt widgets: one offscreen QApplication created on first use, a
 * check that fails on leftover windows, a help recorder reached through one global pointer, a
 * geometry check after a resize, and a finder for the live in-place editor. ModalPoller and
 * WithMenu poll every 10 ms from timers that also fire inside the modal or popup loops a test
 * blocks in. Both act only on the window that is active at that moment. The poller or menu
 * callback must be set up before the blocking call that shows the window.
 */
#include "uitest.h"

#include "krn/osdep/qtmessages.h"
#include "sharedsource/dialogtemplate.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

// Fontconfig keeps its configuration until FcFini, which Qt never calls; a
// sanitizer build would report it as a leak of every test that draws text.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace uitest {

QApplication &Application()
{
    // An application made elsewhere is reused; a new one is created only when none exists.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *app;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    cv::krn::osdep::GiveQtARuntimeFolder();
    // These are static because QApplication keeps argc and argv by reference for its whole life.
    static int argc = 1;
    static char name[] = "uitest";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv); // lives as long as the process
    return *app;
}

void ExpectNoWindowsLeft()
{
    if (!QCoreApplication::instance())
        return;
    // This runs pending deleteLater calls so windows already on their way out are not reported.
    // The second flush after the loop runs any deletions that closing queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Hidden non-dialog windows are skipped; a dialog still alive counts even when hidden.
        if (!window->isVisible() && !qobject_cast<QDialog *>(window))
            continue;
        ADD_FAILURE() << "a window was left behind: " << window->metaObject()->className() << " \""
                      << window->windowTitle().toStdString() << "\"";
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
HelpRecorder *g_recorder = nullptr;
} // namespace

HelpRecorder::HelpRecorder()
{
    // Record is a plain static function used as a callback, so it reaches the current recorder
    // only through this global.
    g_recorder = this;
}

HelpRecorder::~HelpRecorder()
{
    g_recorder = nullptr;
}

void HelpRecorder::Record(BSTR topic, std::uintptr_t context)
{
    EXPECT_EQ(SysStringByteLen(topic), SysStringLen(topic) * 2) << "a counted string";
    // ASSERT returns at once, so a call with no recorder alive records nothing.
    ASSERT_NE(g_recorder, nullptr) << "help called after its recorder ended";
    // Topic ROAM_X with context 7 is recorded as "ROAM_X@7".
    g_recorder->calls.push_back(QString::fromUtf16(topic, SysStringLen(topic)).toStdString() + "@" +
                                std::to_string(context));
}

void ExpectLayout(QWidget &dialog, QSize growth, std::initializer_list<EdgeMoves> rows)
{
    // Rectangles are captured before the resize and matched back to rows by position through i.
    std::vector<QRect> before;
    for (const EdgeMoves &row : rows)
        before.push_back(sharedsource::GetControl<QWidget>(&dialog, row.id).geometry());
    dialog.resize(dialog.size() + growth);
    std::size_t i = 0;
    for (const EdgeMoves &row : rows) {
        // Each edge delta is added to the old rectangle. For example, {id, 0, 0, 10, 0} with a
        // growth of 10×0 expects only the right edge to move by 10.
        const QRect expected = before[i++].adjusted(row.left, row.top, row.right, row.bottom);
        const QRect actual = sharedsource::GetControl<QWidget>(&dialog, row.id).geometry();
        EXPECT_EQ(actual, expected) << "control " << row.id << " grown by " << growth.width() << "x" << growth.height();
    }
}

QLineEdit *LabelEditor(const QAbstractItemView &view)
{
    for (QLineEdit *editor : view.viewport()->findChildren<QLineEdit *>()) {
        // Visibility picks the current editor over earlier ones that linger hidden until deleted.
        if (editor->isVisibleTo(view.viewport()))
            return editor;
    }
    return nullptr;
}

ModalPoller::ModalPoller(std::chrono::milliseconds watchdog) : m_watchdog(watchdog)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalPoller::Poll);
    m_timer.start(10);
    // The watchdog for the first step starts timing here.
    m_stepStart = std::chrono::steady_clock::now();
}

ModalPoller::~ModalPoller()
{
    for (const Step &step : m_steps)
        ADD_FAILURE() << "no modal window for: " << step.what;
}

void ModalPoller::Expect(std::string what, Match match, Act act)
{
    if (m_steps.empty())
        m_stepStart = std::chrono::steady_clock::now();
    m_steps.push_back(Step{std::move(what), std::move(match), std::move(act)});
}

void ModalPoller::Poll()
{
    if (m_steps.empty())
        return;
    QWidget *modal = QApplication::activeModalWidget();
    // m_lastActed stops a second step from matching the same window while its queued act has not
    // yet closed it.
    if (modal && modal != m_lastActed && modal->isVisible() && m_steps.front().match(*modal)) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_lastActed = modal;
        ++m_acted;
        m_stepStart = std::chrono::steady_clock::now();
        QPointer<QWidget> target(modal);
        // The act is queued so that Poll returns first; an act that opens a nested modal window
        // then runs its loop outside this timer slot. The QPointer skips the act if the window is
        // deleted before it runs.
        QMetaObject::invokeMethod(
            this,
            [target, act = std::move(step.act)] {
                if (target)
                    act(*target);
            },
            Qt::QueuedConnection);
        return;
    }
    // The time is measured since the last act or the first Expect, not since construction.
    if (std::chrono::steady_clock::now() - m_stepStart > m_watchdog)
        GiveUp();
}

void ModalPoller::GiveUp()
{
    // GiveUp is reached only from Poll with steps still queued, so front() exists here.
    ADD_FAILURE() << "watchdog: no modal window for: " << m_steps.front().what;
    m_steps.clear();
    // Innermost first, so every modal loop ends.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        // A window that stays modal after done or close ends the loop instead of spinning forever.
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

MenuSeen WithMenu(const std::function<void()> &open, const QString &choose)
{
    MenuSeen seen;
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    QTimer poll;
    // Capturing by reference is valid because open() runs, and the timer fires, before this
    // function returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (std::chrono::steady_clock::now() > deadline)
                poll.stop();
            return;
        }
        // Stopping first makes each menu be read once.
        poll.stop();
        found = true;
        seen.position = menu->pos();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                seen.entries.push_back("-");
                continue;
            }
            seen.entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
            if (!choose.isEmpty() && action->text() == choose)
                chosen = action;
        }
        // With no entry chosen or matched, closing the menu lets open's popup loop return.
        if (!chosen) {
            menu->close();
            return;
        }
        // Return on the active action triggers it the same way a user's keypress would.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start(10);
    open();
    EXPECT_TRUE(found) << "no context menu opened";
    return seen;
}

} // namespace uitest
