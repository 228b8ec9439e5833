/*
 * Runs the reference server end to end, each test in the fixture's own folders. Tests start a
 * server under a port name and talk to it through a direct store access or a RequestorBase. They
 * write rows straight into its status database with Sql to control what it reports, then check the
 * answers, the error codes and messages, and what stopping leaves behind (socket, instance mutex).
 * Later tests cover a local server that a client starts itself, the stats command of the host
 * tool, and keeping the secret key out of every log and error text.
 */
#include "serverfixture.h"
#include "support/polluntil.h"

#include "support/directstoreaccessref.h"

#include "dunemere/config.h"
#include "dunemere/directstoreaccess.h"
#include "dunemere/instancenames.h"
#include "dunemere/requestorbase.h"
#include "dunemere/requesttransferdata.h"
#include "dunemere/responsetransferdata.h"
#include "dunemere/tointmsgda.h"
#include "krn/utf.h"
#include "log/ilogimp.h"
#include "sorvik/packedversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

using namespace cv::vek::rovo::dunemere;
using cv::vek::rovo::RequestorBase;
using reftest::FileText;
using reftest::MutexHeld;
using reftest::ServerTest;
using sorvik::PackVersion;
using testsupport::AccessRef;
using testsupport::StoppedCallback;

// The comma expression registers the global environment during static initialisation, before any
// test runs, and still yields a value for the constant; InstallServerRegistry adds the environment
// once however many test files do this.
[[maybe_unused]] const bool g_registry = (reftest::InstallServerRegistry(), true);

// The statistics counters of the index status as "name=value" in name order.
std::string CountersIn(const std::filesystem::path &statusFile)
{
    // Opened read-only with a busy timeout of five seconds, so a server that is writing the file
    // delays the query instead of making it fail at once.
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(statusFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    std::string counters;
    sqlite3_stmt *query = nullptr;
    // If the statement cannot be prepared the result stays empty; finalising a null statement does
    // nothing.
    if (sqlite3_prepare_v2(db,
                           "SELECT name, value FROM counters WHERE name IN ('disk_full_crawl_stop', 'failures', "
                           "'not_my_file') ORDER BY name",
                           -1, &query, nullptr) == SQLITE_OK) {
        // Rows are joined with single spaces in name order; with failures reset the result reads
        // "disk_full_crawl_stop=1 failures=0 not_my_file=5".
        while (sqlite3_step(query) == SQLITE_ROW)
            counters += std::string(counters.empty() ? "" : " ") +
                        reinterpret_cast<const char *>(sqlite3_column_text(query, 0)) + '=' +
                        std::to_string(sqlite3_column_int64(query, 1));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return counters;
}

TEST_F(ServerTest, StatisticsComeFromTheIndexStatusAndResetsChangeIt)
{
    // GetElementCount(8) answers 0 before any row exists, which also shows the session is set up
    // before the status database is edited.
    auto server = Start({"--portname", "P"}, "P");
    AccessRef access{CreateDirectStoreAccess(u"P", 0)};
    EXPECT_EQ(access->GetElementCount(8), 0u);
    const auto Counters = [this] { return CountersIn(StatusFile()); };

    // Each figure is distinct, so every getter below can be matched to the row it reads.
    Sql("INSERT INTO element_counts VALUES (8, 120), (16, 7), (32, 3456);"
        "INSERT INTO parselet_timeouts VALUES ('CSV', 3), ('HDF', 2);"
        "INSERT INTO counters VALUES ('disk_full_crawl_stop', 1), ('failures', 4), ('not_my_file', 5);");
    EXPECT_EQ(access->GetElementCount(8), 120u);
    EXPECT_EQ(access->GetElementCount(16), 7u);
    EXPECT_EQ(access->GetElementCount(32), 3456u);
    // The access above is the only session, so the user count is 1.
    EXPECT_EQ(access->GetUserCount(0), 1u);
    EXPECT_TRUE(access->GetDiskIsFullCrawlStop());
    EXPECT_EQ(access->GetFileviewsTimeouted(), 5u);
    std::u16string names[2];
    std::uint32_t counts[2] = {};
    std::uint32_t total = 0;
    // Two slots are offered and both timeout rows fit, in name order; total reports how many rows
    // there were.
    access->GetFileviewsTimeoutedPerPlugIn(2, names, counts, &total);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(names[0], u"CSV");
    EXPECT_EQ(counts[0], 3u);
    EXPECT_EQ(names[1], u"HDF");
    EXPECT_EQ(counts[1], 2u);

    access->ResetIndexStatusTimeouted(); // 18.0.0 no longer knows it
    EXPECT_EQ(access->GetFileviewsTimeouted(), 5u);
    // Each reset clears only its own counter; the others keep their values, as the full counter
    // string shows.
    access->ResetIndexStatusFailure();
    EXPECT_EQ(Counters(), "disk_full_crawl_stop=1 failures=0 not_my_file=5");
    access->ResetIndexStatusNotMyFile();
    EXPECT_EQ(Counters(), "disk_full_crawl_stop=1 failures=0 not_my_file=0");
    {
        AccessRef second{CreateDirectStoreAccess(u"P", 0)};
        EXPECT_EQ(second->GetUserCount(0), 2u);
    }
    // The server notices the end of the second session a moment later, so the count is polled back
    // to 1 rather than read once.
    EXPECT_TRUE(testsupport::PollUntil([&] { return access->GetUserCount(0) == 1u; }, std::chrono::seconds(10)))
        << "the second user's session ended";

    // An orderly stop exits with 0 and removes the instance's socket and mutex.
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(testsupport::SorvikProcess::SocketOf("P")));
    EXPECT_FALSE(MutexHeld(InstanceMutexName(u"P")));
}

// No counters rows have been written, so the first request answers 0.
TEST_F(ServerTest, AStatusStoreThatFailsIsAnsweredWithItsStatusCode)
{
    auto server = Start({"--portname", "P"}, "P");
    cv::util::file::log::ILogImp log;
    PLUGIN::Config config(u"<server>localhost</server><portname>P</portname>");
    RequestorBase requestor(config, log);
    cv::vek::rovo::tRequestTransferData request(config.GetServerVersion(), 5, 4003);
    EXPECT_EQ(cv::vek::rovo::tResponseTransferData(requestor.Exchange(5000, request)).Value(), 0u);

    // Without the counters table the server cannot answer this request; the client raises the
    // server's failure as an exception carrying code 181.
    Sql("DROP TABLE counters");
    cv::vek::rovo::tRequestTransferData again(config.GetServerVersion(), 5, 4003);
    try {
        requestor.Exchange(5000, again);
        ADD_FAILURE() << "answered without its counters";
    } catch (const DataCache::ToIntMsgDa &error) {
        EXPECT_EQ(error.Code(), 181u);
        EXPECT_NE(error.Message().find(u"Failed with error code -500!"), std::u16string::npos);
    }
    // A request that does not read the counters still succeeds on the same requestor after that
    // failure.
    cv::vek::rovo::tRequestTransferData elements(config.GetServerVersion(), 5, 4002);
    EXPECT_EQ(cv::vek::rovo::tResponseTransferData(requestor.Exchange(5000, elements)).Value(), 0u)
        << "the rest of the status still answers";
}

TEST_F(ServerTest, OlderServersAreSpokenToInTheirVersion)
{
    {
        // A server claiming 3.1.0 is spoken to in 3.1.0. There the timeout reset does clear the
        // timeouts, unlike the 18.0.0 case above.
        auto server = Start({"--portname", "Old", "--version", "3.1.0"}, "Old");
        AccessRef access{CreateDirectStoreAccess(u"Old", 0)};
        EXPECT_EQ(access->GetElementCount(8), 0u);
        EXPECT_EQ(access.Version(), PackVersion(3, 1, 0));
        Sql("INSERT INTO parselet_timeouts VALUES ('CSV', 3)");
        access->ResetIndexStatusTimeouted();
        EXPECT_EQ(access->GetFileviewsTimeouted(), 0u);
    }
    {
        auto server = Start({"--portname", "New", "--version", "19.0.0"}, "New");
        AccessRef access{CreateDirectStoreAccess(u"New", 0)};
        EXPECT_EQ(access->GetElementCount(8), 0u);
        // A newer server is spoken to in the highest version the client knows, not the server's
        // own.
        EXPECT_EQ(access.Version(), PackVersion(18, 0, 0)) << "the newest version this client speaks";
        EXPECT_EQ(access->GetElementCount(8), 0u) << "an 18.0.0 request is served";
    }
}

// A key file only its owner may read, as the server wants it.
std::string KeyFile(const std::filesystem::path &file, const std::string &key)
{
    // The key is written with a trailing newline, then the permissions are replaced with owner
    // read and write only, so the result is 0600 whatever the umask allowed.
    std::ofstream(file) << key << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    return file.string();
}

TEST_F(ServerTest, ClientProofIsChecked)
{
    auto server = Start(
        {"--portname", "Id", "--identification", "tool", "--secretkey-file", KeyFile(m_dir.file("key"), "s3cret")},
        "Id");
    AccessRef right{CreateDirectStoreAccessWithIdentification(u"Id", 0, u"tool", u"s3cret")};
    EXPECT_EQ(right->GetElementCount(8), 0u);
    AccessRef wrong{CreateDirectStoreAccessWithIdentification(u"Id", 0, u"tool", u"guess")};
    // A wrong key and a missing identification both show as kFailure on the first request, not as
    // a thrown error.
    EXPECT_EQ(wrong->GetElementCount(8), IDirectStoreAccess::kFailure);
    AccessRef none{CreateDirectStoreAccess(u"Id", 0)};
    EXPECT_EQ(none->GetElementCount(8), IDirectStoreAccess::kFailure);
}

TEST_F(ServerTest, SecondServerForTheSameInstanceGivesUp)
{
    auto first = Start({"--portname", "P"}, "P");
    testsupport::SorvikProcess second(SORVIK_SERVER, {"--portname", "P"});
    // The second server exits with 1 because the first still serves port P.
    EXPECT_EQ(second.Wait(), 1);
    AccessRef access{CreateDirectStoreAccess(u"P", 0)};
    EXPECT_EQ(access->GetElementCount(8), 0u) << "the first one still serves";
}

TEST_F(ServerTest, StopWaitCallbacksFireWhenTheServerIsKilled)
{
    auto server = Start({"--portname", "P"}, "P");
    StoppedCallback callback;
    AccessRef first{CreateDirectStoreAccess(u"P", 0)};
    AccessRef second{CreateDirectStoreAccess(u"P", 0)};
    // Both threads share one callback object, so its call count adds up over both sessions.
    first->StartStopWaitThread(&callback);
    second->StartStopWaitThread(&callback);
    // While the server runs, no call may arrive within 200 ms.
    EXPECT_FALSE(callback.WaitForCalls(1, std::chrono::milliseconds(200)));

    // SIGKILL allows no orderly shutdown, so the callbacks must fire from the connections
    // breaking: two calls, one per session.
    server->Stop(SIGKILL);
    EXPECT_TRUE(callback.WaitForCalls(2, std::chrono::seconds(10)));
}

TEST_F(ServerTest, LocalServerIsStartedWhenItDoesNotRunAndOnlyThen)
{
    cv::util::file::log::ILogImp log;
    {
        // With startengine set to no, StartServerIfNeeded reports false and starts nothing.
        PLUGIN::Config forbidden(u"<server>localhost</server><startengine>no</startengine>");
        RequestorBase requestor(forbidden, log);
        EXPECT_FALSE(requestor.StartServerIfNeeded());
    }
    PLUGIN::Config config(u"<server>localhost</server>");
    RequestorBase requestor(config, log);
    ASSERT_TRUE(requestor.StartServerIfNeeded());
    // The start returns before the server is up, so the global mutex is polled for rather than
    // checked once.
    ASSERT_TRUE(testsupport::PollUntil([] { return MutexHeld(kGlobalServerMutexName); }, std::chrono::seconds(10)))
        << "the started server took its mutex";
    // The registry's desktop wrapper wrote this pid before it exec'd the server.
    const pid_t pid = StartedServerPid();
    ASSERT_GT(pid, 0);

    RequestorBase another(config, log);
    // A second requestor sees the global mutex held and starts nothing, yet its exchange is served
    // by the server the first one started.
    EXPECT_FALSE(another.StartServerIfNeeded()) << "a server holds the global mutex";
    cv::vek::rovo::tRequestTransferData request(config.GetServerVersion(), 5, 4002);
    request.Arguments()[2] = 8;
    EXPECT_EQ(cv::vek::rovo::tResponseTransferData(another.Exchange(5000, request)).Value(), 0u);

    ::kill(pid, SIGTERM);
    // The server is stopped and its mutex awaited, so no started server is still running when
    // later tests begin.
    EXPECT_TRUE(testsupport::PollUntil([] { return !MutexHeld(kGlobalServerMutexName); }, std::chrono::seconds(10)));
}

TEST_F(ServerTest, LocalServerThatCannotBeStartedIsReported)
{
    // The desktop folder named here does not exist, so the client has nothing to start. The
    // ScopedEnv below overrides the global registry for this test only.
    std::ofstream(m_dir.file("registry.ini"))
        << "[Software\\Corvane\\Common\\SorvikDesktop]\nbinDir=" << m_dir.file("nothing-here").string() << "\n";
    testsupport::ScopedEnv registry("CORVANE_REGISTRY", m_dir.file("registry.ini").string());
    cv::util::file::log::ILogImp log;
    PLUGIN::Config config(u"<server>localhost</server>");
    RequestorBase requestor(config, log);
    try {
        requestor.StartServerIfNeeded();
        ADD_FAILURE() << "started";
    } catch (const DataCache::ToIntMsgDa &error) {
        // An impossible start is reported as an exception with code 65, not as a false return.
        EXPECT_EQ(error.Code(), 65u);
        EXPECT_NE(error.Message().find(u"PLUGIN: Sorvik is not running and the plugin is not able to start it!"),
                  std::u16string::npos);
    }
}

// What stats prints, the host tests check; here it waits as long as the server runs.
TEST_F(ServerTest, StatsCommandWaitsUntilTheServerEnds)
{
    // Only the wait is checked here; polling for "PerPlugIn" in the output shows that stats
    // printed before it began to wait.
    auto server = Start({"--portname", "S"}, "S");
    // An administrator's check works where there is no display.
    testsupport::ScopedEnv noPlatform("QT_QPA_PLATFORM", std::nullopt), noDisplay("DISPLAY", std::nullopt),
        noWayland("WAYLAND_DISPLAY", std::nullopt);
    testsupport::SorvikProcess waiting(SORVIK_HOST, {"stats", "--portname", "S", "--wait"}, m_dir.file("wait.out"));
    ASSERT_TRUE(
        testsupport::PollUntil([&] { return FileText(m_dir.file("wait.out")).find("PerPlugIn") != std::string::npos; },
                               std::chrono::seconds(30)));
    // waitpid with WNOHANG returns 0 while the client runs, so PollUntil must stay false for the
    // full 300 ms.
    EXPECT_FALSE(testsupport::PollUntil([&] { return ::waitpid(waiting.Pid(), nullptr, WNOHANG) != 0; },
                                        std::chrono::milliseconds(300)))
        << "it waits while the server runs";
    // Once the server stops, the waiting client exits with 0 and reports the stop.
    server->Stop(SIGTERM);
    EXPECT_EQ(waiting.Wait(std::chrono::seconds(10)), 0);
    EXPECT_NE(FileText(m_dir.file("wait.out")).find("stopped: S"), std::string::npos);

    // With no connect wait, the client gives up at once on the stopped instance and exits with 3.
    testsupport::ScopedEnv connectWindow("CORVANE_COMM_CONNECT_WAIT_MS", "0");
    testsupport::SorvikProcess unanswered(SORVIK_HOST, {"stats", "--portname", "S"});
    EXPECT_EQ(unanswered.Wait(std::chrono::seconds(30)), 3) << "nobody answers any more";
}

// What `out=$(sorvik-config stats)` does: read the client's output until
// every writer of the pipe is gone.
std::string ReadUntilEndOfFile(int fd, std::chrono::milliseconds within, bool &ended)
{
    // One deadline covers the whole read, and each poll waits only for the time left; with 30 s
    // and a first poll after 12 s, the second waits at most 18 s.
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::string text;
    ended = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        // A timeout or a poll error returns what was read so far, with ended still false.
        if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0)
            return text;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A zero read means every writer of the pipe has closed it, so ended is set; a read error
        // returns with ended false.
        if (got <= 0) {
            ended = got == 0;
            return text;
        }
        text.append(buffer, std::size_t(got));
    }
}

TEST_F(ServerTest, AClientsOutputEndsWithTheClientWhileTheServerItStartedRuns)
{
    // O_CLOEXEC keeps both pipe ends out of exec'd programs. dup2 clears that flag on the copies
    // at 1 and 2, so only the client's standard output and error stay open in it and in whatever
    // it starts.
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    // In the child, stdout and stderr are pointed at the pipe; if execl fails, exit code 127 still
    // ends the child.
    if (client == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::execl(SORVIK_HOST, "sorvik-config", "stats", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    // The parent has closed its own write end, so the end of file depends only on the client and
    // anything that kept its descriptors.
    bool ended = false;
    const std::string text = ReadUntilEndOfFile(output[0], std::chrono::seconds(30), ended);
    ::close(output[0]);
    int status = -1;
    ::waitpid(client, &status, 0);

    // If the server the client started had inherited the pipe, the read would hit the 30 s
    // deadline and ended would stay false.
    EXPECT_TRUE(ended) << "the output of the client stayed open";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("users logged on: 1 (GetUserCount 0)\n"), std::string::npos) << text;
    // The client has exited, yet the global mutex is still held, so the server it started outlives
    // it.
    EXPECT_TRUE(MutexHeld(kGlobalServerMutexName)) << "the server the client started still runs";

    // Its output went to a log of its own, for its owner's eyes only.
    const auto log = m_dir.path() / "run" / "Sorvik.log";
    // Only the permission bits are compared; 0600 means only the owner may read or write the log.
    struct stat logStatus = {};
    EXPECT_EQ(::stat(log.c_str(), &logStatus), 0);
    EXPECT_EQ(logStatus.st_mode & 0777, 0600u);
    EXPECT_NE(FileText(log).find("logged on: (anonymous)"), std::string::npos);

    ::kill(StartedServerPid(), SIGTERM);
    EXPECT_TRUE(testsupport::PollUntil([] { return !MutexHeld(kGlobalServerMutexName); }, std::chrono::seconds(10)));
}

// The wide form puts a zero byte after each character, which matches little-endian UTF-16 only for
// ASCII text; both forms are searched.
bool Holds(const std::string &bytes, const std::string &secret)
{
    std::string utf16;
    for (const char c : secret)
        utf16 += {c, '\0'};
    return bytes.find(secret) != std::string::npos || bytes.find(utf16) != std::string::npos;
}

// Three exchanges run: the right key succeeds, a wrong key is refused, and after the stop nobody
// answers. That makes exactly two error texts to check.
TEST_F(ServerTest, TheSecretKeyAppearsInNoLogLineAndNoErrorText)
{
    const std::string secret = "Zq7-secret-Key-4711";
    auto server =
        Start({"--portname", "Id", "--identification", "tool", "--secretkey-file", KeyFile(m_dir.file("key"), secret)},
              "Id", m_dir.file("server.out"));
    const auto logFile = m_dir.file("client.log");
    std::vector<std::string> errors;
    // Each call builds a fresh configuration and requestor, so every exchange logs on anew and
    // logs at every verbosity into the same file.
    const auto exchange = [&](const std::string &key) {
        // Every verbosity, every prefix, into the file.
        const std::string settings = "<server>localhost</server><portname>Id</portname>"
                                     "<logfile bitmask=\"0xFFFFFFFF\" outbitmask=\"0xC0000002\">" +
                                     logFile.string() +
                                     "</logfile><clientidentificationstring>tool</clientidentificationstring>"
                                     "<clientidentificationsecretkey>" +
                                     key + "</clientidentificationsecretkey>";
        cv::util::file::log::ILogImp log;
        PLUGIN::Config config(cv::krn::ToUtf16(settings), log);
        RequestorBase requestor(config, log);
        cv::vek::rovo::tRequestTransferData request(config.GetServerVersion(), 5, 4001);
        try {
            requestor.Exchange(5000, request);
            return true;
        } catch (const DataCache::ToIntMsgDa &error) {
            errors.push_back(cv::krn::ToUtf8(error.Message()));
            return false;
        }
    };

    EXPECT_TRUE(exchange(secret));
    EXPECT_FALSE(exchange(secret + "x")) << "a wrong key is refused";
    server->Stop(SIGTERM);
    EXPECT_FALSE(exchange(secret)) << "nobody answers";

    // Two failures are expected: the wrong key and the stopped server.
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string &error : errors)
        EXPECT_FALSE(Holds(error, secret)) << error;
    const std::string logged = FileText(logFile);
    // The word is searched as UTF-16 code units, showing the exchange really was logged, so the
    // secret's absence below means something.
    EXPECT_NE(logged.find(std::string("P\0e\0r\0m\0i\0s\0s\0i\0o\0n\0", 20)), std::string::npos)
        << "the log holds the exchange";
    EXPECT_FALSE(Holds(logged, secret));
    EXPECT_FALSE(Holds(FileText(m_dir.file("server.out")), secret));
}

} // namespace
