/*
 * Runs the wait window. A worker thread (CWaitForOptimizationThread) waits on the index manager
 * and writes m_done, while a 250 ms timer on the GUI thread polls that flag and closes the window
 * once it is non-zero. The worker asks for the window to be shown only through a queued call, so
 * OnShowRequest runs on the GUI thread, and m_lock guards m_shown for IsShown. The poll, the close
 * button, reject and an outside Close all end in Close, which detaches the worker from the window,
 * joins it, stops the animation and schedules deletion.
 */
#include "optimize/optimizecustompropswaitdlg.h"

#include "resources/templates/wait.h"
#include "sharedsource/animation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace cv::vek::rovo::optimize {

COptimizeCustomPropsWaitDlg::COptimizeCustomPropsWaitDlg(krn::RefPtr<cv::rovo::IIndexManager> indexManager,
                                                         const QString &title)
    : ToBaseDlg(resources::kWaitTemplate, nullptr),
      m_indexManager(std::move(indexManager)),
      m_title(title),
      m_entry(*this)
{
    // Only wired here; the timer starts in OnInitDialog, once the worker exists.
    m_poll.setInterval(kPollPeriod);
    connect(&m_poll, &QTimer::timeout, this, &COptimizeCustomPropsWaitDlg::OnPoll);
}

COptimizeCustomPropsWaitDlg::~COptimizeCustomPropsWaitDlg()
{
    // The poll stops first so no OnPoll runs during teardown, and the worker forgets the window
    // before the stop so it sends no further show request to a window being destroyed.
    m_poll.stop();
    if (m_thread) {
        m_thread->ForgetWindow();
        m_thread->SignalStop();
    }
    m_thread.reset(); // waits for the worker
}

bool COptimizeCustomPropsWaitDlg::Open(krn::RefPtr<cv::rovo::IIndexManager> indexManager, const QString &title,
                                       const sharedsource::WindowSettings &host)
{
    // Heap-allocated and without a parent: after a successful creation the window owns itself, and
    // Close frees it with deleteLater.
    auto *window = new COptimizeCustomPropsWaitDlg(std::move(indexManager), title);
    window->SetHostSettings(host);
    // Any result but 1 is a failure; the window is freed here, and its destructor stops a worker
    // if one was started.
    if (window->CreateModeless(nullptr) != 1) {
        delete window;
        return false;
    }
    return true;
}

bool COptimizeCustomPropsWaitDlg::OnInitDialog()
{
    ToBaseDlg::OnInitDialog();
    setWindowTitle(m_title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The worker gets the done flag and this window through IWaitWindow; it must exist before the
    // poll starts, since Close relies on m_thread to stop it.
    m_thread = std::make_unique<CWaitForOptimizationThread>(m_indexManager, &m_done, static_cast<IWaitWindow *>(this));
    m_thread->Start();
    m_poll.start();
    return true;
}

bool COptimizeCustomPropsWaitDlg::IsShown() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_shown;
}

void COptimizeCustomPropsWaitDlg::PostShowRequest()
{
    // On the worker thread: only a queued call, never a wait for this thread.
    QMetaObject::invokeMethod(this, &COptimizeCustomPropsWaitDlg::OnShowRequest, Qt::QueuedConnection);
}

void COptimizeCustomPropsWaitDlg::OnShowRequest()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Only the first request counts, and none once Close has begun, so a queued request that
    // arrives late does nothing.
    if (m_shown || m_closing)
        return;
    m_shown = true;
    // Centred on the parent's top-level window when there is one, otherwise on the primary
    // screen's free area; since the constructor passes no parent, the screen case applies to
    // windows made by Open.
    const QRect area =
        parentWidget() ? parentWidget()->window()->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
    move(area.center() - rect().center());
    auto &animation = sharedsource::GetControl<sharedsource::ToAnimation>(this, resources::IDC_WAIT_ANIMATION);
    // If the animation cannot be opened or played, the window ends with Cancel instead of showing;
    // m_shown stays true, so no later request tries again.
    if (!animation.Open(QString::fromLatin1(kAnimation)) || !animation.Play()) {
        done(sharedsource::kResultCancel);
        return;
    }
    show();
}

void COptimizeCustomPropsWaitDlg::OnPoll()
{
    // The worker writes m_done; any non-zero value closes the window.
    if (m_done.load() != 0)
        Close();
}

void COptimizeCustomPropsWaitDlg::Close()
{
    // The poll, reject and closeEvent can each arrive; only the first call does the work.
    if (m_closing)
        return;
    m_closing = true;
    m_poll.stop();
    if (m_thread) {
        m_thread->ForgetWindow();
        m_thread->SignalStop();
        m_thread->Join(); // the call in progress runs to its end
    }
    {
        // The animation is stopped only if a show started it.
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_shown)
            sharedsource::GetControl<sharedsource::ToAnimation>(this, resources::IDC_WAIT_ANIMATION).Stop();
    }
    done(sharedsource::kResultOk);
    // Deferred to the event loop, so the callers still on the stack (closeEvent, reject, OnPoll)
    // return through a live object.
    deleteLater();
}

void COptimizeCustomPropsWaitDlg::reject()
{
    Close();
}

void COptimizeCustomPropsWaitDlg::closeEvent(QCloseEvent *event)
{
    event->ignore(); // Close hides and deletes the window itself
    Close();
}

} // namespace cv::vek::rovo::optimize
