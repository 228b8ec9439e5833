/*
 * Implements the fixture for indexing tests against one real server instance whose port name is P.
 * The constructor initialises both libraries and creates a Rovo environment over the data store,
 * and the destructor releases them in reverse order. Configure opens a fresh Sorvik, hands its
 * editor to a callback and then commits; Change, IndexNow, Exclude and IndexData are built on it.
 * Progress, Counts, Timeouts and Failures read the running server through the manager channel,
 * direct store access or the status database. Data and Write place generated input under the test
 * directory's data folder, and CsvText and TextTableText produce the file contents.
 */
#include "indexingfixture.h"

#include "support/directstoreaccessref.h"

#include "dunemere/directstoreaccess.h"
#include "reference/managerchannel/managerconnection.h"
#include "reference/managerchannel/managerprotocol.h"

#include <sqlite3.h>

#include <fstream>
#include <ostream>

namespace reftest {

namespace {

using cv::vek::rovo::dunemere::CreateDirectStoreAccess;
using testsupport::AccessRef;

} // namespace

std::ostream &operator<<(std::ostream &out, const ElementCounts &counts)
{
    // Printed as, for example, "3 files, 1 groups, 6 channels", so that a failed equality check on
    // ElementCounts shows readable values.
    return out << counts.files << " files, " << counts.groups << " groups, " << counts.channels << " channels";
}

IndexingTest::IndexingTest()
{
    // The two libraries are initialised in this order and cleaned up in the reverse order in the
    // destructor.
    VekexLibrary().init();
    RovoLibrary().init();
    auto dataStore = DataStoreEnvironment();
    m_environment = RefPtr<cv::rovo::IRovoEnvironment>::Adopt(
        Ok([&](std::int32_t *status) { return RovoLibrary().createEnvironment(dataStore.get(), status); }));
    // The data folder exists from the start, so a search area can be configured over it before any
    // file has been written.
    std::filesystem::create_directories(Data());
}

IndexingTest::~IndexingTest()
{
    // The environment must be released before RovoLibrary().cleanup(), because the environment was
    // created by that library.
    m_environment.Reset();
    RovoLibrary().cleanup();
    VekexLibrary().cleanup();
}

RefPtr<cv::rovo::ISorvik> IndexingTest::Sorvik()
{
    // Each call opens a new Sorvik for the port name P, which is the same name as kPort and the
    // name that Progress and Counts connect to.
    return RefPtr<cv::rovo::ISorvik>::Adopt(Ok(
        [&](std::int32_t *status) { return m_environment->OpenSorvik(WString(u"<PortName>P</PortName>"), status); }));
}

void IndexingTest::Configure(const std::function<void(cv::rovo::IConfigurationEditor *)> &edit)
{
    auto sorvik = Sorvik();
    auto editor = RefPtr<cv::rovo::IConfigurationEditor>::Adopt(
        Ok([&](std::int32_t *status) { return sorvik->GetConfigurationEditor(status); }));
    // Nothing the callback records reaches the server until CommitConfiguration runs after it.
    edit(editor.get());
    OkVoid([&](std::int32_t *status) { editor->CommitConfiguration(status); });
}

void IndexingTest::Change(const std::function<void(cv::rovo::IConfigurationEditor *, std::int32_t *)> &call)
{
    // The change's status is checked inside the editor callback, so each call of Change produces
    // exactly one commit.
    Configure([&](cv::rovo::IConfigurationEditor *editor) { OkVoid([&](std::int32_t *status) { call(editor, status); }); });
}

void IndexingTest::IndexNow()
{
    Change([](auto *editor, auto *status) { editor->StartIndexingNow(0, status); });
    // WaitUntilIndexed first waits until the server has taken up this commit, so the indexing run
    // that the commit starts is the one waited for.
    WaitUntilIndexed();
}

void IndexingTest::Exclude(const std::string &relative)
{
    const WString path(U16(Data(relative).string()));
    WString kept;
    // Differs from IndexData in the folder name, which here is the relative path itself, and in
    // the two numeric arguments (0, 1 here, 1, 0 there); kept receives an output value that is not
    // used.
    Change([&](auto *editor, auto *status) { editor->AddFolder(&kept, path, path, WString(U16(relative)), 0, 1, WString(), status); });
}

void IndexingTest::IndexData(const std::string &below)
{
    Configure([&](cv::rovo::IConfigurationEditor *editor) {
        const WString path(U16(Data(below).string()));
        WString kept;
        OkVoid([&](std::int32_t *status) {
            editor->AddFolder(&kept, path, path, WString(u"data"), 1, 0, WString(), status);
        });
        // With an idle time of 0, indexing is not held back waiting for idle time.
        OkVoid([&](std::int32_t *status) { editor->SetIdleTime(0, status); });
    });
}

std::unique_ptr<testsupport::SorvikProcess> IndexingTest::StartIndexing(std::vector<std::string> extra)
{
    // The port option comes first so the instance serves P, the name that the fixture's Sorvik and
    // Progress use; the caller's extra options follow it.
    extra.insert(extra.begin(), {"--portname", kPort});
    auto server = Start(extra, kPort, m_dir.file("server.out"));
    // An unreachable channel or a missing field leaves passes at -1, so the condition stays false
    // until the 30 s limit. EXPECT rather than ASSERT lets the server still be returned and
    // stopped.
    EXPECT_TRUE(WaitFor([&] {
        const IndexerProgress progress = Progress();
        return progress.passes >= 1 && !progress.running && !progress.pending;
    })) << "the first indexing did not end";
    return server;
}

RefPtr<cv::rovo::IIndexManager> IndexingTest::Manager()
{
    auto sorvik = Sorvik();
    return RefPtr<cv::rovo::IIndexManager>::Adopt(
        Ok([&](std::int32_t *status) { return sorvik->GetIndexManager(status); }));
}

void IndexingTest::WaitUntilIndexed()
{
    auto manager = Manager();
    ASSERT_TRUE(manager) << "no server runs";
    // ASSERT ends this void helper early on failure. Waiting for the update first matters because
    // indexing may only start after the server has applied the commit.
    ASSERT_EQ(StatusOf([&](std::int32_t *status) { manager->WaitForUpdate(status); }), 0);
    // Polled every 20 ms for up to 30 s.
    ASSERT_TRUE(WaitFor([&] {
        const IndexerProgress progress = Progress();
        return !progress.running && !progress.pending;
    })) << "indexing did not end";
}

IndexerProgress IndexingTest::Progress() const
{
    namespace manager = sorvik::manager;
    int error = 0;
    // Connects with a 5000 ms limit. A failed connection or an unanswered call yields the default
    // IndexerProgress: -1 counts, not running and not pending.
    auto connection = manager::ManagerConnection::Open(u"P", 5000, error);
    if (!connection)
        return {};
    QJsonObject answer;
    if (connection->Call(QJsonObject{{manager::kOp, manager::op::IndexingProgress}}, answer, 5000) !=
        manager::ManagerConnection::Result::Answered)
        return {};
    namespace field = manager::field;
    // Fields missing from the answer become -1, or false for the two flags.
    return {answer.value(field::Done).toInteger(-1), answer.value(field::Total).toInteger(-1),
            answer.value(field::Passes).toInteger(-1), answer.value(field::Running).toBool(),
            answer.value(field::Pending).toBool()};
}

ElementCounts IndexingTest::Counts() const
{
    AccessRef access{CreateDirectStoreAccess(u"P", 1)};
    // The order of the three counts decides the fields: kind 8 goes to files, 16 to groups and 32
    // to channels.
    return {access->GetElementCount(8), access->GetElementCount(16), access->GetElementCount(32)};
}

std::uint32_t IndexingTest::Timeouts() const
{
    AccessRef access{CreateDirectStoreAccess(u"P", 1)};
    return access->GetFileviewsTimeouted();
}

std::int64_t IndexingTest::Failures() const
{
    // coalesce yields 0 when no failures row exists, instead of returning no value.
    return StatusValue("SELECT coalesce((SELECT value FROM counters WHERE name = 'failures'), 0)");
}

std::filesystem::path IndexingTest::Data(const std::string &relative) const
{
    // An empty relative path returns data itself, because appending an empty path would add a
    // trailing separator.
    return relative.empty() ? m_dir.path() / "data" : m_dir.path() / "data" / relative;
}

std::filesystem::path IndexingTest::Write(const std::string &relative, const std::string &content) const
{
    const std::filesystem::path file = Data(relative);
    // Creates the parent folders first. Binary mode writes the content byte for byte, and any
    // existing file is replaced.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string CsvText(const std::vector<std::string> &fileProperties, const std::vector<std::string> &channels,
                    const std::vector<std::string> &channelProperties, int rows,
                    const std::vector<std::string> &groupProperties)
{
    // For example, file property {"a"}, channels {"x","y"}, channel property {"unit,s,km/h"} and 2
    // rows give "# a\nx,y\n#unit,s,km/h\n0,1\n10,11\n". Group properties, written as "## " lines,
    // come after the file properties and before the channel line.
    std::string text;
    for (const std::string &property : fileProperties)
        text += "# " + property + "\n";
    for (const std::string &property : groupProperties)
        text += "## " + property + "\n";
    for (std::size_t i = 0; i < channels.size(); ++i)
        text += (i ? "," : "") + channels[i];
    text += "\n";
    for (const std::string &line : channelProperties)
        text += "#" + line + "\n";
    for (int row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            text += (i ? "," : "") + std::to_string(row * 10 + int(i));
        text += "\n";
    }
    return text;
}

std::string TextTableText(const std::vector<std::string> &header, const std::vector<std::string> &channels, int rows)
{
    // For example, channels {"t","v"} with 2 rows give the header lines, a blank line, "t\tv\n0
    // 1\n1 2\n". Names are separated by tabs and values by spaces.
    std::string text;
    for (const std::string &line : header)
        text += line + "\n";
    text += "\n";
    for (std::size_t i = 0; i < channels.size(); ++i)
        text += (i ? "\t" : "") + channels[i];
    text += "\n";
    for (int row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            text += (i ? " " : "") + std::to_string(row + int(i));
        text += "\n";
    }
    return text;
}

} // namespace reftest
