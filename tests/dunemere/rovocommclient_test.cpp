/*
 * Tests rovoCommClient and the loading of the comm library against a helper peer process and the
 * reference Listener. A global environment points CORVANE_REGISTRY at a temporary registry naming
 * the reference library before any test runs, because the library's path is found once per process
 * and then kept. WithPeer starts a peer serving "P" for instance "C" in a temporary runtime folder
 * with a chosen behaviour, then checks the socket's result codes. ConnectionErrors runs each
 * attempt in a probe process so the registry can differ, and UntrustedServer checks that loose
 * permissions or ownership make both client and listener refuse.
 */
#include "dunemere/rovocommclient.h"
#include "dunemere/tointmsgda.h"
#include "krn/utf.h"
#include "reference/comm/listener.h"
#include "sorvik/rovocomm.h"
#include "support/helperprocess.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace cv::vek::rovo::comm;
using cv::krn::ByteBuffer;
using cv::krn::WString;
using PLUGIN::rovoCommClient;
using testsupport::HelperProcess;

// The peer helper's executable, given by the build.
constexpr const char *kPeer = SORVIK_COMM_PEER;

void WriteRegistry(const std::filesystem::path &file, const std::string &binDir)
{
    // Writes an ini-style registry whose binDir names the folder of the comm library;
    // IsFoundOnceAndKept shows the default file name being appended to it.
    std::ofstream(file) << "[Software\\Corvane\\Common\\Sorvik]\nbinDir=" << binDir << "\n";
}

// The process's registry names the reference comm library; it is fixed
// before any test asks for the library's path, which is kept for good.
class CommRegistry : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = std::make_unique<testsupport::TempDir>();
        WriteRegistry(m_dir->file("registry.ini"), SORVIK_COMM_LIBRARY_DIR);
        m_env = std::make_unique<testsupport::ScopedEnv>("CORVANE_REGISTRY", m_dir->file("registry.ini").string());
    }
    void TearDown() override
    {
        // The environment variable is restored before its folder is deleted.
        m_env.reset();
        m_dir.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> m_dir;
    std::unique_ptr<testsupport::ScopedEnv> m_env;
};

// gtest takes ownership and runs SetUp before the first test.
[[maybe_unused]] ::testing::Environment *const g_registry = ::testing::AddGlobalTestEnvironment(new CommRegistry);

ByteBuffer Bytes(std::size_t size)
{
    ByteBuffer buffer;
    buffer.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        buffer.data()[i] = static_cast<std::uint8_t>(i ^ (i >> 9));
    return buffer;
}

// A peer process serving one local service in a runtime folder of its own.
class WithPeer : public ::testing::Test
{
protected:
    std::unique_ptr<HelperProcess> StartPeer(const std::string &behaviour)
    {
        // The peer is given the same runtime folder as the test. Waiting for "ready" ensures it
        // listens before any client connects.
        auto peer = std::make_unique<HelperProcess>(kPeer, std::vector<std::string>{"serve", "P", "C", behaviour},
                                                    HelperProcess::Environment{{"CORVANE_RUNTIME_DIR", dir.path().string()}});
        EXPECT_EQ(peer->ReadLine(), "ready");
        return peer;
    }
    std::unique_ptr<rovoCommClient> Connect()
    {
        return rovoCommClient::Create(WString(u"localhost"), WString(u"P"), WString(u"C"));
    }

    testsupport::TempDir dir;
    // Declared after dir so the folder exists when its path is exported.
    testsupport::ScopedEnv runtime{"CORVANE_RUNTIME_DIR", dir.path().string()};
};

TEST_F(WithPeer, RecordsArriveWhole)
{
    const auto peer = StartPeer("echo");
    {
        const auto client = Connect();
        ClientSocket &socket = client->Socket();
        // Covers an empty record, one byte, and a record over six mebibytes with an odd tail, each
        // echoed back whole.
        for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1000), std::size_t(6 * 1024 * 1024 + 3)}) {
            ByteBuffer sent = Bytes(size);
            ASSERT_EQ(socket.Send(sent, 10000), kResultOk) << size;
            ByteBuffer received;
            ASSERT_EQ(socket.Receive(received, 10000), kResultOk) << size;
            ASSERT_EQ(received.size(), size);
            EXPECT_TRUE(std::equal(sent.data(), sent.data() + size, received.data())) << size;
        }
        // A time-out of 0 stands for the socket's own.
        EXPECT_EQ(socket.SetTimeout(5000), kResultOk);
        ByteBuffer small = Bytes(10);
        ASSERT_EQ(socket.Send(small, 0), kResultOk);
        ByteBuffer received;
        ASSERT_EQ(socket.Receive(received, 0), kResultOk);
        EXPECT_EQ(received.size(), 10u);
    }
    // The client's scope has ended, so the peer has seen the connection close before it is asked
    // for its exit code.
    EXPECT_EQ(peer->Finish(), 0);
}

TEST_F(WithPeer, ASilentPeerTimesOut)
{
    const auto peer = StartPeer("silent");
    {
        const auto client = Connect();
        ByteBuffer received;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client->Socket().Receive(received, 150), kResultTimeout);
        // The receive must not return before its 150 ms have passed.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
        // Still connected: a time-out loses nothing.
        ByteBuffer request = Bytes(4);
        EXPECT_EQ(client->Socket().Send(request, 1000), kResultOk);
    }
    EXPECT_EQ(peer->Finish(), 0);
}

TEST_F(WithPeer, APeerThatDiesMidRecordIsALostConnection)
{
    const auto peer = StartPeer("die");
    const auto client = Connect();
    ByteBuffer request = Bytes(16);
    ASSERT_EQ(client->Socket().Send(request, 10000), kResultOk);
    ByteBuffer received;
    EXPECT_EQ(client->Socket().Receive(received, 10000), kResultConnectionLost);
    // Once lost, the connection stays lost for sends too.
    EXPECT_EQ(client->Socket().Send(request, 1000), kResultConnectionLost);
    EXPECT_EQ(peer->Finish(), 0);
}

TEST_F(WithPeer, AnOversizedRecordIsRefusedAndTheConnectionDropped)
{
    const auto peer = StartPeer("oversize");
    const auto client = Connect();
    ByteBuffer request = Bytes(16);
    ASSERT_EQ(client->Socket().Send(request, 10000), kResultOk);
    ByteBuffer received;
    // The peer answers with a record above the limit; the client refuses it and drops the
    // connection.
    EXPECT_EQ(client->Socket().Receive(received, 10000), kResultFrameTooLarge);
    EXPECT_EQ(peer->ReadLine(), "closed"); // the peer saw the connection go
    EXPECT_EQ(client->Socket().Receive(received, 1000), kResultConnectionLost);
    EXPECT_EQ(peer->Finish(), 0);
}

TEST(CommLibraryPath, IsFoundOnceAndKept)
{
    // The first call fixes the path for the rest of the process.
    const std::u16string first = PLUGIN::CommLibraryPath();
    const std::string folder = SORVIK_COMM_LIBRARY_DIR;
    EXPECT_EQ(first, std::u16string(folder.begin(), folder.end()) + u"/librovoCommVelosCompatWrapper.so");

    testsupport::TempDir dir;
    std::ofstream(dir.file("registry.ini")) << "[Software\\Corvane\\Common\\Sorvik]\nbinDir=/elsewhere\n"
                                               "[Software\\Corvane\\Common\\Sorvik\\ConfigItems]\nrovoCommDllClient=libother.so\n";
    testsupport::ScopedEnv registry("CORVANE_REGISTRY", dir.file("registry.ini").string());
    // FindCommLibrary reads the registry afresh, using rovoCommDllClient in place of the default
    // file name, while CommLibraryPath keeps its first answer.
    EXPECT_EQ(PLUGIN::FindCommLibrary(), u"/elsewhere/libother.so");
    EXPECT_EQ(PLUGIN::CommLibraryPath(), first);
}

// Each case runs in a process of its own, since the library's path is found
// once per process.
class ConnectionErrors : public ::testing::Test
{
protected:
    // Nobody listening is given up on after connectWindow milliseconds.
    std::pair<std::string, std::string> Attempt(const std::string &binDir, const std::string &name = "P",
                                                const std::string &connectWindow = "300")
    {
        // Each probe gets its own registry, runtime folder and connect window, and then prints a
        // result line and a message line.
        WriteRegistry(dir.file("registry.ini"), binDir);
        HelperProcess probe(kPeer, {"connect", "localhost", name, "C"},
                          {{"CORVANE_REGISTRY", dir.file("registry.ini").string()},
                           {"CORVANE_RUNTIME_DIR", dir.path().string()},
                           {"CORVANE_COMM_CONNECT_WAIT_MS", connectWindow}});
        // "no answer" stands in when the probe prints nothing, so the comparison fails with a
        // readable value.
        const std::string code = probe.ReadLine().value_or("no answer");
        const std::string message = probe.ReadLine().value_or("");
        EXPECT_EQ(probe.Finish(), 0);
        return {code, message};
    }
    static std::string Expected(const std::string &code, const std::string &text)
    {
        // The class name is followed by a number in parentheses, then the code and the text, which
        // may itself hold a regex.
        return "rovoCommClient\\([0-9]+\\): ERROR\\(" + code + "\\): " + text;
    }

    testsupport::TempDir dir;
};

TEST_F(ConnectionErrors, EachFailureIs65AndSaysWhy)
{
    struct Row
    {
        std::string binDir;
        std::string name;
        std::string message;
    };
    // The three failures are a folder without the library, a library lacking the NewClientSocket
    // export, and a service that nobody serves.
    const Row rows[] = {
        {dir.path().string(), "P",
         "SKCP:     Unable to load Comm library! " + dir.path().string() +
             "/librovoCommVelosCompatWrapper.so: cannot open shared object file.*"},
        {SORVIK_NOEXPORT_LIBRARY_DIR, "P", "SKCP:     Cannot find NewClientSocket function!"},
        {SORVIK_COMM_LIBRARY_DIR, "Nobody",
         "SKCP:     Unable to connect to socket! there is no socket \".*/Nobody.sock\": no server serves it"},
    };
    for (const Row &row : rows) {
        const auto start = std::chrono::steady_clock::now();
        const auto [code, message] = Attempt(row.binDir, row.name);
        EXPECT_EQ(code, "65") << row.message;
        EXPECT_TRUE(std::regex_match(message, std::regex(Expected("65", row.message)))) << message;
        // A local server gets the connect window to come up before the attempt fails.
        if (row.name == "Nobody") {
            // Checked against 250 ms rather than the full 300-ms window, leaving room for timer
            // granularity.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
        }
    }
}

TEST_F(ConnectionErrors, ConnectsWhenTheServiceListens)
{
    HelperProcess peer(kPeer, {"serve", "P", "C", "silent"}, {{"CORVANE_RUNTIME_DIR", dir.path().string()}});
    ASSERT_EQ(peer.ReadLine(), "ready");
    EXPECT_EQ(Attempt(SORVIK_COMM_LIBRARY_DIR).first, "connected");
    EXPECT_EQ(peer.Finish(), 0);
}

// Somebody who can put a socket where the client looks could stand in for
// the server and collect what clients send.
class UntrustedServer : public ::testing::Test
{
protected:
    std::string Outcome()
    {
        try {
            rovoCommClient::Create(WString(u"localhost"), WString(u"P"), WString(u"C"));
            return "connected";
        } catch (const DataCache::ToIntMsgDa &error) {
            return cv::krn::ToUtf8(error.Message());
        }
    }
    static std::string ListenerRefusal(std::u16string_view name)
    {
        try {
            Listener().ListenLocal(name, u"C");
            return "listening";
        } catch (const std::system_error &error) {
            EXPECT_EQ(error.code().value(), EACCES);
            return error.what();
        }
    }
    // The runtime folder is "run" inside the temporary folder; sockets live at
    // run/<instance>/<name>.sock.
    std::filesystem::path Run() const { return dir.path() / "run"; }

    testsupport::TempDir dir;
    // Declared after dir, since Run() reads dir's path.
    testsupport::ScopedEnv runtime{"CORVANE_RUNTIME_DIR", Run().string()};
};

TEST_F(UntrustedServer, AFolderOthersMayChangeIsRefusedOnBothSides)
{
    Listener listener;
    listener.ListenLocal(u"P", u"C");
    EXPECT_EQ(Outcome(), "connected");

    // Making the instance folder writable by everyone should make the client refuse the socket in
    // it and a new listener refuse to serve there.
    ASSERT_EQ(::chmod((Run() / "C").c_str(), 0777), 0);
    const std::string message = Outcome();
    EXPECT_NE(message.find("SKCP:     Unable to connect to socket! refused the local server at \"" +
                           (Run() / "C" / "P.sock").string() + "\""),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("may be changed by other users"), std::string::npos) << message;
    EXPECT_NE(ListenerRefusal(u"Q").find("may be changed by other users"), std::string::npos);
}

TEST_F(UntrustedServer, ASocketOrFolderOfAnotherUserIsRefused)
{
    // chown to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t kNobody = 65534;
    Listener listener;
    listener.ListenLocal(u"P", u"C");
    const auto socket = Run() / "C" / "P.sock";

    ASSERT_EQ(::chown(socket.c_str(), kNobody, kNobody), 0);
    std::string message = Outcome();
    EXPECT_NE(message.find("\"" + socket.string() + "\" belongs to user 65534"), std::string::npos) << message;

    // Returning the socket to root restores the connection, which shows the refusal came from
    // ownership alone.
    ASSERT_EQ(::chown(socket.c_str(), 0, 0), 0);
    EXPECT_EQ(Outcome(), "connected");
    // The same check then applies to the runtime folder above the socket.
    ASSERT_EQ(::chown(Run().c_str(), kNobody, kNobody), 0);
    message = Outcome();
    EXPECT_NE(message.find("\"" + Run().string() + "\" belongs to user 65534"), std::string::npos) << message;
    EXPECT_NE(ListenerRefusal(u"Q").find("belongs to user 65534"), std::string::npos);
}

} // namespace
