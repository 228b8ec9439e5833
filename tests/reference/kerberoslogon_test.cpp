/*
 * Runs the reference server with Kerberos against a testsupport::KdcRealm and logs on through
 * RequestorBase over the port name K. The fixture's realm is constructed first, so its keytab,
 * credentials cache and environment exist before StartKerberized launches the server and before
 * any client connects. A successful log-on leaves the user principal's name in the shared Config.
 * A refused one surfaces from Connect as DataCache::ToIntMsgDa, whose message LogOnError returns
 * for substring checks. Extra server flags redirect the client's target or skip mutual
 * authentication, and a client factory swaps in a SID client.
 */
#include "serverfixture.h"

#include "dunemere/config.h"
#include "dunemere/directstoreaccess.h"
#include "dunemere/kerberosclientsid.h"
#include "dunemere/requestorbase.h"
#include "dunemere/tointmsgda.h"
#include "log/ilogimp.h"
#include "support/kdcrealm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>


namespace {

using cv::vek::rovo::RequestorBase;
using namespace cv::vek::rovo::dunemere;
using testsupport::KdcRealm;
using ::testing::HasSubstr;

// Evaluated during static initialisation, so the registry is installed before any test runs; the
// bool only gives the call a place to happen.
[[maybe_unused]] const bool g_registry = (reftest::InstallServerRegistry(), true);

std::string Utf8(const std::u16string &text)
{
    // Converts through QString from UTF-16 to UTF-8, so a name can be compared with the realm's
    // std::string principals.
    return QString::fromStdU16String(text).toStdString();
}

class KerberosLogOnTest : public reftest::ServerTest
{
protected:
    std::unique_ptr<testsupport::SorvikProcess> StartKerberized(std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments{"--portname", "K", "--keytab", m_realm.KeytabPath().string(), "--principal",
                                           KdcRealm::kServiceName};
        // Extra flags go after the fixed keytab and principal arguments.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // The server's output goes to server.out, which the first test reads back.
        return Start(arguments, "K", m_dir.file("server.out"));
    }
    // The message of the protocol error a log-on raises.
    std::string LogOnError(PLUGIN::Config &config)
    {
        RequestorBase requestor(config, m_log);
        try {
            requestor.Connect(false, 3);
        } catch (const DataCache::ToIntMsgDa &error) {
            // Every refused log-on here arrives with code 181 and leaves the requestor
            // disconnected.
            EXPECT_EQ(error.Code(), 181u);
            EXPECT_FALSE(requestor.IsConnected());
            return Utf8(error.Message());
        }
        // If Connect did not throw, a failure is recorded and empty text is returned, so the
        // caller's substring check fails as well.
        ADD_FAILURE() << "logged on";
        return {};
    }

    KdcRealm m_realm;
    cv::util::file::log::ILogImp m_log;
    // The port name K matches the --portname the server is started with.
    PLUGIN::Config m_config{u"<server>localhost</server><portname>K</portname>"};
};

TEST_F(KerberosLogOnTest, MutualLogOnThenStatisticsAndBothSidesKnowTheUser)
{
    auto server = StartKerberized();
    RequestorBase requestor(m_config, m_log);
    requestor.Connect(false, 3);
    EXPECT_TRUE(m_config.IsLoggedIn());
    // The client records the realm's user principal as the user name.
    EXPECT_EQ(Utf8(m_config.GetUserName()), m_realm.UserPrincipal());

    // A further store request over the same port must be answered once the log-on is done.
    auto *access = CreateDirectStoreAccess(u"K", 0);
    EXPECT_EQ(access->GetElementCount(8), 0u) << "a category-5 request after the log-on";
    // Drops the reference CreateDirectStoreAccess handed out.
    access->Release();
    // The server's own output names the same principal, so both sides agree on the user.
    EXPECT_THAT(reftest::FileText(m_dir.file("server.out")), HasSubstr("logged on: " + m_realm.UserPrincipal()));
}

TEST_F(KerberosLogOnTest, NoCredentialsCacheFailsTheLogOn)
{
    auto server = StartKerberized();
    // Credentials are destroyed after the server has started and before the connect, so only the
    // client lacks a ticket.
    m_realm.DestroyCredentials();
    EXPECT_THAT(LogOnError(m_config), HasSubstr("KerberosClient Error: Authentication failed 'NO_CREDENTIALS'."));
}

TEST_F(KerberosLogOnTest, TargetingAnotherServicePrincipalFailsWithItsName)
{
    // The server tells the client to target a principal other than its own, and the client's error
    // names the mismatch.
    auto server = StartKerberized({"--client-target", m_realm.OtherServicePrincipal()});
    EXPECT_THAT(LogOnError(m_config), HasSubstr("KerberosClient Error: Authentication failed 'WRONG_PRINCIPAL'."));
}

TEST_F(KerberosLogOnTest, ServerSkippingMutualAuthenticationIsNotTrusted)
{
    auto server = StartKerberized({"--skip-mutual-authentication"});
    EXPECT_THAT(LogOnError(m_config), HasSubstr("KerberosClient Error: no mutual authentication."));
    // The refused server leaves the config logged out.
    EXPECT_FALSE(m_config.IsLoggedIn());
}

TEST_F(KerberosLogOnTest, SidLogOnIsAcceptedForALocalAccountInOneStep)
{
    auto server = StartKerberized();
    // uid 0 names an account on every system; the uid running the tests may not.
    RequestorBase requestor(m_config, m_log,
                            [](const PLUGIN::IConfig &) { return new PLUGIN::CKerberosClientSID(u"S-1-22-1-0"); });
    // The factory hands the requestor a SID client in place of the default one; a local account's
    // SID logs on without further steps and gives a user name.
    requestor.Connect(false, 3);
    EXPECT_TRUE(m_config.IsLoggedIn());
    EXPECT_FALSE(m_config.GetUserName().empty());

    RequestorBase unknown(m_config, m_log, [](const PLUGIN::IConfig &) {
        return new PLUGIN::CKerberosClientSID(u"S-1-5-21-1-2-3-500");
    });
    // A SID with no local account makes Connect throw.
    EXPECT_THROW(unknown.Connect(false, 3), DataCache::ToIntMsgDa);
}

} // namespace
