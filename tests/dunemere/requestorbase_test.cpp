/*
 * Tests RequestorBase against a ScriptedServer that records every request it receives and answers
 * each one through a script given per test. Each test builds a server, then a RequestorBase from
 * the fixture's Settings and log. It drives one or more exchanges through Ask or direct calls, and
 * then checks four things: the recorded requests (filtered by OfKind), the error caught by
 * ErrorOf, IsConnected, and the fixture's log. Log-on traffic is category 4, with code 3001 for
 * permission records and 3002 for authentication steps. The test request itself is category 5 with
 * code 4002.
 */
#include "protocolfixture.h"

#include "dunemere/authenticationrequesttransferdata.h"
#include "dunemere/clientproof.h"
#include "dunemere/ikerberosclient.h"
#include "dunemere/requestidentifier.h"
#include "dunemere/requestorbase.h"
#include "dunemere/requesttransferdata.h"
#include "dunemere/responsetransferdata.h"
#include "dunemere/tointmsgda.h"
#include "sorvik/packedversion.h"
#include "support/scriptedserver.h"
#include "support/signal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using cv::vek::rovo::RequestorBase;
using cv::vek::rovo::tRequestTransferData;
using cv::vek::rovo::tResponseTransferData;
using sorvik::PackVersion;
using testsupport::ScriptedServer;
using testsupport::Signal;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Runs during static initialisation, so the comm registry is installed once per process before any
// test starts; the comma expression only gives the call a value to store.
[[maybe_unused]] const bool g_registry = (testsupport::InstallCommRegistry(), true);

// The version the first permission record offers. Against a server of 19.0.0, later requests carry
// this version; against 17.0.0 they carry 17.0.0.
constexpr std::uint32_t k18 = PackVersion(18, 0, 0);

std::string Utf8(const std::u16string &text)
{
    // Narrows each UTF-16 unit to one char, which keeps the ASCII text the matchers look for
    // intact.
    return std::string(text.begin(), text.end());
}

// Runs call and returns the protocol error it raised.
template <typename Call>
DataCache::ToIntMsgDa ErrorOf(Call &&call)
{
    // Only DataCache::ToIntMsgDa is caught; any other exception leaves the test.
    try {
        call();
    } catch (const DataCache::ToIntMsgDa &error) {
        return error;
    }
    // A call that returns normally records a non-fatal failure and yields a placeholder with code
    // 0, so the caller's checks still run and fail visibly.
    ADD_FAILURE() << "no protocol error raised";
    return DataCache::ToIntMsgDa(u"none", 0, 0, u"");
}

// Keeps arrival order, so index 0 is the first request of that kind the server saw.
std::vector<ScriptedServer::Request> OfKind(const std::vector<ScriptedServer::Request> &all, std::uint32_t category,
                                            std::uint32_t code)
{
    std::vector<ScriptedServer::Request> found;
    for (const auto &request : all)
        if (request.category == category && request.code == code)
            found.push_back(request);
    return found;
}

class RequestorTest : public testsupport::ProtocolTest
{
protected:
    // The log-on waits for answers as long as the settings say; the request
    // itself waits receiveTimeout when given.
    std::uint32_t Ask(RequestorBase &requestor, std::optional<std::uint32_t> receiveTimeout = {})
    {
        // Stamped with the server version the config holds at this point, which the log-on may
        // have changed during an earlier Ask.
        tRequestTransferData request(m_config->GetServerVersion(), 5, 4002);
        // Parses Exchange's raw response and returns its value; the time-out falls back to the
        // configured receive time-out.
        return tResponseTransferData(requestor.Exchange(receiveTimeout.value_or(m_config->GetReceiveTimeout()), request))
            .Value();
    }
};

// server is the version the scripted server reports; laterRequests is the version expected on
// requests sent after the log-on.
struct Negotiation
{
    std::uint32_t server;
    std::uint32_t laterRequests;
};

class VersionNegotiation : public RequestorTest, public ::testing::WithParamInterface<Negotiation>
{
};

TEST_P(VersionNegotiation, SecondPermissionCarriesTheServersVersionAndLaterRequestsTheStoredOne)
{
    const Negotiation expected = GetParam();
    // Every non-log-on request is answered with 7.
    ScriptedServer server(u"P", ScriptedServer::Serving(expected.server, [](const auto &) { return 7u; }));
    RequestorBase requestor(Settings(), m_log);

    EXPECT_EQ(Ask(requestor), 7u);
    EXPECT_EQ(Ask(requestor), 7u);

    // Both records belong to the first Ask's log-on (one Ask already yields two in the next test),
    // so the second Ask reused the connection. The first record offers 18.0.0 and the second
    // repeats the server's version.
    const auto permissions = OfKind(server.Received(), 4, 3001);
    ASSERT_EQ(permissions.size(), 2u);
    EXPECT_EQ(permissions[0].version, k18);
    EXPECT_EQ(permissions[1].version, expected.server);
    const auto requests = OfKind(server.Received(), 5, 4002);
    ASSERT_EQ(requests.size(), 2u);
    // requests[1] follows a completed log-on: server 17.0.0 gives 17.0.0 and server 19.0.0 gives
    // 18.0.0.
    EXPECT_EQ(requests[1].version, expected.laterRequests);
    EXPECT_TRUE(Logged(u"SKCP:     Permission request with serverVersion: 18.0.0"));
}

// The name generator yields server_17 and server_19 from the major version.
INSTANTIATE_TEST_SUITE_P(Servers, VersionNegotiation,
                         ::testing::Values(Negotiation{PackVersion(17, 0, 0), PackVersion(17, 0, 0)},
                                           Negotiation{PackVersion(19, 0, 0), k18}),
                         [](const ::testing::TestParamInfo<Negotiation> &info) {
                             return "server_" + std::to_string(sorvik::VersionMajor(info.param.server));
                         });

// Each block has its own server and requestor, so every case starts with a fresh log-on.
TEST_F(RequestorTest, PermissionParametersDependOnVersionAndIdentification)
{
    {
        ScriptedServer server(u"P", ScriptedServer::Serving(PackVersion(3, 1, 0), [](const auto &) { return 0u; }));
        RequestorBase requestor(Settings(), m_log);
        Ask(requestor);
        const auto permissions = OfKind(server.Received(), 4, 3001);
        ASSERT_EQ(permissions.size(), 2u);
        EXPECT_EQ(permissions[1].parameters.size(), 0u) << "3.1.0 knows no client proof";
    }
    {
        ScriptedServer server(u"P", ScriptedServer::Serving(PackVersion(3, 1, 1), [](const auto &) { return 0u; }));
        RequestorBase requestor(Settings(u"<clientidentificationstring>tool</clientidentificationstring>"), m_log);
        Ask(requestor);
        const auto permissions = OfKind(server.Received(), 4, 3001);
        ASSERT_EQ(permissions.size(), 2u);
        // With an identification but no secret key, both parameters are sent empty, the
        // identification included.
        EXPECT_EQ(permissions[1].parameters, (std::vector<std::u16string>{u"", u""})) << "no key, no proof";
    }
    {
        ScriptedServer server(u"P", ScriptedServer::Serving(k18, [](const auto &) { return 0u; }));
        RequestorBase requestor(Settings(u"<clientidentificationstring>tool</clientidentificationstring>"
                                         u"<clientidentificationsecretkey>s3cret</clientidentificationsecretkey>"),
                                m_log);
        Ask(requestor);
        // Here the first permission record is checked, the one offering 18.0.0. The proof is
        // derived from key, identification and that record's own id.
        const auto permission = OfKind(server.Received(), 4, 3001).at(0);
        ASSERT_EQ(permission.parameters.size(), 2u);
        EXPECT_EQ(permission.parameters[0], u"tool");
        EXPECT_EQ(permission.parameters[1], cv::vek::rovo::ComputeClientProof(u"s3cret", u"tool", permission.id));
    }
}

// A server that answers wrongly or not at all: the error names the fault and
// the connection is dropped.
TEST_F(RequestorTest, FaultyAnswersRaiseTheirErrorAndDropTheConnection)
{
    using Request = ScriptedServer::Request;
    using Peer = ScriptedServer::Peer;
    // script answers each request; code and message are what the raised error must carry.
    struct Row
    {
        const char *name;
        ScriptedServer::Script script;
        std::uint32_t code;
        const char *message;
    };
    const Row rows[] = {
        {"server refusing both versions",
         [](const Request &request, Peer &peer) {
             // Every request, log-on included, is refused with -65535 and version 17.0.0, and the
             // expected result is error 181 for an incompatible version.
             peer.Send(ScriptedServer::Data(request.id, -65535, PackVersion(17, 0, 0)));
         },
         181, "): ERROR(181): Error: incompatible server version."},
        {"refused log-on", [](const Request &request, Peer &peer) { peer.Send(ScriptedServer::Data(request.id, -13)); },
         181, "): Server Error: Permission denied! Failed with error code -13!"},
        {"connection lost while waiting for the answer",
         [](const Request &request, Peer &peer) {
             // The log-on is accepted with status 0, then the request is answered by dropping the
             // connection.
             if (request.category == 4)
                 peer.Send(ScriptedServer::Data(request.id, 0));
             else
                 peer.Drop();
         },
         65, "): Sorvik is no longer connected."},
        {"malformed response",
         [](const Request &request, Peer &peer) {
             // Five raw bytes that do not form a response. The message in this row is empty and
             // matches anything, so only the prefix and code 21 are checked.
             if (request.category == 4)
                 peer.Send(ScriptedServer::Data(request.id, 0));
             else
                 peer.Send(cv::krn::ByteBuffer("short", 5));
         },
         21, ""},
    };
    // Each row gets its own server and requestor, and SCOPED_TRACE labels any failure with the
    // row's name.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server(u"P", row.script);
        RequestorBase requestor(Settings(), m_log);
        const auto error = ErrorOf([&] { Ask(requestor); });
        EXPECT_EQ(error.Code(), row.code);
        EXPECT_THAT(Utf8(error.Message()), ::testing::StartsWith("RequestorBase("));
        EXPECT_THAT(Utf8(error.Message()), HasSubstr(row.message));
        // Every one of these faults must leave the requestor disconnected.
        EXPECT_FALSE(requestor.IsConnected());
    }
}

TEST_F(RequestorTest, LateAnswerToAnotherRequestIsSkipped)
{
    // For the request, a first answer goes out under a fresh identifier that matches nothing sent,
    // then the real answer with 2. Returning 2 shows the stray answer was passed over.
    ScriptedServer server(u"P", [](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        if (request.category == 5)
            peer.Send(ScriptedServer::Data(cv::vek::rovo::NewRequestIdentifier(), 0, 1));
        peer.Send(ScriptedServer::Data(request.id, 0, 2));
    });
    RequestorBase requestor(Settings(), m_log);

    EXPECT_EQ(Ask(requestor), 2u);
    EXPECT_TRUE(Logged(u"SKCP:     Got a response from the server"));
}

TEST_F(RequestorTest, ReceiveTimeoutRaises180AndLeavesNoConnection)
{
    // Only the log-on is answered, so the request waits out its 300 ms.
    ScriptedServer server(u"P", [](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        if (request.category == 4)
            peer.Send(ScriptedServer::Data(request.id, 0));
    });
    RequestorBase requestor(Settings(), m_log);

    const auto error = ErrorOf([&] { Ask(requestor, 300); });
    EXPECT_EQ(error.Code(), 180u);
    EXPECT_THAT(Utf8(error.Message()), HasSubstr("): SKCP:     Request timeout. No response."));
    // Exactly one request on record places the time-out after the request was sent, not during the
    // log-on.
    EXPECT_EQ(OfKind(server.Received(), 5, 4002).size(), 1u) << "logged on, and the request went out";
    EXPECT_FALSE(requestor.IsConnected());
}

TEST_F(RequestorTest, AnswersToOtherRequestsCannotHoldTheClientPastItsTimeout)
{
    // The server answers other requests until the client gives up or, far
    // past the client's time-out, the test ends it.
    Signal clientGaveUp;
    // Sends a stray answer roughly every 20 ms for up to 10 s. WaitFor both paces the loop and
    // ends it once the test raises clientGaveUp.
    ScriptedServer server(u"P", [&](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        if (request.category == 4) {
            peer.Send(ScriptedServer::Data(request.id, 0));
            return;
        }
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && !clientGaveUp.WaitFor(20ms))
            peer.Send(ScriptedServer::Data(cv::vek::rovo::NewRequestIdentifier(), 0, 1));
    });
    RequestorBase requestor(Settings(), m_log);

    constexpr std::uint32_t timeout = 300;
    const auto started = std::chrono::steady_clock::now();
    const auto error = ErrorOf([&] { Ask(requestor, timeout); });
    // Measured before the signal is raised, so the server's shutdown is not counted.
    const auto waited = std::chrono::steady_clock::now() - started;
    // Stops the server's loop now rather than letting it run its full ten seconds.
    clientGaveUp.Raise();
    EXPECT_EQ(error.Code(), 180u);
    EXPECT_EQ(OfKind(server.Received(), 5, 4002).size(), 1u) << "logged on, and the request went out";
    // Held until the answers stop, the client would wait ten seconds.
    EXPECT_LT(waited, std::chrono::milliseconds(timeout) + 3s);
}

TEST_F(RequestorTest, LostConnectionDuringSendIsMadeAgainWithANewLogOn)
{
    Signal dropped;
    // Each answer carries the number of the connection it arrived on. After answering on
    // connection 1, the server drops it.
    ScriptedServer server(u"P", [&](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        if (request.category == 4) {
            peer.Send(ScriptedServer::Data(request.id, 0));
            return;
        }
        peer.Send(ScriptedServer::Data(request.id, 0, std::uint32_t(request.connection)));
        if (request.connection == 1) {
            peer.Drop();
            dropped.Raise();
        }
    });
    RequestorBase requestor(Settings(), m_log);
    EXPECT_EQ(Ask(requestor), 1u);
    // Ensures the drop happened before the second Ask, so that Ask meets a lost connection.
    ASSERT_TRUE(dropped.WaitFor(10s));

    EXPECT_EQ(Ask(requestor), 2u) << "answered on a second connection";
    EXPECT_EQ(server.Connections(), 2);
    const auto permissions = OfKind(server.Received(), 4, 3001);
    ASSERT_EQ(permissions.size(), 2u);
    // With this script one log-on sends a single permission record, so the second one is the new
    // log-on on connection 2.
    EXPECT_EQ(permissions[1].connection, 2) << "logged on again";
    const auto requests = OfKind(server.Received(), 5, 4002);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].connection, 2);
}

TEST_F(RequestorTest, SendThatCannotFinishRaisesTimeoutDuringSend)
{
    // The server logs the client on and then stops reading, so a large
    // request fills the socket and its send runs out of time.
    Signal resume;
    // For the log-on, the script blocks in WaitFor after answering, so the server reads nothing
    // more until resume is raised or 20 s pass.
    ScriptedServer server(u"P", [&](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        peer.Send(ScriptedServer::Data(request.id, 0));
        if (request.category == 4)
            resume.WaitFor(20s);
    });
    // A 300 ms send time-out, set through the settings.
    RequestorBase requestor(Settings(u"<sendtimeout>300</sendtimeout>"), m_log);
    tRequestTransferData request(k18, 2, 1004); // a request that carries a list of identifiers
    // All 200000 entries share one identifier; only the record's size matters, so that the send
    // cannot finish while the server is not reading.
    const std::vector<GUID> identifiers(200000, cv::vek::rovo::NewRequestIdentifier());
    request.SetIdentifiers(identifiers.data(), std::int32_t(identifiers.size()));

    const auto error = ErrorOf([&] { requestor.Exchange(3000, request); });
    // Frees the blocked script so the server can close.
    resume.Raise();
    EXPECT_EQ(error.Code(), 180u);
    EXPECT_THAT(Utf8(error.Message()), HasSubstr("): SKCP:     Timeout during send"));
    EXPECT_EQ(OfKind(server.Received(), 4, 3001).size(), 1u) << "the log-on went through";
}

TEST_F(RequestorTest, LostConnectionDuringSendWithBudgetOneCannotConnect)
{
    Signal dropped;
    // Every request is answered and then the connection is dropped.
    ScriptedServer server(u"P", [&](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        peer.Send(ScriptedServer::Data(request.id, 0));
        peer.Drop();
        dropped.Raise();
    });
    RequestorBase requestor(Settings(), m_log);
    // Logs on; the answer to the log-on is followed by the drop.
    requestor.Connect(false, 3);
    ASSERT_TRUE(dropped.WaitFor(10s));

    tRequestTransferData request(k18, 5, 4002);
    cv::krn::ByteBuffer buffer;
    ASSERT_TRUE(request.Serialize(buffer));
    // The request is sent on the dropped connection with a last argument of 1. The expected
    // outcome is error 60 and no connection.
    const auto error = ErrorOf([&] { requestor.SendRequest(buffer, 1000, true, 1); });
    EXPECT_EQ(error.Code(), 60u);
    EXPECT_THAT(Utf8(error.Message()), HasSubstr("): Error: cannot connect to server."));
    EXPECT_FALSE(requestor.IsConnected());
}

TEST_F(RequestorTest, LostLogOnIsRestoredOnceAndTheRequestSentAgainWithANewIdentifier)
{
    int refusals = 1;
    // refusals is captured by reference and decremented only for category-5 requests. With 1, the
    // first request is refused with -65536 and every later one is answered with 5.
    ScriptedServer server(u"P", [&](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        if (request.category == 5 && refusals-- > 0)
            peer.Send(ScriptedServer::Data(request.id, -65536));
        else
            peer.Send(ScriptedServer::Data(request.id, 0, 5));
    });
    RequestorBase requestor(Settings(), m_log);

    EXPECT_EQ(Ask(requestor), 5u);
    EXPECT_TRUE(Logged(u"SKCP:     Got a response from the server, but not logged in correctly"));
    // The refusal led to a second log-on and a resend under a new identifier.
    EXPECT_EQ(OfKind(server.Received(), 4, 3001).size(), 2u);
    const auto requests = OfKind(server.Received(), 5, 4002);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].id, requests[1].id);

    // Two refusals in a row: the requestor logs on again once, and the second refusal surfaces as
    // the error.
    refusals = 2;
    const auto error = ErrorOf([&] { Ask(requestor); });
    EXPECT_THAT(Utf8(error.Message()), HasSubstr("Failed with error code -65536!")) << "one re-log-on only";
}

TEST_F(RequestorTest, BareErrorCodeDuringLogOnBecomesPermissionDenied)
{
    ScriptedServer server(u"P", [](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
        // Every request is answered with status 2 and a text. In the authentication test below,
        // that same answer makes the requestor start a log-on through the client factory.
        peer.Send(ScriptedServer::Data(request.id, 2, 0, u"svc@localhost"));
    });
    // The factory throws a bare error code. Connect must report it as code 77 with "Permission
    // denied!" and stay disconnected.
    RequestorBase requestor(Settings(), m_log, [](const PLUGIN::IConfig &) -> PLUGIN::IKerberosClient * {
        throw DataCache::cErrCodeDa(77);
    });

    const auto error = ErrorOf([&] { requestor.Connect(false, 3); });
    EXPECT_EQ(error.Code(), 77u);
    EXPECT_THAT(Utf8(error.Message()), HasSubstr("ERROR(77): Permission denied!"));
    EXPECT_FALSE(requestor.IsConnected());
}

TEST_F(RequestorTest, ShutdownRequestIsNotAnswered)
{
    ScriptedServer server(u"P", ScriptedServer::Serving(k18, [](const auto &) { return 0u; }));
    RequestorBase requestor(Settings(), m_log);
    // Category 1, code 6. Exchange is expected to fail with 43 rather than return an answer.
    tRequestTransferData request(k18, 1, 6);

    const auto error = ErrorOf([&] { requestor.Exchange(1000, request); });
    EXPECT_EQ(error.Code(), 43u);
    EXPECT_THAT(Utf8(error.Message()), HasSubstr("): Sorvik is no longer connected."));
}

TEST_F(RequestorTest, NobodyListeningForAnInstanceCannotConnect)
{
    // No server is started, and the connect window of 0 makes the attempt fail at once with the
    // comm library's 65.
    testsupport::ScopedEnv connectWindow("CORVANE_COMM_CONNECT_WAIT_MS", "0");
    RequestorBase requestor(Settings(), m_log);
    const auto error = ErrorOf([&] { Ask(requestor); });
    EXPECT_EQ(error.Code(), 65u) << "the comm library's error";
    EXPECT_FALSE(requestor.IsConnected());
}

// A log-on client that hands out numbered tokens.
class ScriptedLogOnClient final : public PLUGIN::IKerberosClient
{
public:
    // tokens is how many tokens the client hands out; finalChecks points at the test's counter,
    // which must outlive the client.
    explicit ScriptedLogOnClient(int tokens, int *finalChecks) : m_tokens(tokens), m_finalChecks(finalChecks) {}

    bool StartAuthentication(const cv::krn::ByteBuffer &last, cv::vek::rovo::CAuthenticationRequestTransferData &record) override
    {
        // Keeps the text of the server's last response, which GetUserName appends after "alice@".
        m_target = tResponseTransferData(last).Text();
        return Next(record);
    }
    bool ContinueAuthentication(const cv::krn::ByteBuffer &, cv::vek::rovo::CAuthenticationRequestTransferData &record) override
    {
        // Once every token is out, the next server answer counts as a final check and the client
        // stops.
        if (m_sent == m_tokens) {
            ++*m_finalChecks;
            return false;
        }
        return Next(record);
    }
    std::u16string GetUserName() override { return u"alice@" + m_target; }

private:
    bool Next(cv::vek::rovo::CAuthenticationRequestTransferData &record)
    {
        // Tokens are single bytes numbered from 1 by the count sent so far: 1, 2, 3.
        const std::uint8_t token[] = {std::uint8_t(++m_sent)};
        record.SetToken(token);
        return true;
    }

    int m_tokens;
    int *m_finalChecks;
    int m_sent = 0;
    std::u16string m_target;
};

// The log-on goes on while both sides have more to say; the client's last
// word ends it even when the server would go on.
TEST_F(RequestorTest, AuthenticationRunsUntilEitherSideHasFinished)
{
    // The server answers status 3 while the received token is below serverDoneAtToken, and 1
    // otherwise; steps is the expected number of 3002 records.
    struct Row
    {
        const char *name;
        int clientTokens;
        std::uint8_t serverDoneAtToken;
        std::size_t steps;
    };
    // Row one sends tokens 1 and 2, each answered with 3, then token 3, answered with 1, which
    // makes three steps. Row two sends token 1, answered with 3, and the client then has none
    // left, which makes one step. In both rows ContinueAuthentication is called once with nothing
    // left to send.
    const Row rows[] = {{"the server answers logged on", 3, 3, 3}, {"the client finishes first", 1, 255, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server(u"P", [&](const ScriptedServer::Request &request, ScriptedServer::Peer &peer) {
            // 3001 asks for authentication under "REALM", 3002 gets an authentication answer
            // carrying byte 9, and anything else gets the value 11.
            if (request.code == 3001)
                peer.Send(ScriptedServer::Data(request.id, 2, 0, u"REALM"));
            else if (request.code == 3002)
                peer.Send(ScriptedServer::Authentication(request.id, request.token.at(0) < row.serverDoneAtToken ? 3 : 1, {9}));
            else
                peer.Send(ScriptedServer::Data(request.id, 0, 11));
        });
        int finalChecks = 0;
        // The factory captures row and finalChecks by reference, so each row's requestor reports
        // into that row's counter.
        RequestorBase requestor(Settings(), m_log, [&](const PLUGIN::IConfig &) -> PLUGIN::IKerberosClient * {
            return new ScriptedLogOnClient(row.clientTokens, &finalChecks);
        });

        EXPECT_EQ(Ask(requestor), 11u);
        const auto steps = OfKind(server.Received(), 4, 3002);
        ASSERT_EQ(steps.size(), row.steps);
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(steps[i].token, std::vector<std::uint8_t>{std::uint8_t(i + 1)});
        EXPECT_EQ(finalChecks, 1) << "the server's last answer is shown to the client";
        // The log-on leaves the config marked logged in, under the user name the client built from
        // the server's text.
        EXPECT_TRUE(m_config->IsLoggedIn());
        EXPECT_EQ(m_config->GetUserName(), u"alice@REALM");
    }
    EXPECT_TRUE(Logged(u"SKCP:     Server requires authentication, starting authentication..."));
    EXPECT_TRUE(Logged(u"SKCP:     Continuing authentication..."));
}

} // namespace
