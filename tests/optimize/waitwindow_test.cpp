// The wait window and its worker with real widgets and a scripted index
// manager: hidden while the server is quick, shown once when it is slow,
// a pause between tries, closing by itself, by the user and by the module.

#include "optimize/optimizecustompropswaitdlg.h"
#include "resources/templates/wait.h"
#include "sharedsource/animation.h"
#include "support/fakeindexmanager.h"
#include "uitest.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using cv::vek::rovo::optimize::COptimizeCustomPropsWaitDlg;
using testsupport::FakeIndexManager;
using namespace std::chrono_literals;

// The status the scripted index manager returns when the server is still busy; each one in a
// script makes the worker try again, so two of them followed by 0 mean three calls.
constexpr std::int32_t kTimedOut = cv::rovo::status::UpdateTimedOut;

// Each test opens at most one window on a fresh scripted index manager, and TearDown checks that
// the window and its worker gave back every reference they took.
class WaitWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::Application();
        m_indexManager = FakeIndexManager::Create();
    }
    void TearDown() override
    {
        // m_window is a QPointer, so it is null once the window has destroyed itself, and only a
        // window that is still alive is closed here.
        if (m_window)
            m_window->Close();
        // A window that removes itself with deleteLater is only destroyed when the deferred delete
        // is delivered; without this flush its reference would still be counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The one reference left is the fixture's own, from Create.
        EXPECT_EQ(m_indexManager->References(), 1u) << "the window and its worker let go";
        m_indexManager->Release();
        uitest::ExpectNoWindowsLeft();
    }

    void Open()
    {
        // The reference added here is the one Adopt hands to the window, so the fixture keeps its
        // own and TearDown can expect exactly one at the end.
        m_indexManager->AddRef();
        auto *window = new COptimizeCustomPropsWaitDlg(cv::krn::RefPtr<cv::rovo::IIndexManager>::Adopt(m_indexManager),
                                                       QStringLiteral("Configuring Sorvik..."));
        ASSERT_EQ(window->CreateModeless(nullptr), 1);
        // Set only after CreateModeless succeeded, so TearDown never closes a window that was not
        // created.
        m_window = window;
    }
    // Polls until the window is destroyed or the time runs out, flushing deferred deletes on each
    // poll because the QPointer turns null only after the deletion is delivered.
    bool WaitUntilGone(std::chrono::milliseconds within = 5s)
    {
        return QTest::qWaitFor(
            [this] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return m_window.isNull();
            },
            int(within.count()));
    }

    FakeIndexManager *m_indexManager = nullptr;
    // Turns null when the window is destroyed, which is how the tests see it close by itself.
    QPointer<COptimizeCustomPropsWaitDlg> m_window;
};

// With no script, the first call answers at once, so the window is registered as an open dialog
// but never shown.
TEST_F(WaitWindow, AQuickServerNeverShowsIt)
{
    const auto opened = std::chrono::steady_clock::now();
    Open();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 1u);
    ASSERT_TRUE(WaitUntilGone());
    EXPECT_LT(std::chrono::steady_clock::now() - opened, 2s) << "gone within a poll or two";
    EXPECT_EQ(m_indexManager->Calls(), 1);
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 0u);
}

TEST_F(WaitWindow, ASlowServerShowsItOnceAndItGoesWhenTheServerIsDone)
{
    // Three calls: two time-outs, each followed by the pause, then success, which closes the
    // window.
    m_indexManager->Script({{kTimedOut}, {kTimedOut}, {0}});
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window && m_window->isVisible(); }, 5000));
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Configuring Sorvik..."));
    auto &animation =
        sharedsource::GetControl<sharedsource::ToAnimation>(m_window.data(), resources::IDC_WAIT_ANIMATION);
    EXPECT_TRUE(animation.IsPlaying());
    // More than three frames shown proves the animation advances, not merely that it was started.
    EXPECT_TRUE(QTest::qWaitFor([&animation] { return animation.FramesShown() > 3; }, 5000)) << "it moves";

    ASSERT_TRUE(WaitUntilGone());
    const auto starts = m_indexManager->CallStarts();
    const auto ends = m_indexManager->CallEnds();
    ASSERT_EQ(starts.size(), 3u);
    // The pause is measured from the end of one call to the start of the next, so the length of a
    // call does not count toward it.
    EXPECT_GE(starts[1] - ends[0], 500ms) << "a pause between tries";
    EXPECT_GE(starts[2] - ends[1], 500ms);
}

TEST_F(WaitWindow, OtherFailuresEndTheWaitWithoutAWord)
{
    // A status that is neither success nor the time-out ends the wait after the single call, with
    // no retry.
    m_indexManager->Script({{-21006}});
    Open();
    ASSERT_TRUE(WaitUntilGone());
    EXPECT_EQ(m_indexManager->Calls(), 1);
}

// The server finishes its call on a thread of its own once the user has
// asked the window to close.
class ServerFinishingOnClose final : public QObject
{
public:
    explicit ServerFinishingOnClose(FakeIndexManager &indexManager) : m_indexManager(indexManager) {}
    ~ServerFinishingOnClose() override
    {
        if (m_server.joinable())
            m_server.join();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the first Close starts the thread, since a started thread stays joinable; returning
        // false lets the close go on.
        if (event->type() == QEvent::Close && !m_server.joinable())
            m_server = std::thread([this] { m_indexManager.Release1(); });
        return false;
    }

private:
    FakeIndexManager &m_indexManager;
    std::thread m_server;
};

TEST_F(WaitWindow, TheUserClosingItWaitsForTheRunningCallOnly)
{
    // The second entry, flagged true, is held open until Release1 is called, so the call is still
    // running when the user closes.
    m_indexManager->Script({{kTimedOut}, {0, true}});
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window && m_window->isVisible(); }, 5000));
    // Two calls started means the held one is in progress.
    ASSERT_TRUE(m_indexManager->WaitForCalls(2));
    ServerFinishingOnClose server(*m_indexManager);
    m_window->installEventFilter(&server);
    m_window->close();
    const auto closed = std::chrono::steady_clock::now();
    const auto ends = m_indexManager->CallEnds();
    // Two call ends right after close shows that close blocked until the held call ended.
    ASSERT_EQ(ends.size(), 2u) << "close returned only after the call in progress had ended";
    EXPECT_LE(ends.back(), closed);
    EXPECT_EQ(m_indexManager->Calls(), 2) << "no further call";
    EXPECT_TRUE(WaitUntilGone(1s));
}

TEST_F(WaitWindow, TheModuleClosesItWhenItEnds)
{
    // More time-outs than the test needs, so the worker is still retrying when the module closes
    // every open dialog.
    m_indexManager->Script({{kTimedOut}, {kTimedOut}, {kTimedOut}, {kTimedOut}});
    Open();
    ASSERT_TRUE(m_indexManager->WaitForCalls(1));
    sharedsource::OpenDialogs().CloseAll();
    EXPECT_TRUE(WaitUntilGone(1s));
    // At most the call in progress plus one more already started; no retry follows the close.
    EXPECT_LE(m_indexManager->Calls(), 2);
}

} // namespace
