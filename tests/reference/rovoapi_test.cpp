// The server API library over its store: what the editor records reaches the
// view only through a whole commit, and import, export and reset keep the
// store whole.

#include "tests/reference/rovofixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace reftest;
namespace status = cv::rovo::status;

using Store = RovoTest;

// A second connection to the store file, as another process would have.
class RawStore
{
public:
    // Opens a separate SQLite connection to the store file; failures are reported with the SQL
    // text.
    explicit RawStore(const std::string &file) { EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK); }
    // Closed in the destructor, so a temporary such as RawStore(StoreFile()).Rows(...) holds no
    // lock or snapshot after its statement.
    ~RawStore() { sqlite3_close(m_db); }
    void Exec(const char *sql) { EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Each row's columns joined by "|".
    std::vector<std::string> Rows(const char *sql)
    {
        std::vector<std::string> rows;
        sqlite3_stmt *query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &query, nullptr), SQLITE_OK) << sql;
        // query stays null after a failed prepare, so nothing is stepped; sqlite3_finalize accepts
        // null.
        while (query && sqlite3_step(query) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(query); ++column) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(query, column));
                // NULL columns read as empty text: a row (0, NULL, 'x') gives "0||x".
                row += (column ? "|" : "") + std::string(text ? text : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(query);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

std::uint32_t IdleTime(cv::rovo::IConfigurationView *view)
{
    return Ok([&](std::int32_t *status) { return view->GetIdleTime(status); });
}

TEST_F(Store, ANewStoreHasDefaultsAndNoSearchAreas)
{
    auto view = View();
    EXPECT_TRUE(Areas(view.get()).empty());
    // Seeded with 1, so a sum of 0 shows both were written as 0.
    std::uint32_t browse = 1, query = 1;
    OkVoid([&](std::int32_t *status) { view->GetTimeouts(&browse, &query, status); });
    EXPECT_EQ(browse + query, 0u) << "unset time-outs read as 0";
    EXPECT_EQ(Ok([&](std::int32_t *status) { return view->GetFileTimeout(status); }), 60000u);
    WString index;
    OkVoid([&](std::int32_t *status) { view->GetIndexPath(&index, status); });
    // The default index path lies inside the fixture's folder.
    EXPECT_EQ(Utf8(index), File("local-index"));
    EXPECT_EQ(Utf8(Ok([&](std::int32_t *status) { return m_sorvik->GetSorvikName(status); })), "");
    // A fresh store has no index manager, and excluded folders of an unknown area come back as
    // null rather than an empty list.
    EXPECT_EQ(Ok([&](std::int32_t *status) { return m_sorvik->GetIndexManager(status); }), nullptr);
    EXPECT_EQ(Ok([&](std::int32_t *status) { return view->ListExcludedFolders(WString(u"/nowhere"), status); }),
              nullptr);
}

TEST_F(Store, TheViewSeesOnlyWhatIsCommitted)
{
    auto view = View();
    {
        auto editor = Editor();
        AddArea(editor.get(), u"/data/projects/", u"Projects");
        AddExcluded(editor.get(), u"/data/projects/tmp", u"tmp");
        OkVoid([&](std::int32_t *status) { editor->SetIdleTime(300, status); });
        // Records are not visible even while their editor still lives.
        EXPECT_TRUE(Areas(view.get()).empty());
        // Released without a commit: nothing happened.
    }
    EXPECT_TRUE(Areas(view.get()).empty());
    // 60 is the default idle time.
    EXPECT_EQ(IdleTime(view.get()), 60u);

    auto editor = Editor();
    AddArea(editor.get(), u"/data/projects/", u"Projects");
    AddExcluded(editor.get(), u"/data/projects/tmp", u"tmp");
    AddArea(editor.get(), u"/data/archive", u"Archive");
    OkVoid([&](std::int32_t *status) { editor->SetIdleTime(300, status); });
    OkVoid([&](std::int32_t *status) {
        editor->SetSchedule(cv::rovo::kScheduleWeekly, {1977, 9, 14, 2, 30, 0}, status);
    });
    Commit(editor.get());
    // Area rows read "path|client path|alias" and exclusions read two spaces and the path, right
    // under their area. The trailing "/" of "/data/projects/" is dropped from both paths.
    EXPECT_EQ(Areas(view.get()), (std::vector<std::string>{"/data/projects|/data/projects|Projects",
                                                           "  /data/projects/tmp", "/data/archive|/data/archive|Archive"}));
    EXPECT_EQ(IdleTime(view.get()), 300u);
    std::int32_t kind = 0;
    cv::rovo::CalendarTime when{};
    OkVoid([&](std::int32_t *status) { view->GetSchedule(&kind, &when, status); });
    EXPECT_EQ(kind, cv::rovo::kScheduleWeekly);
    // Packed for comparison: 1977*10000+9*100+14 gives 19770914 and 2*100+30 gives 230.
    EXPECT_EQ(when.year * 10000 + when.month * 100 + when.day, 19770914);
    EXPECT_EQ(when.hour * 100 + when.minute, 230);
    EXPECT_TRUE(Ok([&](std::int32_t *status) { return view->IsExcludedFolder(WString(u"/data/projects/tmp//"), status); }))
        << "trailing separators do not count";

    // The commit is done once: committing again applies nothing twice.
    Commit(editor.get());
    // Still three areas after a second commit of the same editor.
    EXPECT_EQ(Areas(view.get()).size(), 3u);

    // Each read of the view ends with its call: no reader keeps the log.
    WString client, alias;
    OkVoid([&](std::int32_t *status) { view->GetSearchArea(WString(u"/data/archive"), &client, &alias, 0, status); });
    // The checkpoint answers busy flag, log frames and checkpointed frames. "0|0|0" after TRUNCATE
    // means nothing blocked it and the log was emptied, which needs every read of the view to have
    // ended.
    EXPECT_EQ(RawStore(StoreFile()).Rows("PRAGMA wal_checkpoint(TRUNCATE)"), std::vector<std::string>{"0|0|0"});
}

TEST_F(Store, ACommitThatFailsPartWayLeavesTheStoreAsItWas)
{
    auto first = Editor();
    AddArea(first.get(), u"/data/a", u"Alpha");
    Commit(first.get());
    // The areas before the failing commit, to compare against.
    const auto before = Areas();

    auto editor = Editor();
    OkVoid([&](std::int32_t *status) { editor->SetIdleTime(900, status); });
    AddArea(editor.get(), u"/data/b", u"Beta");
    OkVoid([&](std::int32_t *status) { editor->RemoveFolder(WString(u"/data/a"), 1, status); });
    AddArea(editor.get(), u"/data/c", u"beta"); // the alias is taken by the change before it
    // Aliases compare without case, so beta collides with Beta. The commit fails as a whole with
    // Conflict, and the error text names the alias.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::Conflict);
    EXPECT_NE(LastError().find("beta"), std::string::npos) << LastError();

    auto view = View();
    // Nothing of the failed commit is stored, neither its areas nor the idle time 900 recorded
    // first.
    EXPECT_EQ(Areas(view.get()), before);
    EXPECT_EQ(IdleTime(view.get()), 60u);

    // A search area inside another is refused when the commit is complete, not per change.
    auto nested = Editor();
    AddArea(nested.get(), u"/data", u"Everything");
    // /data contains /data/a, so the commit fails. The records stay in the editor, and once
    // /data/a's removal is recorded the same editor commits.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { nested->CommitConfiguration(status); }), status::Conflict);
    OkVoid([&](std::int32_t *status) { nested->RemoveFolder(WString(u"/data/a"), 1, status); });
    Commit(nested.get());
    EXPECT_EQ(Areas(), (std::vector<std::string>{"/data|/data|Everything"}));
}

TEST_F(Store, ASearchAreaAbsorbsTheAreasInsideIt)
{
    auto editor = Editor();
    AddArea(editor.get(), u"D:\\Data\\A", u"A");
    AddExcluded(editor.get(), u"D:\\Data\\A\\tmp", u"tmp");
    AddArea(editor.get(), u"D:\\Data\\B", u"B");
    Commit(editor.get());

    // The order in which the add operations record the merge.
    auto merge = Editor();
    // The trailing backslash is dropped, so the area is stored as D:\Data.
    AddArea(merge.get(), u"D:\\Data\\", u"Data");
    OkVoid([&](std::int32_t *status) { merge->RemoveFolder(WString(u"D:\\Data\\A"), 1, status); });
    // A's exclusion goes with A; it is recorded again under the new area with the alias A\tmp.
    AddExcluded(merge.get(), u"D:\\Data\\A\\tmp", u"A\\tmp");
    OkVoid([&](std::int32_t *status) { merge->RemoveFolder(WString(u"D:\\Data\\B"), 1, status); });
    Commit(merge.get());
    EXPECT_EQ(Areas(), (std::vector<std::string>{"D:\\Data|D:\\Data|Data", "  D:\\Data\\A\\tmp"}));

    // Moving an area moves its excluded folders one by one.
    auto move = Editor();
    OkVoid([&](std::int32_t *status) {
        // The area moves first, then its exclusion separately with an empty second argument, and
        // finally UpdateFolder sets the new alias.
        move->MoveFolder(WString(u"D:\\Data"), WString(u"E:\\Data"), WString(u"E:\\Data"), status);
    });
    OkVoid([&](std::int32_t *status) {
        move->MoveFolder(WString(u"D:\\Data\\A\\tmp"), WString(), WString(u"E:\\Data\\A\\tmp"), status);
    });
    OkVoid([&](std::int32_t *status) {
        move->UpdateFolder(WString(u"E:\\Data"), WString(u"E:\\Data"), WString(u"Moved"), 1, 0, status);
    });
    Commit(move.get());
    EXPECT_EQ(Areas(), (std::vector<std::string>{"E:\\Data|E:\\Data|Moved", "  E:\\Data\\A\\tmp"}));
}

TEST_F(Store, OrderAndRecordTimeChecks)
{
    auto editor = Editor();
    AddArea(editor.get(), u"/a", u"A");
    AddArea(editor.get(), u"/b", u"B");
    AddArea(editor.get(), u"/c", u"C");
    auto order = Container({u"/c", u"/a"});
    // The order names only /c and /a; /b, not named, follows them.
    OkVoid([&](std::int32_t *status) { editor->SetSearchAreaOrder(order.get(), status); });
    Commit(editor.get());
    EXPECT_EQ(Areas(), (std::vector<std::string>{"/c|/c|C", "/a|/a|A", "/b|/b|B"}));

    // Wrong arguments fail at once and are not recorded.
    WString result;
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  // Refused at once with InvalidArgument and not recorded, as the three areas
                  // after the next commit show.
                  editor->AddFolder(&result, WString(u"/d"), WString(), WString(u"D"), 1, 1, WString(), status);
              }),
              status::InvalidArgument);
    // 4999 is refused as a file time-out while 60000 and 120000 are taken. The idle time 10000, a
    // 30 February and a browse time-out of 2 are refused too.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->SetFileTimeout(4999, status); }), status::InvalidArgument);
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->SetIdleTime(10000, status); }), status::InvalidArgument);
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->SetSchedule(2, {2005, 2, 30, 0, 0, 0}, status); }),
              status::InvalidArgument);
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->SetBrowseTimeout(2, status); }), status::InvalidArgument);
    // The commit after the refusals adds nothing.
    Commit(editor.get());
    EXPECT_EQ(Areas().size(), 3u);

    // Changes that contradict the store fail at the commit.
    auto unknown = Editor();
    // Removing an unknown folder is recorded without complaint and only fails at the commit.
    OkVoid([&](std::int32_t *status) { unknown->RemoveFolder(WString(u"/nowhere"), 1, status); });
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { unknown->CommitConfiguration(status); }), status::NotFound);
}

TEST_F(Store, NestingIsFoundAmongManyAreasAndExclusionsGoToTheInnermostArea)
{
    auto editor = Editor();
    // 300 areas named by a letter that repeats every 26 and the index: i=2 gives "/many/c2" with
    // alias M2, and i=28 gives "/many/c28".
    for (int i = 0; i < 300; ++i)
        AddArea(editor.get(), (u"/many/" + std::u16string(1, char16_t(u'a' + i % 26)) + U16(std::to_string(i))).c_str(),
                (u"M" + U16(std::to_string(i))).c_str());
    AddArea(editor.get(), u"/x/a", u"A");
    AddArea(editor.get(), u"/x/ab", u"AB"); // a sibling whose name starts like /x/a
    AddArea(editor.get(), u"D:\\Data", u"Data");
    Commit(editor.get());

    // Each candidate in its own editor: /x/a/b lies under /x/a, D:\DATA\sub under D:\Data because
    // Windows paths ignore case, and /many/c2/deep under the area for i=2.
    for (const char16_t *nested : {u"/x/a/b", u"D:\\DATA\\sub", u"/many/c2/deep"}) {
        auto more = Editor();
        AddArea(more.get(), nested, u"Nested");
        EXPECT_EQ(StatusOf([&](std::int32_t *status) { more->CommitConfiguration(status); }), status::Conflict)
            << Utf8(WString(nested));
    }

    // While a merge is recorded, an exclusion belongs to the innermost area.
    auto merge = Editor();
    AddArea(merge.get(), u"/x", u"X");
    // Recorded while /x/a still exists, the exclusion belongs to /x/a, not to /x.
    AddExcluded(merge.get(), u"/x/a/tmp", u"tmp");
    // Removing /x/a takes its exclusion along, so /x ends last without any exclusion row.
    OkVoid([&](std::int32_t *status) { merge->RemoveFolder(WString(u"/x/a"), 1, status); });
    OkVoid([&](std::int32_t *status) { merge->RemoveFolder(WString(u"/x/ab"), 1, status); });
    Commit(merge.get());
    EXPECT_EQ(Areas().back(), "/x|/x|X") << "the exclusion went with /x/a";
    // The same editor is used again after its commit; the new exclusion now belongs to /x.
    AddExcluded(merge.get(), u"/x/keep", u"keep");
    Commit(merge.get());
    EXPECT_EQ(Areas().back(), "  /x/keep");
}

TEST_F(Store, ParseletsDefaultFromTheCatalogueUntilSet)
{
    auto view = View();
    auto active = [&](const char16_t *name) {
        return Ok([&](std::int32_t *status) { return view->IsParseletActive(WString(name), status); });
    };
    // The Parselets for an extension, in priority order.
    auto readers = [&](const char16_t *extension) {
        auto list = RefPtr<cv::vekex::IStringList>::Adopt(
            Ok([&](std::int32_t *status) { return view->GetExtensionParselets(WString(extension), status); }));
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < list->GetCount(); ++i)
            names.push_back(Utf8(list->GetElements()[i]));
        return names;
    };
    EXPECT_EQ(active(u"CSV"), 1);
    EXPECT_EQ(active(u"MatrixStore"), 0) << "without import support";
    EXPECT_EQ(active(u"IndexJournal"), 0) << "a system store type";
    // The default order for txt.
    EXPECT_EQ(readers(u"txt"), (std::vector<std::string>{"CSV", "TextTable", "Spreadsheet"}));
    // mat has no reader while MatrixStore is inactive.
    EXPECT_TRUE(readers(u"mat").empty());
    // An unknown Parselet name is NotFound rather than inactive.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { return view->IsParseletActive(WString(u"Nope"), status); }),
              status::NotFound);

    auto editor = Editor();
    auto order = Container({u"texttable", u"CSV"});
    // Neither the extension nor the Parselet names depend on case; they come back in catalogue
    // spelling.
    OkVoid([&](std::int32_t *status) { editor->SetExtensionParselets(WString(u"TXT"), order.get(), status); });
    OkVoid([&](std::int32_t *status) { editor->SetParseletActive(WString(u"MatrixStore"), 1, status); });
    auto names = Container({u"qdm"});
    OkVoid([&](std::int32_t *status) { editor->ReindexParselets(names.get(), status); });
    auto wrong = Container({u"WaveAudio"});
    // A Parselet that does not read txt is refused at once, and the commit still goes through.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->SetExtensionParselets(WString(u"txt"), wrong.get(), status); }),
              status::InvalidArgument);
    Commit(editor.get());
    EXPECT_EQ(readers(u"txt"), (std::vector<std::string>{"TextTable", "CSV", "Spreadsheet"}))
        << "the rest follow in catalogue order";
    // Activating MatrixStore makes it the reader for mat.
    EXPECT_EQ(readers(u"mat"), (std::vector<std::string>{"MatrixStore"}));

    auto off = Editor();
    OkVoid([&](std::int32_t *status) { off->SetParseletActive(WString(u"TextTable"), 0, status); });
    Commit(off.get());
    // An inactive Parselet drops out of the extension's list; the others keep their order.
    EXPECT_EQ(readers(u"txt"), (std::vector<std::string>{"CSV", "Spreadsheet"}));
}

TEST_F(Store, FoldersThatDifferOnlyInCaseAreTwoUnlessTheyAreWindowsPaths)
{
    auto editor = Editor();
    AddArea(editor.get(), u"/data/Alpha", u"Alpha");
    AddArea(editor.get(), u"/data/alpha", u"alpha 2");
    AddExcluded(editor.get(), u"/data/alpha/X", u"X");
    AddExcluded(editor.get(), u"/data/alpha/x", u"x");
    AddArea(editor.get(), u"D:\\Data", u"Data");
    AddArea(editor.get(), u"/data/\u00c4pfel", u"\u00c4pfel");
    AddArea(editor.get(), u"/data/\u00e4pfel", u"Kleine \u00e4pfel");
    Commit(editor.get());
    // Unix paths differing only in case are separate areas, and so are the two umlaut spellings.
    // Rows keep their insertion order, each exclusion under its own area.
    EXPECT_EQ(Areas(), (std::vector<std::string>{"/data/Alpha|/data/Alpha|Alpha", "/data/alpha|/data/alpha|alpha 2",
                                                 "  /data/alpha/X", "  /data/alpha/x", "D:\\Data|D:\\Data|Data",
                                                 "/data/\xC3\x84pfel|/data/\xC3\x84pfel|\xC3\x84pfel",
                                                 "/data/\xC3\xA4pfel|/data/\xC3\xA4pfel|Kleine \xC3\xA4pfel"}));
    auto view = View();
    const auto is = [&](bool area, const char16_t *path) {
        return Ok([&](std::int32_t *status) {
            return area ? view->IsSearchArea(WString(path), status) : view->IsExcludedFolder(WString(path), status);
        });
    };
    EXPECT_FALSE(is(true, u"/data/ALPHA"));
    EXPECT_FALSE(is(false, u"/data/Alpha/x")) << "its own area only";
    // A Windows path matches regardless of case and trailing separator.
    EXPECT_TRUE(is(true, u"d:\\DATA\\"));

    // Each change finds exactly its folder, and an exclusion exactly its area.
    AddExcluded(editor.get(), u"/data/ALPHA/y", u"y");
    // /data/ALPHA is not an area, so the exclusion finds none. A fresh editor replaces the failed
    // one each time, so that old records do not carry over.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::NotFound);
    editor = Editor();
    AddArea(editor.get(), u"d:\\data", u"Again");
    // d:\data is D:\Data again and collides.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::Conflict);
    editor = Editor();
    AddArea(editor.get(), u"/data/Alpha/inner", u"Inner");
    // A folder inside /data/Alpha would nest.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::Conflict);
    editor = Editor();
    OkVoid([&](std::int32_t *status) { editor->RemoveFolder(WString(u"/data/alpha/X"), 0, status); });
    OkVoid([&](std::int32_t *status) {
        // An empty second argument changes the path only; the row then reads
        // "/data/ALPHA|/data/Alpha|Alpha", with the client path kept.
        editor->MoveFolder(WString(u"/data/Alpha"), WString(), WString(u"/data/ALPHA"), status);
    });
    Commit(editor.get());
    EXPECT_EQ(Areas().at(0), "/data/ALPHA|/data/Alpha|Alpha");
    // Only the lower-case exclusion is left under /data/alpha.
    EXPECT_EQ(Areas().at(2), "  /data/alpha/x");
}

TEST_F(Store, ThePolicyInTheStoreForbidsSearchAreas)
{
    // The policy is written straight into the store from another connection; the library only
    // reads it.
    RawStore(StoreFile()).Exec("INSERT INTO area_policy(prefix) VALUES ('/etc'), ('C:\\Windows'), ('/srv/Secret')");
    auto editor = Editor();
    auto allowed = [&](const char16_t *path, std::int32_t isArea) {
        return Ok([&](std::int32_t *status) {
            // The same path is passed twice with the alias x, and the last two arguments flag area
            // or exclusion.
            return editor->CheckAreaAllowed(WString(path), WString(path), WString(u"x"), isArea, 1 - isArea, status);
        });
    };
    EXPECT_EQ(allowed(u"/etc/ssl", 1), cv::rovo::kAreaNotAllowed);
    EXPECT_EQ(allowed(u"c:\\windows\\temp", 1), cv::rovo::kAreaNotAllowed);
    // Prefixes match whole folder names: /etcetera is not under /etc.
    EXPECT_EQ(allowed(u"/etcetera", 1), cv::rovo::kAreaAllowed);
    EXPECT_EQ(allowed(u"/srv/Secret/x", 1), cv::rovo::kAreaNotAllowed);
    // A Unix prefix keeps its case, while the Windows one above matched c:\windows.
    EXPECT_EQ(allowed(u"/srv/secret/x", 1), cv::rovo::kAreaAllowed) << "another folder on this platform";
    EXPECT_EQ(allowed(u"/etc/ssl", 0), cv::rovo::kAreaAllowed) << "excluding is always allowed";

    // The commit holds to the policy too.
    AddArea(editor.get(), u"/etc", u"Config");
    // The commit applies the policy too, and nothing is stored.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::NotAllowed);
    EXPECT_TRUE(Areas().empty());
}

TEST_F(Store, ACommitWaitsForAnotherWriterThenTimesOut)
{
    // The commit waits at most 50 ms for the store's write lock.
    testsupport::ScopedEnv timeout("CORVANE_SORVIK_COMMIT_TIMEOUT_MS", "50");
    auto editor = Editor();
    AddArea(editor.get(), u"/data", u"Data");
    {
        RawStore other(StoreFile());
        // BEGIN IMMEDIATE takes the write lock, so the commit has to wait and then times out.
        other.Exec("BEGIN IMMEDIATE");
        EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::UpdateTimedOut);
        // Rolling back frees the lock, and the editor still holds its records.
        other.Exec("ROLLBACK");
    }
    // The recorded change survived the time-out and goes through now.
    Commit(editor.get());
    EXPECT_EQ(Areas().size(), 1u);
}

TEST_F(Store, ExportThenImportReproducesTheConfiguration)
{
    auto editor = Editor();
    // An alias with & and angle brackets checks the escaping in the configuration file.
    AddArea(editor.get(), u"/data/one", u"One & <Two>");
    AddExcluded(editor.get(), u"/data/one/cache", u"cache");
    AddArea(editor.get(), u"/data/three", u"Three");
    OkVoid([&](std::int32_t *status) { editor->SetFileTimeout(120000, status); });
    OkVoid([&](std::int32_t *status) { editor->SetSearchQueryTimeout(45, status); });
    OkVoid([&](std::int32_t *status) { editor->SetIndexPath(WString(u"/var/index/"), status); });
    OkVoid([&](std::int32_t *status) { editor->SetParseletActive(WString(u"HDF5"), 0, status); });
    auto order = Container({u"TextTable", u"CSV"});
    OkVoid([&](std::int32_t *status) { editor->SetExtensionParselets(WString(u"txt"), order.get(), status); });
    Commit(editor.get());

    const std::string exported = File("exported.skc");
    auto view = View();
    OkVoid([&](std::int32_t *status) { view->ExportConfiguration(WString(U16(exported)), editor.get(), status); });

    // Into another Sorvik: its store has nothing before the commit.
    const char16_t *lab = u"<Name>Lab Server</Name><SorvikType>valdorn</SorvikType>";
    // A second Sorvik with its own store, named by the connection text.
    auto other = Open(lab);
    EXPECT_EQ(Utf8(Ok([&](std::int32_t *status) { return other->GetSorvikName(status); })), "Lab Server");
    auto otherView = View(other.get());
    auto otherEditor = Editor(other.get());
    OkVoid([&](std::int32_t *status) {
        otherView->ImportConfiguration(WString(U16(exported)), otherEditor.get(), status);
    });
    auto elsewhere = Open(lab);
    // Importing only records changes in the editor; a new object of the same Sorvik still reads an
    // empty store.
    EXPECT_TRUE(Areas(View(elsewhere.get()).get()).empty());
    Commit(otherEditor.get());
    EXPECT_EQ(Areas(otherView.get()), Areas(view.get()));
    EXPECT_EQ(Areas(View(elsewhere.get()).get()), Areas(view.get()));

    const std::string again = File("again.skc");
    // The export from the other Sorvik matches byte for byte, so the file carries nothing that
    // differs between the two Sorviks.
    OkVoid([&](std::int32_t *status) { otherView->ExportConfiguration(WString(U16(again)), nullptr, status); });
    EXPECT_EQ(Slurp(again), Slurp(exported));
}

TEST_F(Store, ViewsOfTheImportingSorvikShowTheImportUntilItIsCommittedOrDropped)
{
    auto editor = Editor();
    AddArea(editor.get(), u"/data/old", u"Old");
    Commit(editor.get());
    // Recorded after the commit, and never committed.
    AddArea(editor.get(), u"/data/new", u"New");
    AddExcluded(editor.get(), u"/data/new/tmp", u"tmp");
    OkVoid([&](std::int32_t *status) { editor->SetIdleTime(77, status); });
    const std::string file = File("new.skc");
    auto view = View();
    // Exporting with the editor writes its uncommitted records as well: old, new with tmp, and
    // idle time 77.
    OkVoid([&](std::int32_t *status) { view->ExportConfiguration(WString(U16(file)), editor.get(), status); });
    // Dropping the editor discards those records; the store keeps only /data/old.
    editor.Reset();

    // A properties dialog reloads its pages from the view after an import.
    auto importing = Editor();
    EXPECT_EQ(Areas(view.get()), std::vector<std::string>{"/data/old|/data/old|Old"}) << "before the import: the store";
    OkVoid([&](std::int32_t *status) { view->ImportConfiguration(WString(U16(file)), importing.get(), status); });
    auto otherView = View();
    // A view made before the import and one made after it both show the imported configuration.
    for (auto *shown : {view.get(), otherView.get()}) {
        EXPECT_EQ(Areas(shown), (std::vector<std::string>{"/data/old|/data/old|Old", "/data/new|/data/new|New", "  /data/new/tmp"}));
        EXPECT_EQ(Ok([&](std::int32_t *status) { return shown->GetIdleTime(status); }), 77u);
        EXPECT_TRUE(Ok([&](std::int32_t *status) { return shown->IsExcludedFolder(WString(u"/data/new/tmp/"), status); }));
    }
    AddArea(importing.get(), u"/data/later", u"Later");
    // Changes recorded after the import show in the view too.
    EXPECT_EQ(Areas(view.get()).back(), "/data/later|/data/later|Later") << "with what is recorded after the import";
    auto elsewhere = Open();
    EXPECT_EQ(Areas(View(elsewhere.get()).get()).size(), 1u) << "another Sorvik object sees only the store";

    importing.Reset();
    // Once the editor is released, the view falls back to the store.
    EXPECT_EQ(Areas(view.get()).size(), 1u) << "an import dropped with its editor is gone";

    importing = Editor();
    OkVoid([&](std::int32_t *status) { view->ImportConfiguration(WString(U16(file)), importing.get(), status); });
    Commit(importing.get());
    EXPECT_EQ(Areas(View(elsewhere.get()).get()).size(), 3u);
    // After the commit, the store and every view agree on all three rows.
    EXPECT_EQ(Areas(view.get()).size(), 3u) << "committed: the store again";
}

TEST_F(Store, AnImportReplacesTheWholeConfigurationButKeepsPolicyAndPendingRequests)
{
    // What the file brings, written from another Sorvik.
    auto lab = Open(u"<Name>Lab</Name>");
    auto labEditor = Editor(lab.get());
    AddArea(labEditor.get(), u"/new/data", u"New");
    OkVoid([&](std::int32_t *status) { labEditor->SetIdleTime(45, status); });
    Commit(labEditor.get());
    const std::string file = File("lab.skc");
    // The lab file holds only /new/data and idle time 45, without a query time-out or Parselet
    // choices.
    OkVoid([&](std::int32_t *status) { View(lab.get())->ExportConfiguration(WString(U16(file)), nullptr, status); });

    // A store that already holds areas, settings, Parselet choices, a policy
    // and a request the server has not taken yet.
    auto editor = Editor();
    AddArea(editor.get(), u"/old/one", u"One");
    AddExcluded(editor.get(), u"/old/one/tmp", u"tmp");
    AddArea(editor.get(), u"/old/two", u"Two");
    OkVoid([&](std::int32_t *status) { editor->SetIdleTime(300, status); });
    OkVoid([&](std::int32_t *status) { editor->SetSearchQueryTimeout(45, status); });
    OkVoid([&](std::int32_t *status) { editor->SetParseletActive(WString(u"CSV"), 0, status); });
    auto order = Container({u"CSV", u"TextTable"});
    OkVoid([&](std::int32_t *status) { editor->SetExtensionParselets(WString(u"txt"), order.get(), status); });
    // Leaves a start-indexing request in the store at the commit.
    OkVoid([&](std::int32_t *status) { editor->StartIndexingNow(0, status); });
    Commit(editor.get());
    RawStore raw(StoreFile());
    // The policy row is added after the commit, outside the editor.
    raw.Exec("INSERT INTO area_policy(prefix) VALUES ('/etc')");

    auto view = View();
    OkVoid([&](std::int32_t *status) { view->ImportConfiguration(WString(U16(file)), editor.get(), status); });
    Commit(editor.get());

    EXPECT_EQ(Areas(view.get()), (std::vector<std::string>{"/new/data|/new/data|New"}));
    EXPECT_EQ(IdleTime(view.get()), 45u);
    std::uint32_t browse = 1, query = 1;
    OkVoid([&](std::int32_t *status) { view->GetTimeouts(&browse, &query, status); });
    EXPECT_EQ(query, 0u);
    // The query time-out 45 became 0, and both Parselet tables emptied, because the file set none
    // of them.
    EXPECT_TRUE(raw.Rows("SELECT * FROM parselets").empty()) << "the file chose no Parselets";
    EXPECT_TRUE(raw.Rows("SELECT * FROM extension_priorities").empty());
    EXPECT_EQ(raw.Rows("SELECT prefix FROM area_policy"), std::vector<std::string>{"/etc"});
    // The policy and the request not yet taken stay as they were.
    EXPECT_EQ(raw.Rows("SELECT kind, argument FROM requests"), std::vector<std::string>{"start-indexing|0"});
}

TEST_F(Store, ACommitLeavesWorkOrdersForTheServerAndAFailedOneLeavesNone)
{
    RawStore raw(StoreFile());
    auto requests = [&] { return raw.Rows("SELECT kind, argument FROM requests ORDER BY id"); };
    auto editor = Editor();
    OkVoid([&](std::int32_t *status) { editor->StartIndexingNow(0, status); });
    OkVoid([&](std::int32_t *status) { editor->SetIndexPath(WString(u"/var/index/"), status); });
    auto names = Container({u"CSV", u"hdf5"});
    OkVoid([&](std::int32_t *status) { editor->ReindexParselets(names.get(), status); });
    // Requests are written only by the commit.
    EXPECT_TRUE(requests().empty()) << "nothing before the commit";
    Commit(editor.get());
    // Kept in the order recorded; the index path loses its trailing "/", and hdf5 becomes the
    // catalogue spelling HDF5.
    EXPECT_EQ(requests(), (std::vector<std::string>{"start-indexing|0", "move-index|/var/index", "reindex-parselet|CSV",
                                                    "reindex-parselet|HDF5"}));

    // The same index folder again moves nothing.
    OkVoid([&](std::int32_t *status) { editor->SetIndexPath(WString(u"/var/index//"), status); });
    // /var/index// is the current folder, so no move-index request is added.
    Commit(editor.get());
    EXPECT_EQ(requests().size(), 4u);

    // A commit that fails leaves none of its orders.
    AddArea(editor.get(), u"/a", u"Same");
    AddArea(editor.get(), u"/b", u"same");
    OkVoid([&](std::int32_t *status) { editor->StartIndexingNow(0, status); });
    OkVoid([&](std::int32_t *status) { editor->SetIndexPath(WString(u"/elsewhere"), status); });
    // Same and same collide, so neither the start-indexing nor the move request recorded with them
    // is stored.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { editor->CommitConfiguration(status); }), status::Conflict);
    EXPECT_EQ(requests().size(), 4u);

    OkVoid([&](std::int32_t *status) { m_sorvik->ResetSorvik(cv::rovo::kResetIndex, 0, status); });
    // A reset adds its own request without any editor.
    EXPECT_EQ(requests().back(), "reset-index|4");
}

TEST_F(Store, PathsEndingInSeparatorsSurviveRepeatedExportAndImport)
{
    // What the fuzzer found: each reading dropped one of many trailing
    // separators, so every export and import changed the path again.
    const std::string file = File("separators.skc");
    // A hand-written file: an exclusion ending in several backslashes, an area ending in "//", and
    // the index path "/i//".
    std::ofstream(file, std::ios::binary)
        << "<sorvikconfiguration format=\"1\"><searchareas>"
           "<searcharea path=\"D:\\Data\" alias=\"Data\"><excludedfolder path=\"D:\\Data\\tmp\\\\\\\\\\\"/>"
           "</searcharea><searcharea path=\"/srv/Measurements//\" alias=\"M\"/></searchareas>"
           "<indexer idletime=\"1\" filetimeout=\"60000\" changetrigger=\"1\" triggerscope=\"0\" "
           "triggerevents=\"15\" schedulekind=\"2\" scheduletime=\"2005-06-27T02:00:00Z\"/>"
           "<advanced browsetimeout=\"0\" querytimeout=\"0\" indexpath=\"/i//\"/></sorvikconfiguration>";
    // All trailing separators are gone, and the client path is empty because the file gives none.
    const std::vector<std::string> expected{"D:\\Data||Data", "  D:\\Data\\tmp",
                                            "/srv/Measurements||M"};
    std::string previous;
    // Each round imports, commits and exports over the same file. From round 1 on, the export must
    // equal the previous one, so the path stops changing.
    for (int round = 0; round < 3; ++round) {
        auto view = View();
        auto editor = Editor();
        OkVoid([&](std::int32_t *status) { view->ImportConfiguration(WString(U16(file)), editor.get(), status); });
        Commit(editor.get());
        EXPECT_EQ(Areas(view.get()), expected) << "round " << round;
        OkVoid([&](std::int32_t *status) { view->ExportConfiguration(WString(U16(file)), nullptr, status); });
        if (round > 0) {
            EXPECT_EQ(Slurp(file), previous) << "round " << round;
        }
        previous = Slurp(file);
    }

    // The editor drops them alike.
    auto editor = Editor();
    // The editor also drops the three trailing slashes.
    AddExcluded(editor.get(), u"/srv/Measurements/old///", u"old");
    Commit(editor.get());
    EXPECT_EQ(Areas().back(), "  /srv/Measurements/old");
}

TEST_F(Store, BrokenConfigurationFilesAreRefusedAndChangeNothing)
{
    auto editor = Editor();
    AddArea(editor.get(), u"/kept", u"Kept");
    Commit(editor.get());
    const std::string good = File("good.skc");
    auto view = View();
    OkVoid([&](std::int32_t *status) { view->ExportConfiguration(WString(U16(good)), nullptr, status); });
    // A valid export serves as the template for the broken variants.
    const std::string content = Slurp(good);

    const std::pair<const char *, std::string> broken[] = {
        {"truncated", content.substr(0, content.size() / 2)},
        {"empty", ""},
        {"not xml", "garbage"},
        {"nested areas", "<sorvikconfiguration format=\"1\"><searchareas>"
                         "<searcharea path=\"/a\" alias=\"A\"/><searcharea path=\"/a/b\" alias=\"B\"/></searchareas>"
                         "<indexer idletime=\"1\" filetimeout=\"60000\" changetrigger=\"1\" triggerscope=\"0\" "
                         "triggerevents=\"15\" schedulekind=\"2\" scheduletime=\"2005-06-27T02:00:00Z\"/>"
                         "<advanced browsetimeout=\"0\" querytimeout=\"0\" indexpath=\"/i\"/></sorvikconfiguration>"},
        {"bad value", std::string(content).replace(content.find("idletime=\"60\""), 13, "idletime=\"-1\"")},
        {"unknown parselet", std::string(content).replace(content.find("<parselets/>"), 12,
                                                          "<parselets><parselet name=\"Gone\" active=\"1\"/></parselets>")},
    };
    for (const auto &[name, text] : broken) {
        const std::string file = File("broken.skc");
        // Truncated for each variant, so no earlier text remains.
        std::ofstream(file, std::ios::trunc | std::ios::binary) << text;
        EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                      view->ImportConfiguration(WString(U16(file)), editor.get(), status);
                  }),
                  status::FileMalformed)
            << name;
    }
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  // A file that does not exist is unreadable rather than malformed.
                  view->ImportConfiguration(WString(U16(File("missing.skc"))), editor.get(), status);
              }),
              status::FileUnreadable);
    // Nothing was recorded by the refused imports.
    Commit(editor.get());
    EXPECT_EQ(Areas(view.get()), (std::vector<std::string>{"/kept|/kept|Kept"}));
    // An unwritable target is reported.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  view->ExportConfiguration(WString(U16(File("no/such/folder/x.skc"))), nullptr, status);
              }),
              status::FileWriteFailed);
}

TEST_F(Store, ResetThrowsAwayTheIndexAndOptionallyTheConfiguration)
{
    auto editor = Editor();
    AddArea(editor.get(), u"/data", u"Data");
    OkVoid([&](std::int32_t *status) { editor->SetIdleTime(5, status); });
    Commit(editor.get());

    // Resetting the index keeps the configuration.
    OkVoid([&](std::int32_t *status) { m_sorvik->ResetSorvik(cv::rovo::kResetIndex, 0, status); });
    EXPECT_EQ(Areas().size(), 1u);
    // Resetting the configuration too empties the areas and brings the idle time back to 60.
    OkVoid([&](std::int32_t *status) { m_sorvik->ResetSorvik(cv::rovo::kResetIndexAndConfiguration, 0, status); });
    auto view = View();
    EXPECT_TRUE(Areas(view.get()).empty());
    EXPECT_EQ(IdleTime(view.get()), 60u);
    // 5 is not a reset kind.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { m_sorvik->ResetSorvik(5, 0, status); }), status::InvalidArgument);
}

TEST_F(Store, ConnectionTextsNameSeparateStores)
{
    auto named = Open(u"<SorvikType>other</SorvikType>\n<PortName>Lab&amp;Test</PortName>");
    // &amp; in the connection text is read as &.
    EXPECT_EQ(Utf8(Ok([&](std::int32_t *status) { return named->GetSorvikName(status); })), "Lab&Test");
    auto editor = Editor(named.get());
    AddArea(editor.get(), u"/lab", u"Lab");
    Commit(editor.get());
    EXPECT_TRUE(Areas().empty()) << "the local Sorvik keeps its own store";
    // The store file name is lower-cased, with & written as %26.
    EXPECT_TRUE(std::filesystem::exists(StoreFile("sorvik-lab%26test.sorvikdb")));

    // An unterminated element, text with no element, and a mismatched closing tag are each
    // refused.
    for (const char16_t *text : {u"<Name>unterminated", u"stray text", u"<Name>x</Other>"}) {
        EXPECT_EQ(StatusOf([&](std::int32_t *status) { return m_environment->OpenSorvik(WString(text), status); }),
                  status::InvalidConnection)
            << Utf8(WString(text));
    }
}

// A store written by the previous version of this library (ROVO_STORE_V1):
// its folder keys were case folded. Opening it re-keys them and raises its
// version; nothing else changes.
TEST_F(Store, AStoreOfThePreviousVersionIsMigratedOnOpeningWithNothingLost)
{
    const std::string file = StoreFile("sorvik-old.sorvikdb");
    std::filesystem::copy_file(ROVO_STORE_V1, file);
    // Everything that must survive unchanged; folders is read without path_key, which the
    // migration rewrites.
    const char *kept[] = {
        "SELECT id, path, client_path, alias, alias_key, tag, area_id, position FROM folders ORDER BY id",
        "SELECT * FROM settings ORDER BY name", "SELECT * FROM meta ORDER BY name",
        "SELECT * FROM area_policy ORDER BY id", "SELECT id, kind, argument FROM requests ORDER BY id",
        "SELECT * FROM parselets ORDER BY name_key", "SELECT * FROM extension_priorities ORDER BY extension, rank"};
    std::vector<std::vector<std::string>> before;
    {
        RawStore old(file);
        // Preconditions: the copied store has version 1 and a case-folded key.
        ASSERT_EQ(old.Rows("PRAGMA user_version"), std::vector<std::string>{"1"});
        ASSERT_EQ(old.Rows("SELECT path_key FROM folders WHERE path = '/srv/Alpha'"),
                  std::vector<std::string>{"/srv/alpha"});
        for (const char *sql : kept)
            before.push_back(old.Rows(sql));
    }

    // Opening the Sorvik migrates its store.
    auto sorvik = Open(u"<Name>old</Name>");
    auto view = View(sorvik.get());
    EXPECT_EQ(Areas(view.get()),
              (std::vector<std::string>{"/srv/Alpha|/srv/Alpha|Alpha", "  /srv/Alpha/Cache",
                                        "D:\\Data\\Projects|D:\\Data\\Projects|Projects", "  D:\\Data\\Projects\\Tmp",
                                        "/srv/Mixed/Case|/srv/Mixed/Case|Case", "  /srv/Mixed/Case/Sub Folder"}));
    {
        RawStore migrated(file);
        EXPECT_EQ(migrated.Rows("PRAGMA user_version"), std::vector<std::string>{"2"});
        // Unix keys keep their case and Windows keys are lower-cased.
        EXPECT_EQ(migrated.Rows("SELECT path_key FROM folders ORDER BY id"),
                  (std::vector<std::string>{"/srv/Alpha", "/srv/Alpha/Cache", "d:\\data\\projects",
                                            "d:\\data\\projects\\tmp", "/srv/Mixed/Case", "/srv/Mixed/Case/Sub Folder"}));
        for (std::size_t i = 0; i < std::size(kept); ++i)
            EXPECT_EQ(migrated.Rows(kept[i]), before[i]) << kept[i];
    }

    // The migrated store works by the new keys.
    const auto is = [&](const char16_t *path) {
        return Ok([&](std::int32_t *status) { return view->IsSearchArea(WString(path), status); });
    };
    EXPECT_TRUE(is(u"/srv/Alpha"));
    // The old folded key no longer matches.
    EXPECT_FALSE(is(u"/srv/alpha"));
    EXPECT_TRUE(is(u"d:\\data\\PROJECTS"));
    auto editor = Editor(sorvik.get());
    // /srv/alpha is now distinct from /srv/Alpha, so a second area is accepted: six rows plus one.
    AddArea(editor.get(), u"/srv/alpha", u"Second alpha");
    Commit(editor.get());
    EXPECT_EQ(Areas(view.get()).size(), 7u);
}

TEST_F(Store, ABrokenStoreIsRefusedAndLeftAsItIs)
{
    const std::string file = StoreFile("sorvik-broken.sorvikdb");
    // A file that starts with SQLite's header text but holds no database after it.
    const std::string garbage = "SQLite format 3" + std::string(200, '\x7f');
    std::ofstream(file, std::ios::binary) << garbage;
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  return m_environment->OpenSorvik(WString(u"<Name>broken</Name>"), status);
              }),
              status::StoreCorrupt);
    // The refused file is left exactly as it was.
    EXPECT_EQ(Slurp(file), garbage);

    // Another program's database is not taken over.
    const std::string foreign = StoreFile("sorvik-foreign.sorvikdb");
    // A valid SQLite database with an unrelated table is refused as well, with the error saying it
    // is not a Sorvik store.
    RawStore(foreign).Exec("CREATE TABLE notes(text TEXT)");
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  return m_environment->OpenSorvik(WString(u"<Name>foreign</Name>"), status);
              }),
              status::StoreCorrupt);
    EXPECT_NE(LastError().find("not a Sorvik store"), std::string::npos) << LastError();
}

} // namespace
