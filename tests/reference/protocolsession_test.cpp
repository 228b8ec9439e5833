/*
 * Drives ProtocolSession directly with serialized request bytes and no socket in between. Handle
 * returns the response bytes, or nothing for a malformed record, the case these tests treat as
 * dropping the connection. The fixture wires one ServerContext from default ServerOptions, an
 * IndexStatus over a temporary folder and a counter of logged-on users. Members are initialised in
 * declaration order, so the folder exists before the index status and the context before the
 * session that uses it. Options are changed before the first request so the session sees them.
 */
#include "dunemere/authenticationrequesttransferdata.h"
#include "dunemere/requesttransferdata.h"
#include "dunemere/responsetransferauthentication.h"
#include "dunemere/responsetransferdata.h"
#include "reference/server/protocolsession.h"
#include "sorvik/packedversion.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

using namespace sorvik::server;
using sorvik::PackVersion;
using cv::krn::ByteBuffer;
using cv::vek::rovo::CAuthenticationRequestTransferData;
using cv::vek::rovo::tRequestTransferData;
using cv::vek::rovo::tResponseTransferAuthentication;
using cv::vek::rovo::tResponseTransferData;

ByteBuffer Bytes(const cv::vek::rovo::CRequestTransferDataBase &request)
{
    // A failed Serialize is reported, but the buffer is still returned so the test can go on.
    ByteBuffer out;
    EXPECT_TRUE(request.Serialize(out));
    return out;
}

class ProtocolSessionTest : public ::testing::Test
{
protected:
    tResponseTransferData Send(const tRequestTransferData &request)
    {
        // Every well-formed request is expected to get a response.
        auto response = m_session.Handle(Bytes(request).bytes());
        EXPECT_TRUE(response.has_value());
        return tResponseTransferData(*response);
    }
    tRequestTransferData Permission(std::uint32_t version = PackVersion(18, 0, 0))
    {
        // Version 18.0.0 unless given, with two empty parameters: the log-on request as these
        // tests build it.
        tRequestTransferData request(version, 4, 3001);
        request.AppendParameter({});
        request.AppendParameter({});
        return request;
    }

    testsupport::TempDir m_dir;
    ServerOptions m_options;
    IndexStatus m_status{QString::fromStdString(m_dir.path().string())};
    // Counts accepted log-ons; the session raises it when one succeeds.
    std::atomic<std::uint32_t> m_users{0};
    ServerContext m_context{m_options, m_status, m_users, {}};
    ProtocolSession m_session{m_context};
};

TEST_F(ProtocolSessionTest, RequestsBeforeLogOnAreRefusedAndWrongVersionsAnsweredWithTheServers)
{
    // Before any log-on, requests are refused.
    EXPECT_EQ(Send(tRequestTransferData(PackVersion(18, 0, 0), 5, 4002)).Status(), kStatusNotLoggedOn);

    // An older client is refused, and the response's value carries the server's own version,
    // 18.0.0.
    const auto refused = Send(Permission(PackVersion(17, 0, 0)));
    EXPECT_EQ(refused.Status(), kStatusIncompatibleVersion);
    EXPECT_EQ(refused.Value(), PackVersion(18, 0, 0));
    EXPECT_FALSE(m_session.IsLoggedOn());

    EXPECT_EQ(Send(Permission()).Status(), kStatusAccepted);
    // The accepted log-on is counted once.
    EXPECT_EQ(m_users.load(), 1u);
    tRequestTransferData count(PackVersion(17, 0, 0), 5, 4002);
    count.Arguments()[2] = 8;
    EXPECT_EQ(Send(count).Status(), kStatusAccepted) << "older requests are served after the log-on";
    // An unknown request code is answered, not dropped.
    EXPECT_EQ(Send(tRequestTransferData(PackVersion(18, 0, 0), 5, 4004)).Status(), kStatusUnknownRequest);
}

TEST_F(ProtocolSessionTest, MalformedRecordsDropTheConnection)
{
    // Four bytes cannot hold a record, and a valid log-on one byte short is also refused without a
    // response.
    EXPECT_FALSE(m_session.Handle(ByteBuffer("tiny", 4).bytes()));
    ByteBuffer truncated = Bytes(Permission());
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(m_session.Handle(truncated.bytes()));
}

TEST_F(ProtocolSessionTest, SidLogOnNeedsAnAccount)
{
    // With authentication required, a log-on is answered with a request for a token instead of
    // acceptance.
    m_options.requireAuthentication = true;
    const auto asked = Send(Permission());
    EXPECT_EQ(asked.Status(), kStatusAuthenticationRequired);

    auto step = [&](const std::u16string &sid) {
        CAuthenticationRequestTransferData request(PackVersion(18, 0, 0));
        std::vector<std::uint8_t> token;
        // The SID as UTF-16LE, low byte first.
        for (char16_t unit : sid) {
            token.push_back(std::uint8_t(unit));
            token.push_back(std::uint8_t(unit >> 8));
        }
        request.SetToken(token);
        return tResponseTransferAuthentication(*m_session.Handle(Bytes(request).bytes()));
    };
    // A SID without a local account is refused and leaves the session logged out.
    EXPECT_EQ(step(u"S-1-5-21-1-2-3-4").Status(), kStatusClientRefused);
    EXPECT_FALSE(m_session.IsLoggedOn());

    // A fresh log-on request starts the exchange again before the second attempt.
    Send(Permission());
    // uid 0 names an account on every system; the uid running the tests may not.
    EXPECT_EQ(step(u"S-1-22-1-0").Status(), kStatusLoggedOn);
    EXPECT_TRUE(m_session.IsLoggedOn());
    EXPECT_FALSE(m_session.ClientName().empty());
}

} // namespace
