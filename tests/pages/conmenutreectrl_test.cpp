// The Search Areas tree: its context menu (entries, states, placement),
// info tips, and the commands reached through it: exclude and explore.

#include "pages/conmenutreectrl.h"
#include "resources/strings.h"
#include "resources/templates/searchareas.h"
#include "searchareasfixture.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace pagestest;
using pages::CConMenuCTreeCtrl;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using uitest::BoxLine;

// Alpha, Bravo and Charlie become Area(0), Area(1) and Area(2). The entry flagged true, with no
// client path, lies under Alpha as Child(0, 0). The tests treat it as an excluded folder.
const std::vector<Folder> kAreas = {
    {u"/data/A", u"/client/A", u"Alpha"},
    {u"/data/A/Tmp", u"", u"Tmp", true},
    {u"/data/B", u"/client/B", u"Bravo"},
    {u"/data/C", u"/client/C", u"Charlie"},
};

// The entries of the menu with the states given as 1 (on) or 0, in menu order.
std::vector<std::string> Entries(const char *states)
{
    // Listed in menu order, so states[i] gives the state of texts[i].
    const Str texts[] = {Str::AddSearchAreaMenu, Str::ExcludeSubfolderMenu, Str::RemoveMenu, Str::UpMenu,
                         Str::DownMenu,          Str::RenameMenu,           Str::ExploreMenu};
    std::vector<std::string> entries;
    // Seven entries become nine lines, because a "-" separator goes before Rename (i == 5) and
    // before Explore (i == 6). For example, Entries("1110111") marks only Up with " (off)".
    for (int i = 0; i < 7; ++i) {
        if (i == 5 || i == 6)
            entries.push_back("-");
        // Any character other than '1' means off, and states must hold at least seven characters.
        entries.push_back(LoadString(texts[i]).toStdString() + (states[i] == '1' ? "" : " (off)"));
    }
    return entries;
}

// Adds ways to open the tree's menu by key or by mouse, to find an item's centre and to read the
// tooltip the tree shows.
class SearchAreaTree : public SearchAreasPage
{
protected:
    // The default is the Menu key, with no modifier. A non-empty choose names the entry text to
    // pick once the menu is up, as the tests do with LoadString(Str::DownMenu).
    MenuSeen MenuByKey(Qt::Key key = Qt::Key_Menu, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const QString &choose = {})
    {
        return WithMenu([&] { QTest::keyClick(&Tree(), key, modifiers); }, choose);
    }
    // Sends a mouse-reason context menu event straight to the viewport, without pressing a button.
    // at is in viewport coordinates and the global position is mapped from it, so position checks
    // can compare against mapToGlobal(at).
    MenuSeen MenuByMouse(const QPoint &at, const QString &choose = {})
    {
        QWidget *viewport = Tree().viewport();
        return WithMenu(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
                QApplication::sendEvent(viewport, &event);
            },
            choose);
    }
    // In viewport coordinates, the same space that MenuByMouse and TipAt expect.
    QPoint Center(QTreeWidgetItem *item) { return Tree().visualItemRect(item).center(); }
    // Sends the same ToolTip help event the viewport gets on hover. It returns an empty string
    // when no tooltip became visible.
    QString TipAt(const QPoint &at)
    {
        QHelpEvent event(QEvent::ToolTip, at, Tree().viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree().viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

// Up is off on the first area and Down on the last. On an excluded folder only Add, Exclude,
// Remove and Explore stay on.
TEST_F(SearchAreaTree, MenuStatesFollowTheSelection)
{
    Open(kAreas);
    Select(Area(0));
    EXPECT_EQ(MenuByKey().entries, Entries("1110111")) << "the first area";
    Select(Area(1));
    EXPECT_EQ(MenuByKey().entries, Entries("1111111"));
    Select(Area(2));
    EXPECT_EQ(MenuByKey().entries, Entries("1111011")) << "the last area";
    Select(Child(0, 0));
    EXPECT_EQ(MenuByKey().entries, Entries("1110001")) << "an excluded folder";

    // Five pixels above the viewport's bottom edge. The ASSERT guards that no row reaches there,
    // since the four rows could grow to fill the view.
    const QPoint below(5, Tree().viewport()->height() - 5);
    ASSERT_EQ(Tree().itemAt(below), nullptr);
    // A right click on empty space leaves only Add on, and it drops the selection. The page's
    // buttons agree: "10000".
    EXPECT_EQ(MenuByMouse(below).entries, Entries("1000000")) << "empty space";
    EXPECT_EQ(Tree().SelectedItem(), nullptr) << "the right click cleared the selection";
    EXPECT_EQ(Buttons(), "10000");
}

// With one area, it is both first and last, so Up and Down are both off. A right click on a row
// also selects it first, which the buttons "11100" show.
TEST_F(SearchAreaTree, OnTheOnlyAreaNeitherUpNorDown)
{
    Open({{u"/data/A", u"/data/A", u"Alpha"}});
    EXPECT_EQ(MenuByMouse(Center(Area(0))).entries, Entries("1110011"));
    EXPECT_EQ(Tree().SelectedItem(), Area(0)) << "the right click selected the area";
    EXPECT_EQ(Buttons(), "11100");
}

// A mouse menu opens at the cursor. A keyboard menu (Menu key or Shift+F10) opens just below the
// selected row, where its text begins past the icon. With nothing selected, it opens at the tree's
// own top-left corner, not the viewport's.
TEST_F(SearchAreaTree, MenuPlacementForMouseAndKeyboard)
{
    Open(kAreas);
    const QPoint at = Center(Area(1)) + QPoint(3, 1);
    EXPECT_EQ(MenuByMouse(at).position, Tree().viewport()->mapToGlobal(at)) << "at the cursor";

    Select(Area(2));
    const QRect row = Tree().visualItemRect(Area(2));
    const QPoint corner = Tree().viewport()->mapFromGlobal(MenuByKey().position);
    EXPECT_EQ(corner.y(), row.bottom() + 1) << "below the item";
    EXPECT_GE(corner.x(), row.left() + Tree().iconSize().width()) << "where its text starts";
    EXPECT_LT(corner.x(), row.center().x());
    EXPECT_EQ(MenuByKey(Qt::Key_F10, Qt::ShiftModifier).position, Tree().viewport()->mapToGlobal(corner));

    Select(nullptr);
    EXPECT_EQ(MenuByKey(Qt::Key_F10, Qt::ShiftModifier).position, Tree().mapToGlobal(QPoint(0, 0)))
        << "without a selection: the tree's upper left corner";
    EXPECT_EQ(MenuByKey().position, Tree().mapToGlobal(QPoint(0, 0)));
}

// Down on Alpha moves it to index 1. Rename from the keyboard opens the label editor. Escape then
// ends only the edit, and the host dialog stays open.
TEST_F(SearchAreaTree, ChosenEntriesReachThePage)
{
    Open(kAreas);
    MenuByMouse(Center(Area(0)), LoadString(Str::DownMenu));
    EXPECT_EQ(Area(1)->text(0), QStringLiteral("Alpha"));
    MenuByKey(Qt::Key_Menu, Qt::NoModifier, LoadString(Str::RenameMenu));
    EXPECT_TRUE(Tree().IsEditingLabel());
    auto *editor = uitest::LabelEditor(Tree());
    ASSERT_NE(editor, nullptr) << "the label editor";
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(Tree().IsEditingLabel());
    EXPECT_TRUE(m_host->isVisible());

    // Without a page around it the tree has nobody to hand its commands to.
    CConMenuCTreeCtrl alone(nullptr);
    // A tree built with a null parent. Delete and F2 leave the item in place, and its info tip is
    // empty.
    alone.addTopLevelItem(CConMenuCTreeCtrl::NewSearchAreaItem(QStringLiteral("x"), QIcon(), 0));
    alone.Select(alone.topLevelItem(0));
    QTest::keyClick(&alone, Qt::Key_Delete);
    QTest::keyClick(&alone, Qt::Key_F2);
    EXPECT_EQ(alone.topLevelItemCount(), 1);
    EXPECT_TRUE(alone.InfoTipAt(QPoint(1, 1)).isEmpty());
}

// Both tips show the stored path: /data/A rather than the client path /client/A.
TEST_F(SearchAreaTree, InfoTipsShowThePaths)
{
    Open(kAreas);
    Area(0)->setExpanded(true);
    EXPECT_EQ(TipAt(Center(Area(0))), QStringLiteral("/data/A")) << "the path, not the client path";
    EXPECT_EQ(TipAt(Center(Child(0, 0))), QStringLiteral("/data/A/Tmp"));
    EXPECT_EQ(Tree().InfoTipAt(QPoint(5, Tree().viewport()->height() - 5)), QString()) << "empty space";
}

// The lambda selects an item, queues folder as the answer the browse prompt will return, then
// sends the Exclude command to the page. Every browse is rooted at the area's path, even when the
// excluded child is the one selected.
TEST_F(SearchAreaTree, ExcludingASubfolder)
{
    pages::CConfigureDlg &page = Open(kAreas);
    const auto exclude = [&](QTreeWidgetItem *item, const QString &folder) {
        Select(item);
        m_prompts.folders = {folder};
        page.OnCommand(resources::ID_EXCLUDE_SUBFOLDER);
    };
    // Four refusals. The area itself is refused, with or without a trailing slash and whichever
    // row is selected. So is /data/A/Tmp/, already excluded. /data/Alpha shares the text prefix
    // /data/A but is not inside it. None of them reaches the editor or marks the page modified.
    exclude(Child(0, 0), QStringLiteral("/data/A"));
    exclude(Area(0), QStringLiteral("/data/A/"));
    exclude(Area(0), QStringLiteral("/data/A/Tmp/"));
    exclude(Area(0), QStringLiteral("/data/Alpha"));
    const std::string browse = LoadString(Str::SelectFolderToExclude).toStdString() + " | /data/A | ";
    EXPECT_EQ(m_prompts.BrowseLines(), (Lines{browse, browse, browse, browse})) << "rooted at the search area";
    const std::string ownFolder =
        BoxLine(LoadString(Str::ServerError), LoadString(Str::CannotExcludeSearchArea), "error", "ok");
    EXPECT_EQ(m_prompts.Lines(),
              (Lines{ownFolder, ownFolder,
                     BoxLine(LoadString(Str::IncorrectParameter),
                             FormatString(Str::FolderAlreadyExcluded, QStringLiteral("/data/A/Tmp")), "error", "ok"),
                     BoxLine(LoadString(Str::IncorrectParameter),
                             FormatString(Str::FolderOutsideSearchArea,
                                          {QStringLiteral("/data/Alpha"), QStringLiteral("Alpha")}),
                             "error", "ok")}));
    EXPECT_TRUE(EditorCalls().empty());
    EXPECT_FALSE(page.IsModified());

    // Accepted: a folder below an excluded one, and new folders. The trailing slash is dropped,
    // and the label is the path relative to the area, e.g. /data/A/Tmp/deeper gives Tmp/deeper.
    exclude(Area(0), QStringLiteral("/data/A/Tmp/deeper/"));
    exclude(Area(0), QStringLiteral("/data/A/new"));
    exclude(Area(0), QStringLiteral("/data/A/Me"));
    EXPECT_EQ(EditorCalls(), (Lines{"AddFolder /data/A/Tmp/deeper |  | Tmp/deeper | 0 | 1",
                                    "AddFolder /data/A/new |  | new | 0 | 1", "AddFolder /data/A/Me |  | Me | 0 | 1"}));
    // Children sort without regard to case: Me, new, Tmp, Tmp/deeper. Me was added last and sorts
    // first, so the new item becomes the selection at Child(0, 0).
    EXPECT_EQ(TreeLines(), (Lines{"Alpha", "  Me", "  new", "  Tmp", "  Tmp/deeper", "Bravo", "Charlie"}))
        << "in sorted place, case ignored";
    EXPECT_EQ(Tree().SelectedItem(), Child(0, 0));
    EXPECT_TRUE(page.IsModified());

    // AddFolder now fails, so Charlie gains no child.
    m_log->failures["AddFolder"] = cv::rovo::status::InvalidArgument;
    exclude(Area(2), QStringLiteral("/data/C/x"));
    EXPECT_EQ(Area(2)->childCount(), 0) << "what the editor refused is not shown";

    // After the commit, the store keeps the order of addition (Tmp, Tmp/deeper, new, Me) rather
    // than the tree's sorted order. The refused /data/C/x is absent.
    Commit();
    EXPECT_EQ(Snapshot(), (Lines{"/data/A | /client/A | Alpha", "  /data/A/Tmp | Tmp",
                                 "  /data/A/Tmp/deeper | Tmp/deeper", "  /data/A/new | new", "  /data/A/Me | Me",
                                 "/data/B | /client/B | Bravo", "/data/C | /client/C | Charlie"}));
}

// The starter records each program with its arguments and returns starts. This records xdg-open
// without starting anything, and lets the test make a start fail.
TEST_F(SearchAreaTree, ExploreOpensTheFolderOrSaysWhyNot)
{
    pages::CConfigureDlg &page = Open(kAreas);
    std::vector<QStringList> started;
    bool starts = true;
    page.SetProcessStarter([&](const QString &program, const QStringList &arguments) {
        started.push_back(QStringList{program} + arguments);
        return starts;
    });
    Select(Area(0));
    // An area opens by its client path; an excluded folder, which has none, opens by its path.
    page.OnCommand(resources::ID_EXPLORE_FOLDER);
    Area(0)->setExpanded(true);
    MenuByMouse(Center(Child(0, 0)), LoadString(Str::ExploreMenu));
    EXPECT_EQ(started, (std::vector<QStringList>{{QStringLiteral("xdg-open"), QStringLiteral("/client/A")},
                                                 {QStringLiteral("xdg-open"), QStringLiteral("/data/A/Tmp")}}))
        << "a search area by its client path, an excluded folder by its path";
    EXPECT_TRUE(m_prompts.shown.empty());

    // A failed start shows ExploreError with no icon ("none").
    starts = false;
    page.OnCommand(resources::ID_EXPLORE_FOLDER);
    EXPECT_EQ(m_prompts.Lines(),
              Lines{BoxLine(LoadString(Str::ServerError), LoadString(Str::ExploreError), "none", "ok")});
}

// The real start: xdg-open found along the search path gets the folder as
// one argument, blanks and all.
TEST_F(SearchAreaTree, ExploreStartsXdgOpenDetachedWithoutAShell)
{
    // A fake xdg-open in a temporary directory writes the argument count, then each argument, one
    // per line. It writes to a .part file and then renames it, so the record appears only once it
    // is complete.
    testsupport::TempDir bin;
    const std::string record = bin.file("arguments").string();
    {
        std::ofstream script(bin.file("xdg-open"));
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record << ".part' && mv '" << record << ".part' '"
               << record << "'\n";
    }
    // Makes the script executable by its owner, so a search along PATH can run it.
    std::filesystem::permissions(bin.file("xdg-open"), std::filesystem::perms::owner_all);
    // Puts the fake first on PATH; ScopedEnv restores the old value when the test ends.
    testsupport::ScopedEnv path("PATH", bin.path().string() + ":" + qgetenv("PATH").toStdString());

    // Blanks, a semicolon, $( ) and quotes: passed through a shell, this client path would split
    // or run a command.
    Open({{u"/data/with blanks", u"/data/with blanks; $(touch x) 'q'", u"Blanks"}});
    Select(Area(0));
    m_page->OnCommand(resources::ID_EXPLORE_FOLDER);
    // The program runs detached, so the test can only poll for the record, for at most ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(record)); }, 10000));
    std::ifstream written(record);
    std::string count, argument;
    std::getline(written, count);
    std::getline(written, argument);
    // A count of 1 shows the path arrived as one argument, unchanged.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, "/data/with blanks; $(touch x) 'q'");
    EXPECT_TRUE(m_prompts.shown.empty());
}

} // namespace
