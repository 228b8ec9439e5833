// Folders whose paths differ only in letter case, on the Search Areas page:
// two folders on this platform, one folder on a Windows server. Every place
// where the page, its tree and the Add Search Area dialog compare paths.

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
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace pagestest;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using uitest::BoxLine;

// Builds the line the scripted prompts record for an error box: title IncorrectParameter, the
// given text formatted with the arguments, an error icon and one OK button.
std::string InputError(Str text, std::initializer_list<QString> arguments)
{
    return BoxLine(LoadString(Str::IncorrectParameter), FormatString(text, arguments), "error", "ok");
}

class FolderCase : public SearchAreasPage
{
protected:
    // The folder is queued as the answer to the page's folder prompt before the Exclude Subfolder
    // command runs, so that command receives it without showing a dialog.
    void Exclude(QTreeWidgetItem *item, const QString &folder)
    {
        Select(item);
        m_prompts.folders = {folder};
        m_page->OnCommand(resources::ID_EXCLUDE_SUBFOLDER);
    }
    // Returns the input tester's number and the name it wrote back. The preset "none" stays in the
    // result when the tester leaves the name untouched.
    std::string Test(bool clientPath, const char16_t *path)
    {
        cv::krn::WString name(u"none");
        IInputTester &tester = m_page->InputTester();
        const int result = clientPath ? tester.TestClientPath(cv::krn::WString(path), name)
                                      : tester.TestPath(cv::krn::WString(path), name);
        return std::to_string(result) + " " + testsupport::Narrow(name.view());
    }
};

TEST_F(FolderCase, TheAddDialogsQuestionsTellFoldersApartByCaseOnThisPlatformOnly)
{
    Open({{u"/data/Alpha", u"/data/Alpha", u"Alpha"}, {u"D:\\Share", u"D:\\Share", u"Share"}});
    // The cases show what the numbers mean: 0 for a path unrelated to every area, 1 for an area's
    // own folder, 2 for a path inside an area, and -1 for a folder that contains an area. The name
    // is that area's alias.
    EXPECT_EQ(Test(true, u"/data/alpha"), "0 none") << "another folder";
    EXPECT_EQ(Test(true, u"/data/alpha/x"), "0 none") << "not inside /data/Alpha";
    EXPECT_EQ(Test(true, u"/data/Alpha/x"), "2 Alpha");
    EXPECT_EQ(Test(true, u"/DATA"), "0 none");
    EXPECT_EQ(Test(true, u"/data"), "-1 Alpha");
    EXPECT_EQ(Test(false, u"/data/alpha"), "0 none");
    // The drive-letter area matches "d:\share" as its own folder (1) and "d:\SHARE\x" as a path
    // inside it (2), because these comparisons ignore case.
    EXPECT_EQ(Test(true, u"d:\\share"), "1 Share") << "a Windows server's folder names ignore case";
    EXPECT_EQ(Test(true, u"d:\\SHARE\\x"), "2 Share");
    EXPECT_EQ(Test(false, u"D:\\sHARE"), "1 Share");
}

TEST_F(FolderCase, LoadedExclusionsDifferingInCaseAreTwoChildrenInReadingOrder)
{
    // The entries marked true, with an empty second field, appear as exclusions under /data/A in
    // the tree.
    Open({{u"/data/A", u"/data/A", u"A"},
          {u"/data/A/x", u"", u"x", true},
          {u"/data/A/Y", u"", u"Y", true},
          {u"/data/A/X", u"", u"X", true},
          {u"/data/A/b", u"", u"b", true}});
    // Sorting ignores case, so b, X/x, Y. When two names tie, X comes before x.
    EXPECT_EQ(TreeLines(), (Lines{"A", "  b", "  X", "  x", "  Y"}))
        << "case ignored for the order, the two folders in a fixed order";
    Area(0)->setExpanded(true);
    // The info tips show the full paths, which tells the two rows that differ only in case apart.
    EXPECT_EQ(m_page->InfoTip(*Child(0, 1)), QStringLiteral("/data/A/X"));
    EXPECT_EQ(m_page->InfoTip(*Child(0, 2)), QStringLiteral("/data/A/x"));

    Select(Child(0, 2));
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    // Only the lowercase /data/A/x reaches the editor. The uppercase folder stays in the tree.
    EXPECT_EQ(EditorCalls(), Lines{"RemoveFolder /data/A/x | 1"});
    EXPECT_EQ(TreeLines(), (Lines{"A", "  b", "  X", "  Y"}));
    Commit();
    // After the commit, the store lists the remaining exclusions in the order they were loaded (Y,
    // X, b), not in the tree's sorted order.
    EXPECT_EQ(Snapshot(), (Lines{"/data/A | /data/A | A", "  /data/A/Y | Y", "  /data/A/X | X", "  /data/A/b | b"}));
}

TEST_F(FolderCase, ExcludingComparesExactlyOnThisPlatformAndIgnoringCaseOnAWindowsServer)
{
    Open({{u"/data/A", u"/data/A", u"A"},
          {u"/data/A/x", u"", u"x", true},
          {u"D:\\Share", u"D:\\Share", u"Share"},
          {u"D:\\Share\\Tmp", u"", u"Tmp", true}});
    // "/data/a" is not inside /data/A on this platform, so the page refuses it as outside the area
    // and quotes the area's alias A.
    Exclude(Area(0), QStringLiteral("/data/a"));
    // /data/A/X is a new folder here because only lowercase x was excluded. It is added, selected,
    // and sorted before x.
    Exclude(Area(0), QStringLiteral("/data/A/X"));
    EXPECT_EQ(Tree().SelectedItem(), Child(0, 0)) << "the new folder, in its sorted place";
    // With the trailing slash removed it matches the X just added, so it is refused. The message
    // quotes the path without the slash.
    Exclude(Child(0, 1), QStringLiteral("/data/A/X/"));
    // Compared ignoring case, "d:\share\" is the area's own folder, so the server-error box that
    // an area cannot exclude itself is shown.
    Exclude(Area(1), QStringLiteral("d:\\share\\"));
    // This path matches the existing Tmp exclusion ignoring case. The message quotes the path as
    // typed, not as stored.
    Exclude(Area(1), QStringLiteral("d:\\SHARE\\tmp"));
    EXPECT_EQ(m_prompts.Lines(),
              (Lines{InputError(Str::FolderOutsideSearchArea, {QStringLiteral("/data/a"), QStringLiteral("A")}),
                     InputError(Str::FolderAlreadyExcluded, {QStringLiteral("/data/A/X")}),
                     BoxLine(LoadString(Str::ServerError), LoadString(Str::CannotExcludeSearchArea), "error", "ok"),
                     InputError(Str::FolderAlreadyExcluded, {QStringLiteral("d:\\SHARE\\tmp")})}));
    // Four of the five attempts were refused before reaching the editor, so one AddFolder call is
    // all that was made.
    EXPECT_EQ(EditorCalls(), Lines{"AddFolder /data/A/X |  | X | 0 | 1"});
    EXPECT_EQ(TreeLines(), (Lines{"A", "  X", "  x", "Share", "  Tmp"}));

    // A new folder under the Windows area sorts ignoring case, so "new" lands before "Tmp".
    Exclude(Area(1), QStringLiteral("d:\\share\\new"));
    EXPECT_EQ(TreeLines(), (Lines{"A", "  X", "  x", "Share", "  new", "  Tmp"}));
}

TEST_F(FolderCase, ExclusionNamesAreOneFolderOnlyBelowAWindowsServersFolder)
{
    // The map holds exclusion paths below its root folder. Add gives an empty optional when the
    // folder is already held.
    pages::ExclusionMap windows(QStringLiteral("D:\\Share"));
    EXPECT_EQ(windows.Add(QStringLiteral("D:\\Share\\x\\")), std::optional<std::size_t>(0));
    // Under a drive-letter root, the second path differs only in case and trailing slash, so it
    // counts as the same folder and is refused.
    EXPECT_EQ(windows.Add(QStringLiteral("d:\\share\\X")), std::nullopt) << "the same folder";
    ASSERT_NE(windows.Find(u"X"), nullptr);
    // Find by "X" matches the stored "x" ignoring case and returns the first path exactly as it
    // was added, trailing backslash included.
    EXPECT_EQ(*windows.Find(u"X"), QStringLiteral("D:\\Share\\x\\")) << "the first one stays";

    pages::ExclusionMap here(QStringLiteral("/data"));
    EXPECT_EQ(here.Add(QStringLiteral("/data/x")), std::optional<std::size_t>(0));
    // Under this platform's root, "/data/X/" is a different folder from "/data/x", so both adds
    // succeed.
    EXPECT_EQ(here.Add(QStringLiteral("/data/X/")), std::optional<std::size_t>(0));
    EXPECT_EQ(here.Add(QStringLiteral("/data/b")), std::optional<std::size_t>(0));
    // Erase matches exactly here and returns the erased path, or an empty QString once nothing
    // matches.
    EXPECT_EQ(here.Erase(u"x"), QStringLiteral("/data/x"));
    EXPECT_EQ(here.Erase(u"x"), QString());
    ASSERT_EQ(here.Size(), 2u);
    // Relative drops the root and the trailing slash, so "/data/X/" is held as "X", and b sorts
    // before it.
    EXPECT_EQ(here.begin()->Relative(), u"b");
    EXPECT_EQ(std::next(here.begin())->Relative(), u"X");
}

TEST_F(FolderCase, AddingAFolderAbsorbsEachOfTwoFoldersDifferingInCase)
{
    // Two areas whose paths differ only in case load side by side, each with its own exclusion x.
    pages::CConfigureDlg &page = Open({{u"/data/Alpha", u"/data/Alpha", u"Upper"},
                                       {u"/data/Alpha/x", u"", u"x", true},
                                       {u"/data/alpha", u"/data/alpha", u"Lower"},
                                       {u"/data/alpha/x", u"", u"x", true}});
    EXPECT_EQ(TreeLines(), (Lines{"Upper", "  x", "Lower", "  x"}));
    page.InsertSearchArea(QStringLiteral("/data/ALPHA"), QStringLiteral("Third"), QStringLiteral("/data/ALPHA"));
    // /data/ALPHA is a third folder on this platform. Neither existing area lies inside it, so
    // nothing is absorbed.
    EXPECT_EQ(EditorCalls(), Lines{"AddFolder /data/ALPHA | /data/ALPHA | Third | 1 | 0"}) << "nothing absorbed";

    m_log->Clear();
    page.InsertSearchArea(QStringLiteral("/data"), QStringLiteral("Data"), QStringLiteral("/data"));
    // Each area below /data is removed, and its exclusions are re-added under the new area with
    // paths relative to /data, such as "Alpha/x". The areas are taken in the order they were
    // added, the last being the empty /data/ALPHA.
    EXPECT_EQ(EditorCalls(), (Lines{"AddFolder /data | /data | Data | 1 | 0", "RemoveFolder /data/Alpha | 1",
                                    "AddFolder /data/Alpha/x |  | Alpha/x | 0 | 1", "RemoveFolder /data/alpha | 1",
                                    "AddFolder /data/alpha/x |  | alpha/x | 0 | 1", "RemoveFolder /data/ALPHA | 1"}));
    // /data/ALPHA had no exclusions, so its removal leaves nothing behind in the tree.
    EXPECT_EQ(TreeLines(), (Lines{"Data", "  Alpha/x", "  alpha/x"}));
    Commit();
    EXPECT_EQ(Snapshot(), (Lines{"/data | /data | Data", "  /data/Alpha/x | Alpha/x", "  /data/alpha/x | alpha/x"}));
}

// As a user does it: both folders added through the Add Search Area dialog,
// a subfolder of one excluded, OK; the store holds exactly that.
TEST_F(FolderCase, TwoFoldersDifferingInCaseAreTwoSearchAreasEndToEnd)
{
    testsupport::TempDir folder;
    // Real folders are created because the add dialog is driven through its own path field. On
    // this file system, "Data" and "data" are two folders.
    std::filesystem::create_directories(folder.path() / "Data" / "sub");
    std::filesystem::create_directories(folder.path() / "data" / "sub");
    const QString root = QString::fromStdString(folder.path().string());
    pages::CConfigureDlg &page = Open();

    for (const auto &[folderName, alias] : {std::pair{"Data", "Upper"}, std::pair{"data", "Lower"}}) {
        const QString path = root + u'/' + QLatin1String(folderName);
        // The poller waits for the modal add dialog and runs the lambda on it while the toolbar
        // click below is still inside the dialog.
        uitest::ModalPoller poller;
        poller.Expect("the add dialog", uitest::Is<pages::CAddSearchAreaDlg>(), [&path, alias](QWidget &w) {
            QTest::keyClicks(&sharedsource::GetControl<QLineEdit>(&w, resources::IDC_ALIAS), QLatin1String(alias));
            QTest::keyClicks(&sharedsource::GetControl<QLineEdit>(&w, resources::IDC_PATH), path);
            QTest::keyClick(&w, Qt::Key_Return);
            // A dialog still visible after Return refused the input. Closing it ends the modal
            // loop so the toolbar click returns and the test can go on.
            if (w.isVisible()) {
                ADD_FAILURE() << "the dialog refused " << path.toStdString();
                w.close();
            }
        });
        QTest::mouseClick(page.ToolBar()->Button(resources::ID_ADD_SEARCH_AREA), Qt::LeftButton);
        EXPECT_TRUE(poller.Done());
    }
    EXPECT_TRUE(m_prompts.shown.empty()) << "neither refused nor asked about";
    EXPECT_EQ(TreeLines(), (Lines{"Upper", "Lower"}));

    // Area(1) is "Lower", the lowercase folder, so the exclusion goes under that area only.
    Exclude(Area(1), root + QStringLiteral("/data/sub"));
    // Return in the tree acts as OK for the whole properties dialog, closing the host with the OK
    // result and committing to the store.
    QTest::keyClick(&Tree(), Qt::Key_Return);
    ASSERT_FALSE(m_host->isVisible());
    EXPECT_EQ(m_host->result(), sharedsource::kResultOk);

    const std::string r = root.toStdString();
    EXPECT_EQ(Snapshot(), (Lines{r + "/Data | " + r + "/Data | Upper", r + "/data | " + r + "/data | Lower",
                                 "  " + r + "/data/sub | sub"}));
}

} // namespace
