// sorvik-config run as a separate process, end to end with the reference
// libraries: the store is seeded and read back here, the program answers
// its modal windows through --answers.

#include "hostrun.h"
#include "tests/reference/rovofixture.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace {

using hosttest::HostRun;
using hosttest::RunHost;
using reftest::RovoTest;

// Runs sorvik-config against the store that the RovoTest fixture seeds and reads. Folder creates
// the paths that the areas need.
class HostProgram : public RovoTest
{
protected:
    // Builds real directories under the fixture's folder, in a "tree" subfolder.
    // create_directories does nothing for a path that already exists, so Folder may be called
    // again for the same path.
    std::string Folder(const std::string &relative)
    {
        const std::filesystem::path path = m_folder.path() / "tree" / relative;
        std::filesystem::create_directories(path);
        return path.string();
    }
    // fromStdString reads the bytes as UTF-8, so non-ASCII paths reach the store as proper UTF-16.
    static std::u16string U16(const std::string &text) { return QString::fromStdString(text).toStdU16String(); }
};

TEST_F(HostProgram, AddAreaMergesTheAreasInsideIt)
{
    // Seeds two areas, a and b, inside data, with tmp excluded inside a. Adding data itself must
    // merge a and b into one area.
    const std::string data = Folder("data"), a = Folder("data/a"), tmp = Folder("data/a/tmp"), b = Folder("data/b");
    {
        // The editor lives in its own scope and is committed and released before the child process
        // opens the store.
        auto editor = Editor();
        AddArea(editor.get(), U16(a).c_str(), u"a");
        AddExcluded(editor.get(), U16(tmp).c_str(), u"tmp");
        AddArea(editor.get(), U16(b).c_str(), u"b");
        Commit(editor.get());
    }
    // "ok,ok" answers two modal windows in order: the Add Search Area dialog, then the Information
    // box about contained areas.
    const HostRun run = RunHost({QStringLiteral("--answers"), QStringLiteral("ok,ok"), QStringLiteral("add-area"),
                             QString::fromStdString(data)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("modal: Add Search Area | \nanswer: ok"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("modal: Information | The specified path contains search areas.")));
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("result: 1\n")));
    // An area row is "path|path|name", and an exclusion is indented by two spaces. Both old areas
    // are gone, the tmp exclusion stays, and it now belongs to data.
    EXPECT_EQ(Areas(), (std::vector<std::string>{data + "|" + data + "|data", "  " + tmp}));

    // Exclude a folder of the new area, then remove that exclusion again (without a question).
    const std::string cache = data + "/b/cache";
    HostRun exclude = RunHost({QStringLiteral("--answers"), QStringLiteral("ok"), QStringLiteral("exclude"),
                           QString::fromStdString(cache)});
    EXPECT_EQ(exclude.exitCode, 0) << exclude.err.toStdString();
    EXPECT_TRUE(exclude.out.contains(QStringLiteral("modal: Warning | If you exclude a folder")));
    EXPECT_EQ(Areas(), (std::vector<std::string>{data + "|" + data + "|data", "  " + tmp, "  " + cache}));
    // An empty answers list suits a step that must raise no modal window.
    const HostRun remove = RunHost({QStringLiteral("--answers"), QString(), QStringLiteral("remove"),
                                QString::fromStdString(cache)});
    EXPECT_EQ(remove.exitCode, 0) << remove.err.toStdString();
    EXPECT_FALSE(remove.out.contains(QStringLiteral("modal:"))) << "an excluded folder goes unasked";
    EXPECT_EQ(Areas(), (std::vector<std::string>{data + "|" + data + "|data", "  " + tmp}));
}

TEST_F(HostProgram, DecliningAndFailuresAreReported)
{
    // A connection that cannot be opened: declining the question must not get that far.
    const QString broken = QStringLiteral("<Name>unclosed");
    // Answering cancel ends the run with result 2 and exit code 1 before the broken connection is
    // opened, so stderr has no error.
    HostRun run = RunHost({QStringLiteral("--connection"), broken, QStringLiteral("--answers"), QStringLiteral("cancel"),
                       QStringLiteral("exclude"), QStringLiteral("/data/x")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("answer: cancel\nresult: 2\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("error"))) << run.err.toStdString();

    // Answering ok reaches the connection. The library's -21005 is printed, and the exit code is
    // 3.
    run = RunHost({QStringLiteral("--connection"), broken, QStringLiteral("--answers"), QStringLiteral("ok"),
                   QStringLiteral("exclude"), QStringLiteral("/data/x")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("error -21005"))) << run.err.toStdString();

    // With no modal window asked, the result 3 goes to stdout, and the reason goes to stderr with
    // the program's prefix.
    run = RunHost({QStringLiteral("edit-area"), QStringLiteral("/not/an/area")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, QStringLiteral("result: 3\n"));
    EXPECT_EQ(run.err, QStringLiteral("sorvik-config: \"/not/an/area\" is not a search area\n"));

    // An answer other than ok or cancel, or a missing PATH, is a usage error with exit code 2.
    run = RunHost({QStringLiteral("--answers"), QStringLiteral("maybe"), QStringLiteral("remove"), QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 2);
    run = RunHost({QStringLiteral("exclude")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("usage: exclude PATH")));
}

TEST_F(HostProgram, ResetRunsTheResetDialogAndItsQuestion)
{
    // Cancelling the reset dialog gives result 2 and exit code 1, and no warning follows.
    HostRun run = RunHost({QStringLiteral("--answers"), QStringLiteral("cancel"), QStringLiteral("reset")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("modal: Reset My Sorvik | \nanswer: cancel\nresult: 2\n"));

    // The first ok accepts the reset dialog and the second confirms the re-indexing warning,
    // giving result 1 and exit code 0.
    run = RunHost({QStringLiteral("--answers"), QStringLiteral("ok,ok"), QStringLiteral("reset")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("modal: Reset My Sorvik | \nanswer: ok\nmodal: Warning | The files "
                                                  "must be re-indexed before they can be returned in a search.")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("answer: ok\nresult: 1\n")));
}

TEST_F(HostProgram, LanguageChoosesTheDialogsLanguage)
{
    // Three answers: ok to the German reset dialog, then cancel twice. Any cancel makes exit code
    // 1.
    HostRun run = RunHost({QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("--answers"),
                           QStringLiteral("ok,cancel,cancel"), QStringLiteral("reset")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("modal: Mein Sorvik zur\u00fccksetzen | \nanswer: ok\n"
                                                  "modal: Warnung | Die Dateien m\u00fcssen neu indiziert werden")))
        << run.out.toStdString();

    // An unknown language code is not an error; the dialogs fall back to English.
    run = RunHost({QStringLiteral("--language"), QStringLiteral("xx"), QStringLiteral("--answers"),
                   QStringLiteral("cancel"), QStringLiteral("reset")});
    EXPECT_EQ(run.out, QStringLiteral("modal: Reset My Sorvik | \nanswer: cancel\nresult: 2\n"))
        << "English where the module has no translation";

    run = RunHost({QStringLiteral("--language")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--language needs a value"))) << run.err.toStdString();
}

// A plain test, not the fixture, so it sets up its own temporary store before the program starts.
TEST(HostScreenshots, EveryDialogIsRenderedReadably)
{
    // The dialogs show a store of the test's own, never the user's.
    const testsupport::TempDir store;
    const testsupport::ScopedEnv storeFolder("CORVANE_SORVIK_STORE", store.path().string());
    const QString folder = QStringLiteral(SORVIK_SCREENSHOT_DIR);
    // The folder is emptied first, so pictures left from an earlier run cannot pass the checks.
    QDir(folder).removeRecursively();
    const HostRun run = RunHost({QStringLiteral("--screenshots"), folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char *name : {"add-search-area.png", "add-search-area-resized.png", "edit-search-area.png",
                             "triggers-none.png", "triggers-data-file-changes.png", "box-contains-search-areas.png",
                             "box-exclude-folder.png", "properties-indexer.png", "properties-indexer-hourly.png",
                             "properties-indexer-daily.png", "properties-indexer-weekly.png",
                             "properties-indexer-never.png", "properties-advanced.png", "reset.png",
                             "reset-without-file-resets.png"}) {
        const QImage image(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 200) << name;
        EXPECT_GE(image.height(), 60) << name;
        // Every second pixel in both directions is sampled. A 200×60 picture gives 100×30 = 3000
        // samples, and more than 16 distinct colours are required.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 16) << name << ": text and controls, not an empty window";
    }
    // The same pictures at 144 and 192 dpi, in as many more pixels.
    const QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")});
    // The named list is a minimum. The folder may hold more pictures, and every one of them is
    // checked at the larger resolutions below.
    ASSERT_GE(pictures.size(), 20);
    // Each dpi has a subfolder with the same picture names, scaled by dpi/96. A 400×100 picture
    // must be about 600×150 at 144 dpi and 800×200 at 192. Width may differ by 1 pixel and height
    // by 2.
    for (const auto &[dpi, scale] : {std::pair{144, 1.5}, std::pair{192, 2.0}}) {
        const QDir scaled(QDir(folder).filePath(QString::number(dpi)));
        EXPECT_EQ(scaled.entryList({QStringLiteral("*.png")}), pictures) << dpi;
        for (const QString &name : pictures) {
            const QImage normal(QDir(folder).filePath(name));
            const QImage large(scaled.filePath(name));
            EXPECT_NEAR(large.width(), normal.width() * scale, 1) << dpi << " " << name.toStdString();
            EXPECT_NEAR(large.height(), normal.height() * scale, 2) << dpi << " " << name.toStdString();
        }
    }
}

TEST(HostScreenshots, DpiGoesWithScreenshotsAndTakesTheThreeResolutions)
{
    // --dpi takes only 96, 144 or 192 and is accepted only with --screenshots; either misuse exits
    // with code 2.
    HostRun run = RunHost({QStringLiteral("--dpi"), QStringLiteral("120"), QStringLiteral("--screenshots"),
                           QStringLiteral("unused")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--dpi takes 96, 144 or 192, not 120"))) << run.err.toStdString();
    run = RunHost({QStringLiteral("--dpi"), QStringLiteral("144"), QStringLiteral("properties")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--dpi goes with --screenshots"))) << run.err.toStdString();
}

} // namespace
