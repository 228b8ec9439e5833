/*
 * Tests for the plugin's Kerberos clients, run against a test KDC realm and a reference GSS
 * acceptor. CKerberosClient starts with StartAuthentication, which takes a serialised permission
 * answer naming the target and writes the first token into the record. ContinueAuthentication then
 * takes each serialised step answer, made of a status and a token, and returns whether more steps
 * follow. Failures raise ToIntMsgDa with code 181 and a message that holds the name
 * KerberosFailureName gives. CKerberosClientSID sends its SID as a single token. Clients are
 * released through Release instead of delete.
 */
#include "dunemere/authenticationrequesttransferdata.h"
#include "dunemere/kerberosclient.h"
#include "dunemere/kerberosclientsid.h"
#include "dunemere/kerberosstatus.h"
#include "dunemere/responsetransferauthentication.h"
#include "dunemere/responsetransferdata.h"
#include "dunemere/tointmsgda.h"
#include "krn/utf.h"
#include "reference/kerberosaccept/kerberosacceptor.h"
#include "support/kdcrealm.h"

#include <gmock/gmock.h>
#include <gssapi/gssapi.h>
#include <gtest/gtest.h>
#include <krb5/krb5.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using cv::krn::ByteBuffer;
using cv::krn::ToUtf8;
using cv::vek::rovo::CAuthenticationRequestTransferData;
using cv::vek::rovo::kerberos::KerberosAcceptor;
using Outcome = KerberosAcceptor::Outcome;
using PLUGIN::CKerberosClient;
using PLUGIN::CKerberosClientSID;
using testing::MatchesRegex;

// The requestor holds the one reference and releases it.
template<typename Client>
struct Releaser
{
    // Lets unique_ptr call Release in place of delete when the test ends.
    void operator()(Client *client) const { client->Release(); }
};
template<typename Client>
using ClientPtr = std::unique_ptr<Client, Releaser<Client>>;

ByteBuffer PermissionAnswer(const std::string &target)
{
    ByteBuffer buffer;
    // A serialisation failure is reported, but the buffer is still returned so the test can go on.
    EXPECT_TRUE(cv::vek::rovo::tResponseTransferData(GUID{}, 2, 0, cv::krn::ToUtf16(target)).Serialize(buffer));
    return buffer;
}

ByteBuffer StepAnswer(std::int32_t status, const std::vector<std::uint8_t> &token)
{
    ByteBuffer buffer;
    // The status is what ContinueAuthentication reads; Exchange uses 1 for complete and 3 for a
    // step that continues.
    EXPECT_TRUE(cv::vek::rovo::tResponseTransferAuthentication(GUID{}, status, token).Serialize(buffer));
    return buffer;
}

// The message of the error the call raises, as UTF-8; empty when none.
template<typename Call>
std::string ErrorOf(Call &&call)
{
    try {
        // An exception of any other type passes through and fails the test in gtest.
        call();
    } catch (const DataCache::ToIntMsgDa &error) {
        EXPECT_EQ(error.Code(), 181u);
        return ToUtf8(error.Message());
    }
    ADD_FAILURE() << "no DataCache::ToIntMsgDa raised";
    // Returning an empty string makes the caller's regex matcher fail as well.
    return {};
}

std::string AuthenticationFailed(const std::string &name)
{
    return "^KerberosClient\\([0-9]+\\): ERROR\\(181\\): KerberosClient Error: Authentication failed '" + name +
           "'\\.$";
}

const char *const kNoMutualAuthentication =
    "^KerberosClient\\([0-9]+\\): ERROR\\(181\\): KerberosClient Error: no mutual authentication\\.$";

TEST(KerberosFailureName, MapsStatusesOntoTheLogOnErrorNames)
{
    const struct
    {
        OM_uint32 major;
        // Signed, because the krb5 error constants are signed; the loop casts each one to the
        // unsigned minor status.
        std::int32_t minor;
        std::u16string_view name;
    } table[] = {
        {GSS_S_NO_CRED, 0, u"NO_CREDENTIALS"},
        {GSS_S_CREDENTIALS_EXPIRED, 0, u"NO_CREDENTIALS"},
        {GSS_S_BAD_NAME, 0, u"TARGET_UNKNOWN"},
        {GSS_S_BAD_NAMETYPE, 0, u"TARGET_UNKNOWN"},
        {GSS_S_DEFECTIVE_TOKEN, 0, u"INVALID_TOKEN"},
        {GSS_S_BAD_SIG, 0, u"INVALID_TOKEN"},
        {GSS_S_NO_CONTEXT, 0, u"INVALID_HANDLE"},
        {GSS_S_CALL_INACCESSIBLE_READ | GSS_S_FAILURE, 0, u"INTERNAL_ERROR"},
        {GSS_S_FAILURE, KRB5KDC_ERR_S_PRINCIPAL_UNKNOWN, u"TARGET_UNKNOWN"},
        {GSS_S_FAILURE, KRB5KRB_AP_WRONG_PRINC, u"WRONG_PRINCIPAL"},
        {GSS_S_FAILURE, KRB5_KT_NOTFOUND, u"WRONG_PRINCIPAL"},
        {GSS_S_FAILURE, KRB5_KDC_UNREACH, u"NO_AUTHENTICATING_AUTHORITY"},
        {GSS_S_FAILURE, KRB5KRB_AP_ERR_TKT_EXPIRED, u"NO_CREDENTIALS"},
        {GSS_S_FAILURE, KRB5KDC_ERR_CLIENT_REVOKED, u"LOGON_DENIED"},
        {GSS_S_FAILURE, KRB5KRB_AP_ERR_MODIFIED, u"INVALID_TOKEN"},
        {GSS_S_FAILURE, 12345, u"unknown errror"},
        {GSS_S_CONTEXT_EXPIRED, 0, u"unknown errror"},
    };
    // Each failing row prints its major and minor status. Routine errors such as GSS_S_FAILURE are
    // mapped by their minor code. A calling error next to GSS_S_FAILURE gives INTERNAL_ERROR.
    // Anything unmapped gives the table's fallback name.
    for (const auto &row : table)
        EXPECT_EQ(PLUGIN::KerberosFailureName(row.major, std::uint32_t(row.minor)), row.name)
            << row.major << " " << row.minor;
}

class KerberosLogOn : public testing::Test
{
protected:
    // Runs the exchange as the requestor does, until a side ends it.
    void Exchange(CKerberosClient &client, KerberosAcceptor &acceptor, const std::string &target)
    {
        CAuthenticationRequestTransferData record;
        ASSERT_TRUE(client.StartAuthentication(PermissionAnswer(target), record));
        // At most five rounds are allowed; an exchange that has not completed by then fails the
        // test at 540.
        for (int step = 0; step < 5; ++step) {
            const auto answer = acceptor.Step(record.Token());
            ASSERT_NE(answer.outcome, Outcome::Failed) << answer.error;
            // The acceptor's Complete is sent as status 1 and every other outcome as 3, with the
            // acceptor's token.
            const std::int32_t status = answer.outcome == Outcome::Complete ? 1 : 3;
            const bool more = client.ContinueAuthentication(StepAnswer(status, answer.token), record);
            if (answer.outcome == Outcome::Complete) {
                // Once the server has completed, the client must report that it has nothing more
                // to send; before that it must ask to continue.
                EXPECT_FALSE(more);
                return;
            }
            ASSERT_TRUE(more);
        }
        FAIL() << "the exchange did not end";
    }

    KerberosAcceptor Acceptor() { return {m_realm.KeytabPath().string(), m_realm.ServicePrincipal()}; }

    // A new realm is made for each test; tests that need no ticket destroy the credentials first,
    // so the realm starts with the user holding one.
    testsupport::KdcRealm m_realm;
};

TEST_F(KerberosLogOn, MutualAuthenticationNamesBothSides)
{
    // Both the short service name and the full principal are tried as the acceptor's target.
    for (const std::string &target : {std::string(testsupport::KdcRealm::kServiceName), m_realm.ServicePrincipal()}) {
        SCOPED_TRACE(target);
        ClientPtr<CKerberosClient> client(new CKerberosClient);
        KerberosAcceptor acceptor(m_realm.KeytabPath().string(), target);
        Exchange(*client, acceptor, acceptor.ServicePrincipal());
        EXPECT_EQ(acceptor.ClientName(), m_realm.UserPrincipal());
        // After mutual authentication the client reports the same principal that the acceptor
        // authenticated.
        EXPECT_EQ(ToUtf8(client->GetUserName()), m_realm.UserPrincipal());
        // Done from the client's side: nothing more to send.
        CAuthenticationRequestTransferData record;
        EXPECT_FALSE(client->ContinueAuthentication(StepAnswer(1, {}), record));
    }
}

TEST_F(KerberosLogOn, UserWithoutTicketCacheGetsNoCredentialsAtTheFirstStep)
{
    m_realm.DestroyCredentials();
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    // Without a ticket cache there is no user name, and the failure comes at the very first step
    // with no token written.
    EXPECT_EQ(client->GetUserName(), u"");
    CAuthenticationRequestTransferData record;
    EXPECT_THAT(ErrorOf([&] { client->StartAuthentication(PermissionAnswer(m_realm.ServicePrincipal()), record); }),
                MatchesRegex(AuthenticationFailed("NO_CREDENTIALS")));
    EXPECT_TRUE(record.Token().empty());
}

TEST_F(KerberosLogOn, ExpiredTicketMeansNoCredentials)
{
    // A ticket with a one-second lifetime; the sleep of more than two seconds makes sure it has
    // expired despite the one-second resolution.
    m_realm.Kinit(m_realm.UserPrincipal(), m_realm.UserPassword(), true, "1s");
    // The ticket's end time has one-second resolution.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    CAuthenticationRequestTransferData record;
    EXPECT_THAT(ErrorOf([&] { client->StartAuthentication(PermissionAnswer(m_realm.ServicePrincipal()), record); }),
                MatchesRegex(AuthenticationFailed("NO_CREDENTIALS")));
}

TEST_F(KerberosLogOn, TicketObtainedAfterConstructionIsUsed)
{
    m_realm.DestroyCredentials();
    // The client is built before any ticket exists, so this test shows that the cache is read when
    // the exchange starts, not when the client is built.
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    m_realm.Kinit(m_realm.UserPrincipal(), m_realm.UserPassword());
    KerberosAcceptor acceptor = Acceptor();
    Exchange(*client, acceptor, m_realm.ServicePrincipal());
    EXPECT_EQ(acceptor.ClientName(), m_realm.UserPrincipal());
}

TEST_F(KerberosLogOn, ServiceUnknownToTheKdcIsAnUnknownTarget)
{
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    CAuthenticationRequestTransferData record;
    // One client is reused: an unknown principal and an empty target both fail as TARGET_UNKNOWN,
    // and the first failure does not block the second try.
    for (const std::string &target : {std::string("nosuch@localhost"), std::string("")}) {
        EXPECT_THAT(ErrorOf([&] { client->StartAuthentication(PermissionAnswer(target), record); }),
                    MatchesRegex(AuthenticationFailed("TARGET_UNKNOWN")))
            << target;
    }
}

TEST_F(KerberosLogOn, ClientTargetingAnotherServiceIsRefusedOnBothSides)
{
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    KerberosAcceptor acceptor = Acceptor();
    CAuthenticationRequestTransferData record;
    // The client asks for a ticket to another service, which the acceptor's keytab cannot decrypt.
    ASSERT_TRUE(client->StartAuthentication(PermissionAnswer(m_realm.OtherServicePrincipal()), record));
    const auto answer = acceptor.Step(record.Token());
    ASSERT_EQ(answer.outcome, Outcome::Failed);
    EXPECT_THAT(answer.error, testing::HasSubstr("minor"));
    EXPECT_TRUE(acceptor.ClientName().empty());
    // The acceptor's error token tells the client why.
    ASSERT_FALSE(answer.token.empty());
    // The acceptor's error token is passed back with status 3, and the client maps it to
    // WRONG_PRINCIPAL.
    EXPECT_THAT(ErrorOf([&] { client->ContinueAuthentication(StepAnswer(3, answer.token), record); }),
                MatchesRegex(AuthenticationFailed("WRONG_PRINCIPAL")));
}

TEST_F(KerberosLogOn, ServerSkippingMutualAuthenticationIsCaught)
{
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    CAuthenticationRequestTransferData record;
    ASSERT_TRUE(client->StartAuthentication(PermissionAnswer(m_realm.ServicePrincipal()), record));
    // Status 1 without the server's token: complete for the server, not for us.
    EXPECT_THAT(ErrorOf([&] { client->ContinueAuthentication(StepAnswer(1, {}), record); }),
                MatchesRegex(kNoMutualAuthentication));
}

TEST_F(KerberosLogOn, ForgedOrMalformedServerAnswersAreInvalidTokens)
{
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    CAuthenticationRequestTransferData record;
    ASSERT_TRUE(client->StartAuthentication(PermissionAnswer(m_realm.ServicePrincipal()), record));
    // Only the first 26 bytes of the serialised answer are kept, so deserialising it fails.
    const ByteBuffer truncated(StepAnswer(3, {1, 2, 3}).data(), 26);
    EXPECT_THAT(ErrorOf([&] { client->ContinueAuthentication(truncated, record); }),
                MatchesRegex(AuthenticationFailed("INVALID_TOKEN")));
    // A well-formed answer whose token the client's security context rejects.
    EXPECT_THAT(ErrorOf([&] { client->ContinueAuthentication(StepAnswer(3, {0x6f, 0x03, 0x01, 0x02, 0x03}), record); }),
                MatchesRegex(AuthenticationFailed("INVALID_TOKEN")));
    // A token one byte over kMaxTokenSize is refused before it reaches GSS.
    const std::vector<std::uint8_t> oversized(CKerberosClient::kMaxTokenSize + 1, 0x60);
    EXPECT_THAT(ErrorOf([&] { client->ContinueAuthentication(StepAnswer(3, oversized), record); }),
                MatchesRegex(AuthenticationFailed("INVALID_TOKEN")));
}

TEST_F(KerberosLogOn, TicketWithoutDelegationIsRefusedByTheAcceptor)
{
    // The false argument gets a ticket without delegation; the client still starts, and it is the
    // acceptor that refuses.
    m_realm.Kinit(m_realm.UserPrincipal(), m_realm.UserPassword(), false);
    ClientPtr<CKerberosClient> client(new CKerberosClient);
    KerberosAcceptor acceptor = Acceptor();
    CAuthenticationRequestTransferData record;
    ASSERT_TRUE(client->StartAuthentication(PermissionAnswer(m_realm.ServicePrincipal()), record));
    const auto answer = acceptor.Step(record.Token());
    EXPECT_EQ(answer.outcome, Outcome::Failed);
    EXPECT_THAT(answer.error, testing::HasSubstr("delegation"));
    EXPECT_TRUE(acceptor.ClientName().empty());
}

TEST(KerberosClientSID, PresentsTheSidOnceAsUtf16LittleEndian)
{
    ClientPtr<CKerberosClientSID> client(new CKerberosClientSID(u"S-1-5-\u00e9"));
    CAuthenticationRequestTransferData record;
    EXPECT_TRUE(client->StartAuthentication(ByteBuffer(), record));
    // Each UTF-16 code unit is sent low byte first, so é becomes 0xe9 0, and there is no
    // terminator.
    EXPECT_EQ(record.Token(), (std::vector<std::uint8_t>{'S', 0, '-', 0, '1', 0, '-', 0, '5', 0, '-', 0, 0xe9, 0}));
    // The SID is sent once; the next step reports that nothing more follows.
    EXPECT_FALSE(client->ContinueAuthentication(ByteBuffer(), record));
}

TEST(KerberosClientSID, EmptySidIsRefused)
{
    try {
        // The constructor itself throws, so the object lives on the stack and Release is never
        // needed.
        CKerberosClientSID client(u"");
        FAIL() << "an empty SID was taken";
    } catch (const DataCache::ToIntMsgDa &error) {
        EXPECT_EQ(error.Code(), 181u);
        EXPECT_THAT(ToUtf8(error.Message()),
                    MatchesRegex("^KerberosClientSID\\([0-9]+\\): ERROR\\(181\\): KerberosClientSID Error: SID empty$"));
    }
}

TEST(KerberosClientSID, UserNameIsTheLocalAccountOfTheSid)
{
    // uid 0 is named on every system; the uid running the tests may not be.
    ClientPtr<CKerberosClientSID> client(new CKerberosClientSID(u"S-1-22-1-0"));
    EXPECT_EQ(client->GetUserName(), u"root");
    ClientPtr<CKerberosClientSID> foreign(new CKerberosClientSID(u"S-1-5-21-1-2-3-500"));
    // A SID that is not of the local-account form has no user name.
    EXPECT_EQ(foreign->GetUserName(), u"");
}

} // namespace
