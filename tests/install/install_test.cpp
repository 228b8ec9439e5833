// The installed files, used from where `cmake --install` put them.

#include "installrun.h"
#include "krn/osdep/registry.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace installtest;
using namespace hosttest;

// Reads the whole file in binary. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dynamic section's entries of one kind, as readelf shows them.
QStringList DynamicEntries(const fs::path &file, const QString &tag)
{
    // readelf -d prints one dynamic entry per line. The pattern takes the bracketed value after
    // "(TAG)". A line ending "(SONAME) Library soname: [libServerDialogs.so.18]" yields
    // "libServerDialogs.so.18".
    const HostRun run = RunProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), QString::fromStdString(file)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList values;
    const QRegularExpression entry(QStringLiteral("\\(%1\\)\\s.*\\[(.*)\\]").arg(tag));
    for (const QString &line : run.out.split(u'\n')) {
        if (const QRegularExpressionMatch match = entry.match(line); match.hasMatch())
            values << match.captured(1);
    }
    return values;
}

// The install runs once for the whole suite into a temporary prefix. Every test reads that one
// tree, and TearDownTestSuite deletes it.
class Installed : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<testsupport::TempDir>();
        const HostRun run = Install(s_prefix->path());
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

    static fs::path Prefix() { return s_prefix->path(); }
    static fs::path LibDir() { return Prefix() / INSTALL_LIBDIR; }
    static QString Text(const fs::path &file) { return QString::fromStdString(file.string()); }

    static inline std::unique_ptr<testsupport::TempDir> s_prefix;
};

TEST_F(Installed, TheModuleAndItsHeadersForHostsThatLinkOrLoadIt)
{
    const fs::path module = LibDir() / "libServerDialogs.so.18.0.0";
    ASSERT_TRUE(fs::is_regular_file(module));
    // The real file is versioned as 18.0.0 and carries soname .18. The symlink chain runs from .so
    // to .so.18 to .so.18.0.0.
    EXPECT_EQ(DynamicEntries(module, QStringLiteral("SONAME")), QStringList{QStringLiteral("libServerDialogs.so.18")});
    // A RUNPATH of $ORIGIN makes dependencies be looked up beside the library itself.
    EXPECT_EQ(DynamicEntries(module, QStringLiteral("RUNPATH")), QStringList{QStringLiteral("$ORIGIN")});
    EXPECT_EQ(fs::read_symlink(LibDir() / "libServerDialogs.so.18"), "libServerDialogs.so.18.0.0");
    EXPECT_EQ(fs::read_symlink(LibDir() / "libServerDialogs.so"), "libServerDialogs.so.18");

    int headers = 0;
    // Every header in the source include/sorvik must be installed byte for byte. The count must
    // exceed 10, so an empty source folder cannot pass.
    for (const fs::directory_entry &header : fs::directory_iterator(fs::path(SOURCE_DIR) / "include/sorvik")) {
        const fs::path installed = Prefix() / "include/sorvik" / header.path().filename();
        EXPECT_EQ(Bytes(installed), Bytes(header.path())) << installed;
        ++headers;
    }
    EXPECT_GT(headers, 10);
}

TEST_F(Installed, TheRegistryNamesTheInstalledProductLibrariesAndServer)
{
    using namespace cv::krn::osdep;
    // The registry reader is pointed at the installed ini for this scope only.
    const testsupport::ScopedEnv registry("CORVANE_REGISTRY", (Prefix() / "etc/corvane/registry.ini").string());
    // Reads the binDir value under LocalMachine for a key and returns it as a path.
    const auto folder = [](std::u16string_view key) {
        return fs::path(ReadRegistryString(RegistryHive::LocalMachine, key, u"binDir"));
    };
    const fs::path serverApi = folder(u"Software\\Corvane\\Common\\Sorvik");
    const fs::path dataStore = folder(u"Software\\Corvane\\Common\\VEK");
    const fs::path server = folder(u"Software\\Corvane\\Common\\SorvikDesktop");
    EXPECT_EQ(serverApi, LibDir() / "corvane");
    EXPECT_TRUE(fs::is_regular_file(serverApi / "librovoApi.so"));
    EXPECT_TRUE(fs::is_regular_file(serverApi / "librovoCommVelosCompatWrapper.so"));
    EXPECT_TRUE(fs::is_regular_file(dataStore / "libvekex.so"));
    EXPECT_TRUE(fs::is_regular_file(dataStore / "vekex-parselets.xml")) << "the catalogue lies beside its library";
    EXPECT_TRUE(fs::is_regular_file(dataStore / "vekex-icons/csv.png"));
    // Only the owner's execute bit is checked, by masking the permissions.
    EXPECT_EQ(fs::status(server / "Sorvik").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(DynamicEntries(serverApi / "librovoApi.so", QStringLiteral("RUNPATH")),
              QStringList{QStringLiteral("$ORIGIN")});
}

TEST_F(Installed, NoInstalledTextNamesTheBuildOrTheSources)
{
    QDirIterator files(Text(Prefix()), QDir::Files, QDirIterator::Subdirectories);
    int texts = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        // Only .cmake, .pc and .ini files are checked; every other installed file is skipped and
        // not counted.
        if (!file.endsWith(u".cmake") && !file.endsWith(u".pc") && !file.endsWith(u".ini"))
            continue;
        ++texts;
        const QString text = ReadText(file.toStdString());
        EXPECT_FALSE(text.contains(QStringLiteral(BUILD_DIR))) << file.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(SOURCE_DIR))) << file.toStdString();
    }
    EXPECT_GE(texts, 5) << "the CMake package, serverdialogs.pc and the registry";
}

TEST_F(Installed, PkgConfigGivesTheInstalledFolders)
{
    QProcessEnvironment environment = HostEnvironment();
    // With only the installed pkgconfig folder on PKG_CONFIG_PATH, serverdialogs.pc must come from
    // this install.
    environment.insert(QStringLiteral("PKG_CONFIG_PATH"), Text(LibDir() / "pkgconfig"));
    const HostRun run = RunProgram(
        QStringLiteral("pkg-config"),
        {QStringLiteral("--cflags"), QStringLiteral("--libs"), QStringLiteral("serverdialogs")}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(),
              QStringLiteral("-I%1 -L%2 -lServerDialogs").arg(Text(Prefix() / "include"), Text(LibDir())));
    EXPECT_EQ(RunProgram(QStringLiteral("pkg-config"),
                         {QStringLiteral("--modversion"), QStringLiteral("serverdialogs")}, environment)
                  .out.trimmed(),
              QStringLiteral("18.0.0"));
}

TEST_F(Installed, SorvikConfigLoadsTheModuleAndLibrariesInstalledWithIt)
{
    const testsupport::TempDir store;
    QProcessEnvironment environment = HostEnvironment();
    environment.insert(QStringLiteral("CORVANE_REGISTRY"), Text(Prefix() / "etc/corvane/registry.ini"));
    environment.insert(QStringLiteral("CORVANE_SORVIK_STORE"), Text(store.path()));
    // LD_DEBUG=files makes the dynamic loader write a "file=PATH" line to stderr for each library
    // it loads. The checks below therefore see the exact paths used.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const HostRun run =
        RunProgram(Text(Prefix() / "bin/sorvik-config"),
                   {QStringLiteral("--answers"), QStringLiteral("ok"), QStringLiteral("properties")}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("result: 1"))) << run.out.toStdString();
    for (const fs::path &loaded :
         {LibDir() / "libServerDialogs.so.18", LibDir() / "corvane/libvekex.so", LibDir() / "corvane/librovoApi.so"})
        EXPECT_TRUE(run.err.contains(QStringLiteral("file=%1 ").arg(Text(loaded)))) << loaded;
    EXPECT_FALSE(run.err.contains(QStringLiteral("file=" BUILD_DIR)));
}

TEST_F(Installed, TheManualPageIsTheSourceCompressed)
{
    // gzip -dc writes the decompressed page to stdout, which must equal the source page.
    const HostRun run = RunProgram(QStringLiteral("gzip"),
                                   {QStringLiteral("-dc"), Text(Prefix() / "share/man/man1/sorvik-config.1.gz")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, ReadText(fs::path(SOURCE_DIR) / "host/sorvik-config.1"));
}

// A packager installs for /usr below a staging folder: the files name /usr
// and the registry goes to /etc, where the module looks for it.
TEST(InstalledForTheSystem, FilesNameTheFinalFoldersAndTheRegistryLiesInEtc)
{
    const testsupport::TempDir staging;
    // Prefix /usr with DESTDIR set to the staging folder: files land below staging, but their
    // contents name /usr.
    const HostRun run = Install("/usr", staging.path());
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QString registry = ReadText(staging.path() / "etc/corvane/registry.ini");
    EXPECT_TRUE(registry.contains(QStringLiteral("binDir=/usr/" INSTALL_LIBDIR "/corvane\n")))
        << registry.toStdString();
    EXPECT_TRUE(registry.contains(QStringLiteral("binDir=/usr/" INSTALL_LIBEXECDIR "/corvane\n")))
        << registry.toStdString();
    const QString pc = ReadText(staging.path() / "usr" / INSTALL_LIBDIR / "pkgconfig/serverdialogs.pc");
    EXPECT_TRUE(pc.startsWith(QStringLiteral("prefix=/usr\n"))) << pc.toStdString();
    // Neither the registry nor the .pc file may mention the staging folder.
    for (const QString &text : {registry, pc})
        EXPECT_FALSE(text.contains(QString::fromStdString(staging.path().string())));
    // The registry goes to staging/etc and not below the /usr prefix.
    EXPECT_FALSE(fs::exists(staging.path() / "usr/etc"));
}

} // namespace
