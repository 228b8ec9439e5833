// The index manager of librovoApi against real Sorvik processes: it exists
// while the instance runs, WaitForUpdate follows the server taking up every
// commit, and the server's side of the manager channel keeps its state.

#include "serverfixture.h"
#include "support/polluntil.h"
#include "tests/reference/referencelibs.h"

#include "reference/managerchannel/managerconnection.h"
#include "reference/managerchannel/managerprotocol.h"
#include "reference/server/serveroptions.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <vector>

namespace {

using namespace reftest;
using sorvik::manager::ManagerConnection;
namespace status = cv::rovo::status;

// Runs InstallServerRegistry during static initialisation, before any test starts; the bool exists
// only so the call can appear at namespace scope.
[[maybe_unused]] const bool g_registry = (InstallServerRegistry(), true);

// A running instance's state as its manager channel reports it.
struct ServerState
{
    // -1 in any field means the channel could not be reached or its answer did not contain that
    // field.
    std::int64_t applied = -1;
    std::int64_t browseMs = -1;
    std::int64_t queryMs = -1;
    std::int64_t waiting = -1;
};

// Records a failure but lets the test go on. It returns all -1 values when no connection opens,
// and only the fields that were answered when the call fails.
ServerState StateOf(const std::u16string &portName)
{
    int error = 0;
    auto connection = ManagerConnection::Open(portName, 5000, error);
    if (!connection) {
        ADD_FAILURE() << "no manager channel: " << std::strerror(error);
        return {};
    }
    QJsonObject answer;
    EXPECT_EQ(connection->Call(QJsonObject{{sorvik::manager::kOp, sorvik::manager::op::State}}, answer, 5000),
              ManagerConnection::Result::Answered);
    namespace field = sorvik::manager::field;
    return {answer.value(field::Applied).toInteger(-1), answer.value(field::BrowseTimeoutMs).toInteger(-1),
            answer.value(field::QueryTimeoutMs).toInteger(-1), answer.value(field::Waiting).toInteger(-1)};
}

class IndexManagerTest : public ServerTest
{
protected:
    // Uses the same setup as IndexingTest but creates no data folder, because these tests index
    // nothing.
    IndexManagerTest()
    {
        VekexLibrary().init();
        RovoLibrary().init();
        auto dataStore = DataStoreEnvironment();
        m_environment = RefPtr<cv::rovo::IRovoEnvironment>::Adopt(
            Ok([&](std::int32_t *status) { return RovoLibrary().createEnvironment(dataStore.get(), status); }));
    }
    ~IndexManagerTest() override
    {
        m_environment.Reset();
        RovoLibrary().cleanup();
        VekexLibrary().cleanup();
    }

    RefPtr<cv::rovo::ISorvik> Open(const char16_t *connection)
    {
        return RefPtr<cv::rovo::ISorvik>::Adopt(
            Ok([&](std::int32_t *status) { return m_environment->OpenSorvik(WString(connection), status); }));
    }
    static RefPtr<cv::rovo::IIndexManager> Manager(cv::rovo::ISorvik *sorvik)
    {
        return RefPtr<cv::rovo::IIndexManager>::Adopt(
            Ok([&](std::int32_t *status) { return sorvik->GetIndexManager(status); }));
    }
    // Each commit raises the store's config_generation, which Committed reads back.
    static void CommitIdleTime(cv::rovo::ISorvik *sorvik, std::uint32_t seconds)
    {
        auto editor = RefPtr<cv::rovo::IConfigurationEditor>::Adopt(
            Ok([&](std::int32_t *status) { return sorvik->GetConfigurationEditor(status); }));
        OkVoid([&](std::int32_t *status) { editor->SetIdleTime(seconds, status); });
        OkVoid([&](std::int32_t *status) { editor->CommitConfiguration(status); });
    }
    // Returns the status code instead of checking it, so tests can expect UpdateTimedOut or
    // ServerNotRunning.
    static std::int32_t WaitForUpdate(cv::rovo::IIndexManager *manager)
    {
        return StatusOf([&](std::int32_t *status) { manager->WaitForUpdate(status); });
    }
    // The configuration generation committed to a store of this test.
    std::int64_t Committed(const std::string &storeFile) const
    {
        // Reads the store file directly under m_dir/store, without going through the server.
        return QueryValue(m_dir.path() / "store" / storeFile,
                          "SELECT CAST(value AS INTEGER) FROM meta WHERE name = 'config_generation'");
    }

    RefPtr<cv::rovo::IRovoEnvironment> m_environment;
};

TEST_F(IndexManagerTest, ThereIsAnIndexManagerExactlyWhileTheSorviksInstanceRuns)
{
    auto local = Open(u"");
    auto instance = Open(u"<PortName>P</PortName>");
    // Before any server runs, no connection string yields a manager.
    EXPECT_FALSE(Manager(local.get())) << "no server runs";
    EXPECT_FALSE(Manager(instance.get()));
    EXPECT_FALSE(Manager(Open(u"<PortName>no/socket</PortName>").get())) << "no server can serve that name";

    auto server = Start({"--portname", "P"}, "P");
    auto manager = Manager(instance.get());
    ASSERT_TRUE(manager);
    // A manager exists only when the connection string resolves to the running instance: the same
    // port name, or a Name equal to the port name with no PortName. A different Name with port P
    // does not.
    EXPECT_FALSE(Manager(local.get())) << "P does not serve the local Sorvik";
    EXPECT_FALSE(Manager(Open(u"<Name>Other</Name><PortName>P</PortName>").get())) << "P serves another store";
    EXPECT_TRUE(Manager(Open(u"<Name>P</Name>").get())) << "the instance named like the Sorvik";
    EXPECT_TRUE(Ok([&](std::int32_t *status) { return manager->GetServerFlag(status); }));
    EXPECT_EQ(Ok([&](std::int32_t *status) { return manager->GetVersion(status); }), 18.0);
    auto context = RefPtr<cv::rovo::IServerContext>::Adopt(
        Ok([&](std::int32_t *status) { return manager->GetServerContext(status); }));
    WString portName;
    OkVoid([&](std::int32_t *status) { context->GetPortName(&portName, status); });
    EXPECT_EQ(Utf8(portName), "P");

    // The manager obtained before the stop stays usable as an object, but its calls now report
    // ServerNotRunning.
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    EXPECT_FALSE(Manager(instance.get()));
    EXPECT_EQ(WaitForUpdate(manager.get()), status::ServerNotRunning);
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { manager->GetVersion(status); }), status::ServerNotRunning);

    // A server started without a port name serves the local Sorvik; its server flag is false and
    // its port name is empty.
    auto localServer = Start({}, "");
    auto localManager = Manager(local.get());
    ASSERT_TRUE(localManager);
    EXPECT_FALSE(Ok([&](std::int32_t *status) { return localManager->GetServerFlag(status); }));
    context = RefPtr<cv::rovo::IServerContext>::Adopt(
        Ok([&](std::int32_t *status) { return localManager->GetServerContext(status); }));
    OkVoid([&](std::int32_t *status) { context->GetPortName(&portName, status); });
    EXPECT_EQ(Utf8(portName), "");
}

TEST_F(IndexManagerTest, VersionIsMajorMinorAndPatchAsOneDecimal)
{
    auto resettable = Start({"--portname", "New", "--version", "2.1.0"}, "New");
    auto older = Start({"--portname", "Old", "--version", "2.0.15"}, "Old");
    auto newer = Manager(Open(u"<PortName>New</PortName>").get());
    auto old = Manager(Open(u"<PortName>Old</PortName>").get());
    ASSERT_TRUE(newer && old);
    // 2.1.0 gives 2.01. 2.0.15 must stay below 2.01, so a patch of 15 cannot carry over into the
    // minor place.
    EXPECT_EQ(Ok([&](std::int32_t *status) { return newer->GetVersion(status); }), 2.01);
    EXPECT_LT(Ok([&](std::int32_t *status) { return old->GetVersion(status); }), 2.01);
}

TEST_F(IndexManagerTest, WaitForUpdateReturnsOnceTheServerHasTakenUpTheLastCommit)
{
    auto server = Start({"--portname", "P"}, "P");
    auto sorvik = Open(u"<PortName>P</PortName>");
    auto manager = Manager(sorvik.get());
    ASSERT_TRUE(manager);
    // With no commit pending, the wait returns 0 at once.
    EXPECT_EQ(WaitForUpdate(manager.get()), 0) << "nothing to wait for";

    // Three commits in a row; after each wait, the server's applied generation must have reached
    // the store's committed generation.
    for (std::uint32_t seconds : {30u, 40u, 50u}) {
        CommitIdleTime(sorvik.get(), seconds);
        ASSERT_EQ(WaitForUpdate(manager.get()), 0);
        EXPECT_GE(StateOf(u"P").applied, Committed("sorvik-p.sorvikdb"));
    }
    // The status database's applied_generation counter must match the last committed generation.
    EXPECT_EQ(StatusValue("SELECT value FROM counters WHERE name = 'applied_generation'"),
              Committed("sorvik-p.sorvikdb"))
        << "the server records what it has applied beside the index";
}

TEST_F(IndexManagerTest, ASlowServerTimesTheWaitOutUntilItHasTakenTheCommitUp)
{
    auto server = Start({"--portname", "Slow", "--apply-delay-ms", "1500"}, "Slow");
    auto sorvik = Open(u"<PortName>Slow</PortName>");
    auto manager = Manager(sorvik.get());
    ASSERT_TRUE(manager);
    // A 100 ms wait limit against a 1500 ms apply delay makes the first wait end with
    // UpdateTimedOut.
    testsupport::ScopedEnv timeout("CORVANE_SORVIK_UPDATE_TIMEOUT_MS", "100");
    CommitIdleTime(sorvik.get(), 30);

    EXPECT_EQ(WaitForUpdate(manager.get()), status::UpdateTimedOut);
    std::int32_t result = status::UpdateTimedOut;
    // Repeated waits keep timing out until the server has applied the commit, and then one returns
    // 0 within the 20 s limit.
    ASSERT_TRUE(testsupport::PollUntil(
        [&] { return (result = WaitForUpdate(manager.get())) != status::UpdateTimedOut; }, std::chrono::seconds(20)));
    EXPECT_EQ(result, 0);
    EXPECT_GE(StateOf(u"Slow").applied, Committed("sorvik-slow.sorvikdb"));
}

TEST_F(IndexManagerTest, ACommitOfAnotherProcessIsWaitedFor)
{
    auto server = Start({"--portname", "P", "--apply-delay-ms", "2000"}, "P");
    auto manager = Manager(Open(u"<PortName>P</PortName>").get());
    ASSERT_TRUE(manager);
    // The commit comes from a separate process, not through this manager; it must exit with 0
    // within 60 s.
    testsupport::SorvikProcess other(ROVO_COMMIT_TOOL, {"<PortName>P</PortName>", "77"});
    ASSERT_EQ(other.Wait(std::chrono::seconds(60)), 0);
    // A generation of at least 1 confirms that the other process's commit reached the store before
    // the wait starts.
    const std::int64_t committed = Committed("sorvik-p.sorvikdb");
    ASSERT_GE(committed, 1);

    // A 60 s limit is well above the 2 s apply delay, so the wait should end with 0 rather than a
    // time-out.
    testsupport::ScopedEnv timeout("CORVANE_SORVIK_UPDATE_TIMEOUT_MS", "60000");
    EXPECT_EQ(WaitForUpdate(manager.get()), 0);
    EXPECT_GE(StateOf(u"P").applied, committed);
}

TEST_F(IndexManagerTest, AWaitEndsPromptlyWhenTheServerIsKilled)
{
    // An apply delay and wait limit of 600000 ms each (ten minutes) keep the commit unapplied for
    // the whole test.
    auto server = Start({"--portname", "P", "--apply-delay-ms", "600000"}, "P");
    auto sorvik = Open(u"<PortName>P</PortName>");
    auto manager = Manager(sorvik.get());
    ASSERT_TRUE(manager);
    testsupport::ScopedEnv timeout("CORVANE_SORVIK_UPDATE_TIMEOUT_MS", "600000");
    CommitIdleTime(sorvik.get(), 30);

    auto waiting = std::async(std::launch::async, [&] { return WaitForUpdate(manager.get()); });
    // A waiting count of 1 proves the wait has reached the server before the kill, so it is the
    // kill that ends it.
    ASSERT_TRUE(testsupport::PollUntil([] { return StateOf(u"P").waiting == 1; }, std::chrono::seconds(20)));
    server->Stop(SIGKILL);
    // The wait must end within 10 s of SIGKILL instead of running into its ten-minute limit.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "still waiting long after the server died";
    EXPECT_EQ(waiting.get(), status::ServerNotRunning);
    EXPECT_FALSE(Manager(sorvik.get()));
}

TEST_F(IndexManagerTest, ReleasingEveryOtherReferenceLeavesAWaitInProgressAlone)
{
    auto server = Start({"--portname", "P", "--apply-delay-ms", "1000"}, "P");
    auto sorvik = Open(u"<PortName>P</PortName>");
    auto manager = Manager(sorvik.get());
    ASSERT_TRUE(manager);
    testsupport::ScopedEnv timeout("CORVANE_SORVIK_UPDATE_TIMEOUT_MS", "60000");
    CommitIdleTime(sorvik.get(), 30);

    // The worker owns its own reference, moved into the lambda, so the wait holds the manager
    // alive on its own.
    RefPtr<cv::rovo::IIndexManager> workersOwn = manager;
    auto waiting = std::async(std::launch::async, [own = std::move(workersOwn)] { return WaitForUpdate(own.get()); });
    ASSERT_TRUE(testsupport::PollUntil([] { return StateOf(u"P").waiting == 1; }, std::chrono::seconds(20)));
    // All other references, including the environment, are dropped while the wait is in progress;
    // the wait must still end with 0 once the server applies the commit after its 1 s delay.
    manager.Reset();
    sorvik.Reset();
    m_environment.Reset();
    EXPECT_EQ(waiting.get(), 0);
}

// The manager keeps connections that answered for its next calls: calls of
// several threads at once each get one, and after the server has been
// restarted a kept connection that leads nowhere is replaced unnoticed.
TEST_F(IndexManagerTest, KeptConnectionsServeCallsAtOnceAndOutliveARestartOfTheServer)
{
    auto server = Start({"--portname", "P"}, "P");
    auto sorvik = Open(u"<PortName>P</PortName>");
    auto manager = Manager(sorvik.get());
    ASSERT_TRUE(manager);
    std::vector<std::future<double>> versions;
    // 6 threads each make 20 calls, 120 calls in all, on the same manager at the same time; every
    // call must succeed and report 18.0.
    for (int thread = 0; thread < 6; ++thread) {
        versions.push_back(std::async(std::launch::async, [&manager] {
            double version = 0;
            for (int call = 0; call < 20; ++call)
                version = Ok([&](std::int32_t *status) { return manager->GetVersion(status); });
            return version;
        }));
    }
    for (auto &version : versions)
        EXPECT_EQ(version.get(), 18.0);

    EXPECT_EQ(server->Stop(SIGTERM), 0);
    // After the restart, connections kept from before lead nowhere, yet each of the 6 calls must
    // succeed through Ok without reporting an error.
    server = Start({"--portname", "P"}, "P");
    for (int call = 0; call < 6; ++call)
        EXPECT_EQ(Ok([&](std::int32_t *status) { return manager->GetVersion(status); }), 18.0) << call;
}

// In force at once, in the manager channel's state, the status file and the log.
TEST_F(IndexManagerTest, ServiceTimeoutsTakeEffectAtOnceAndCommitsChangeThem)
{
    const std::filesystem::path output = m_dir.file("server.out");
    auto server = Start({"--portname", "P"}, "P", output);
    const auto counter = [this](const char *name) {
        return StatusValue(std::string("SELECT value FROM counters WHERE name = '") + name + "'");
    };
    // The status database holds the defaults of 5000 ms for browse and 20000 ms for query as soon
    // as the server has started.
    EXPECT_EQ(counter("browse_timeout_ms"), 5000) << "from the start on";
    EXPECT_EQ(counter("query_timeout_ms"), 20000);
    auto sorvik = Open(u"<PortName>P</PortName>");
    auto manager = Manager(sorvik.get());
    ASSERT_TRUE(manager);
    EXPECT_EQ(StateOf(u"P").browseMs, 5000) << "not configured: the defaults";
    EXPECT_EQ(StateOf(u"P").queryMs, 20000);

    // Timeouts set through the manager take effect without any commit and show up in both the
    // channel state and the counters.
    OkVoid([&](std::int32_t *status) { manager->SetServiceTimeout(cv::rovo::kBrowseTimeout, 7000, status); });
    OkVoid([&](std::int32_t *status) { manager->SetServiceTimeout(cv::rovo::kQueryTimeout, 45000, status); });
    EXPECT_EQ(StateOf(u"P").browseMs, 7000);
    EXPECT_EQ(StateOf(u"P").queryMs, 45000);
    EXPECT_EQ(counter("browse_timeout_ms"), 7000);
    // An unknown kind (3), a value of 0 and a value of 10000000 are each rejected with
    // InvalidArgument.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { manager->SetServiceTimeout(3, 7000, status); }),
              status::InvalidArgument);
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { manager->SetServiceTimeout(1, 0, status); }),
              status::InvalidArgument);
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { manager->SetServiceTimeout(1, 10000000, status); }),
              status::InvalidArgument);

    // A commit that only changes the idle time leaves the browse time-out at the 7000 set above.
    CommitIdleTime(sorvik.get(), 30);
    ASSERT_EQ(WaitForUpdate(manager.get()), 0);
    EXPECT_EQ(StateOf(u"P").browseMs, 7000) << "a commit that leaves the time-outs keeps what was set";

    // Commits one editor change and waits until the server has taken it up, so the checks after
    // each call see the result.
    const auto commit = [&](auto set) {
        auto editor = RefPtr<cv::rovo::IConfigurationEditor>::Adopt(
            Ok([&](std::int32_t *status) { return sorvik->GetConfigurationEditor(status); }));
        OkVoid([&](std::int32_t *status) { set(editor.get(), status); });
        OkVoid([&](std::int32_t *status) { editor->CommitConfiguration(status); });
        ASSERT_EQ(WaitForUpdate(manager.get()), 0);
    };
    // The editor takes seconds: 9 becomes 9000 ms, and the query time-out keeps its 45000.
    commit([](auto *editor, auto *status) { editor->SetBrowseTimeout(9, status); });
    EXPECT_EQ(StateOf(u"P").browseMs, 9000);
    EXPECT_EQ(StateOf(u"P").queryMs, 45000);
    commit([](auto *editor, auto *status) { editor->SetSearchQueryTimeout(30, status); });
    EXPECT_EQ(counter("query_timeout_ms"), 30000);

    std::string log;
    // The log is polled until the line for the committed query time-out appears; the earlier
    // browse value of 7000 must also have been logged.
    ASSERT_TRUE(testsupport::PollUntil(
        [&] { return (log = reftest::FileText(output)).find("service timeout query: 30000 ms") != std::string::npos; },
        std::chrono::seconds(10)))
        << log;
    EXPECT_NE(log.find("service timeout browse: 7000 ms\n"), std::string::npos) << log;
}

TEST_F(IndexManagerTest, FileResetsClearWhatTheirStatisticsCount)
{
    auto server = Start({"--portname", "P"}, "P");
    auto manager = Manager(Open(u"<PortName>P</PortName>").get());
    ASSERT_TRUE(manager);
    // Adds a timeout row and a failures counter of 4 directly, so each reset can be checked
    // against what it clears.
    Sql("INSERT INTO parselet_timeouts VALUES ('CSV', 3); INSERT INTO counters VALUES ('failures', 4)");

    // Clearing timeout files empties parselet_timeouts but leaves the failures counter at 4;
    // clearing failed files then sets it to 0.
    OkVoid([&](std::int32_t *status) { manager->ResetTimeoutFiles(status); });
    EXPECT_EQ(StatusValue("SELECT count(*) FROM parselet_timeouts"), 0);
    EXPECT_EQ(StatusValue("SELECT value FROM counters WHERE name = 'failures'"), 4);
    OkVoid([&](std::int32_t *status) { manager->ResetFailedFiles(status); });
    EXPECT_EQ(StatusValue("SELECT value FROM counters WHERE name = 'failures'"), 0);
}

TEST_F(IndexManagerTest, AResetIsTakenUpOnceWhetherTheServerRunsOrNot)
{
    // Fills two element_counts rows and one timeout row, so emptied tables show that a reset took
    // effect.
    const char *const fillIndex = "INSERT OR REPLACE INTO element_counts VALUES (8, 120), (16, 7);"
                                  "INSERT OR REPLACE INTO parselet_timeouts VALUES ('CSV', 3)";
    auto sorvik = Open(u"<PortName>P</PortName>");
    {
        auto server = Start({"--portname", "P"}, "P");
        auto manager = Manager(sorvik.get());
        ASSERT_TRUE(manager);
        Sql(fillIndex);
        OkVoid([&](std::int32_t *status) { sorvik->ResetSorvik(cv::rovo::kResetIndex, 0, status); });
        ASSERT_EQ(WaitForUpdate(manager.get()), 0);
        EXPECT_EQ(StatusValue("SELECT count(*) FROM element_counts"), 0);
        EXPECT_EQ(StatusValue("SELECT count(*) FROM parselet_timeouts"), 0);
        // The index is refilled after the reset; when it still holds 2 rows after the restart, the
        // reset was not done a second time.
        Sql(fillIndex);
        EXPECT_EQ(server->Stop(SIGTERM), 0);
    }
    {
        auto server = Start({"--portname", "P"}, "P");
        EXPECT_EQ(StatusValue("SELECT count(*) FROM element_counts"), 2) << "a reset is done once";
        EXPECT_EQ(server->Stop(SIGTERM), 0);
    }
    // Reset while no server runs; the next start must take it up and empty the counts.
    OkVoid([&](std::int32_t *status) { sorvik->ResetSorvik(cv::rovo::kResetIndexAndConfiguration, 0, status); });
    auto server = Start({"--portname", "P"}, "P");
    EXPECT_EQ(StatusValue("SELECT count(*) FROM element_counts"), 0) << "a reset made while no server ran";
}

// Writes raw bytes to the instance's manager socket.
int RawConnection(const std::u16string &portName)
{
    // Connects to the manager's socket path directly, without the framing of ManagerConnection. A
    // failed connect is recorded, but the descriptor is still returned.
    const std::filesystem::path path = sorvik::manager::SocketPath(portName);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    return fd;
}

std::int64_t StatusOfAnswer(ManagerConnection &connection, const QJsonObject &request)
{
    QJsonObject answer;
    // Returns 1 when there is no answer or no status field, so only a real answer can produce 0 or
    // the expected code.
    if (connection.Call(request, answer, 5000) != ManagerConnection::Result::Answered)
        return 1;
    return answer.value(sorvik::manager::kStatus).toInteger(1);
}

TEST_F(IndexManagerTest, TheChannelAnswersWhatIsNoRequestAndKeepsServing)
{
    auto server = Start({"--portname", "P"}, "P");
    int error = 0;
    auto connection = ManagerConnection::Open(u"P", 5000, error);
    ASSERT_TRUE(connection);
    namespace op = sorvik::manager::op;
    using sorvik::manager::kOp;
    // An unknown operation gets Unsupported; WaitApplied with no generation, or with -1, gets
    // InvalidArgument. After each of these the same connection still answers Hello.
    EXPECT_EQ(StatusOfAnswer(*connection, QJsonObject{{kOp, QStringLiteral("optimize-everything")}}),
              status::Unsupported);
    EXPECT_EQ(StatusOfAnswer(*connection, QJsonObject{{kOp, op::WaitApplied}}), status::InvalidArgument);
    EXPECT_EQ(
        StatusOfAnswer(*connection, QJsonObject{{kOp, op::WaitApplied}, {sorvik::manager::field::Generation, -1}}),
        status::InvalidArgument);
    EXPECT_EQ(StatusOfAnswer(*connection, QJsonObject{{kOp, op::Hello}}), 0) << "the connection still serves";

    // Frames that hold no request, then a frame that stops half-way.
    for (const std::string &payload : std::vector<std::string>{"not json", "[1,2]", std::string(2 << 20, '{')}) {
        const int fd = RawConnection(u"P");
        const std::uint32_t size = std::uint32_t(payload.size());
        // The frame starts with a 4-byte length in host byte order, followed by the payload.
        std::string frame(reinterpret_cast<const char *>(&size), 4);
        frame += payload;
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        char header[4];
        EXPECT_EQ(::recv(fd, header, 4, MSG_WAITALL), 4) << "an answer for " << payload.substr(0, 10);
        ::close(fd);
    }
    const int half = RawConnection(u"P");
    // The 4-byte header declares 32 bytes when read little-endian, but only the 5 bytes {"op"
    // follow before the socket closes; the server must still answer the original connection.
    ASSERT_EQ(::send(half, "\x20\0\0\0{\"op\"", 9, MSG_NOSIGNAL), 9);
    ::close(half);
    EXPECT_EQ(StatusOfAnswer(*connection, QJsonObject{{kOp, op::Hello}}), 0);
}

TEST(ServerOptions, ApplyDelayIsMillisecondsUpToADay)
{
    // Prepends a program name, as argv[0] would hold one, before parsing.
    auto parse = [](std::vector<const char *> arguments, std::string &error) {
        arguments.insert(arguments.begin(), "Sorvik");
        return sorvik::server::ParseServerOptions(int(arguments.size()), const_cast<char **>(arguments.data()), error);
    };
    std::string error;
    EXPECT_EQ(parse({}, error)->applyDelayMs, 0u);
    EXPECT_EQ(parse({"--apply-delay-ms", "2500"}, error)->applyDelayMs, 2500u);
    // 86400000 ms is exactly one day (24 × 3600 × 1000) and is accepted; 86400001 is among the
    // rejected values below.
    EXPECT_EQ(parse({"--apply-delay-ms", "86400000"}, error)->applyDelayMs, 86400000u);
    // Negative, fractional, non-numeric and empty values are rejected as well, and each error
    // message names the option.
    for (const char *bad : {"-1", "1.5", "ten", "86400001", ""}) {
        EXPECT_FALSE(parse({"--apply-delay-ms", bad}, error)) << bad;
        EXPECT_NE(error.find("--apply-delay-ms"), std::string::npos);
    }
}

} // namespace
