// The spies the optimize tests stand on, against a running reference
// server: the level property lists, index status and optimization editors
// a spied index manager hands out log their calls, pass them on to the
// server, and fail the ones a test names.

#include "entry/errors/statuscall.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/sorvikcalls.h"
#include "support/referencestore.h"
#include "support/scopedenv.h"
#include "support/sorvikprocess.h"
#include "support/spysorvik.h"

#include <gtest/gtest.h>

namespace {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using testsupport::Lines;

// Each test starts its own server process. The ScopedEnv members are set on construction, before
// SetUp starts the server, so runtime and mutex files stay inside the temporary directory.
class ServerSpies : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        m_server = std::make_unique<testsupport::SorvikProcess>(SORVIK_SERVER, std::vector<std::string>{});
        // Without a serving server the spies would have nothing to pass calls to, so the test
        // stops here.
        ASSERT_TRUE(m_server->WaitUntilServing(""));
    }
    void TearDown() override
    {
        // The server is stopped before the base class tears down.
        m_server.reset();
        ReferenceStore::TearDown();
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_runtime{"CORVANE_RUNTIME_DIR", (m_dir.path() / "run").string()};
    testsupport::ScopedEnv m_mutexes{"CORVANE_MUTEX_DIR", (m_dir.path() / "mutex").string()};
    std::unique_ptr<testsupport::SorvikProcess> m_server;
};

TEST_F(ServerSpies, TheOptimizationObjectsOfARunningServerAreSpiedOn)
{
    const auto log = std::make_shared<testsupport::CallLog>();
    const auto sorvik = testsupport::SpyOn(serverlibs::OpenSorvik(WString()).sorvik, log);
    const auto indexManager = serverlibs::GetIndexManager(*sorvik);
    ASSERT_TRUE(indexManager) << "the server runs";
    const WString level(u"qdm_channel");

    const auto properties = serverlibs::AdoptWithStatus(
        [&](std::int32_t *status) { return indexManager->GetLevelProperties(level, status); });
    ASSERT_TRUE(properties);
    cv::vek::CallWithStatus([&](std::int32_t *status) { properties->Fetch(status); });
    // A freshly started server has no indexed properties on the level.
    EXPECT_EQ(cv::vek::CallWithStatus([&](std::int32_t *status) { return properties->GetCount(status); }), 0u)
        << "nothing indexed yet";

    const auto indexStatus =
        serverlibs::AdoptWithStatus([&](std::int32_t *status) { return indexManager->GetIndexStatus(status); });
    ASSERT_TRUE(indexStatus);
    // Each output starts at a value the server is not expected to give, so the checks show it was
    // written.
    std::uint32_t done = 1, total = 2, state = 7;
    cv::rovo::ProgressTime time{{0, 0, 0, 0x80000000}};
    cv::vek::CallWithStatus(
        [&](std::int32_t *status) { indexStatus->GetIndexingProgress(&done, &total, &time, status); });
    EXPECT_EQ(done, total) << "no indexing runs";
    cv::vek::CallWithStatus(
        [&](std::int32_t *status) { indexStatus->GetOptimizationState(level, WString(u"unit"), &state, status); });
    EXPECT_EQ(state, cv::rovo::kNotOptimized);

    const auto editor =
        serverlibs::AdoptWithStatus([&](std::int32_t *status) { return indexManager->GetOptimizationEditor(status); });
    ASSERT_TRUE(editor);
    // A record asking for the unit property to be optimized with the default data type.
    const cv::rovo::PropertyRecord unit{WString(u"unit"), 0, cv::rovo::kOptimizedDefault, cv::rovo::kNotOptimized, 0};
    cv::vek::CallWithStatus([&](std::int32_t *status) { editor->OptimizeProperty(level, &unit, 0, status); });
    // The spy fails this commit with the named status.
    log->failures["Commit"] = cv::rovo::status::UpdateTimedOut;
    try {
        cv::vek::CallWithStatus([&](std::int32_t *status) { editor->Commit(status); });
        ADD_FAILURE() << "the commit the test made fail went through";
    } catch (const cv::vek::Exception &e) {
        EXPECT_EQ(e.Code(), cv::rovo::status::UpdateTimedOut);
    }
    // With the failure removed, the second commit goes through to the server.
    log->failures.clear();
    cv::vek::CallWithStatus([&](std::int32_t *status) { editor->Commit(status); });
    serverlibs::WaitForUpdate(*indexManager); // the server takes the commit up on its own time
    cv::vek::CallWithStatus(
        [&](std::int32_t *status) { indexStatus->GetOptimizationState(level, WString(u"unit"), &state, status); });
    EXPECT_EQ(state, cv::rovo::kOptimizedDefault) << "the commit reached the server";

    // Calls the spy failed are still logged, so Commit appears twice.
    EXPECT_EQ(log->Only({"GetLevelProperties", "Fetch", "GetCount", "GetIndexingProgress", "GetOptimizationState",
                         "OptimizeProperty", "Commit"}),
              (Lines{"GetLevelProperties qdm_channel", "Fetch", "GetCount", "GetIndexingProgress",
                     "GetOptimizationState qdm_channel | unit", "OptimizeProperty qdm_channel | unit | 0 | 0", "Commit",
                     "Commit", "GetOptimizationState qdm_channel | unit"}));
}

} // namespace
