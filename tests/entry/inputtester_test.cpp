/*
 * Checks what the input tester answers for paths and aliases against seeded search areas, and how
 * it reads an area policy written straight into the store's database. Each answer is shown as a
 * result code followed by the alias the tester wrote back.
 */
#include "entry/inputtester.h"
#include "referencesorvik.h"

#include <sqlite3.h>

namespace cv::vek::rovo::testing {
namespace {

TEST_F(ReferenceSorvik, InputTesterAnswersFromTheSearchAreas)
{
    Seed({{u"/data/a", u"/mnt/a", u"A"}, {u"/srv", u"/mnt/srv", u"Srv"}});
    const auto config = Open();
    CServerDialogsInputTester tester(config.view, config.editor);
    // The alias starts as "-", so "0 -" means the tester left it untouched; client picks the
    // client-path check instead of the server-path one.
    const auto test = [&](bool client, std::u16string_view path) {
        krn::WString alias(u"-");
        const std::int32_t result = client ? tester.TestClientPath(krn::WString(path), alias)
                                           : tester.TestPath(krn::WString(path), alias);
        return std::to_string(result) + " " + Narrow(alias);
    };
    // 1 for an area's exact path, 2 for a path inside one, 0 for none; "/data/ab" below shows that
    // a shared string prefix is not containment.
    EXPECT_EQ(test(false, u"/data/a"), "1 A");
    EXPECT_EQ(test(false, u"/data/a/sub"), "2 A");
    EXPECT_EQ(test(false, u"/DATA/A/sub"), "0 -") << "another folder on this platform";
    EXPECT_EQ(test(false, u"/data/A"), "0 -");
    EXPECT_EQ(test(true, u"/MNT/srv/x"), "0 -");
    // -1 when the path holds areas, answered with the first seeded area's alias.
    EXPECT_EQ(test(false, u"/"), "-1 A") << "the first area in order answers";
    EXPECT_EQ(test(false, u"/data/ab"), "0 -");
    EXPECT_EQ(test(true, u"/mnt/srv/x"), "2 Srv");
    EXPECT_EQ(test(true, u"/srv"), "0 -");
    EXPECT_TRUE(tester.IsAliasInUse(krn::WString(u"srv"))) << "aliases are names, not paths";
    EXPECT_FALSE(tester.IsAliasInUse(krn::WString(u"Sr")));

    // A Windows-style area, whose paths match regardless of case, unlike the POSIX ones above.
    Seed({{u"D:\\Data", u"\\\\host\\Data", u"Win"}});
    EXPECT_EQ(test(false, u"d:\\DATA"), "1 Win") << "a Windows server's paths ignore case";
    EXPECT_EQ(test(true, u"\\\\HOST\\data\\x"), "2 Win");

    // Administrators keep the policy in the store itself.
    sqlite3 *db = nullptr;
    // The policy row goes into the store file directly, outside the tester, so the tester has to
    // read it from the store.
    ASSERT_EQ(sqlite3_open((m_store.path() / "local.sorvikdb").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "INSERT INTO area_policy(prefix) VALUES ('/etc')", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const krn::WString etc(u"/etc/x");
    // A path under the policy prefix gives 4; one outside it gives 0.
    EXPECT_EQ(tester.CheckPathAllowed(etc, etc, krn::WString(u"x")), 4) << "asked as a search area, not an exclusion";
    EXPECT_EQ(tester.CheckPathAllowed(krn::WString(u"/var"), krn::WString(u"/var"), krn::WString(u"v")), 0);
}

} // namespace
} // namespace cv::vek::rovo::testing
