/*
 * Exercises the Kerberos test realm, the acceptor and the SID log-on check. testsupport::KdcRealm
 * starts a KDC with its own folder, keytab, credentials cache and environment variables, and tears
 * all of them down when it goes out of scope. KerberosAcceptor steps through a token exchange
 * against a keytab and a service principal. AcceptSidLogOn maps a UTF-16LE SID token to a local
 * account name. Realm tests build a realm inside a scope, then check what it set up and what its
 * destruction left behind. Acceptor and SID checks match failures by substrings of the error text.
 */
#include "reference/kerberosaccept/kerberosacceptor.h"
#include "reference/kerberosaccept/sidlogon.h"
#include "support/kdcrealm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#if defined(__SANITIZE_ADDRESS__)
// Defined under GCC's AddressSanitizer macro or Clang's address_sanitizer feature; only then is
// LeakSanitizer's interface included and called.
#define SORVIK_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVIK_LSAN 1
#endif
#endif
#ifdef SORVIK_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace {

using cv::vek::rovo::kerberos::AcceptSidLogOn;
using cv::vek::rovo::kerberos::KerberosAcceptor;
using Outcome = KerberosAcceptor::Outcome;
using testing::HasSubstr;

// Each code unit becomes two bytes, low byte first, with no terminator and no byte-order mark:
// u"S-" gives 0x53 0x00 0x2D 0x00.
std::vector<std::uint8_t> Utf16Le(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(std::uint8_t(unit & 0xFF));
        bytes.push_back(std::uint8_t(unit >> 8));
    }
    return bytes;
}

// MIT krb5 1.20 loses a copy of the desired name when gss_acquire_cred_from
// fails; that is the library's, not ours.
class LibraryLeaksIgnored final
{
public:
#ifdef SORVIK_LSAN
    // While the guard lives, allocations are not reported as leaks; the destructor turns reporting
    // back on. Copying is deleted so that one disable pairs with exactly one enable.
    LibraryLeaksIgnored() { __lsan_disable(); }
    ~LibraryLeaksIgnored() { __lsan_enable(); }
#else
    // Without a leak sanitizer the guard does nothing and needs no destructor.
    LibraryLeaksIgnored() {}
#endif
    LibraryLeaksIgnored(const LibraryLeaksIgnored &) = delete;
    LibraryLeaksIgnored &operator=(const LibraryLeaksIgnored &) = delete;
};

// Returns nullopt for an unset variable, so a comparison can tell unset apart from set to an empty
// string.
std::optional<std::string> Env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(KdcRealm, StartsQuicklyAndLeavesNothingBehind)
{
    // Captured before the realm exists, so the end of the test can show that the realm put
    // KRB5CCNAME back, even if that means unset again.
    const auto before = Env("KRB5CCNAME");
    // Folder and KDC pid are kept outside the inner scope so they can still be checked after the
    // realm's destructor has run.
    std::filesystem::path folder;
    pid_t kdc = -1;
    // Timing covers both the realm's construction and its destruction.
    const auto start = std::chrono::steady_clock::now();
    {
        testsupport::KdcRealm realm;
        folder = realm.Folder();
        kdc = realm.KdcPid();
        EXPECT_GT(kdc, 0);
        EXPECT_TRUE(std::filesystem::exists(realm.KeytabPath()));
        EXPECT_TRUE(std::filesystem::exists(realm.CcachePath()));
        EXPECT_EQ(Env("KRB5CCNAME"), "FILE:" + realm.CcachePath().string());
        // Exactly five variables are set; each one must be in the process environment and point
        // into the realm's folder.
        EXPECT_EQ(realm.Variables().size(), 5u);
        for (const auto &[name, value] : realm.Variables()) {
            EXPECT_EQ(Env(name.c_str()), value) << name;
            // A "FILE:" prefix (5 characters), as in KRB5CCNAME's value, is stripped before the
            // path is compared with the folder.
            const std::string path = value.starts_with("FILE:") ? value.substr(5) : value;
            EXPECT_TRUE(path.starts_with(folder.string())) << name;
        }
        std::ifstream krb5conf(folder / "krb5.conf");
        const std::string config((std::istreambuf_iterator<char>(krb5conf)), {});
        // The generated krb5.conf must name the loopback KDC on the port the realm chose.
        EXPECT_THAT(config, HasSubstr("kdc = 127.0.0.1:" + std::to_string(realm.KdcPort())));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Start-up and teardown together must stay under five seconds.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Reaped, not only signalled: no zombie, no process.
    EXPECT_EQ(::kill(kdc, 0), -1);
    // Signal 0 only probes for the process; ESRCH means the pid no longer exists at all.
    EXPECT_EQ(errno, ESRCH);
    // The variable is back to its value before the realm, or unset again.
    EXPECT_EQ(Env("KRB5CCNAME"), before);
}

TEST(KdcRealm, MissingToolIsReportedWithWhereToGetIt)
{
    try {
        // An unknown tool name must throw, and the message must point at the setup script.
        testsupport::KdcRealm::FindTool("sorvik-no-such-kerberos-tool");
        ADD_FAILURE() << "found";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("run scripts/setup"));
    }
    // A non-empty path means the KDC binary was found.
    EXPECT_FALSE(testsupport::KdcRealm::FindTool("krb5kdc").empty()) << "CI must have the KDC";
}

TEST(KdcRealm, TwoRealmsRunSideBySideOnTheirOwnPorts)
{
    testsupport::KdcRealm first;
    const int firstPort = first.KdcPort();
    // The second realm is built while the first still runs, so it must pick a different port.
    testsupport::KdcRealm second;
    EXPECT_NE(second.KdcPort(), firstPort);
    // The later realm's environment wins while both live.
    EXPECT_EQ(Env("KRB5_CONFIG"), (second.Folder() / "krb5.conf").string());
}

TEST(KerberosAcceptor, RefusesAPrincipalWithoutKeyInTheKeytab)
{
    testsupport::KdcRealm realm;
    // Declared after the realm, so leak reporting is on again before the realm is destroyed; it
    // covers both failing constructions below.
    LibraryLeaksIgnored failingAcquisitions;
    try {
        // The keytab holds no key for the other principal, so construction throws with the
        // principal's name and a minor status text.
        KerberosAcceptor acceptor(realm.KeytabPath().string(), realm.OtherServicePrincipal());
        FAIL() << "an acceptor without key was made";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(realm.OtherServicePrincipal()));
        EXPECT_THAT(error.what(), HasSubstr("minor"));
    }
    // A keytab file that does not exist also makes construction throw.
    EXPECT_THROW(KerberosAcceptor((realm.Folder() / "missing.keytab").string(), realm.ServicePrincipal()),
                 std::runtime_error);
}

TEST(KerberosAcceptor, GarbageEndsTheExchange)
{
    testsupport::KdcRealm realm;
    KerberosAcceptor acceptor(realm.KeytabPath().string(), realm.ServicePrincipal());
    EXPECT_EQ(acceptor.ServicePrincipal(), realm.ServicePrincipal());
    // Bytes the acceptor cannot take as a token; the first Step fails with a major status text.
    const std::vector<std::uint8_t> garbage{0x60, 0x03, 0x06, 0x01, 0x00};
    const auto refused = acceptor.Step(garbage);
    EXPECT_EQ(refused.outcome, Outcome::Failed);
    EXPECT_THAT(refused.error, HasSubstr("major"));
    // After a failure the exchange is not retried: a further Step only reports that it already
    // ended.
    const auto again = acceptor.Step(garbage);
    EXPECT_EQ(again.outcome, Outcome::Failed);
    EXPECT_THAT(again.error, HasSubstr("already ended"));

    KerberosAcceptor fresh(realm.KeytabPath().string(), realm.ServicePrincipal());
    // An empty token fails on a fresh acceptor as well and leaves no client name.
    EXPECT_EQ(fresh.Step({}).outcome, Outcome::Failed);
    EXPECT_TRUE(fresh.ClientName().empty());
}

TEST(SidLogOn, AcceptsLocalAccountsOnly)
{
    // uid 0 names an account on every system; the uid running the tests may not.
    const auto accepted = AcceptSidLogOn(Utf16Le(u"S-1-22-1-0"));
    EXPECT_TRUE(accepted.accepted) << accepted.error;
    // The SID is handed back as given, and the account is looked up from its uid part.
    EXPECT_EQ(accepted.sid, u"S-1-22-1-0");
    EXPECT_EQ(accepted.account, u"root");

    // A well-known SID is accepted with the account name SYSTEM.
    const auto system = AcceptSidLogOn(Utf16Le(u"S-1-5-18"));
    EXPECT_TRUE(system.accepted);
    EXPECT_EQ(system.account, u"SYSTEM");

    // Each row pairs a token with the substring its error must contain; the same text is printed
    // when a row is wrongly accepted.
    const struct
    {
        std::vector<std::uint8_t> token;
        const char *why;
    } refused[] = {
        {{}, "empty"},
        {{'S', 0, '-'}, "odd length"},
        {Utf16Le(std::u16string(cv::vek::rovo::kerberos::kMaxSidUnits + 1, u'1')), "longer than any SID"},
        {Utf16Le(u"S-1-5-21-1-2-3-500"), "no local account"},
        {Utf16Le(u"S-1-22-1-01"), "no local account"},
    };
    for (const auto &row : refused) {
        const auto result = AcceptSidLogOn(row.token);
        EXPECT_FALSE(result.accepted) << row.why;
        EXPECT_THAT(result.error, HasSubstr(row.why));
        // A refused token never leaves an account name behind.
        EXPECT_TRUE(result.account.empty());
    }
}

} // namespace
