// The Optimize Custom Properties dialog by keys in a real X window, on a
// reference server that has indexed generated files.

#include "keyboardscenario.h"

#include "serverlibs/opensorvik.h"
#include "serverlibs/propertycalls.h"
#include "serverlibs/sorvikcalls.h"
#include "support/polluntil.h"
#include "support/sorvikprocess.h"

#include <QFile>

#include <fstream>

namespace {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using x11test::KeyboardScenario;
using namespace std::chrono_literals;

class OptimizeByKeys : public KeyboardScenario
{
protected:
    void SetUp() override
    {
        KeyboardScenario::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::filesystem::path data = m_dir.path() / "data";
        std::filesystem::create_directories(data);
        for (int i = 1; i <= 2; ++i)
            std::ofstream(data / ("run" + std::to_string(i) + ".csv"))
                << "# operator = Ada\n# run = " << i << "\n# recorded = 2024-03-0" << i
                << "T10:00:00Z\ntime,speed\n#unit,s,km/h\n0,12.5\n";
        const std::u16string path = QString::fromStdString(data.string()).toStdU16String();
        Seed({{path, path, u"Data"}});
        const std::filesystem::path log = m_dir.path() / "server.log";
        m_server = std::make_unique<testsupport::SorvikProcess>(
            SORVIK_SERVER, std::vector<std::string>{"--idle-seconds", "0"}, log);
        ASSERT_TRUE(m_server->WaitUntilServing(""));
        ASSERT_TRUE(testsupport::PollUntil(
            [&] {
                QFile output(QString::fromStdString(log.string()));
                return output.open(QIODevice::ReadOnly) && output.readAll().contains("indexed: ");
            },
            30s, 20ms))
            << "the server indexed the files";
    }
    void TearDown() override
    {
        KeyboardScenario::TearDown();
        m_server.reset();
    }

    std::uint32_t ServerState(const char16_t *level, const char16_t *name) const
    {
        const auto indexManager = serverlibs::GetIndexManager(*serverlibs::OpenSorvik(WString()).sorvik);
        serverlibs::WaitForUpdate(*indexManager);
        return serverlibs::GetOptimizationState(*serverlibs::GetIndexStatus(*indexManager), WString(level),
                                                WString(name));
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_registry{"CORVANE_REGISTRY", SORVIK_REFERENCE_REGISTRY};
    testsupport::ScopedEnv m_serverRuntime{"CORVANE_RUNTIME_DIR", (m_dir.path() / "run").string()};
    testsupport::ScopedEnv m_mutexes{"CORVANE_MUTEX_DIR", (m_dir.path() / "mutex").string()};
    std::unique_ptr<testsupport::SorvikProcess> m_server;
};

// The dialog opens on the tab strip of the file level, whose properties are
// not optimized and so sorted by name: operator, recorded, run. Tab enters
// the grid at its first cell; Down twice reaches run, Right its drop-down
// list, F2 opens it and Down picks "Optimized". Ctrl+Home and Shift+Tab lead
// back to the tab strip, where Enter reaches OK.
TEST_F(OptimizeByKeys, ArrowsToAPropertyItsDropDownListAndOkOptimizeIt)
{
    ASSERT_EQ(ServerState(u"sorvik_root", u"run"), cv::rovo::kNotOptimized);
    ASSERT_TRUE(Start({"--no-wait", "optimize"}, "Optimize Custom Properties for My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"Tab", "Down", "Down", "Right", "F2", "Down"}));
    ASSERT_TRUE(Press({"ctrl+Home", "shift+Tab", "Return"}));
    EXPECT_EQ(ExitCode(), 0) << HostOutput();
    EXPECT_EQ(ServerState(u"sorvik_root", u"run"), 3u) << "optimized, as the integer the index found";
    EXPECT_EQ(ServerState(u"sorvik_root", u"operator"), cv::rovo::kNotOptimized);
}

} // namespace
