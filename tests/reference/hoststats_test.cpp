// sorvik-config stats and the reference server run as an administrator
// runs them: what stats prints, how it tells each failure apart, and the
// secret key that never stands on a command line.

#include "serverfixture.h"
#include "dunemere/instancenames.h"
#include "support/polluntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using reftest::ServerTest;
using testsupport::ScopedEnv;

// This runs during static initialisation, so the server registry is installed before any test of
// this file; the bool exists only to make the call.
[[maybe_unused]] const bool g_registry = (reftest::InstallServerRegistry(), true);

// The owner given to folders in the root-only test; the expected messages name this user id.
constexpr uid_t kNobody = 65534;

struct Ran
{
    // This stays -1 when the program did not finish in time or did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A program of this test run in the test's environment, standard input
// given, its outputs kept apart.
class Program
{
public:
    // The input is written and the write channel closed at once, so a program reading standard
    // input sees end of file after it.
    Program(const char *program, const QStringList &arguments, const QByteArray &input = {})
    {
        m_process.start(QString::fromUtf8(program), arguments);
        m_process.write(input);
        m_process.closeWriteChannel();
    }
    // A program still running when this goes out of scope is killed and reaped, so no process
    // outlives its test.
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // On a timeout this records a failure and returns -1 with empty outputs. Standard output
    // already taken by OutputSoFar is not in out.
    Ran Finish(int withinMs = 30000)
    {
        Ran ran;
        if (!m_process.waitForFinished(withinMs)) {
            ADD_FAILURE() << "did not finish: " << m_process.arguments().join(u' ').toStdString();
            return ran;
        }
        ran.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        ran.out = m_process.readAllStandardOutput().toStdString();
        ran.err = m_process.readAllStandardError().toStdString();
        return ran;
    }
    // What it has written to its standard output so far.
    std::string OutputSoFar()
    {
        // This waits at most 20 ms for new data. Reading drains the channel, so m_output keeps
        // everything seen so far.
        m_process.waitForReadyRead(20);
        m_output += m_process.readAllStandardOutput().toStdString();
        return m_output;
    }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    std::string m_output;
};

Ran Stats(const QStringList &arguments, const QByteArray &input = {})
{
    // Runs SORVIK_HOST to its end within the default 30 s.
    return Program(SORVIK_HOST, arguments, input).Finish();
}

class HostStats : public ServerTest
{
protected:
    // The runtime folder, where the expected messages place the sockets and Sorvik.log.
    std::string Run() const { return (m_dir.path() / "run").string(); }
    // A key file of mode 0600 (or the mode given).
    QString KeyFile(const std::string &name, const std::string &key, mode_t mode = 0600) const
    {
        // The temporary stream closes at the end of this statement, so the mode is set on the
        // finished file. The key is followed by a newline.
        std::ofstream(m_dir.file(name)) << key << "\n";
        ::chmod(m_dir.file(name).c_str(), mode);
        return QString::fromStdString(m_dir.file(name).string());
    }

    // Nobody waits for a server that is not there.
    ScopedEnv m_noWaiting{"CORVANE_COMM_CONNECT_WAIT_MS", "0"};
};

TEST_F(HostStats, PrintsEachStatisticByNameAndHonoursTheConnection)
{
    auto server = Start({"--portname", "S"}, "S");
    // Each element_counts row is an element kind and its count: 8 gives "files: 120", 16 gives 7
    // channel groups, and 32 gives 3456 channels. One CSV row of 3 gives both "files timed out"
    // lines and a count of 1 parselet.
    Sql("INSERT INTO element_counts VALUES (8, 120), (16, 7), (32, 3456); INSERT INTO parselet_timeouts VALUES "
        "('CSV', 3)");
    Ran ran = Stats({"--connection", "<Name>Lab</Name><PortName>S</PortName>", "stats"});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "users logged on: 1 (GetUserCount 0)\n"
                       "files: 120 (GetElementCount 8)\n"
                       "channel groups: 7 (GetElementCount 16)\n"
                       "channels: 3456 (GetElementCount 32)\n"
                       "indexing stopped, disk full: no (GetDiskIsFullCrawlStop)\n"
                       "files timed out: 3 (GetFileviewsTimeouted)\n"
                       "Parselets with files timed out: 1 (GetFileviewsTimeoutedPerPlugIn)\n"
                       "files timed out for CSV: 3 (GetFileviewsTimeoutedPerPlugIn CSV)\n");

    // A server that does not answer exits with 3. Contradictory or malformed arguments exit with
    // 2, as the next cases show.
    ran = Stats({"--connection", "<PortName>Nope</PortName>", "stats"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err,
              "sorvik-config stats: no server answers for the server instance \"Nope\": there is no socket \"" + Run() +
                  "/VEK_INDEX_SERVICE_SERVER/Nope.sock\": no server serves it\n");
    // Two different instances, one from --connection and one from --portname, are refused before
    // any connection.
    ran = Stats({"--connection", "<PortName>S</PortName>", "stats", "--portname", "T"});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_EQ(ran.err, "sorvik-config stats: --portname \"T\" and --connection \"<PortName>S</PortName>\" name two "
                       "server instances\n");
    // An unclosed PortName tag names no instance.
    ran = Stats({"--connection", "<PortName>S", "stats"});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_NE(ran.err.find("names no server instance"), std::string::npos) << ran.err;
}

TEST_F(HostStats, SaysWhichFailureItMet)
{
    auto server = Start({"--portname", "P1"}, "P1");
    // The lowercase "p1" misses the running "P1". The message points at the case difference.
    Ran ran = Stats({"stats", "--portname", "p1"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err, "sorvik-config stats: no server answers for the server instance \"p1\": there is no socket \"" +
                           Run() +
                           "/VEK_INDEX_SERVICE_SERVER/p1.sock\": no server serves it; a server serves \"P1\" "
                           "(port names differ by their letters' case)\n");

    struct Invalid
    {
        QString name;
        std::string why;
    };
    // Each invalid name must give the common prefix and its own reason. 200 characters exceed the
    // 107 bytes the message allows a socket address.
    for (const Invalid &invalid :
         {Invalid{"a/b", "the service name \"a/b\" cannot be a file name: it holds a '/'"},
          Invalid{"..", "the service name \"..\" cannot be a file name: it is \"..\", which names a folder"},
          Invalid{QString(200, u'x'), "is longer than a socket address allows (107 bytes)"}}) {
        ran = Stats({"stats", "--portname", invalid.name});
        EXPECT_EQ(ran.exitCode, 3);
        EXPECT_EQ(
            ran.err.rfind("sorvik-config stats: \"" + invalid.name.toStdString() + "\" is not a valid port name: ", 0),
            0u)
            << ran.err;
        EXPECT_NE(ran.err.find(invalid.why), std::string::npos) << ran.err;
    }

    // none.ini is never created, so the registry points at a missing file.
    const std::string none = m_dir.file("none.ini").string();
    ScopedEnv registry("CORVANE_REGISTRY", none);
    // With a port name the comm library fails to load. Without one, starting the local server
    // fails. Both messages name the registry file.
    ran = Stats({"stats", "--portname", "P1"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err, "sorvik-config stats: the comm library cannot be loaded: librovoCommVelosCompatWrapper.so: "
                       "cannot open shared object file: No such file or directory; the registry file \"" +
                           none + "\" does not exist (CORVANE_REGISTRY names another)\n");
    ran = Stats({"stats"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err, "sorvik-config stats: the local server is not running and cannot be started: Sorvik cannot be "
                       "run; the registry file \"" +
                           none + "\" does not exist (CORVANE_REGISTRY names another)\n");
}

TEST_F(HostStats, ALocalServerItStartsIsNamedWithWhatItSaidLast)
{
    // A server that cannot read its store ends at once; its reason is in its log.
    std::filesystem::create_directories(m_dir.file("store"));
    // 4096 'Z' bytes are no database, so the started server ends at once, and stats quotes its
    // log's last line.
    std::ofstream(m_dir.file("store") / "local.sorvikdb") << std::string(4096, 'Z');
    Ran ran = Stats({"stats"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_NE(ran.err.find(
                  "sorvik-config stats: the local server was started, but does not serve; its output is in \"" + Run() +
                  "/Sorvik.log\", its last line: Sorvik: cannot read the configuration: the Sorvik "
                  "store " +
                  m_dir.file("store").string() + "/local.sorvikdb: file is not a database"),
              std::string::npos)
        << ran.err;

    // The server that gave up must release the global mutex first, so the next stats starts a new
    // server rather than finding the old one.
    ASSERT_TRUE(testsupport::PollUntil([] { return !reftest::MutexHeld(cv::vek::rovo::dunemere::kGlobalServerMutexName); },
                                       std::chrono::seconds(10)))
        << "the server that gave up has ended";
    // Without the broken file, the next server starts on a store of its own.
    std::filesystem::remove(m_dir.file("store") / "local.sorvikdb");
    // This overrides the fixture's zero wait, so stats waits up to 10 s for the server it starts.
    ScopedEnv waiting("CORVANE_COMM_CONNECT_WAIT_MS", "10000");
    ran = Stats({"stats"});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    // rfind at position 0 is a prefix test: the start notice comes first, then the statistics.
    EXPECT_EQ(ran.out.rfind("started the local server; its output goes to " + Run() +
                                "/Sorvik.log. It indexes once its idle time (60 s unless configured otherwise) has "
                                "passed without changes: until then the counts are 0.\nusers logged on: 1",
                            0),
              0u)
        << ran.out;
    ::kill(StartedServerPid(), SIGTERM);
}

// Every command line of every process, as any local user can read them.
std::string CommandLines()
{
    std::string all;
    // Each /proc/<pid>/cmdline holds a process's arguments separated by NUL bytes. Entries that
    // are no process, or that end meanwhile, fail to open and are skipped.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly))
            all += cmdline.readAll().toStdString() + "\n";
    }
    return all;
}

TEST_F(HostStats, TheSecretKeyComesFromAPrivateFileOrStandardInputAndNeverFromACommandLine)
{
    const std::string key = "Zq7-secret-Key-4711";
    auto server = Start(
        {"--portname", "Id", "--identification", "tool", "--secretkey-file", KeyFile("server.key", key).toStdString()},
        "Id");
    // Both ways to hand stats the key, while the server and both clients run.
    Program fromFile(SORVIK_HOST, {"stats", "--portname", "Id", "--identification", "tool", "--secretkey-file",
                                   KeyFile("client.key", key), "--wait"});
    // "-" makes stats read the key from standard input, given here with its newline.
    Program fromInput(SORVIK_HOST,
                      {"stats", "--portname", "Id", "--identification", "tool", "--secretkey-file", "-", "--wait"},
                      QByteArray::fromStdString(key + "\n"));
    // With --wait both clients keep running, so the /proc scan sees them. One or two users are
    // accepted because the other client may not have logged on yet.
    ASSERT_TRUE(testsupport::PollUntil(
        [&] {
            return fromFile.OutputSoFar().find("users logged on: 2") != std::string::npos ||
                   fromFile.OutputSoFar().find("users logged on: 1") != std::string::npos;
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(
        testsupport::PollUntil([&] { return fromInput.OutputSoFar().find("users logged on") != std::string::npos; },
                               std::chrono::seconds(30)));
    const std::string commandLines = CommandLines();
    // Without this check, an empty scan would pass the next one too.
    EXPECT_NE(commandLines.find("--secretkey-file"), std::string::npos) << "the processes were seen";
    EXPECT_EQ(commandLines.find(key), std::string::npos) << "the key stands on a command line";

    // The key with one extra character is a wrong key. The refusal names both identification and
    // key as the possible cause.
    Ran ran = Stats(
        {"stats", "--portname", "Id", "--identification", "tool", "--secretkey-file", KeyFile("wrong.key", key + "x")});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err,
              "sorvik-config stats: the server instance \"Id\" refused the log-on (Server Error: Permission "
              "denied! Failed with error code -13!): the identification \"tool\" or its secret key is wrong\n");
    // A server that needs identification refuses a client that gives none.
    ran = Stats({"stats", "--portname", "Id"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_NE(ran.err.find("it asks for a client identification; give --identification and --secretkey-file"),
              std::string::npos)
        << ran.err;

    // Mode 0644 is refused by the client with 3 and by the server with 2, using the same wording.
    const QString open = KeyFile("open.key", key, 0644);
    ran = Stats({"stats", "--portname", "Id", "--identification", "tool", "--secretkey-file", open});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err, "sorvik-config stats: the key file \"" + open.toStdString() +
                           "\" may be read or changed by others (mode 0644); only its owner may read it (chmod 600)\n");
    const Ran refused =
        Program(SORVIK_SERVER, {"--portname", "Other", "--identification", "tool", "--secretkey-file", open}).Finish();
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "Sorvik: the key file \"" + open.toStdString() +
                  "\" may be read or changed by others (mode 0644); only its owner may read it (chmod 600)\n");
    // The removed --secretkey option is a usage error for both programs.
    ran = Stats({"stats", "--portname", "Id", "--identification", "tool", "--secretkey", QString::fromStdString(key)});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_EQ(ran.err.rfind("sorvik-config stats: --secretkey is gone", 0), 0u) << ran.err;
    EXPECT_EQ(Program(SORVIK_SERVER, {"--secretkey", "x"}).Finish().exitCode, 2);

    // Stopping the server is what ends both --wait clients, each with exit code 0.
    server->Stop(SIGTERM);
    EXPECT_EQ(fromFile.Finish().exitCode, 0);
    EXPECT_EQ(fromInput.Finish().exitCode, 0);
}

TEST_F(HostStats, TheServerTellsItsUsageAndRefusesAPortNameBeforeMakingAnything)
{
    Ran ran = Program(SORVIK_SERVER, {"--help"}).Finish();
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.out.rfind("usage: Sorvik [--portname NAME]", 0), 0u) << ran.out;
    EXPECT_NE(ran.out.find("--secretkey-file FILE"), std::string::npos);

    // An invalid port name exits with 1 before the store or the mutex folder is made, as the two
    // checks below show.
    ran = Program(SORVIK_SERVER, {"--portname", "a/b"}).Finish();
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err, "Sorvik: cannot serve the port name \"a/b\": the service name \"a/b\" cannot be a file name: it "
                       "holds a '/'\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("store"))) << "no store, no index folder";
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("mutex"))) << "not even a mutex";
}

TEST_F(HostStats, FoldersOfAnotherUserAreRefusedByNameOwnerAndMode)
{
    // chown to another user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    std::filesystem::create_directories(Run());
    ASSERT_EQ(::chmod(Run().c_str(), 0755), 0);
    // A runtime folder owned by another user is refused even at mode 0755.
    ASSERT_EQ(::chown(Run().c_str(), kNobody, kNobody), 0);
    Ran ran = Stats({"stats", "--portname", "P"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err, "sorvik-config stats: the runtime folder cannot be used: \"" + Run() +
                           "\" belongs to user 65534 (mode 0755), not to this user (0) or root\n");
    // The runtime folder goes back to root and mode 0700, so the next checks reach the mutex
    // folder.
    ASSERT_EQ(::chown(Run().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(Run().c_str(), 0700), 0);

    const std::string mutexes = m_dir.file("mutex").string();
    std::filesystem::create_directories(mutexes);
    ASSERT_EQ(::chmod(mutexes.c_str(), 0700), 0);
    ASSERT_EQ(::chown(mutexes.c_str(), kNobody, kNobody), 0);
    // The client's message, the server's message and the log all share this reason text.
    const std::string reason = "\"" + mutexes + "\" belongs to user 65534 (mode 0700), not to this user (0) or root";
    ran = Stats({"stats"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.err, "sorvik-config stats: the mutex folder cannot be used: " + reason + "\n");
    ran = Program(SORVIK_SERVER, {"--portname", "P"}).Finish();
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err, "Sorvik: the mutex folder " + reason + "\n");
    QFile log(QString::fromStdString(Run() + "/ServerDialogs.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the module's log";
    const QByteArray bytes = log.readAll();
    // The log is read as UTF-16, so its byte count is halved to give characters.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                    .contains(QString::fromStdString(reason)));
}

} // namespace
