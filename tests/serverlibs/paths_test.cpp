/*
 * Checks path handling for the server libraries. ProductLibraryPath joins a folder, read from the
 * registry file named by CORVANE_REGISTRY, with a library name. The serverpaths helpers compare,
 * order, trim and join paths. Windows-form paths, those starting with a drive letter or a double
 * backslash, compare ignoring case, and other paths compare exactly. Names with no form of their
 * own take the case rule passed in, which CaseBelow derives from their folder. Each helper is
 * checked for both UTF-16 strings and QString.
 */
#include "krn/nocase.h"
#include "serverlibs/productlibrary.h"
#include "serverlibs/serverpaths.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace cv::vek::rovo::serverlibs {
namespace {

TEST(ProductLibraryPath, RegistryFolderWithItsOwnSeparatorElseTheBareName)
{
    testsupport::TempDir dir;
    const testsupport::ScopedEnv registry("CORVANE_REGISTRY", dir.file("registry.ini").string());
    // Rewrites the registry file before each lookup, so each call sees only the BINDIR it was
    // given. The key is written in lower case but looked up in mixed case, so key matching ignores
    // case.
    const auto pathFor = [&](const std::string &binDir) {
        std::ofstream(dir.file("registry.ini")) << "[software\\corvane\\common\\sorvik]\nBINDIR=" << binDir << "\n";
        return ProductLibraryPath(u"Software\\Corvane\\Common\\Sorvik", u"librovoApi.so");
    };
    EXPECT_EQ(pathFor("/opt/lib"), u"/opt/lib/librovoApi.so");
    // A folder that already ends in a separator does not get a second one.
    EXPECT_EQ(pathFor("/opt/lib/"), u"/opt/lib/librovoApi.so");
    // A backslash folder is joined with a backslash.
    EXPECT_EQ(pathFor("C:\\Sorvik"), u"C:\\Sorvik\\librovoApi.so");
    EXPECT_EQ(pathFor(""), u"librovoApi.so");

    // The registry is read into 2000 bytes: 999 UTF-16 characters and the terminator.
    const std::string longest = "/" + std::string(998, 'x');
    // One slash plus 998 x is 999 characters, which fits. The result adds the separator and the
    // 13-character name: 999 + 14.
    EXPECT_EQ(pathFor(longest).size(), longest.size() + 14);
    // A 1000-character folder would be cut off, so the folder is dropped entirely.
    EXPECT_EQ(pathFor(longest + "x"), u"librovoApi.so") << "a cut-off folder would name another one";
}

TEST(ServerPaths, SeparatorRules)
{
    // Drive paths match ignoring case, and the prefix may end with its own separator.
    EXPECT_TRUE(IsFolderPrefix(u"d:\\data\\", u"D:\\DATA\\a"));
    EXPECT_TRUE(IsFolderPrefix(u"/", u"/data"));
    // The character after the prefix must be a separator, so /data is not a folder of /database.
    EXPECT_FALSE(IsFolderPrefix(u"/data", u"/database"));
    // An empty prefix matches nothing.
    EXPECT_FALSE(IsFolderPrefix(u"", u"/data"));
    EXPECT_TRUE(IsFolderPrefix(u"C:", u"c:\\Data")) << "a bare drive takes the backslash";
    // Only one trailing separator is removed, and a root alone keeps its slash.
    EXPECT_EQ(WithoutTrailingSeparator(u"/data//"), u"/data/");
    EXPECT_EQ(WithoutTrailingSeparator(u"/"), u"/");
    // Both separator kinds count, and a trailing separator is skipped before the last component is
    // taken.
    EXPECT_EQ(LastComponent(u"C:/mixed\\last\\"), u"last");
}

TEST(ServerPaths, PathsOfThisPlatformCompareExactlyWindowsPathsIgnoreCase)
{
    // A colon counts only as part of a leading drive letter. A colon later in the path does not
    // make it Windows form.
    EXPECT_TRUE(IsWindowsFormPath(u"D:"));
    EXPECT_TRUE(IsWindowsFormPath(u"d:/data"));
    EXPECT_TRUE(IsWindowsFormPath(u"\\\\server\\share"));
    EXPECT_FALSE(IsWindowsFormPath(u"/data/Alpha"));
    EXPECT_FALSE(IsWindowsFormPath(u"/data/C:"));

    EXPECT_FALSE(SamePath(u"/data/Alpha", u"/data/alpha"));
    EXPECT_TRUE(SamePath(u"/data/Alpha", u"/data/Alpha"));
    // Case folding also covers non-ASCII letters such as Ä and ä.
    EXPECT_TRUE(SamePath(u"D:\\Data\\\u00c4rger", u"d:\\DATA\\\u00e4rger")) << "in the user's locale";
    EXPECT_FALSE(SamePath(u"D:\\Data", u"D:\\Date"));

    // The folder-prefix test applies the same case rule as SamePath.
    EXPECT_FALSE(IsFolderPrefix(u"/data/Alpha", u"/data/alpha/x"));
    EXPECT_TRUE(IsFolderPrefix(u"/data/Alpha", u"/data/Alpha/x"));
    EXPECT_TRUE(IsFolderPrefix(u"D:\\Data", u"d:\\data\\x"));

    // The page's own strings go straight in.
    EXPECT_FALSE(SamePath(QStringLiteral("/data/Alpha"), QStringLiteral("/data/alpha")));
    EXPECT_TRUE(SamePath(QStringLiteral("D:\\Data"), QStringLiteral("d:\\data")));
    EXPECT_FALSE(IsFolderPrefix(QStringLiteral("/data/Alpha"), QStringLiteral("/data/alpha/x")));
    EXPECT_EQ(ComparePaths(QStringLiteral("D:\\Data"), QStringLiteral("d:\\data")), 0);

    // Names below a folder take the folder's form: "x" alone has none.
    EXPECT_EQ(CaseBelow(u"D:\\Share"), PathCase::Ignored);
    EXPECT_EQ(CaseBelow(QStringLiteral("/data")), PathCase::Exact);
    EXPECT_EQ(ComparePaths(u"x", u"X", PathCase::Ignored), 0);
    EXPECT_GT(ComparePaths(u"x", u"X", PathCase::Exact), 0);
    EXPECT_LT(ComparePaths(u"X", u"y", PathCase::Exact), 0) << "ordered ignoring case";
}

TEST(ServerPaths, PathsSortAsTheUserReadsThemAndFoldersDifferingInCaseStayApart)
{
    // The comparator must stay a strict weak order for std::sort: paths equal ignoring case still
    // compare unequal, with opposite signs each way round.
    std::vector<std::u16string> paths{u"/data/beta", u"/data/alpha", u"/data/Beta", u"/data/Alpha", u"/data/Gamma"};
    std::sort(paths.begin(), paths.end(), [](const auto &a, const auto &b) { return ComparePaths(a, b) < 0; });
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[4], u"/data/Gamma");
    // After sorting, indices 0 and 2 each start a pair that differs only in case, and Gamma comes
    // last.
    for (std::size_t i : {0u, 2u}) {
        EXPECT_TRUE(cv::krn::EqualsNoCase(paths[i], paths[i + 1])) << "case ignored for the order";
        EXPECT_NE(ComparePaths(paths[i], paths[i + 1]), 0) << "yet two folders";
        EXPECT_EQ(ComparePaths(paths[i], paths[i + 1]), -ComparePaths(paths[i + 1], paths[i]));
    }
}

TEST(ServerPaths, TheSameRulesForQString)
{
    EXPECT_EQ(WithoutTrailingSeparator(QStringLiteral("/data//")), QStringLiteral("/data/"));
    EXPECT_EQ(WithoutTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    // A leading separator of either kind is removed.
    EXPECT_EQ(WithoutLeadingSeparator(QStringLiteral("\\a\\b")), QStringLiteral("a\\b"));
    EXPECT_TRUE(IsFolderPrefix(QStringLiteral("d:\\data"), QStringLiteral("D:\\DATA\\a")));
    EXPECT_FALSE(IsFolderPrefix(QStringLiteral("/data"), QStringLiteral("/database")));
    // A drive path takes backslash as its separator even when a slash also appears.
    EXPECT_EQ(SeparatorOf(QStringLiteral("C:\\x/y")), u'\\');
    // Only one separator is kept where the folder and the name meet.
    EXPECT_EQ(JoinPath(QStringLiteral("/data/"), QStringLiteral("/a/b"), u'/'), QStringLiteral("/data/a/b"));
    // An empty folder gives the name alone.
    EXPECT_EQ(JoinPath(QString(), QStringLiteral("a"), u'/'), QStringLiteral("a"));
}

} // namespace
} // namespace cv::vek::rovo::serverlibs
