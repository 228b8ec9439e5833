/*
 * Unit tests for the Config parser and the TaggedText reader of the plugin. A Config is built from
 * tagged text, an optional log and a predicate that decides whether a host is this machine. Most
 * tests use Parse, which injects OnlyThisHost so that no name is ever looked up. The tests cover
 * defaults, element order, the lower query timeout for a remote server, when the engine may start,
 * how flags and numbers are spelled, unclosed elements, version clamping, attribute quoting,
 * content trimming, and the logfile settings that a Config applies to an ILogImp.
 */
#include "dunemere/config.h"
#include "dunemere/taggedtext.h"
#include "krn/osdep/hostinfo.h"
#include "krn/osdep/inifile.h"
#include "krn/osdep/notresolvedexception.h"
#include "log/ilogimp.h"
#include "sorvik/packedversion.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QHostInfo>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using PLUGIN::Config;
using PLUGIN::TaggedText;

// Only "thishost" is this machine; nothing is resolved.
bool OnlyThisHost(std::u16string_view host)
{
    // The comparison is exact, yet the tests still expect "LocalHost" to count as local, so Config
    // does not rely on this predicate alone for that name.
    return host == u"thishost";
}

Config Parse(std::u16string_view text)
{
    // A null log means any logfile element has nowhere to be applied.
    return Config(text, nullptr, OnlyThisHost);
}

TEST(Config, EmptyTextKeepsEveryDefault)
{
    const Config config = Parse(u"");
    EXPECT_EQ(config.GetServer(), u"");
    EXPECT_EQ(config.GetPortName(), u"");
    EXPECT_EQ(config.GetReceiveTimeout(), 20000u);
    // The default query timeout is one more than the default receive timeout, which lets the tests
    // tell the two apart.
    EXPECT_EQ(config.GetQueryTimeout(), 20001u);
    EXPECT_EQ(config.GetSendTimeout(), 8000u);
    // This is the default version value; the version test expects the same value whenever it
    // replaces a version that was set.
    EXPECT_EQ(config.GetServerVersion(), 0x4800000u);
    EXPECT_TRUE(config.GetStartEngine());
    EXPECT_FALSE(config.GetSyncPlugins());
    EXPECT_FALSE(config.GetFileSystemIndexOnly());
    EXPECT_FALSE(config.IsLoggedIn());
    EXPECT_EQ(config.GetUserSid(), u"");
    // No server element: not known to be this machine.
    EXPECT_FALSE(config.IsLocalServer());
}

TEST(Config, ReadsEveryElementInAnyOrder)
{
    const Config config =
        Parse(u"<sendtimeout>100</sendtimeout><portname> P1\t</portname><server>thishost</server>"
              u"<receivetimeout>300</receivetimeout><querytimeout>200</querytimeout>"
              u"<clientidentificationsecretkey>k e y</clientidentificationsecretkey>"
              u"<clientidentificationstring>app</clientidentificationstring><syncplugins>2</syncplugins>"
              u"<fsionly>yes</fsionly>");
    EXPECT_EQ(config.GetServer(), u"thishost");
    // The tab and blank around P1 are trimmed, while the inner blanks of the secret key at 235 are
    // kept.
    EXPECT_EQ(config.GetPortName(), u"P1");
    EXPECT_EQ(config.GetSendTimeout(), 100u);
    EXPECT_EQ(config.GetQueryTimeout(), 200u);
    EXPECT_EQ(config.GetReceiveTimeout(), 300u);
    EXPECT_EQ(config.GetClientIdentificationString(), u"app");
    EXPECT_EQ(config.GetClientIdentificationSecretKey(), u"k e y");
    // syncplugins is set by the value 2, not only by 1.
    EXPECT_TRUE(config.GetSyncPlugins());
    EXPECT_TRUE(config.GetFileSystemIndexOnly());
}

TEST(Config, AnotherMachineLowersTheQueryTimeoutUnlessGiven)
{
    // A server that is not this machine lowers the query timeout from 20001 to 5000, but an
    // explicit querytimeout wins whether it comes before or after the server element.
    EXPECT_EQ(Parse(u"<server>elsewhere</server>").GetQueryTimeout(), 5000u);
    EXPECT_EQ(Parse(u"<querytimeout>30000</querytimeout><server>elsewhere</server>").GetQueryTimeout(), 30000u);
    EXPECT_EQ(Parse(u"<server>elsewhere</server><querytimeout>30000</querytimeout>").GetQueryTimeout(), 30000u);
    EXPECT_EQ(Parse(u"<server>thishost</server>").GetQueryTimeout(), 20001u);
    EXPECT_EQ(Parse(u"<server>LocalHost</server>").GetQueryTimeout(), 20001u);
}

// The foundation's host check over a network layer that knows literals only,
// so that nothing is looked up.
class LiteralsOnly final : public cv::krn::osdep::IHostNetwork
{
public:
    std::u16string LocalHostName() override { return u"thishost"; }
    std::vector<QHostAddress> Resolve(std::u16string_view host) override
    {
        // Only literal addresses parse; any host name gives a null address and throws
        // NotResolvedException, which HostInfo receives in place of a failed lookup.
        const QHostAddress address(QString::fromUtf16(host.data(), static_cast<qsizetype>(host.size())));
        if (address.isNull())
            throw cv::krn::osdep::NotResolvedException();
        return {address};
    }
    // An empty adapter list means no address of this machine is known apart from loopback and the
    // local name.
    std::optional<std::vector<cv::krn::osdep::NetworkAdapter>> Adapters() override { return std::vector<cv::krn::osdep::NetworkAdapter>(); }
};

TEST(Config, TheHostLayerDecidesWhatIsThisMachine)
{
    // HostInfo uses the fake network layer and a default IniFile, so no real interface or name
    // lookup decides the result.
    cv::krn::osdep::HostInfo hosts(std::make_unique<LiteralsOnly>(), cv::krn::osdep::IniFile());
    const auto isLocal = [&](std::u16string_view host) { return hosts.IsLocal(host); };

    // A TEST-NET literal: never contacted.
    const Config remote(u"<server>192.0.2.1</server>", nullptr, isLocal);
    EXPECT_EQ(remote.GetQueryTimeout(), 5000u);
    EXPECT_FALSE(remote.IsLocalServer());
    EXPECT_FALSE(remote.CanStartEngine());

    const Config loopback(u"<server>127.0.0.1</server>", nullptr, isLocal);
    // Loopback is judged to be this machine, so the query timeout keeps its local default and the
    // engine may start.
    EXPECT_EQ(loopback.GetQueryTimeout(), 20001u);
    EXPECT_TRUE(loopback.CanStartEngine());

    // By default the process-wide instance answers; this host's own name
    // is known without a query.
    const QString name = QHostInfo::localHostName();
    const Config own(u"<server>" + name.toStdU16String() + u"</server>");
    EXPECT_TRUE(own.CanStartEngine());
}

TEST(Config, StartingTheEngineNeedsPermissionThisMachineAndNoPortName)
{
    EXPECT_TRUE(Parse(u"<server>localhost</server>").CanStartEngine());
    // Both "NO" and "no" turn off starting the engine, but "false" does not (292).
    EXPECT_FALSE(Parse(u"<server>localhost</server><startengine>NO</startengine>").CanStartEngine());
    EXPECT_FALSE(Parse(u"<server>localhost</server><startengine>no</startengine>").CanStartEngine());
    EXPECT_TRUE(Parse(u"<server>localhost</server><startengine>false</startengine>").CanStartEngine());
    // A port name alone makes the server count as not local, so the engine cannot start even on
    // localhost.
    EXPECT_FALSE(Parse(u"<server>localhost</server><portname>P</portname>").CanStartEngine());
    EXPECT_FALSE(Parse(u"<server>localhost</server><portname>P</portname>").IsLocalServer());
    EXPECT_FALSE(Parse(u"<server>elsewhere</server>").CanStartEngine());
}

TEST(Config, FlagsFollowTheirOwnSpelling)
{
    // fsionly is set only by the exact lowercase "yes".
    EXPECT_FALSE(Parse(u"<fsionly>Yes</fsionly>").GetFileSystemIndexOnly());
    EXPECT_FALSE(Parse(u"<fsionly>YES</fsionly>").GetFileSystemIndexOnly());
    EXPECT_FALSE(Parse(u"<syncplugins>0</syncplugins>").GetSyncPlugins());
    EXPECT_FALSE(Parse(u"<syncplugins>-1</syncplugins>").GetSyncPlugins());
    EXPECT_FALSE(Parse(u"<syncplugins>on</syncplugins>").GetSyncPlugins());
    // "7x" counts as set by its prefix 7, while 0, -1 and "on" do not.
    EXPECT_TRUE(Parse(u"<syncplugins>7x</syncplugins>").GetSyncPlugins());
}

TEST(Config, NumbersTakeTheLongestValidPrefix)
{
    // Send timeouts read decimal only: "12abc" gives 12, "0x10" stops after the 0, and a value too
    // large saturates at 0xFFFFFFFF.
    EXPECT_EQ(Parse(u"<sendtimeout>12abc</sendtimeout>").GetSendTimeout(), 12u);
    EXPECT_EQ(Parse(u"<sendtimeout>abc</sendtimeout>").GetSendTimeout(), 0u);
    EXPECT_EQ(Parse(u"<sendtimeout>0x10</sendtimeout>").GetSendTimeout(), 0u); // decimal only
    EXPECT_EQ(Parse(u"<sendtimeout>99999999999</sendtimeout>").GetSendTimeout(), 0xFFFFFFFFu);
    // With base 0, ReadUnsigned takes 0x as hex and a leading 0 as octal, so "017" gives 15;
    // leading blanks are skipped.
    EXPECT_EQ(PLUGIN::ReadUnsigned(u"0x1F", 0), 31u);
    EXPECT_EQ(PLUGIN::ReadUnsigned(u"017", 0), 15u);
    EXPECT_EQ(PLUGIN::ReadUnsigned(u"  42", 0), 42u);
    EXPECT_EQ(PLUGIN::ReadUnsigned(u"0x", 0), 0u);
    // In base 10, "-1" wraps to 0xFFFFFFFF, while ReadSigned clamps values outside the int32 range
    // to its ends.
    EXPECT_EQ(PLUGIN::ReadUnsigned(u"-1", 10), 0xFFFFFFFFu);
    EXPECT_EQ(PLUGIN::ReadSigned(u"-2147483649", 10), INT32_MIN);
    EXPECT_EQ(PLUGIN::ReadSigned(u"2147483648", 10), INT32_MAX);
}

TEST(Config, AnElementWithoutClosingTagHidesWhatFollows)
{
    // No </portname> follows "P", so the port name stays empty, and sendtimeout and
    // receivetimeout, which lie inside the unclosed element, are never read.
    const Config config = Parse(u"<server>thishost</server><portname>P<sendtimeout>5</sendtimeout>"
                                u"<receivetimeout>7</receivetimeout>");
    EXPECT_EQ(config.GetServer(), u"thishost");
    EXPECT_EQ(config.GetPortName(), u"");
    EXPECT_EQ(config.GetSendTimeout(), 8000u);
    EXPECT_EQ(config.GetReceiveTimeout(), 20000u);

    // Names are case-sensitive; a closing tag of another case does not close.
    EXPECT_EQ(Parse(u"<Server>x</Server><server>y</server>").GetServer(), u"y");
    EXPECT_EQ(Parse(u"<server>x</SERVER><portname>p</portname>").GetPortName(), u"");
}

TEST(Config, VersionsAbove18SettleOn1800)
{
    using sorvik::PackVersion;
    const std::pair<std::uint32_t, std::uint32_t> rows[] = {
        {PackVersion(17, 0, 0), PackVersion(17, 0, 0)}, {PackVersion(19, 0, 0), 0x4800000u},
        {PackVersion(18, 1, 0), 0x4800000u},            {PackVersion(18, 0, 1), 0x4800000u},
        {PackVersion(18, 0, 0, 7096), PackVersion(18, 0, 0, 7096)}, {PackVersion(2, 0, 5), PackVersion(2, 0, 5)},
    };
    // A single Config is reused, so each row checks that SetServerVersion overwrites whatever the
    // row before it kept.
    Config config = Parse(u"");
    for (const auto &[set, kept] : rows) {
        config.SetServerVersion(set);
        // On a failing row the version that was set is printed in hex.
        EXPECT_EQ(config.GetServerVersion(), kept) << std::hex << set;
    }
}

TEST(TaggedText, AttributesMayBeQuoted)
{
    // a is unquoted, b and c keep blanks inside double and single quotes, the tab separates
    // attributes, flag has no value, and f keeps its padding.
    TaggedText text(u"<log a=1 b=\"two words\"\tc='x y' d = e flag f=\" padded \">v</log>");
    const auto element = text.Find(u"log");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->content, u"v");
    const auto &attributes = element->attributes;
    EXPECT_EQ(attributes.at(u"a"), u"1");
    EXPECT_EQ(attributes.at(u"b"), u"two words");
    EXPECT_EQ(attributes.at(u"c"), u"x y");
    EXPECT_EQ(attributes.at(u"flag"), u"");
    EXPECT_EQ(attributes.at(u"f"), u" padded ");
    EXPECT_EQ(attributes.count(u"e"), 1u); // "d = e" splits at the blanks
}

TEST(TaggedText, ContentIsTrimmedOfBlanksAndTabsOnly)
{
    TaggedText text(u"<a> \t x \n</a><b>\r\ny\r\n</b><c></c>");
    // Only blanks and tabs are trimmed at both ends, so the leading " \t " goes but the trailing
    // newline stops the trimming; b keeps its CR LF pairs.
    EXPECT_EQ(text.Find(u"a")->content, u"x \n");
    EXPECT_EQ(text.Find(u"b")->content, u"\r\ny\r\n");
    EXPECT_EQ(text.Find(u"c")->content, u"");
    EXPECT_FALSE(text.Find(u"d"));
    EXPECT_EQ(text.Find(u"a")->content, u"x \n"); // lookups start again at the beginning
}

class ConfigWithLog : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the log is destroyed before dir removes the
    // folder that holds the log file.
    testsupport::TempDir dir; // outlives the log and its file
    cv::util::file::log::ILogImp log;
};

TEST_F(ConfigWithLog, BitmaskEnablesVerbosityAndNamesTheFile)
{
    const std::string file = dir.file("dsa.log").string();
    // The path is widened one char at a time into UTF-16.
    const std::u16string name(file.begin(), file.end());
    const Config config(u"<logfile bitmask=0x20>" + name + u"</logfile>", log);
    EXPECT_EQ(log.GetInfoMask(), 0x20u);
    char16_t stored[512] = {};
    ASSERT_TRUE(log.GetFileName(stored, 512));
    EXPECT_EQ(std::u16string(stored), name);
    // The test expects mask 0x20, which has bit 5 alone set, to let level-5 messages through and
    // level-4 messages not.
    EXPECT_TRUE(log.Info(nullptr, 0, 5));
    EXPECT_FALSE(log.Info(nullptr, 0, 4));
    EXPECT_TRUE(std::filesystem::exists(file)); // the verbosity-5 line went there
}

TEST_F(ConfigWithLog, BitmaskBasesAndOutputFlagsKeepTheSwitch)
{
    log.SwitchOn(0);
    // The quoted '010' is read as octal 8 and "0x1" as hex; because SwitchOn ran first, the
    // additional switch flag stays next to the console flag.
    Config(u"<logfile bitmask='010' outbitmask=\"0x1\"></logfile>", log);
    EXPECT_EQ(log.GetInfoMask(), 8u);
    EXPECT_EQ(log.GetOutputFlags(), cv::util::file::log::kOutputConsole | cv::util::file::log::kOutputAdditionalSwitch);

    log.SwitchOff();
    // After SwitchOff, the output flags read 0 even though outbitmask is 16, and the decimal
    // bitmask 12 is taken as it is.
    Config(u"<logfile bitmask=12 outbitmask=16></logfile>", log);
    EXPECT_EQ(log.GetInfoMask(), 12u);
    EXPECT_EQ(log.GetOutputFlags(), 0u);
}

} // namespace
