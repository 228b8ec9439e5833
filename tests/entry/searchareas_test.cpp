/*
 * Exercises the service's add, edit, exclude and remove operations against a seeded reference
 * store and a scripted user interface. m_ui supplies what the user enters, the dialog result and
 * the confirmation answer, and records which questions were asked. Snapshot then lists the stored
 * areas as path, client path and alias, each exclusion indented under its area with its path
 * relative to it. Tests cover absorbing nested areas, case rules per path style, cancelled or
 * declined operations and library errors reaching the caller.
 */
#include "referencesorvik.h"
#include "sorvik/vekexception.h"

namespace cv::vek::rovo::testing {
namespace {

class SearchAreaOperations : public ReferenceSorvik
{
protected:
    // The host passes a placeholder path; the add dialog is shown with it and returns the scripted
    // alias, path and client path.
    std::int32_t Add(std::u16string path, std::u16string clientPath, std::u16string alias = u"New")
    {
        m_ui.entered = {false, krn::WString(alias), krn::WString(path), krn::WString(clientPath)};
        krn::WString given(u"given by the host");
        return Service().AddSearchArea(given, 0);
    }
    // Passes the existing area's path, which the service must find first, and scripts the edit
    // dialog's answer with an empty client path.
    std::int32_t Edit(std::u16string_view path, std::u16string newPath, std::u16string alias)
    {
        m_ui.entered = {true, krn::WString(alias), krn::WString(newPath), {}};
        krn::WString given(path);
        return Service().EditSearchArea(given, 0);
    }
};

TEST_F(SearchAreaOperations, NewAreaAbsorbsTheAreasInsideItWithTheirExclusions)
{
    Seed({{u"D:\\Data\\A", u"D:\\Data\\A", u"A"}, {u"D:\\Data\\A\\tmp", u"", u"tmp", true}, {u"D:\\Other", u"", u"O"}});
    // The trailing separator is dropped, giving D:\Data; area A is absorbed and its exclusion
    // stays, now relative as A\tmp, while D:\Other is untouched.
    EXPECT_EQ(Add(u"D:\\Data\\", u"D:\\Data\\", u"Data"), 1);
    EXPECT_EQ(Narrow(m_ui.shown.path), "given by the host");
    EXPECT_EQ(Snapshot(), (Lines{"D:\\Other |  | O", "D:\\Data | D:\\Data | Data", "  D:\\Data\\A\\tmp | A\\tmp"}));
}

TEST_F(SearchAreaOperations, AbsorbsByPathOrByClientPath)
{
    // Each entry is path, client path and alias; true marks an exclusion, listed under its area.
    Seed({{u"/data/a", u"/data/a", u"a"},
          {u"/data/a/x", u"", u"x", true},
          {u"/srv/export/b", u"/data/b", u"b"}, // kept elsewhere, inside as the client sees it
          {u"/srv/export/b/y", u"", u"y", true},
          {u"/database", u"/database", u"db"},
          {u"/data2/sub", u"", u"n"}});
    // /srv/export/b is absorbed because its client path /data/b lies inside /data, and its
    // exclusion moves to /data/b/y; /database only shares a string prefix and stays.
    EXPECT_EQ(Add(u"/data", u"/data"), 1);
    // /data2/sub is absorbed by its path, not because its empty client path matches.
    EXPECT_EQ(Add(u"/data2", u"", u"New2"), 1) << "two empty client paths do not make the same area";
    EXPECT_EQ(Snapshot(), (Lines{"/database | /database | db", "/data | /data | New", "  /data/a/x | a/x",
                                 "  /data/b/y | b/y", "/data2 |  | New2"}));
}

TEST_F(SearchAreaOperations, EditMovesTheAreaWithItsExclusionsAndKeepsTheNewAlias)
{
    Seed({{u"/data/a", u"/data/a", u"A"}, {u"/data/a/x", u"", u"x", true}});
    EXPECT_EQ(Edit(u"/data/a", u"/data/b/", u"B"), 1);
    // The dialog is shown with the area's old alias and client path.
    EXPECT_EQ(Narrow(m_ui.shown.alias) + " " + Narrow(m_ui.shown.clientPath), "A /data/a");
    EXPECT_EQ(Edit(u"/data/b", u"/data/b/", u"C"), 1) << "the same path: only the alias changes";
    EXPECT_EQ(Snapshot(), (Lines{"/data/b | /data/a | C", "  /data/b/x | x"}));
    EXPECT_EQ(Edit(u"/data/b", u"/data/B", u"C"), 1) << "another folder on this platform: a move";
    EXPECT_EQ(Snapshot(), (Lines{"/data/B | /data/a | C", "  /data/B/x | x"}));

    m_ui.calls.clear();
    // An exclusion's path is not a search area, so edit returns kNotFound.
    EXPECT_EQ(Edit(u"/data/b/x", u"/y", u"y"), CServerDialogs::kNotFound);
    EXPECT_TRUE(m_ui.calls.empty()) << "no dialog for a path that is no search area";
}

TEST_F(SearchAreaOperations, FoldersThatDifferOnlyInCaseAreTwoSearchAreas)
{
    Seed({{u"/data/Alpha", u"/data/Alpha", u"Alpha"}});
    // On this platform /data/alpha is a folder apart from /data/Alpha, so the add succeeds.
    EXPECT_EQ(Add(u"/data/alpha", u"/data/alpha", u"alpha 2"), 1) << "neither the same area nor inside it";
    krn::WString path(u"/data/alpha/x");
    EXPECT_EQ(Service().ExcludeFolder(path), 1);
    path = u"/data/ALPHA/x";
    // No area matches /data/ALPHA case-sensitively, so exclude throws NotFound while remove and
    // edit return kNotFound.
    try {
        Service().ExcludeFolder(path);
        ADD_FAILURE() << "no search area holds /data/ALPHA";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Code(), cv::rovo::status::NotFound);
    }
    path = u"/data/ALPHA";
    EXPECT_EQ(Service().RemoveSearchArea(path), CServerDialogs::kNotFound);
    EXPECT_EQ(Edit(u"/data/ALPHA", u"/y", u"y"), CServerDialogs::kNotFound);
    EXPECT_EQ(Snapshot(), (Lines{"/data/Alpha | /data/Alpha | Alpha", "/data/alpha | /data/alpha | alpha 2",
                                 "  /data/alpha/x | x"}));

    // Adding the folder above both absorbs both, each exclusion at its place.
    EXPECT_EQ(Add(u"/data", u"/data", u"Data"), 1);
    // Both areas go into /data; only the exclusion under /data/alpha survives, as alpha/x.
    EXPECT_EQ(Snapshot(), (Lines{"/data | /data | Data", "  /data/alpha/x | alpha/x"}));
}

TEST_F(SearchAreaOperations, WindowsPathsStillIgnoreCase)
{
    Seed({{u"D:\\Data", u"D:\\Data", u"Data"}});
    // For drive-letter paths case is ignored, so d:\DATA duplicates D:\Data and the add throws;
    // the edit keeps the stored spelling.
    EXPECT_THROW(Add(u"d:\\DATA", u"d:\\DATA", u"Other"), Exception) << "the same folder on such a server";
    EXPECT_EQ(Edit(u"d:\\data", u"D:\\DATA", u"Renamed"), 1) << "found, and not moved";
    krn::WString path(u"d:\\data\\tmp");
    EXPECT_EQ(Service().ExcludeFolder(path), 1);
    // The new exclusion keeps the spelling it was given.
    EXPECT_EQ(Snapshot(), (Lines{"D:\\Data | D:\\Data | Renamed", "  d:\\data\\tmp | tmp"}));
}

TEST_F(SearchAreaOperations, NothingChangesWithoutTheUsersOk)
{
    Seed({{u"/data", u"/data", u"Data"}, {u"/data/tmp", u"", u"tmp", true}});
    m_ui.dialogResult = kModalCancel;
    // A cancelled add returns the dialog's result unchanged.
    EXPECT_EQ(Add(u"/srv", u"/srv"), kModalCancel);
    m_ui.confirm = false;
    krn::WString path(u"/data/x");
    EXPECT_EQ(Service().ExcludeFolder(path), CServerDialogs::kDeclined);
    EXPECT_EQ(m_opened, 1) << "declining the exclusion contacts no server";
    path = u"/data";
    EXPECT_EQ(Service().RemoveSearchArea(path), CServerDialogs::kDeclined);
    path = u"/nowhere";
    EXPECT_EQ(Service().RemoveSearchArea(path), CServerDialogs::kNotFound);

    EXPECT_EQ(Snapshot(), (Lines{"/data | /data | Data", "  /data/tmp | tmp"}));
}

TEST_F(SearchAreaOperations, ExcludeAndRemoveAfterConfirmation)
{
    Seed({{u"/data", u"/data", u"Data"}, {u"/data/tmp", u"", u"tmp", true}, {u"/srv", u"", u"Srv"}});
    krn::WString path(u"/data/tmp");
    // Removing an exclusion's path removes that exclusion, not an area.
    EXPECT_EQ(Service().RemoveSearchArea(path), 1);
    EXPECT_TRUE(m_ui.calls.empty()) << "an excluded folder goes without a question";
    path = u"/data/cache/";
    // The trailing slash is dropped, so the exclusion is stored as /data/cache.
    EXPECT_EQ(Service().ExcludeFolder(path), 1);
    path = u"/srv";
    EXPECT_EQ(Service().RemoveSearchArea(path), 1);
    // Only the new exclusion and the area removal asked for confirmation, in that order.
    EXPECT_EQ(m_ui.calls, (std::vector<std::string>{"confirm exclude", "confirm remove"}));
    EXPECT_EQ(Snapshot(), (Lines{"/data | /data | Data", "  /data/cache | cache"}));
}

TEST_F(SearchAreaOperations, LibraryFailuresPassToTheHostUnchanged)
{
    Seed({{u"/data", u"/data", u"Data"}});
    try {
        Add(u"/other", u"/other", u"data"); // the alias is taken: the commit fails
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        // The exception reaches the caller with its Conflict code, and the store stays as seeded.
        EXPECT_EQ(e.Code(), cv::rovo::status::Conflict);
    }
    EXPECT_EQ(Snapshot(), (Lines{"/data | /data | Data"}));
}

} // namespace
} // namespace cv::vek::rovo::testing
