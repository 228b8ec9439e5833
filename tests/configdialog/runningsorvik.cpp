/*
 * Runs the server built as SORVIK_HOST for configuration-dialog tests, over a data folder that
 * belongs to the test. SetUp takes a use of the two server libraries, creates the UI application
 * and makes data/. TearDown stops the server, checks that no window is left open and releases the
 * libraries in reverse order. A test writes files with Write, commits a search area with IndexData
 * and launches the server with StartServer, which waits for the first indexing. It can then commit
 * more edits with Configure and WaitUntilApplied, and watch their effect through the polled Stats
 * output.
 */
#include "runningsorvik.h"

#include "entry/errors/statuscall.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/sorvikcalls.h"
#include "serverlibs/vekexlibrary.h"
#include "support/polluntil.h"
#include "uitest.h"

#include <QRegularExpression>

#include <csignal>
#include <fstream>

namespace configdialogtest {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;

namespace {

// The comma expression lets the registry be installed during static initialisation, before any
// test runs; nothing reads the constant.
[[maybe_unused]] const bool g_registry = (reftest::InstallServerRegistry(), true);

} // namespace

void RunningSorvik::SetUp()
{
    ServerTest::SetUp();
    serverlibs::Vekex().TakeUse();
    serverlibs::RovoApi().TakeUse();
    uitest::Application();
    // Creates data/ up front so the folder that IndexData registers exists even when a test writes
    // no files.
    std::filesystem::create_directories(Data());
}

void RunningSorvik::TearDown()
{
    if (m_server) {
        // Only a test that called StartServer has a process to stop; a nonzero result from Stop
        // fails the test.
        EXPECT_EQ(m_server->Stop(SIGTERM), 0) << "the server ends cleanly";
    }
    // The process handle is dropped even when Stop failed, before the window check and the library
    // releases that follow.
    m_server.reset();
    uitest::ExpectNoWindowsLeft();
    serverlibs::RovoApi().ReleaseUse();
    serverlibs::Vekex().ReleaseUse();
    ServerTest::TearDown();
}

void RunningSorvik::Configure(const std::function<void(cv::rovo::IConfigurationEditor &, std::int32_t *)> &edit)
{
    const auto config = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), WString());
    // The status pointer that CallWithStatus supplies is passed through to each editor call that
    // edit makes.
    cv::vek::CallWithStatus([&](std::int32_t *status) { edit(*config.editor, status); });
    // Nothing reaches the server until this commit; WaitUntilApplied is how a test waits for the
    // server to take it up.
    serverlibs::Commit(*config.editor);
}

void RunningSorvik::IndexData()
{
    const WString path(Data().u16string());
    Configure([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
        WString kept;
        // The folder path serves as both path arguments; the output string is not used.
        editor.AddFolder(&kept, path, path, WString(u"data"), 1, 0, WString(), status);
        editor.SetIdleTime(0, status);
    });
}

std::filesystem::path RunningSorvik::Write(const std::string &relative, const std::string &content) const
{
    const std::filesystem::path path = Data(relative);
    // Creates parent folders so that a nested name such as "sub/a.txt" can be written.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is flushed before
    // the path is returned; an existing file is truncated.
    std::ofstream(path) << content;
    return path;
}

void RunningSorvik::StartServer(std::uint32_t files)
{
    m_server = Start({}, "", m_dir.file("server.out"));
    // Writing two files and calling StartServer(2) waits up to 20 s for stats to report "files" as
    // 2; the ASSERT returns early on timeout.
    ASSERT_TRUE(StatsSay("files", files, std::chrono::seconds(20))) << "the first indexing did not end";
}

void RunningSorvik::WaitUntilApplied()
{
    const auto config = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), WString());
    const auto server = serverlibs::GetIndexManager(*config.sorvik);
    // GetIndexManager yields nothing when no server is running, so this fails the test instead of
    // waiting forever.
    ASSERT_TRUE(server) << "no server runs";
    serverlibs::WaitForUpdate(*server);
}

std::map<std::string, std::uint32_t> RunningSorvik::Stats() const
{
    QProcess stats;
    stats.start(QStringLiteral(SORVIK_HOST), {QStringLiteral("stats")});
    // A run that times out after 20 s or exits nonzero is killed and reaped, and an empty map is
    // returned, so StatsSay simply polls again.
    if (!stats.waitForFinished(20000) || stats.exitCode() != 0) {
        stats.kill();
        stats.waitForFinished();
        return {};
    }
    std::map<std::string, std::uint32_t> values;
    // Takes the name up to the first colon, then a number, no or yes that must be followed by a
    // space; other lines are skipped.
    static const QRegularExpression line(QStringLiteral("^([^:]+): (\\d+|no|yes) "));
    for (const QString &text : QString::fromUtf8(stats.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        // "files: 3 …" stores 3, "yes" stores 1, and "no" stores 0 because toUInt fails on it.
        if (match.hasMatch())
            values[match.captured(1).toStdString()] = match.captured(2) == QStringLiteral("yes") ? 1 : match.captured(2).toUInt();
    }
    return values;
}

bool RunningSorvik::StatsSay(const std::string &name, std::uint32_t value, std::chrono::milliseconds within) const
{
    // Starts a new stats process every 100 ms until the name carries the value or within runs out.
    return testsupport::PollUntil(
        [&] {
            const auto values = Stats();
            const auto found = values.find(name);
            return found != values.end() && found->second == value;
        },
        within, std::chrono::milliseconds(100));
}

} // namespace configdialogtest
