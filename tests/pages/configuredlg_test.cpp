// The Search Areas page with real widgets on the reference store: what it
// shows, what reaches the editor, and what the store holds after a commit.

#include "pages/addsearchareadlg.h"
#include "pages/searchareamodel.h"
#include "resources/strings.h"
#include "resources/templates/addsearcharea.h"
#include "resources/templates/searchareas.h"
#include "searchareasfixture.h"
#include "sharedsource/toolbar.h"
#include "sorvik/wstringqt.h"
#include "support/tempdir.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace pagestest;
using pages::CConMenuCTreeCtrl;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::MessageResult;
using uitest::BoxLine;

// Three search areas as server path, client path and name; the entries flagged true that follow an
// area are its excluded folders, listed out of order so that loading must sort them. Other's
// client path differs from its server path.
const std::vector<Folder> kThreeAreas = {
    {u"/data/A", u"/data/A", u"Alpha"},    {u"/data/A/zeta", u"", u"zeta", true},
    {u"/data/A/Beta", u"", u"Beta", true}, {u"/data/A/alpha", u"", u"alpha", true},
    {u"/data/B", u"/data/B", u"Bravo"},    {u"/other", u"/mnt/other", u"Other"},
};

std::string InputError(Str text, const QString &argument)
{
    return BoxLine(LoadString(Str::IncorrectParameter), FormatString(text, argument), "error", "ok");
}

// Adds an in-place rename to the shared Search Areas fixture.
class SearchAreas : public SearchAreasPage
{
protected:
    // Renames item in place as a user does: F2, the new text, then key.
    void Rename(QTreeWidgetItem *item, const QString &text, Qt::Key key = Qt::Key_Return)
    {
        Select(item);
        QTest::keyClick(&Tree(), Qt::Key_F2);
        ASSERT_TRUE(Tree().IsEditingLabel());
        // The label editor itself: the window may not hold the focus on a busy machine.
        auto *field = uitest::LabelEditor(Tree());
        ASSERT_NE(field, nullptr);
        // Selecting all makes the typed text replace the old name.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key);
        // The rename may end only after later event processing, so the test polls until the editor
        // has gone.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Tree().IsEditingLabel(); }, 5000));
    }
};

TEST_F(SearchAreas, AnEmptyConfigurationShowsAnEmptyTreeWithOnlyAddEnabled)
{
    pages::CConfigureDlg &page = Open();
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    // One character per toolbar command, 1 when enabled: the first is Add, the fourth moves up and
    // the fifth moves down.
    EXPECT_EQ(Buttons(), "10000");
    EXPECT_FALSE(page.LoadFailed());
    EXPECT_FALSE(page.SavePage());
    // Five buttons on the toolbar.
    EXPECT_EQ(page.ToolBar()->ButtonCount(), 5);
    EXPECT_EQ(Tree().iconSize(), QSize(16, 16)) << "small icons at 96 dots per inch";
}

TEST_F(SearchAreas, LoadShowsAreasInOrderAndExclusionsSortedIgnoringCase)
{
    Open(kThreeAreas);
    // Areas keep their stored order; their excluded folders are sorted ignoring case, so alpha,
    // Beta, zeta.
    EXPECT_EQ(TreeLines(), (Lines{"Alpha", "  alpha", "  Beta", "  zeta", "Bravo", "Other"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CConMenuCTreeCtrl::Position(*Area(i)), i);
    EXPECT_EQ(m_page->SearchAreas()[2].clientPath, QStringLiteral("/mnt/other"));

    Select(Area(0));
    EXPECT_EQ(Buttons(), "11101") << "the first area";
    Select(Area(1));
    EXPECT_EQ(Buttons(), "11111");
    Select(Area(2));
    // The first area has no up and the last has no down; an excluded folder can neither move up
    // nor down.
    EXPECT_EQ(Buttons(), "11110") << "the last area";
    Select(Child(0, 1));
    EXPECT_EQ(Buttons(), "11100") << "an excluded folder";
    Select(nullptr);
    EXPECT_EQ(Buttons(), "10000");
}

TEST_F(SearchAreas, RelativeNamesOfExcludedFolders)
{
    // The base is removed with the separator after it, and one trailing separator is dropped.
    EXPECT_EQ(pages::RelativeName(QStringLiteral("C:\\Data\\Old\\"), QStringLiteral("C:\\Data")), QStringLiteral("Old"))
        << "a folder stored with a trailing separator";
    EXPECT_EQ(pages::RelativeName(QStringLiteral("/data/a/b/"), QStringLiteral("/data")), QStringLiteral("a/b"));
    // A path that is not under the base gives an empty name.
    EXPECT_EQ(pages::RelativeName(QStringLiteral("/x"), QStringLiteral("/data/long")), QString())
        << "never beyond the end";
}

TEST_F(SearchAreas, ALoadFailureAnswersLoadFailedAndTheTreeFollowsTheList)
{
    pages::CConfigureDlg &page = Open(kThreeAreas);
    Select(Area(2));
    m_log->failures["ListExcludedFolders"] = cv::rovo::status::StoreUnavailable;
    // The failing list call makes Reload report kLoadFailed, the selection is lost and the tree
    // matches what was loaded.
    EXPECT_EQ(page.Reload(), pages::kLoadFailed);
    EXPECT_EQ(Tree().topLevelItemCount(), int(page.SearchAreas().size()));
    EXPECT_EQ(Buttons(), "10000");
    // With nothing selected, Delete asks nothing and removes nothing.
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_TRUE(m_prompts.shown.empty());

    m_log->failures.clear();
    EXPECT_EQ(page.Reload(), 0);
    EXPECT_EQ(Tree().topLevelItemCount(), 3);
}

TEST_F(SearchAreas, QuestionsOfTheAddDialogAreAnsweredFromThePage)
{
    pages::CConfigureDlg &page = Open(kThreeAreas);
    IInputTester &tester = page.InputTester();
    // Shows the answer and the name handed back; "untouched" shows when no name was set.
    const auto clientTest = [&tester](const char16_t *path) {
        cv::krn::WString name(u"untouched");
        const int result = tester.TestClientPath(cv::krn::WString(path), name);
        return std::to_string(result) + " " + testsupport::Narrow(name.view());
    };
    // 1 for an area's own folder, 2 for a folder inside an area (named as its owner), -1 for a
    // path containing an area, found here through Other's client path /mnt/other.
    EXPECT_EQ(clientTest(u"/data/B"), "1 Bravo") << "the same folder";
    EXPECT_EQ(clientTest(u"/data/A/x"), "2 Alpha");
    EXPECT_EQ(clientTest(u"/mnt"), "-1 Other") << "by client path";
    // "/data/Alpha" begins with "/data/A" but is not below it, so no area matches.
    EXPECT_EQ(clientTest(u"/data/Alpha"), "0 untouched") << "a longer name is no folder below";
    cv::krn::WString name;
    // TestPath compares with server paths: /other/x lies inside /other, while /mnt/other is only a
    // client path.
    EXPECT_EQ(tester.TestPath(cv::krn::WString(u"/other/x"), name), 2);
    EXPECT_EQ(tester.TestPath(cv::krn::WString(u"/mnt/other"), name), 0) << "by server path";

    // Names are compared without regard to case.
    EXPECT_TRUE(tester.IsAliasInUse(cv::krn::WString(u"bRAVO")));
    EXPECT_FALSE(tester.IsAliasInUse(cv::krn::WString(u"Bravo2")));
    EXPECT_EQ(tester.CheckPathAllowed(cv::krn::WString(u"/new"), cv::krn::WString(u"/cnew"), cv::krn::WString(u"N")),
              0);
    m_log->failures["CheckAreaAllowed"] = cv::rovo::status::StoreUnavailable;
    // The failing call is still recorded, so both questions appear in the log.
    EXPECT_EQ(tester.CheckPathAllowed(cv::krn::WString(u"/new"), cv::krn::WString(u"/cnew"), cv::krn::WString(u"N")), 0)
        << "a failed question allows; the commit checks again";
    EXPECT_EQ(m_log->Only({"CheckAreaAllowed"}),
              (Lines{"CheckAreaAllowed /new | /cnew | N", "CheckAreaAllowed /new | /cnew | N"}));
}

TEST_F(SearchAreas, AddingAFolderAbsorbsTheSearchAreasInsideIt)
{
    pages::CConfigureDlg &page = Open({{u"/data/A", u"/data/A", u"A"},
                                       {u"/data/A/Tmp", u"", u"Tmp", true},
                                       {u"/data/B", u"/data/B", u"B"},
                                       {u"/other", u"/other", u"Other"}});
    // The trailing separator is dropped; /data/A and /data/B lie below the new area and are
    // absorbed, while /other is not.
    page.InsertSearchArea(QStringLiteral("/data/"), QStringLiteral("Data"), QStringLiteral("/data/"));
    // Each absorbed area is removed and its excluded folders are added again under the new area,
    // named relative to it; the last two fields read 1 | 0 for an area and 0 | 1 for an excluded
    // folder.
    EXPECT_EQ(EditorCalls(), (Lines{"AddFolder /data | /data | Data | 1 | 0", "RemoveFolder /data/A | 1",
                                    "AddFolder /data/A/Tmp |  | A/Tmp | 0 | 1", "RemoveFolder /data/B | 1"}));
    // The new area goes after the remaining ones, so Other comes first and Data second, with
    // position 1.
    EXPECT_EQ(TreeLines(), (Lines{"Other", "Data", "  A/Tmp"}));
    EXPECT_EQ(CConMenuCTreeCtrl::Position(*Area(1)), 1);
    EXPECT_EQ(Tree().SelectedItem(), Area(1));
    // Data is now the last area, so move down is disabled.
    EXPECT_EQ(Buttons(), "11110");
    // The excluded folder is found by its relative name and keeps its full path.
    ASSERT_NE(page.SearchAreas()[1].excluded.Find(u"A/Tmp"), nullptr);
    EXPECT_EQ(*page.SearchAreas()[1].excluded.Find(u"A/Tmp"), QStringLiteral("/data/A/Tmp"));

    Commit();
    EXPECT_EQ(Snapshot(), (Lines{"/other | /other | Other", "/data | /data | Data", "  /data/A/Tmp | A/Tmp"}));
}

// Where server and client paths of the search areas differ, each absorbed
// area's excluded folders keep their place below the path that matched.
TEST_F(SearchAreas, AbsorbedExclusionsArePlacedByThePathThatMatched)
{
    pages::CConfigureDlg &page = Open({{u"/srv/data/A", u"/home/u/A", u"A"},
                                       {u"/srv/data/A/Tmp", u"", u"Tmp", true},
                                       {u"/elsewhere/B", u"/mnt/share/B", u"B"},
                                       {u"/elsewhere/B/Old", u"", u"Old", true}});
    // A matches through the server path /srv/data, and B through the client path /mnt/share.
    page.InsertSearchArea(QStringLiteral("/srv/data"), QStringLiteral("Data"), QStringLiteral("/mnt/share"));
    // B's excluded folder /elsewhere/B/Old moves to /srv/data/B/Old, under the server path of the
    // new area.
    EXPECT_EQ(EditorCalls(), (Lines{"AddFolder /srv/data | /mnt/share | Data | 1 | 0", "RemoveFolder /srv/data/A | 1",
                                    "AddFolder /srv/data/A/Tmp |  | A/Tmp | 0 | 1", "RemoveFolder /elsewhere/B | 1",
                                    "AddFolder /srv/data/B/Old |  | B/Old | 0 | 1"}));
    EXPECT_EQ(TreeLines(), (Lines{"Data", "  A/Tmp", "  B/Old"}));
    Commit();
    EXPECT_EQ(Snapshot(),
              (Lines{"/srv/data | /mnt/share | Data", "  /srv/data/A/Tmp | A/Tmp", "  /srv/data/B/Old | B/Old"}));
}

TEST_F(SearchAreas, RemovingAsksForSearchAreasOnly)
{
    pages::CConfigureDlg &page = Open(kThreeAreas);
    const auto question = [](const char *name) {
        return BoxLine(LoadString(Str::Warning), FormatString(Str::RemoveSearchAreaQuestion, QString::fromLatin1(name)),
                       "warning", "ok-cancel");
    };
    Select(Area(0));
    m_prompts.answers = {MessageResult::Cancel};
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_EQ(Tree().topLevelItemCount(), 3);
    // The cancelled question leaves the page unmodified.
    EXPECT_FALSE(page.IsModified());

    Select(Child(0, 1));
    page.OnCommand(resources::ID_REMOVE_SEARCH_AREA);
    EXPECT_EQ(TreeLines(), (Lines{"Alpha", "  alpha", "  zeta", "Bravo", "Other"}));
    EXPECT_EQ(m_prompts.shown.size(), 1u) << "an excluded folder goes without a question";
    // The scripted answers are used up, so each further question is accepted. The areas removed
    // are Alpha, then Other (second of Bravo and Other), then Bravo.
    for (int area : {0, 1, 0}) {
        Select(Area(area));
        page.OnCommand(resources::ID_REMOVE_SEARCH_AREA);
        // After Alpha has gone only two areas remain, and Other has moved up to position 1.
        if (area == 0 && Tree().topLevelItemCount() == 2) {
            EXPECT_EQ(CConMenuCTreeCtrl::Position(*Area(1)), 1) << "renumbered";
        }
    }
    EXPECT_EQ(m_prompts.Lines(), (Lines{question("Alpha"), question("Alpha"), question("Other"), question("Bravo")}));
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(Buttons(), "10000");
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(EditorCalls(), (Lines{"RemoveFolder /data/A/Beta | 1", "RemoveFolder /data/A | 1",
                                    "RemoveFolder /other | 1", "RemoveFolder /data/B | 1"}));
    Commit();
    EXPECT_TRUE(Snapshot().empty());
}

// A keyboard user reaches the tree from the tab strip: the item under the
// focus frame is the selected one, so Delete and the toolbar act on it.
TEST_F(SearchAreas, TabFromTheStripIntoTheTreeThenDeleteAsksToRemoveTheFirstArea)
{
    Open({{u"/data/A", u"/data/A", u"Alpha"}, {u"/data/B", u"/data/B", u"Bravo"}});
    QWidget *strip = m_pageHost->Frame().Tabs().tabBar();
    // The focus starts on the tab strip of the host dialog's frame.
    strip->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([strip] { return strip->hasFocus(); }, 5000));
    QTest::keyClick(strip, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Tree().hasFocus(); }, 5000));
    EXPECT_EQ(Tree().SelectedItem(), Area(0));
    EXPECT_EQ(Buttons(), "11101") << "Remove is enabled at once";

    // The first Delete is cancelled and the second is confirmed.
    m_prompts.answers = {MessageResult::Cancel, MessageResult::Ok};
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_EQ(m_prompts.Lines(), Lines{BoxLine(LoadString(Str::Warning),
                                               FormatString(Str::RemoveSearchAreaQuestion, QStringLiteral("Alpha")),
                                               "warning", "ok-cancel")});
    QTest::keyClick(&Tree(), Qt::Key_End);
    EXPECT_EQ(Tree().SelectedItem(), Area(1));
    QTest::keyClick(&Tree(), Qt::Key_Home);
    EXPECT_EQ(Tree().SelectedItem(), Area(0));
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_EQ(TreeLines(), Lines{"Bravo"});
    EXPECT_EQ(Tree().SelectedItem(), Area(0)) << "the focus frame went on to the next area, and the selection with it";
    EXPECT_EQ(EditorCalls(), Lines{"RemoveFolder /data/A | 1"});
}

TEST_F(SearchAreas, ReorderingWritesTheWholeOrderOnceWhenSaved)
{
    pages::CConfigureDlg &page = Open(kThreeAreas);
    Select(Area(0));
    page.OnCommand(resources::ID_SEARCH_AREA_UP);
    Select(Area(2));
    page.OnCommand(resources::ID_SEARCH_AREA_DOWN);
    // Neither move changed anything, so the save has nothing to write.
    EXPECT_FALSE(page.SavePage()) << "up on the first and down on the last change nothing";
    EXPECT_EQ(TreeLines()[0], "Alpha");

    Area(0)->setExpanded(true);
    Select(Area(0));
    // Two moves down take Alpha from the top to the bottom, and it stays expanded.
    page.OnCommand(resources::ID_SEARCH_AREA_DOWN);
    page.OnCommand(resources::ID_SEARCH_AREA_DOWN);
    EXPECT_EQ(TreeLines(), (Lines{"Bravo", "Other", "Alpha", "  alpha", "  Beta", "  zeta"}));
    EXPECT_EQ(Tree().SelectedItem(), Area(2)) << "the moved area stays selected";
    EXPECT_TRUE(Area(2)->isExpanded());
    EXPECT_EQ(Buttons(), "11110");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CConMenuCTreeCtrl::Position(*Area(i)), i);
    EXPECT_TRUE(EditorCalls().empty()) << "the order waits for the save";

    EXPECT_TRUE(page.SavePage());
    // At the save, the whole order is written in one call as the server paths joined by commas.
    EXPECT_EQ(EditorCalls(), Lines{"SetSearchAreaOrder /data/B,/other,/data/A"});
    Commit();
    EXPECT_EQ(Snapshot(),
              (Lines{"/data/B | /data/B | Bravo", "/other | /mnt/other | Other", "/data/A | /data/A | Alpha",
                     "  /data/A/zeta | zeta", "  /data/A/Beta | Beta", "  /data/A/alpha | alpha"}));
}

TEST_F(SearchAreas, RenamesAreCheckedAgainstTheOtherNames)
{
    pages::CConfigureDlg &page = Open(kThreeAreas);
    // A change only in case keeps the old name and calls nothing.
    Rename(Area(0), QStringLiteral("ALPHA"));
    EXPECT_EQ(Area(0)->text(0), QStringLiteral("Alpha")) << "the same name in other case is no change";
    // "bravo" clashes with Bravo regardless of case.
    Rename(Area(0), QStringLiteral("bravo"));
    EXPECT_EQ(m_prompts.Lines(), Lines{InputError(Str::NameExists, QStringLiteral("bravo"))});
    // A name made only of spaces is refused without a box; the one line recorded is the duplicate
    // error.
    Rename(Area(0), QStringLiteral("   "));
    EXPECT_EQ(Area(0)->text(0), QStringLiteral("Alpha")) << "a search area keeps a name";
    EXPECT_FALSE(page.IsModified());
    EXPECT_TRUE(EditorCalls().empty());

    Rename(Area(0), QStringLiteral("First"));
    EXPECT_EQ(Area(0)->text(0), QStringLiteral("First"));
    EXPECT_EQ(page.SearchAreas()[0].name, QStringLiteral("First"));
    EXPECT_TRUE(page.IsModified());
    // The rename reaches the editor as the area's server path, client path and new name.
    EXPECT_EQ(EditorCalls(), Lines{"UpdateFolder /data/A | /data/A | First"});
    // The new name is in use at once for later checks, regardless of case.
    EXPECT_TRUE(page.InputTester().IsAliasInUse(cv::krn::WString(u"first")));

    Select(Child(0, 0));
    QTest::keyClick(&Tree(), Qt::Key_F2);
    EXPECT_FALSE(Tree().IsEditingLabel()) << "excluded folders cannot be renamed";
    EXPECT_TRUE(m_host->isVisible());
}

// Enter and Escape reach the dialog's buttons from the page, except while a
// search area is renamed.
TEST_F(SearchAreas, EnterAndEscapeEndARenameButCloseTheDialogOtherwise)
{
    Open(kThreeAreas);
    // Escape cancels the rename, and the dialog stays open.
    Rename(Area(1), QStringLiteral("Other name"), Qt::Key_Escape);
    EXPECT_EQ(Area(1)->text(0), QStringLiteral("Bravo"));
    // The keypad Enter commits the rename and does not reach the dialog's default button.
    Rename(Area(1), QStringLiteral("B2"), Qt::Key_Enter);
    EXPECT_EQ(Area(1)->text(0), QStringLiteral("B2"));
    EXPECT_TRUE(m_host->isVisible()) << "the rename kept both keys";

    // Outside a rename, Escape reaches the dialog and closes it with the cancel result.
    QTest::keyClick(&Tree(), Qt::Key_Escape);
    EXPECT_FALSE(m_host->isVisible());
    EXPECT_EQ(m_host->result(), sharedsource::kResultCancel);
    m_host->show();
    Select(Area(0));
    // Return outside a rename presses OK.
    QTest::keyClick(&Tree(), Qt::Key_Return);
    EXPECT_FALSE(m_host->isVisible());
    EXPECT_EQ(m_host->result(), sharedsource::kResultOk);
}

// A real message box opened while the rename field loses the focus to it.
TEST_F(SearchAreas, ADuplicateNameIsRefusedWithARealMessageBox)
{
    // With false as the second argument the page shows a real QMessageBox, which the poller
    // expects.
    Open(kThreeAreas, false);
    uitest::ModalPoller poller;
    poller.Expect("the duplicate-name box", uitest::Is<QMessageBox>(), [](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        EXPECT_EQ(box.windowTitle(), LoadString(Str::IncorrectParameter));
        EXPECT_EQ(box.text(), FormatString(Str::NameExists, QStringLiteral("Other")));
        box.button(QMessageBox::Ok)->click();
    });
    Rename(Area(0), QStringLiteral("Other"));
    EXPECT_TRUE(poller.Done());
    // The rename field losing the focus to the box does not raise a second one.
    EXPECT_EQ(poller.Acted(), 1) << "one box, however the focus moved";
    EXPECT_EQ(Area(0)->text(0), QStringLiteral("Alpha"));
    EXPECT_TRUE(EditorCalls().empty());
}

TEST_F(SearchAreas, EditorFailuresAreSwallowedAndThePageKeepsTheChange)
{
    pages::CConfigureDlg &page = Open(kThreeAreas);
    // Every editor write fails with Conflict.
    for (const char *operation : {"AddFolder", "RemoveFolder", "UpdateFolder", "SetSearchAreaOrder"})
        m_log->failures[operation] = cv::rovo::status::Conflict;

    page.InsertSearchArea(QStringLiteral("/data"), QStringLiteral("Data"), QStringLiteral("/data"));
    // The page still absorbs A and B and re-parents A's excluded folders as though the writes had
    // succeeded.
    EXPECT_EQ(TreeLines(), (Lines{"Other", "Data", "  A/alpha", "  A/Beta", "  A/zeta"}));
    Rename(Area(1), QStringLiteral("All data"));
    EXPECT_EQ(page.SearchAreas()[1].name, QStringLiteral("All data"));
    Select(Area(0));
    page.OnCommand(resources::ID_SEARCH_AREA_DOWN);
    // The failed order write makes SavePage return false.
    EXPECT_FALSE(page.SavePage()) << "the order could not be written";
    Select(Area(0));
    page.OnCommand(resources::ID_REMOVE_SEARCH_AREA);
    EXPECT_EQ(TreeLines(), Lines{"Other"});
    // The order is attempted only at the save, once.
    EXPECT_EQ(m_log->Count("SetSearchAreaOrder"), 1);
}

// The add command runs the Add Search Area dialog modally on the page's
// questions and prompts; the area is inserted with what it returned.
TEST_F(SearchAreas, TheAddCommandRunsTheAddDialogOnThePage)
{
    // A real folder on disk, so the dialog's path check finds it.
    testsupport::TempDir folder;
    const QString root = QString::fromStdString(folder.path().string());
    pages::CConfigureDlg &page = Open();
    // An area inside the folder is added in this session before the dialog opens.
    page.InsertSearchArea(root + QStringLiteral("/inner"), QStringLiteral("Inner"), root + QStringLiteral("/inner"));
    // The one scripted answer accepts the question about contained search areas.
    m_prompts.answers = {MessageResult::Ok};

    uitest::ModalPoller poller;
    poller.Expect("the add dialog", uitest::Is<pages::CAddSearchAreaDlg>(), [&root, &page](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), LoadString(Str::AddSearchAreaTitle));
        // The dialog's parent is the page.
        EXPECT_EQ(w.parentWidget(), &page);
        sharedsource::GetControl<QLineEdit>(&w, resources::IDC_ALIAS).setText(QStringLiteral("Everything"));
        sharedsource::GetControl<QLineEdit>(&w, resources::IDC_PATH).setText(root + u'/');
        // Return presses the dialog's OK.
        QTest::keyClick(&w, Qt::Key_Return);
    });
    QTest::mouseClick(page.ToolBar()->Button(resources::ID_ADD_SEARCH_AREA), Qt::LeftButton);
    EXPECT_TRUE(poller.Done());
    EXPECT_EQ(m_prompts.Lines(), Lines{BoxLine(LoadString(Str::Information), LoadString(Str::PathContainsSearchAreas),
                                               "information", "ok-cancel")})
        << "the area added in this session counts";
    // The inner area was absorbed, so only the new one is left.
    EXPECT_EQ(TreeLines(), Lines{"Everything"});
    // The area is stored without the trailing separator typed in the dialog.
    EXPECT_EQ(page.SearchAreas()[0].path, root);
    EXPECT_EQ(m_log->Only({"AddFolder"}).back(),
              "AddFolder " + root.toStdString() + " | " + root.toStdString() + " | Everything | 1 | 0");
}

} // namespace
