// The parts of the indexer that need no server: the schedule, the plan of
// what is indexed by which Parselet, reading with a deadline, and the
// records that keep the statistics in step with the files.

#include "reference/server/filereading.h"
#include "reference/server/indexplan.h"
#include "reference/server/indexrecords.h"
#include "reference/server/schedule.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace {

using namespace sorvik::server;
namespace rovo = sorvik::rovo;
using Clock = std::chrono::steady_clock;

// Parses ISO 8601 text and turns it into UTC, so each case below names an instant that does not
// depend on the machine's time zone.
QDateTime Utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Asks NextScheduledRun for the run after the given instant and prints it as ISO text, or "never"
// when it returns nothing, so each case compares as one string.
QString Next(std::int32_t kind, cv::rovo::CalendarTime when, const char *after)
{
    const auto next = NextScheduledRun(kind, when, Utc(after));
    return next ? next->toString(Qt::ISODate) : QStringLiteral("never");
}

// Hourly keeps only the start's minute, daily its hour and minute, and weekly its weekday as well;
// the start's year and date play no other part. The next run falls strictly after the given
// instant. At 10:30 exactly the hourly run is 11:30, and one second past 02:30 the daily run is
// the next day's. From 23:45 the hourly run rolls over to 00:30 of the next day.
TEST(Schedule, RunsHourlyDailyAndWeeklyAtTheStartTimeAndWeekdayInUtc)
{
    const cv::rovo::CalendarTime twoThirty{1977, 9, 14, 2, 30, 0}; // a Wednesday
    EXPECT_EQ(Next(cv::rovo::kScheduleHourly, twoThirty, "2024-03-04T10:15:00Z"), "2024-03-04T10:30:00Z");
    EXPECT_EQ(Next(cv::rovo::kScheduleHourly, twoThirty, "2024-03-04T10:30:00Z"), "2024-03-04T11:30:00Z");
    EXPECT_EQ(Next(cv::rovo::kScheduleHourly, twoThirty, "2024-03-04T23:45:00Z"), "2024-03-05T00:30:00Z");
    EXPECT_EQ(Next(cv::rovo::kScheduleDaily, twoThirty, "2024-03-04T01:00:00Z"), "2024-03-04T02:30:00Z");
    EXPECT_EQ(Next(cv::rovo::kScheduleDaily, twoThirty, "2024-03-04T02:30:01Z"), "2024-03-05T02:30:00Z");
    // 4 March 2024 is a Monday: the next Wednesday is the 6th.
    EXPECT_EQ(Next(cv::rovo::kScheduleWeekly, twoThirty, "2024-03-04T12:00:00Z"), "2024-03-06T02:30:00Z");
    EXPECT_EQ(Next(cv::rovo::kScheduleWeekly, twoThirty, "2024-03-06T03:00:00Z"), "2024-03-13T02:30:00Z");
    // The legacy weekly kind gives the same Wednesday 02:30 as the weekly one, here half an hour
    // after the given instant on the same day.
    EXPECT_EQ(Next(cv::rovo::kScheduleWeeklyLegacy, twoThirty, "2024-03-06T02:00:00Z"), "2024-03-06T02:30:00Z");
    EXPECT_EQ(Next(cv::rovo::kScheduleNever, twoThirty, "2024-03-04T12:00:00Z"), "never");
    // A kind the schedule does not know, here 4, never runs, just like the never kind.
    EXPECT_EQ(Next(4, twoThirty, "2024-03-04T12:00:00Z"), "never");
}

// Builds a catalogue entry from a name, its extensions and import support, which is on unless the
// caller turns it off.
rovo::ParseletInfo Parselet(const char *name, std::vector<QString> extensions, bool importSupported = true)
{
    rovo::ParseletInfo parselet;
    parselet.name = QString::fromLatin1(name);
    parselet.extensions = std::move(extensions);
    parselet.importSupported = importSupported;
    return parselet;
}

// CSV and TextTable both claim txt, and without a priority the catalogue's order gives txt to CSV.
// Extensions match whatever their letter case, whereas exclusions compare paths with their letter
// case.
TEST(IndexPlan, EachExtensionGoesToItsFirstActiveParseletInPriorityOrder)
{
    rovo::CatalogueInfo catalogue;
    catalogue.parselets = {Parselet("CSV", {"csv", "txt"}), Parselet("TextTable", {"txt", "asc"}),
                           Parselet("MatrixStore", {"mat"}, false)};
    rovo::Configuration configuration;
    // One area rooted at /data with /data/Tmp excluded; the empty braces leave the remaining
    // fields at their defaults.
    configuration.areas.push_back({{QStringLiteral("/data"), {}, {}, {}}, {{QStringLiteral("/data/Tmp"), {}, {}, {}}}});

    IndexPlan plan = MakePlan(configuration, catalogue);
    EXPECT_EQ(*plan.ParseletFor("run.TXT"), "CSV") << "catalogue order";
    EXPECT_EQ(*plan.ParseletFor("x.asc"), "TextTable");
    EXPECT_EQ(plan.ParseletFor("m.mat"), nullptr) << "not active without import support";
    // ParseletFor gives nullptr for a name without a dot and for one that ends in its dot, as
    // neither has an extension to look up.
    EXPECT_EQ(plan.ParseletFor("noextension"), nullptr);
    EXPECT_EQ(plan.ParseletFor("trailing."), nullptr);
    ASSERT_EQ(plan.areas.size(), 1u);
    EXPECT_TRUE(IndexPlan::IsExcluded(plan.areas[0], "/data/Tmp"));
    EXPECT_FALSE(IndexPlan::IsExcluded(plan.areas[0], "/data/tmp")) << "another folder on this platform";
    EXPECT_FALSE(IndexPlan::IsExcluded(plan.areas[0], "/data/tmp2"));
    // Kept so the test can show that the fingerprint changes once the priorities do.
    const std::string before = plan.Fingerprint();

    // A priority list for txt overrides the catalogue's order and puts TextTable first.
    configuration.priorities.push_back({QStringLiteral("txt"), {QStringLiteral("TextTable"), QStringLiteral("CSV")}});
    plan = MakePlan(configuration, catalogue);
    EXPECT_EQ(*plan.ParseletFor("run.txt"), "TextTable");
    EXPECT_NE(plan.Fingerprint(), before);

    // TextTable is switched off under a name in other letter case, and it still takes effect. txt
    // falls back to CSV, the next one in its priority list, and asc is left with no parselet.
    configuration.parselets.push_back({QStringLiteral("textTABLE"), false});
    plan = MakePlan(configuration, catalogue);
    EXPECT_EQ(*plan.ParseletFor("run.txt"), "CSV");
    EXPECT_EQ(plan.ParseletFor("x.asc"), nullptr);
    // ExtensionKey keeps what follows the last dot and folds its case, multi-byte UTF-8 letters
    // included, so upper- and lower-case extensions meet under one key.
    EXPECT_EQ(ExtensionKey("R\xC3\x9C" "N.\xC3\x9C"), "\xC3\xBC") << "non-ASCII extensions fold as well";
}

// Closes its descriptor when it goes out of scope, so pipe ends and the eventfd are closed even
// when an assertion leaves the test early.
struct Fd
{
    int fd;
    ~Fd() { ::close(fd); }
};

// Reads path to its end or until the deadline, now plus within, appending each piece; the callback
// returns true to keep reading. The outcome comes back through the reference and the bytes as the
// result. An empty interruption gives nothing that could stop the read early.
std::string ReadAll(const std::string &path, std::chrono::milliseconds within, ReadOutcome &outcome,
                    const ReadInterruption &interruption = {})
{
    std::vector<char> buffer;
    std::string bytes;
    outcome = ReadWithDeadline(path, Clock::now() + within, interruption, buffer, [&](std::string_view piece) {
                  bytes.append(piece);
                  return true;
              }).outcome;
    return bytes;
}

TEST(ReadWithDeadline, APipeThatNeverEndsTimesOutAndOneThatEndsIsRead)
{
    testsupport::TempDir dir;
    const std::string pipe = dir.file("pipe.csv").string();
    // A named pipe with no writer: a blocking open or read of it would wait forever, so only the
    // deadline can end this read.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ReadOutcome outcome;
    const auto started = Clock::now();
    ReadAll(pipe, std::chrono::milliseconds(200), outcome);
    EXPECT_EQ(outcome, ReadOutcome::TimedOut) << "no writer ever came";
    // The timeout must not come early: at least the 200 ms asked for have passed.
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(200));

    // The write-only open waits until ReadWithDeadline opens the read end. When the Fd closes
    // after the write, the reader sees the end of the pipe and the read completes.
    std::thread writer([&] {
        const Fd out{::open(pipe.c_str(), O_WRONLY)};
        ASSERT_EQ(::write(out.fd, "a,b\n", 4), 4);
    });
    EXPECT_EQ(ReadAll(pipe, std::chrono::seconds(20), outcome), "a,b\n");
    EXPECT_EQ(outcome, ReadOutcome::Complete);
    writer.join();

    // A writer that keeps it open and says nothing.
    const Fd reader{::open(pipe.c_str(), O_RDONLY | O_NONBLOCK)};
    // The non-blocking reader opened just before lets this write-only open return at once. The
    // writer then holds the pipe open without writing, so no end is ever seen and only the
    // deadline stops the read.
    const Fd silent{::open(pipe.c_str(), O_WRONLY)};
    ReadAll(pipe, std::chrono::milliseconds(100), outcome);
    EXPECT_EQ(outcome, ReadOutcome::TimedOut);
}

TEST(ReadWithDeadline, AWaitingReadEndsWhenAskedToAndFilesThatAreNoneFail)
{
    testsupport::TempDir dir;
    const std::string pipe = dir.file("pipe.csv").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Created with a count of 1, the eventfd is readable at once, so the read is woken straight
    // away and asks the predicate, which says stop. asked being 1 shows it was asked exactly once,
    // long before the 60 s deadline.
    const Fd wake{::eventfd(1, EFD_NONBLOCK)};
    int asked = 0;
    ReadInterruption interruption{wake.fd, [&] { return ++asked > 0; }};
    ReadOutcome outcome;
    ReadAll(pipe, std::chrono::seconds(60), outcome, interruption);
    EXPECT_EQ(outcome, ReadOutcome::Stopped);
    EXPECT_EQ(asked, 1);

    // The temporary stream is flushed and closed at the end of the statement, so the file is whole
    // before it is read.
    std::ofstream(dir.file("plain.csv")) << "x\n1\n";
    EXPECT_EQ(ReadAll(dir.file("plain.csv").string(), std::chrono::seconds(5), outcome), "x\n1\n");
    EXPECT_EQ(outcome, ReadOutcome::Complete);
    // A folder and a missing file both come back Unreadable rather than timing out.
    ReadAll(dir.path().string(), std::chrono::seconds(5), outcome);
    EXPECT_EQ(outcome, ReadOutcome::Unreadable) << "a folder";
    ReadAll(dir.file("missing.csv").string(), std::chrono::seconds(5), outcome);
    EXPECT_EQ(outcome, ReadOutcome::Unreadable);
}

// An outcome for a file its parselet indexed: the given number of channels, each with one unit
// property, plus one file property. Its kind is not set here.
FileOutcome Indexed(const std::string &path, std::size_t channels, const char *parselet = "CSV")
{
    FileOutcome outcome;
    outcome.path = path;
    outcome.signature = {10, 20, parselet};
    for (std::size_t i = 0; i < channels; ++i)
        outcome.content.channels.push_back({"c" + std::to_string(i), {{"unit", "s", sorvik::readers::DataType::String}}});
    outcome.content.fileProperties.push_back({"run", "1", sorvik::readers::DataType::Integer});
    return outcome;
}

// An outcome for a file that was not indexed, with the given kind, a detail and a signature that
// differs from Indexed's.
FileOutcome NotIndexed(const std::string &path, FileOutcomeKind kind, const char *parselet = "CSV")
{
    FileOutcome outcome;
    outcome.path = path;
    outcome.signature = {1, 2, parselet};
    outcome.kind = kind;
    outcome.detail = "why";
    return outcome;
}

// The same epoch variable goes through Snapshot, Record and Complete. The first Record holds two
// indexed files with 2 and 3 channels, which makes the count under 32 equal 5. It also holds two
// timeouts, one for each parselet, listed as Name$count; entries.
TEST(IndexRecords, TheStatisticsFollowEveryChangeOfTheFiles)
{
    testsupport::TempDir dir;
    IndexStatus status(QString::fromStdString(dir.path().string()));
    IndexRecords records(status);
    std::uint64_t epoch = 0;
    EXPECT_TRUE(records.Snapshot(epoch).empty());

    ASSERT_TRUE(records.Record(epoch,
                               {Indexed("/a.csv", 2), Indexed("/b.asc", 3, "TextTable"),
                                NotIndexed("/pipe.csv", FileOutcomeKind::TimedOut),
                                NotIndexed("/x.asc", FileOutcomeKind::TimedOut, "TextTable"),
                                NotIndexed("/bad.csv", FileOutcomeKind::Failed)},
                               {}));
    EXPECT_EQ(status.ElementCount(8), 2u);
    EXPECT_EQ(status.ElementCount(16), 2u);
    EXPECT_EQ(status.ElementCount(32), 5u);
    EXPECT_EQ(status.FileviewsTimeouted(), 2u);
    EXPECT_EQ(status.FileviewsTimeoutedPerParselet().text, u"CSV$1;TextTable$1;");

    // Read again with other outcomes, and gone.
    ASSERT_TRUE(records.Record(epoch, {Indexed("/pipe.csv", 1), NotIndexed("/a.csv", FileOutcomeKind::Failed)},
                               {"/b.asc", "/never-known.csv"}));
    // In the second Record, /pipe.csv indexed with 1 channel replaces its timeout, and /a.csv, now
    // failed, leaves the indexed files. /b.asc is gone, and the unknown path is ignored. That
    // leaves one indexed file with one channel and only TextTable's timeout.
    EXPECT_EQ(status.ElementCount(8), 1u);
    EXPECT_EQ(status.ElementCount(32), 1u);
    EXPECT_EQ(status.FileviewsTimeoutedPerParselet().text, u"TextTable$1;");
    // Four paths stay known: /pipe.csv, /a.csv, /x.asc and /bad.csv.
    EXPECT_EQ(records.Snapshot(epoch).size(), 4u);
    // Complete stores the plan fingerprint and the end time, which Last then returns.
    ASSERT_TRUE(records.Complete(epoch, "plan", 1234));
    EXPECT_EQ(records.Last()->planFingerprint, "plan");
    EXPECT_EQ(records.Last()->endedMs, 1234);

    // Resetting the timeouts also drops the timed-out files from the snapshot.
    status.ResetTimeouted();
    EXPECT_EQ(status.FileviewsTimeouted(), 0u);
    EXPECT_EQ(records.Snapshot(epoch).count("/x.asc"), 0u) << "read again by the next indexing";

    // ResetIndex makes the epoch held from before stale. Record and Complete made with it fail and
    // change nothing, and the records and the last pass are gone.
    status.ResetIndex();
    EXPECT_FALSE(records.Record(epoch, {Indexed("/late.csv", 1)}, {})) << "read before the reset";
    EXPECT_FALSE(records.Complete(epoch, "plan", 1));
    EXPECT_EQ(status.ElementCount(8), 0u);
    EXPECT_FALSE(records.Last());
    EXPECT_TRUE(records.Snapshot(epoch).empty());
}

} // namespace
