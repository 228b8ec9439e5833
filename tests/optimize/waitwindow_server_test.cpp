// The wait window against a real reference server that takes its time over
// a commit: shown once however often the wait times out, closing from the
// user while the server is busy, and ending when the server dies.

#include "optimize/optimizecustompropswaitdlg.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/sorvikcalls.h"
#include "support/referencestore.h"
#include "support/scopedenv.h"
#include "support/sorvikprocess.h"
#include "uitest.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using cv::vek::rovo::optimize::COptimizeCustomPropsWaitDlg;
namespace serverlibs = cv::vek::rovo::serverlibs;
using namespace std::chrono_literals;

// Counts the times a window is shown.
class ShowCounter final : public QObject
{
public:
    int shown = 0;

protected:
    // Returning false lets the show event carry on to the window.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

// Each test starts a server that delays applying a commit by the given time. The update time-out
// is set low in the environment, so each wait call the window makes ends after kUpdateTimeoutMs
// while the commit is still pending.
class WaitWindowServer : public testsupport::ReferenceStore
{
protected:
    static constexpr int kUpdateTimeoutMs = 300;

    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
    }
    void TearDown() override
    {
        // A window still open at the end is closed; the deferred deletions then destroy it before
        // the check for leftover windows.
        if (m_window)
            m_window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The server stops before the window check and before the base teardown.
        m_server.reset();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    void StartServer(int applyDelayMs)
    {
        m_server = std::make_unique<testsupport::SorvikProcess>(
            SORVIK_SERVER, std::vector<std::string>{"--apply-delay-ms", std::to_string(applyDelayMs)});
        ASSERT_TRUE(m_server->WaitUntilServing(""));
    }
    // Commits a change and opens the wait window on the server's index manager.
    void CommitAndWait()
    {
        const auto config = Open();
        // The seeded path and value take a letter from m_commits, advanced here, so each call
        // commits a different entry: "/data/a" with "Aa", then "/data/b" with "Ab".
        Seed({{u"/data/" + std::u16string(1, char16_t(u'a' + m_commits)), u"",
               u"A" + std::u16string(1, char16_t(u'a' + m_commits++))}});
        auto indexManager = serverlibs::GetIndexManager(*config.sorvik);
        ASSERT_TRUE(indexManager) << "the server runs";
        m_opened = std::chrono::steady_clock::now();
        auto *window =
            new COptimizeCustomPropsWaitDlg(std::move(indexManager), QStringLiteral("Configuring Sorvik..."));
        window->installEventFilter(&m_shows);
        // A modeless window returns at once, letting the test go on while it waits.
        ASSERT_EQ(window->CreateModeless(nullptr), 1);
        // The QPointer turns null when the window is deleted, which WaitUntilGone watches.
        m_window = window;
    }
    bool WaitUntilGone(std::chrono::milliseconds within = 10s)
    {
        return QTest::qWaitFor(
            [this] {
                // Pending deferred deletions are delivered on every check, so a window that has
                // asked to be deleted is gone and the pointer reads null.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return m_window.isNull();
            },
            int(within.count()));
    }
    std::chrono::milliseconds SinceOpened() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_opened);
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_runtime{"CORVANE_RUNTIME_DIR", (m_dir.path() / "run").string()};
    testsupport::ScopedEnv m_mutexes{"CORVANE_MUTEX_DIR", (m_dir.path() / "mutex").string()};
    testsupport::ScopedEnv m_timeout{"CORVANE_SORVIK_UPDATE_TIMEOUT_MS", std::to_string(kUpdateTimeoutMs)};
    std::unique_ptr<testsupport::SorvikProcess> m_server;
    QPointer<COptimizeCustomPropsWaitDlg> m_window;
    ShowCounter m_shows;
    std::chrono::steady_clock::time_point m_opened;
    int m_commits = 0;
};

TEST_F(WaitWindowServer, ThreeTimeOutsStillShowItOnce)
{
    // 3 * 300 + 2 * 500 + 100 = 2000 ms, long enough for at least three wait calls to time out
    // before the commit lands.
    StartServer(3 * kUpdateTimeoutMs + 2 * 500 + 100);
    CommitAndWait();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window && m_window->WaitCalls() >= 3; }, 10000));
    ASSERT_TRUE(WaitUntilGone());
    // However many wait calls time out, the window is shown only once.
    EXPECT_EQ(m_shows.shown, 1);
}

TEST_F(WaitWindowServer, ClosingWhileTheServerIsBusyWaitsForTheRunningCallOnly)
{
    // A 60-second delay keeps the commit pending for the whole test.
    StartServer(60000);
    CommitAndWait();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window && m_window->WaitCalls() >= 2; }, 10000));
    // Close just after a call has started: it runs for the server's whole time-out.
    const int before = m_window->WaitCalls();
    // Waits for a new call to start, so the close below comes while that call is running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->WaitCalls() > before; }, 10000));
    const int running = m_window->WaitCalls();
    const auto closing = std::chrono::steady_clock::now();
    m_window->close();
    // Closing blocks only until the running call times out, plus a second of slack.
    EXPECT_LE(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(kUpdateTimeoutMs + 1000))
        << "no longer than the call in progress";
    EXPECT_EQ(m_window->WaitCalls(), running) << "the call in progress ended and no further call was made";
    EXPECT_TRUE(WaitUntilGone(1s));
    EXPECT_EQ(m_shows.shown, 1);
}

TEST_F(WaitWindowServer, AServerThatDiesEndsTheWait)
{
    StartServer(60000);
    CommitAndWait();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window && m_window->IsShown(); }, 10000));
    // Killing the server without warning must still end the wait and close the window.
    m_server->Stop(SIGKILL);
    EXPECT_TRUE(WaitUntilGone(5s)) << "the window goes without a word";
}

} // namespace
