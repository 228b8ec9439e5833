// The reference server indexing folders a test generates: what it counts,
// what it leaves out, when it indexes, and what it does with files that
// time out, fail or are anything but well-formed.

#include "indexingfixture.h"

#include "support/directstoreaccessref.h"
#include "support/indexedfiles.h"
#include "support/scopedenv.h"

#include "dunemere/directstoreaccess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace reftest;
namespace status = cv::rovo::status;

// Runs InstallServerRegistry once during static initialisation, before any test starts; the flag
// exists only to make that call.
[[maybe_unused]] const bool g_registry = (InstallServerRegistry(), true);

// Adds a fixed mix of files to the indexing fixture, together with the counts the mix must give.
class IndexingProcessTest : public IndexingTest
{
protected:
    // Five files of both formats in three folders, and two no reader takes.
    void WriteMix()
    {
        // CSV text takes key = value properties and TextTable text key: value ones. c.txt is CSV
        // text under an extension both parselets claim, and catalogue order gives it to CSV.
        Write("a.csv", CsvText({"operator = Ada"}, {"time", "speed"}));
        Write("sub/b.csv", CsvText({}, {"time", "speed", "temp"}));
        Write("sub/deeper/c.txt", CsvText({}, {"t", "u", "v", "w"}));
        Write("d.asc", TextTableText({"title: Run"}, {"x", "y", "z"}));
        Write("e.prn", TextTableText({}, {"x", "y"}));
        Write("song.wav", "RIFF");
        Write("notes.md", "# not a table\n");
    }
    // Five files. The 14 is the column total 2 + 3 + 4 + 3 + 2, and the two left-over files add
    // nothing.
    static constexpr ElementCounts kMix{5, 5, 14};
};

TEST_F(IndexingProcessTest, ElementCountsAreExactForAMixOfCsvAndTextTableFiles)
{
    WriteMix();
    IndexData();
    auto server = StartIndexing();
    EXPECT_EQ(Counts(), kMix);
    EXPECT_EQ(Failures(), 0);
    EXPECT_EQ(Timeouts(), 0u);
    EXPECT_EQ(StatusValue("SELECT count(*) FROM files WHERE path LIKE '%song.wav'"), 0)
        << "WaveAudio has no reader in this server";

    // Files that change or go are read again or leave the index.
    std::filesystem::remove(Data("sub/b.csv"));
    // Removing sub/b.csv takes its 3 columns away and a.csv grows from 2 columns to 3. So 14 − 3 +
    // 1 gives 12 columns over 4 files.
    Write("a.csv", CsvText({}, {"time", "speed", "more"}));
    IndexNow();
    EXPECT_EQ(Counts(), (ElementCounts{4, 4, 12}));
}

TEST_F(IndexingProcessTest, AnExcludedFolderAndASwitchedOffParseletLeaveTheirFilesOut)
{
    WriteMix();
    IndexData();
    auto server = StartIndexing();
    ASSERT_EQ(Counts(), kMix);

    // Excluding sub drops b.csv and c.txt, with 3 and 4 columns, so 14 − 7 leaves 7.
    Exclude("sub");
    WaitUntilIndexed();
    EXPECT_EQ(Counts(), (ElementCounts{3, 3, 7})) << "a.csv, d.asc and e.prn";

    // With TextTable switched off, d.asc and e.prn go too, with 3 and 2 columns, leaving only
    // a.csv's 2.
    Change([](auto *editor, auto *status) { editor->SetParseletActive(WString(u"TextTable"), 0, status); });
    WaitUntilIndexed();
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 2})) << "a.csv alone";

    // Both changes are undone in one Configure, and the full mix comes back.
    Configure([&](cv::rovo::IConfigurationEditor *editor) {
        OkVoid([&](std::int32_t *status) { editor->SetParseletActive(WString(u"TextTable"), 1, status); });
        OkVoid([&](std::int32_t *status) { editor->RemoveFolder(WString(U16(Data("sub").string())), 1, status); });
    });
    WaitUntilIndexed();
    EXPECT_EQ(Counts(), kMix);
}

// Through the host program, as a user would: two folders that differ only in
// letter case are two search areas, and an exclusion in one leaves the file
// of the same name in the other indexed.
TEST_F(IndexingProcessTest, FoldersThatDifferOnlyInCaseAreTwoSearchAreasEndToEnd)
{
    // Two folders whose names differ only in case, holding files with 2 and 3 columns, so the
    // counts tell which file is indexed.
    Write("Alpha/keep/run.csv", CsvText({}, {"time", "speed"}));
    Write("alpha/keep/run.csv", CsvText({}, {"time", "speed", "temp"}));
    // An idle time of 0 lets each change the host makes be indexed without waiting.
    Change([](auto *editor, auto *status) { editor->SetIdleTime(0, status); });
    auto server = StartIndexing();
    // The host program runs without a display, hence the offscreen Qt platform for as long as this
    // variable is set.
    const testsupport::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    const auto host = [&](std::vector<std::string> arguments) {
        // Each call gets the connection and --no-wait in front of its own arguments, and it must
        // exit with 0 within 30 s.
        arguments.insert(arguments.begin(), {"--connection", "<PortName>P</PortName>", "--no-wait"});
        testsupport::SorvikProcess run(SORVIK_HOST, arguments, m_dir.file("host.out"));
        return run.Wait(std::chrono::seconds(30));
    };
    EXPECT_EQ(host({"--answers", "ok", "add-area", Data("Alpha").string()}), 0);
    EXPECT_EQ(host({"--answers", "ok", "add-area", Data("alpha").string()}), 0);
    EXPECT_EQ(host({"--answers", "ok", "exclude", Data("Alpha/keep").string()}), 0);
    WaitUntilIndexed();

    // Only alpha/keep/run.csv is counted, the file with 3 columns: the exclusion under Alpha does
    // not reach alpha.
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 3}));
    EXPECT_EQ(StatusValue("SELECT count(*) FROM files WHERE path = '" + Data("alpha/keep/run.csv").string() + "'"), 1);
}

TEST_F(IndexingProcessTest, APriorityChangeMakesTxtFilesReadByTheOtherReader)
{
    // A TextTable file: as CSV its every line is one field of one channel.
    Write("run.txt", TextTableText({"title: Run", "operator: Ada"}, {"time", "speed", "temp"}));
    IndexData();
    auto server = StartIndexing();
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 1})) << "CSV comes first in the catalogue";

    Change([](auto *editor, auto *status) {
        // TextTable now comes first for txt, so the next pass reads run.txt with it and finds
        // three columns.
        editor->SetExtensionParselets(WString(u"txt"), Container({u"TextTable", u"CSV"}).get(), status);
    });
    WaitUntilIndexed();
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 3}));
    EXPECT_EQ(StatusValue("SELECT count(*) FROM level_properties WHERE level = 0"), 2) << "title and operator";
    EXPECT_EQ(StatusValue("SELECT count(*) FROM files WHERE parselet = 'TextTable'"), 1);
}

TEST_F(IndexingProcessTest, AReindexedParseletsFilesAreReadAgainThoughTheyLookUnchanged)
{
    Write("run.csv", CsvText({"operator = Ada"}, {"time", "speed"}));
    Write("table.asc", TextTableText({"operator: Ada"}, {"x", "y"}));
    IndexData();
    // Passes only when asked for: a watch would see the rewrites below.
    Change([](auto *editor, auto *status) { editor->SetChangeTrigger(0, status); });
    auto server = StartIndexing();
    const auto operatorOf = [this](const char *file) {
        // Counts the file's stored properties whose third JSON element is operator and whose
        // fourth is Bea.
        return StatusValue("SELECT count(*) FROM files f, json_each(f.properties) p WHERE f.path LIKE '%" +
                           std::string(file) +
                           "' AND json_extract(p.value, '$[2]') = 'operator' AND "
                           "json_extract(p.value, '$[3]') = 'Bea'");
    };
    // Both files are rewritten so that a pass takes them as unchanged, which the IndexNow below
    // confirms.
    testsupport::RewriteUnnoticed(Data("run.csv"), CsvText({"operator = Bea"}, {"time", "speed"}));
    testsupport::RewriteUnnoticed(Data("table.asc"), TextTableText({"operator: Bea"}, {"x", "y"}));

    IndexNow();
    EXPECT_EQ(operatorOf("run.csv"), 0) << "unchanged to a pass";

    // Asks for CSV's files to be read again, with the name given in lower case; table.asc, a
    // TextTable file, keeps its old value.
    Change([](auto *editor, auto *status) { editor->ReindexParselets(Container({u"csv"}).get(), status); });
    WaitUntilIndexed();
    EXPECT_EQ(operatorOf("run.csv"), 1) << "CSV read it again";
    EXPECT_EQ(operatorOf("table.asc"), 0) << "TextTable did not";
    // Two files with 2 columns each.
    EXPECT_EQ(Counts(), (ElementCounts{2, 2, 4}));
}

TEST_F(IndexingProcessTest, AFileAddedWhileTheChangeTriggerIsOnIsIndexedAfterTheIdleTimeAndNotBefore)
{
    Write("a.csv", CsvText({}, {"x"}));
    IndexData();
    auto server = StartIndexing();
    // The passes so far, to tell the pass the new file causes from those before it.
    const std::int64_t passes = Progress().passes;
    constexpr auto kIdle = std::chrono::seconds(2);
    Change([&](auto *editor, auto *status) { editor->SetIdleTime(std::uint32_t(kIdle.count()), status); });
    // Waits until the server has taken up the idle time, before the file is written.
    ASSERT_EQ(StatusOf([&](std::int32_t *status) { Manager()->WaitForUpdate(status); }), 0);

    const auto written = std::chrono::steady_clock::now();
    Write("new/b.csv", CsvText({}, {"x", "y"}));
    // Seen, and not yet indexed: the count is read before a pass that has
    // not run yet.
    bool seenBeforeIndexing = false;
    // While a change is pending and no further pass has run, the new file must not be counted yet.
    // The loop ends once a pass runs.
    ASSERT_TRUE(WaitFor([&] {
        const ElementCounts counts = Counts();
        const IndexerProgress progress = Progress();
        if (progress.pending && progress.passes == passes) {
            seenBeforeIndexing = true;
            EXPECT_EQ(counts.files, 1u);
        }
        return progress.passes > passes;
    }));
    EXPECT_TRUE(seenBeforeIndexing) << "the change waited for the idle time";
    // Once that pass has run, b.csv is counted, and no sooner than the idle time after it was
    // written.
    ASSERT_TRUE(WaitFor([&] { return Counts().files == 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - written, kIdle);
}

TEST_F(IndexingProcessTest, StartIndexingNowIndexesOnceTheCommitIsTakenUpWhateverTheIdleTime)
{
    Write("a.csv", CsvText({}, {"x"}));
    IndexData();
    auto server = StartIndexing();
    // A 600 s idle time means only the explicit request can index within the ten seconds allowed.
    Change([](auto *editor, auto *status) { editor->SetIdleTime(600, status); });
    WaitUntilIndexed();
    const std::int64_t passes = Progress().passes;

    Write("new/b.csv", CsvText({}, {"x", "y"}));
    ASSERT_TRUE(WaitFor([&] { return Progress().pending; })) << "the change trigger saw the new file";
    Change([](auto *editor, auto *status) { editor->StartIndexingNow(0, status); });
    const auto committed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return Counts().files == 2; }, std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - committed, std::chrono::seconds(10));
    EXPECT_GT(Progress().passes, passes);

    // Without the request, a change waits for the idle time again.
    Write("new/c.csv", CsvText({}, {"x"}));
    ASSERT_TRUE(WaitFor([&] { return Progress().pending; }));
    // The pending c.csv waits out the idle time, so the count stays at 2.
    EXPECT_EQ(Counts().files, 2u);
}

TEST_F(IndexingProcessTest, ANamedPipeTimesOutForItsParseletWhileTheProgressShowsIndexingRuns)
{
    Write("a.csv", CsvText({}, {"x"}));
    Write("b.asc", TextTableText({}, {"x"}));
    // A named pipe that no writer ever opens, so reading it can end only at the file timeout.
    ASSERT_EQ(::mkfifo(Data("never-ends.csv").c_str(), 0600), 0);
    IndexData();
    // 5000 ms per file, long enough for the test to watch the pass while it is still running.
    Change([](auto *editor, auto *status) { editor->SetFileTimeout(5000, status); });
    // Started without StartIndexing, so the progress is polled while the first pass runs.
    auto server = Start({"--portname", kPort}, kPort);
    ASSERT_TRUE(WaitFor([&] {
        const IndexerProgress progress = Progress();
        return progress.running && progress.total > 0 && progress.done < progress.total;
    })) << "the counters differ while the pipe is read";
    ASSERT_TRUE(WaitFor([&] { return Progress().passes == 1; }));
    const IndexerProgress done = Progress();
    EXPECT_EQ(done.done, done.total);
    // a.csv, b.asc and the pipe.
    EXPECT_EQ(done.total, 3);

    // The two readable files with one column each; the pipe adds nothing.
    EXPECT_EQ(Counts(), (ElementCounts{2, 2, 2}));
    // Reads the timeout statistics directly from the store under the port name P.
    testsupport::AccessRef access{cv::vek::rovo::dunemere::CreateDirectStoreAccess(u"P", 1)};
    EXPECT_EQ(access->GetFileviewsTimeouted(), 1u);
    std::u16string names[2];
    std::uint32_t counts[2] = {};
    std::uint32_t total = 0;
    // Room for two entries; total says how many parselets had timeouts, here CSV alone.
    access->GetFileviewsTimeoutedPerPlugIn(2, names, counts, &total);
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(names[0], u"CSV");
    EXPECT_EQ(counts[0], 1u);

    // Resetting the timeouts zeroes the counter and drops the pipe from the index records, leaving
    // the indexed files as they were.
    OkVoid([&](std::int32_t *status) { Manager()->ResetTimeoutFiles(status); });
    EXPECT_EQ(access->GetFileviewsTimeouted(), 0u);
    EXPECT_EQ(StatusValue("SELECT count(*) FROM files WHERE path LIKE '%never-ends.csv'"), 0)
        << "the next indexing tries it again";
    EXPECT_EQ(Counts(), (ElementCounts{2, 2, 2}));
}

TEST_F(IndexingProcessTest, AGarbageFileCountsAsFailedUntilItsResetAndIsTriedAgain)
{
    Write("a.csv", CsvText({}, {"x"}));
    // Its data row has three fields under a two-field header, which makes it count as a failure.
    Write("garbage.csv", "a,b\n1,2,3\n");
    IndexData();
    auto server = StartIndexing();
    EXPECT_EQ(Failures(), 1);
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 1}));

    // Unchanged, it is not read again.
    IndexNow();
    EXPECT_EQ(Failures(), 1);

    // After the reset the failure is forgotten, so the next pass reads the file again, though it
    // has not changed.
    OkVoid([&](std::int32_t *status) { Manager()->ResetFailedFiles(status); });
    EXPECT_EQ(Failures(), 0);
    IndexNow();
    EXPECT_EQ(Failures(), 1) << "read again, and still garbage";

    // Two fields now, matching the header, so it is indexed with a.csv: 1 + 2 columns.
    Write("garbage.csv", "a,b\n1,2\n");
    IndexNow();
    EXPECT_EQ(Failures(), 0) << "mended";
    EXPECT_EQ(Counts(), (ElementCounts{2, 2, 3}));
}

// The passes the server reported on its standard output, in order.
std::vector<std::string> PassLines(const std::filesystem::path &output)
{
    std::ifstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Keeps the lines that start with "indexed: " and cuts each one after " failed,", which is
        // 8 characters long, so the lines compare by their counts alone.
        if (line.rfind("indexed: ", 0) == 0)
            lines.push_back(line.substr(0, line.find(" failed,") + 8));
    }
    return lines;
}

TEST_F(IndexingProcessTest, AFailedFileIsReadOnceAndAgainOnlyOnceItHasChanged)
{
    Write("a.csv", CsvText({}, {"x"}));
    Write("garbage.csv", "a,b\n1,2,3\n");
    IndexData();
    // Passes only when asked for, so that each one can be told apart.
    Change([](auto *editor, auto *status) { editor->SetChangeTrigger(0, status); });
    auto server = StartIndexing();
    // StartIndexing has already run the first pass, whose line is the first one.
    std::size_t passes = 1;
    // Asks for a pass and waits for its line, returning that line, or "no pass" if none came.
    const auto nextPass = [&] {
        IndexNow();
        ++passes;
        EXPECT_TRUE(WaitFor([&] { return PassLines(m_dir.file("server.out")).size() >= passes; }));
        const auto lines = PassLines(m_dir.file("server.out"));
        return lines.size() >= passes ? lines[passes - 1] : std::string("no pass");
    };
    ASSERT_EQ(PassLines(m_dir.file("server.out")).front(),
              "indexed: 2 files, 2 read, 1 indexed, 0 timed out, 1 failed,");

    Write("b.csv", CsvText({}, {"y"}));
    EXPECT_EQ(nextPass(), "indexed: 3 files, 1 read, 1 indexed, 0 timed out, 0 failed,") << "the good file alone";
    // Nothing changed, so nothing is read, yet the garbage file's failure still counts.
    EXPECT_EQ(nextPass(), "indexed: 3 files, 0 read, 0 indexed, 0 timed out, 0 failed,");
    EXPECT_EQ(Failures(), 1);

    // Garbage again, but changed, so it is read once more and fails once more.
    Write("garbage.csv", "a,b\n1,2,3,4\n");
    EXPECT_EQ(nextPass(), "indexed: 3 files, 1 read, 0 indexed, 0 timed out, 1 failed,") << "changed, read again";
    EXPECT_EQ(Failures(), 1);
    EXPECT_EQ(nextPass(), "indexed: 3 files, 0 read, 0 indexed, 0 timed out, 0 failed,");
}

TEST_F(IndexingProcessTest, MalformedFilesOfEveryKindNeverStopTheServer)
{
    std::string binary;
    // 4096 bytes of arbitrary binary content.
    for (int i = 0; i < 4096; ++i)
        binary.push_back(char((i * 7919) % 256));
    // One data line of 3 MiB (3 << 20 bytes) under a one-column header.
    const std::string longLine = "a\n" + std::string(3 << 20, '7') + "\n";
    // Each kind is written both as CSV and as TextTable, ten files that must all fail. The
    // TextTable text starts with a blank line where the properties would go, as in
    // header-only.asc.
    for (const char *extension : {"csv", "asc"}) {
        const std::string e = extension;
        Write("empty." + e, "");
        Write("binary." + e, binary);
        Write("long." + e, e == "csv" ? longLine : "\n" + longLine);
        Write("utf8." + e, e == "csv" ? "# t = \xC3\x28\na\n" : "t: \xC3\x28\n\na\n");
        // A data row shorter than its header.
        Write("ragged." + e, e == "csv" ? "a,b\n1\n" : "\na b\n1\n");
    }
    Write("header-only.csv", "a,b\n");
    Write("header-only.asc", "title: x\n\na b\n");
    IndexData();
    auto server = StartIndexing();
    EXPECT_EQ(Counts(), (ElementCounts{2, 2, 4})) << "only the two files with a header alone";
    EXPECT_EQ(Failures(), 10);
    EXPECT_EQ(StatusValue("SELECT count(*) FROM files WHERE outcome = 2 AND detail = ''"), 0) << "each says why";
    EXPECT_EQ(Progress().passes, 1) << "the server still serves";
    // The server still answers SIGTERM by exiting with status 0.
    EXPECT_EQ(server->Stop(SIGTERM), 0);
}

TEST_F(IndexingProcessTest, AResetDropsTheIndexAndIndexesAgain)
{
    Write("a.csv", CsvText({}, {"x", "y"}));
    Write("garbage.csv", "a\n1,2\n");
    IndexData();
    auto server = StartIndexing();
    ASSERT_EQ(Counts(), (ElementCounts{1, 1, 2}));
    Write("b.csv", CsvText({}, {"x"})); // the reset's indexing finds it

    // Resets the index; the pass that follows rebuilds it from the files alone.
    OkVoid([&](std::int32_t *status) { Sorvik()->ResetSorvik(cv::rovo::kResetIndex, 0, status); });
    WaitUntilIndexed();
    // a.csv and b.csv, with 2 + 1 columns, and garbage.csv fails again, since the reset forgot
    // that it had failed.
    EXPECT_EQ(Counts(), (ElementCounts{2, 2, 3}));
    EXPECT_EQ(Failures(), 1);
}

TEST_F(IndexingProcessTest, AMovedIndexLocationKeepsTheIndex)
{
    Write("a.csv", CsvText({}, {"x", "y"}));
    IndexData();
    auto server = StartIndexing();
    // Where the status database lies now, to check that it is moved rather than copied.
    const std::filesystem::path first = StatusFile();
    const std::filesystem::path moved = m_dir.path() / "store" / "moved-index";
    // The row count before the move, to show that the move keeps the records.
    const std::int64_t read = StatusValue("SELECT count(*) FROM files");

    Change([&](auto *editor, auto *status) { editor->SetIndexPath(WString(U16(moved.string())), status); });
    WaitUntilIndexed();
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(moved / "status.sqlite"));
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 2}));
    EXPECT_EQ(StatusValue("SELECT count(*) FROM files"), read);

    // Changed while no server runs: the next one takes its index along.
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    // Changed in the configuration while no server runs; the next server moves the index there at
    // its start.
    const std::filesystem::path again = m_dir.path() / "store" / "again";
    Change([&](auto *editor, auto *status) { editor->SetIndexPath(WString(U16(again.string())), status); });
    server = StartIndexing();
    EXPECT_TRUE(std::filesystem::exists(again / "status.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(moved / "status.sqlite"));
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 2}));
}

TEST_F(IndexingProcessTest, AnIndexFolderThatCannotBeMadeLeavesTheIndexWhereItIsAndTheWaitSaysWhy)
{
    Write("a.csv", CsvText({}, {"x", "y"}));
    IndexData();
    auto server = StartIndexing();
    const std::filesystem::path first = StatusFile();
    // A path under a regular file, so the index folder cannot be created.
    const std::filesystem::path blocked = Write("blocked.md", "a file, not a folder") / "index";

    Configure([&](cv::rovo::IConfigurationEditor *editor) {
        OkVoid([&](std::int32_t *status) { editor->SetIndexPath(WString(U16(blocked.string())), status); });
        OkVoid([&](std::int32_t *status) { editor->StartIndexingNow(0, status); });
    });
    // The wait reports Internal for the move that could not be made.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { Manager()->WaitForUpdate(status); }), status::Internal);
    Write("b.csv", CsvText({}, {"x"}));
    ASSERT_TRUE(WaitFor([&] { return Counts().files == 2; })) << "it goes on indexing";
    // The old database stays where it was.
    EXPECT_TRUE(std::filesystem::exists(first));
}

TEST_F(IndexingProcessTest, AServerWithoutItsParseletCatalogueLeavesTheIndexAsItIs)
{
    Write("a.csv", CsvText({}, {"x", "y"}));
    IndexData();
    auto server = StartIndexing();
    EXPECT_EQ(server->Stop(SIGTERM), 0);

    // An unfinished XML catalogue that the server cannot read.
    std::ofstream(m_dir.file("broken.xml")) << "<parselets format=\"1\">";
    {
        // The variable is set only while this server starts, since the scope ends right after.
        testsupport::ScopedEnv broken("CORVANE_VEKEX_CATALOGUE", m_dir.file("broken.xml").string());
        server = Start({"--portname", kPort}, kPort, m_dir.file("broken.out"));
    }
    Write("b.csv", CsvText({}, {"x"}));
    IndexNow();
    // No pass runs without a catalogue, so b.csv is not indexed.
    EXPECT_EQ(Progress().passes, 0);
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 2})) << "nothing indexed, nothing lost";
    EXPECT_EQ(server->Stop(SIGTERM), 0);
}

TEST_F(IndexingProcessTest, AServerIndexesAtItsStartOnlyWhatIsMissingOrOutdated)
{
    Write("a.csv", CsvText({}, {"x"}));
    Write("sub/b.csv", CsvText({}, {"x"}));
    IndexData();
    // Passes run only on request, so any pass at the restart would come from the start itself.
    Change([](auto *editor, auto *status) { editor->SetChangeTrigger(0, status); });
    auto server = StartIndexing();
    EXPECT_EQ(server->Stop(SIGTERM), 0);

    // Started without waiting for indexing. Nothing is missing or outdated, so no pass is pending,
    // running or done.
    server = Start({"--portname", kPort}, kPort);
    IndexerProgress progress = Progress();
    EXPECT_FALSE(progress.pending || progress.running) << "the index is current";
    EXPECT_EQ(progress.passes, 0);
    EXPECT_EQ(server->Stop(SIGTERM), 0);

    // Excluded while no server runs; the next server drops sub/b.csv at its start.
    Exclude("sub");
    server = StartIndexing();
    EXPECT_EQ(Counts(), (ElementCounts{1, 1, 1}));
}

} // namespace
