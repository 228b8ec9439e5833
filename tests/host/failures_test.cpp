// sorvik-config when something goes wrong, run as a user runs it: every
// failure is told with its reason and an exit status that says what kind
// of failure it was, with and without a display.

#include "hostrun.h"
#include "tests/reference/rovofixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using hosttest::HostRun;
using hosttest::RunHost;

// The user and group id the second-user tests switch to.
constexpr uid_t kNobody = 65534;

// Runs the sorvik-config program as a separate process against the fixture's store and checks its
// exit status, standard output and standard error for each kind of failure.
class HostFailures : public reftest::RovoTest
{
protected:
    struct Change
    {
        const char *name;
        // A null value removes the variable; any other value, an empty one included, sets it.
        QString value; // null: unset
    };

    // Starts from the host test environment and points the runtime and mutex folders into the test
    // folder, so the module's log lands under run; the changes are applied after that in order, so
    // they can override those two.
    QProcessEnvironment Environment(std::initializer_list<Change> changes = {}) const
    {
        QProcessEnvironment environment = hosttest::HostEnvironment();
        environment.insert(QStringLiteral("CORVANE_RUNTIME_DIR"), Path("run"));
        environment.insert(QStringLiteral("CORVANE_MUTEX_DIR"), Path("mutex"));
        for (const Change &change : changes) {
            if (change.value.isNull())
                environment.remove(QLatin1String(change.name));
            else
                environment.insert(QLatin1String(change.name), change.value);
        }
        return environment;
    }
    // Path is File's result as a QString and creates nothing; Folder also makes the folder and its
    // parents first.
    QString Path(const std::string &name) const { return QString::fromStdString(File(name)); }
    QString Folder(const std::string &name) const
    {
        std::filesystem::create_directories(File(name));
        return Path(name);
    }
    void Write(const std::string &name, const std::string &bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        // Makes the parent folders first; binary mode writes the bytes to the file unchanged.
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    void AddAreaData() { AddFolder("data"); }
    void AddFolder(const std::string &name)
    {
        Folder(name);
        auto editor = Editor();
        // Adds the folder as a search area with its relative name as the alias and commits it
        // through the fixture's editor.
        AddArea(editor.get(), Path(name).toStdU16String().c_str(),
                QString::fromStdString(name).toStdU16String().c_str());
        Commit(editor.get());
    }
    // A store folder "shared" the second user may read all the way down, and
    // that user's environment with it and a home of its own.
    QProcessEnvironment SecondUserOfASharedStore()
    {
        // The fixture's folder and shared are opened to others so the second user can pass through
        // them; theirs is handed to that user to hold its home, runtime and mutex folders.
        EXPECT_EQ(::chmod(m_folder.path().c_str(), 0755), 0);
        const QString shared = Folder("shared");
        EXPECT_EQ(::chmod(File("shared").c_str(), 0755), 0);
        const QString theirs = Folder("theirs");
        EXPECT_EQ(::chown(File("theirs").c_str(), kNobody, kNobody), 0);
        return Environment({{"CORVANE_SORVIK_STORE", shared},
                            {"CORVANE_RUNTIME_DIR", theirs + QStringLiteral("/run")},
                            {"CORVANE_MUTEX_DIR", theirs + QStringLiteral("/mutex")},
                            {"HOME", theirs}});
    }
    static void BecomeTheSecondUser()
    {
        // Supplementary groups and the group are dropped before the user id, since after setuid
        // the process could no longer change them; any failure ends the child with status 99.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(99);
    }
    // Why the program cannot be run as the second user here, or nothing: it
    // takes root, and a build below a folder only its owner may enter (a
    // clone in root's home) is out of that user's reach.
    static std::string WhyNoSecondUser()
    {
        if (::geteuid() != 0)
            return "only root can run the program as a second user";
        const std::string program = SORVIK_CONFIG;
        // A forked child becomes the second user and tests whether it may execute the program;
        // only a normal exit with status 0 counts as reachable.
        const pid_t child = ::fork();
        if (child == 0) {
            BecomeTheSecondUser();
            ::_exit(::access(program.c_str(), X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        // A failed fork or wait, a signal, status 99 from the switch or 1 from access all give
        // this reason.
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the second user cannot reach " + program + " (a folder above it is closed to others)";
        return {};
    }
    // The module's log, as text.
    QString Log() const
    {
        QFile log(Path("run/ServerDialogs.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = log.readAll();
        // The log is read as UTF-16 text; bytes.size() / 2 drops a trailing odd byte, and a log
        // that cannot be opened gives an empty string.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
};

TEST_F(HostFailures, AConfigurationThatCannotBeReadShowsTheErrorPanelAndSaysWhy)
{
    // The files the cases use: a store file that is no database, a plain file where the store's
    // parent folder should be, garbage.ini, which gives no binDir, and a registry whose two binDir
    // values name the path empty, where no library is.
    Write("garbage/local.sorvikdb", std::string(4096, '\x5A'));
    Write("plain", "a file where a folder should be");
    Write("garbage.ini", "\x01\x02[[[=\xFF\n");
    Write("nolibraries.ini", "[Software\\Corvane\\Common\\Sorvik]\nbinDir=" + File("empty") +
                                 "\n[Software\\Corvane\\Common\\VEK]\nbinDir=" + File("empty") + "\n");
    struct Case
    {
        const char *name;
        Change change;
        QString connection;
        int code;
        QString reason;
    };
    // Each case sets one variable or passes a connection string, and gives the error code and
    // reason expected on standard error and in the log.
    const Case cases[] = {
        {"registry missing",
         {"CORVANE_REGISTRY", Path("none.ini")},
         {},
         -1006,
         QStringLiteral("the registry file \"%1\" does not exist").arg(Path("none.ini"))},
        {"registry garbage",
         {"CORVANE_REGISTRY", Path("garbage.ini")},
         {},
         -1006,
         QStringLiteral("gives no folder for libvekex.so (value binDir of [Software\\Corvane\\Common\\VEK])")},
        {"registry without the libraries",
         {"CORVANE_REGISTRY", Path("nolibraries.ini")},
         {},
         -1006,
         Path("empty") + QStringLiteral("/libvekex.so: cannot open shared object file")},
        {"store garbage",
         {"CORVANE_SORVIK_STORE", Path("garbage")},
         {},
         -21007,
         QStringLiteral("the Sorvik store %1/local.sorvikdb: file is not a database").arg(Path("garbage"))},
        {"store unwritable",
         {"CORVANE_SORVIK_STORE", Path("plain/store")},
         {},
         -21006,
         QStringLiteral("the store folder %1/store cannot be created").arg(Path("plain"))},
        {"connection malformed",
         {"UNUSED", {}},
         QStringLiteral("<PortName>Main"),
         -21005,
         QStringLiteral("<PortName> has no end tag")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList connection;
        // Only the malformed-connection case passes --connection; its change merely removes a
        // variable nothing reads.
        if (!c.connection.isEmpty())
            connection = {QStringLiteral("--connection"), c.connection};
        const QString code = QString::number(c.code);

        // The properties dialog shows its error panel and is answered with ok: exit 4, a
        // transcript that starts with the panel's title and text and ends with result 1, and the
        // code and reason on standard error and in the log.
        HostRun run = RunHost(connection + QStringList{"--answers", "ok", "properties"}, Environment({c.change}));
        EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("modal: Configure My Sorvik | Error while reading the Sorvik "
                                                      "configuration. Try to restart the Sorvik.")))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith(QStringLiteral("result: 1\n"))) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("sorvik-config: the Sorvik configuration cannot be read; the "
                                                      "dialog showed its error panel (error %1): ")
                                           .arg(code)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        EXPECT_TRUE(Log().contains(c.reason)) << "the module's log has it too";

        // The same failure met by a search-area change instead of a dialog exits with 3 and
        // reports the code and reason without a panel.
        run = RunHost(connection + QStringList{"--answers", "ok", "exclude", Path("data/x")}, Environment({c.change}));
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("sorvik-config: error %1: ").arg(code))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    }
}

TEST_F(HostFailures, TheOptimizeDialogWithoutARunningServerShowsItsErrorPanelAndSaysWhy)
{
    Write("garbage/local.sorvikdb", std::string(4096, '\x5A'));
    // The default store is used here and no server runs, so the panel names the stopped server and
    // standard error carries no error code; the damaged store is only used by the second run.
    HostRun run = RunHost({"--answers", "ok", "optimize"}, Environment());
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("modal: Optimize Custom Properties for My Sorvik | An error has "
                                                  "occurred while reading the Sorvik configuration. Try to restart "
                                                  "the Sorvik. The Sorvik's server is not running")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("result: 1\n"))) << run.out.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("sorvik-config: the Sorvik configuration cannot be read; the dialog showed its "
                                      "error panel: the Sorvik's server is not running\n"));

    // With the damaged store the panel is shown again, and the store's error code appears.
    run = RunHost({"--answers", "ok", "optimize"}, Environment({{"CORVANE_SORVIK_STORE", Path("garbage")}}));
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("(error -21007)"))) << run.err.toStdString();
}

TEST_F(HostFailures, RefusedSearchAreaChangesSayWhy)
{
    AddAreaData();
    // Excluding a folder outside every area and excluding the area itself are both refused with
    // exit 3, each with its own error code.
    HostRun run = RunHost({"--answers", "ok", "exclude", Path("elsewhere")}, Environment());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, QStringLiteral("sorvik-config: error -21003: the excluded folder %1 lies in no search area\n")
                           .arg(Path("elsewhere")));
    run = RunHost({"--answers", "ok", "exclude", Path("data")}, Environment());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("sorvik-config: error -21004: %1 ").arg(Path("data"))))
        << run.err.toStdString();
    // A cancelled question exits with 1; removing a path that is neither an area nor an exclusion
    // exits with 3.
    run = RunHost({"--answers", "cancel", "remove", Path("data")}, Environment());
    EXPECT_EQ(run.exitCode, 1) << "declined by the user";
    run = RunHost({"remove", Path("nowhere")}, Environment());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(
        run.err,
        QStringLiteral("sorvik-config: \"%1\" is neither a search area nor an excluded folder\n").arg(Path("nowhere")));
}

TEST_F(HostFailures, WithoutADisplayUsageAndQuestionsEndAtOnce)
{
    // The null values remove the platform and display variables, so Qt finds no display.
    const QProcessEnvironment headless =
        Environment({{"QT_QPA_PLATFORM", {}}, {"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}});
    // Help and usage errors need no display: help exits 0 with the usage on standard output, and
    // an unknown subcommand or an option after the subcommand exits 2.
    HostRun run = RunHost({"--help"}, headless);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: sorvik-config"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    run = RunHost({"frobnicate"}, headless);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("sorvik-config: unknown subcommand: frobnicate\nusage: ")))
        << run.err.toStdString();
    run = RunHost({"add-area", "--answers", "ok"}, headless);
    EXPECT_EQ(run.exitCode, 2) << "options come before the subcommand";

    // Unanswered, the dialog cannot be shown: the transcript still lists it with answer none and
    // result 2, the program exits with 3, and no area is added.
    run = RunHost({"add-area", Folder("data")}, headless);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, QStringLiteral("modal: Add Search Area | \nanswer: none\nresult: 2\n"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("\"Add Search Area\" cannot be shown: there is no display")))
        << run.err.toStdString();
    EXPECT_TRUE(Areas().empty());

    // With an answer given, the same add runs without a display and adds the area.
    run = RunHost({"--answers", "ok", "add-area", Path("data")}, headless);
    EXPECT_EQ(run.exitCode, 0) << "answered, it needs no display" << run.err.toStdString();
    EXPECT_EQ(Areas().size(), 1u);
}

TEST_F(HostFailures, EveryWindowIsShownWithItsTextAnsweredOrNot)
{
    AddAreaData();
    // The single ok answers the Add dialog; the box that follows, for a folder inside the area
    // data, finds no answer left, is still listed with its text, and the program exits with 3.
    const HostRun run = RunHost({"--answers", "ok", "add-area", Folder("data/inner")}, Environment());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("modal: Add Search Area | \nanswer: ok\n"
                                                  "modal: Incorrect parameter value. | The specified folder is in the "
                                                  "search area data.\nanswer: none\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("no answer left for \"Incorrect parameter value.\" (The specified "
                                                "folder is in the search area data.)")))
        << run.err.toStdString();
}

TEST_F(HostFailures, QtSaysNothingAUserCannotActOnAndMakesNoRuntimeFolderOfItsOwn)
{
    // Unsetting XDG_RUNTIME_DIR and pointing TMPDIR at an empty folder checks that nothing is
    // printed to standard error and nothing is created there.
    const HostRun run =
        RunHost({"--answers", "ok", "properties"}, Environment({{"XDG_RUNTIME_DIR", {}}, {"TMPDIR", Folder("tmp")}}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(QDir(Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "no runtime-<user> folder of Qt's";
}

TEST_F(HostFailures, HelpCoversSubcommandsConnectionStatisticsStatusesAndRecovery)
{
    const HostRun run = RunHost({"--help"}, Environment());
    EXPECT_EQ(run.exitCode, 0);
    // Each phrase is checked on its own, so a missing one is named in the failure.
    for (const char *part :
         {"Options come before the subcommand", "add-area [PATH]", "edit-area PATH", "exclude PATH", "remove PATH",
          "properties", "reset", "optimize", "stats [--portname NAME]", "--secretkey-file FILE", "<PortName>Lab</PortName>",
          "files: N (GetElementCount 8)", "channels: N (GetElementCount 32)", "idle time (60 s",
          "Exit status: 0 done or OK", "4 the properties or optimize dialog showed its error",
          "A damaged store is never overwritten", "CORVANE_QT_DEBUG"})
        EXPECT_TRUE(run.out.contains(QLatin1String(part))) << part;
}

TEST_F(HostFailures, AStoreTheUserMayOnlyReadIsShownButNotChanged)
{
    // Skipped, with the reason, unless the process is root and the second user can reach the
    // program.
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    const QProcessEnvironment environment = SecondUserOfASharedStore();
    const QString shared = Path("shared");
    const QString data = Folder("data");
    // The test process, as its own user, creates the shared store by adding an area; every entry
    // is then made readable but not writable by others, and theirs closed to all but its owner.
    ASSERT_EQ(RunHost({"--answers", "ok", "add-area", data}, Environment({{"CORVANE_SORVIK_STORE", shared}})).exitCode,
              0);
    for (const auto &entry : std::filesystem::directory_iterator(File("shared")))
        ASSERT_EQ(::chmod(entry.path().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(File("theirs").c_str(), 0700), 0);

    // With BecomeTheSecondUser handed to RunHost, the program runs as the second user, who may
    // only read the store: the pages still show, without an error panel.
    HostRun run = RunHost({"--answers", "ok", "properties"}, environment, {}, BecomeTheSecondUser);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("modal: Configure My Sorvik | \n"))) << "the pages, no error panel";

    // A change by that user is refused with exit 3, error -21006 and a message that the store may
    // only be read.
    run = RunHost({"--answers", "ok", "exclude", data + QStringLiteral("/tmp")}, environment, {}, BecomeTheSecondUser);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err,
              QStringLiteral("sorvik-config: error -21006: the Sorvik store %1/local.sorvikdb may only be read "
                             "by this user: it can be viewed, not changed\n")
                  .arg(shared));
}

// The migration of an older store writes; a user who may only read it is
// told so instead of a failed write.
TEST_F(HostFailures, AnOlderStoreTheUserMayOnlyReadIsRefusedWithTheReason)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    const QProcessEnvironment environment = SecondUserOfASharedStore();
    // The store at ROVO_STORE_V1, which the expected message gives as version 1, is put in the
    // shared folder and made read-only to others; its migration would have to write, so the
    // properties run ends with exit 4 and that reason.
    std::filesystem::copy_file(ROVO_STORE_V1, File("shared/local.sorvikdb"));
    ASSERT_EQ(::chmod(File("shared/local.sorvikdb").c_str(), 0644), 0);
    const HostRun run = RunHost({"--answers", "ok", "properties"}, environment, {}, BecomeTheSecondUser);
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("has version 1 and may only be read by this user")))
        << run.err.toStdString();
}

} // namespace
