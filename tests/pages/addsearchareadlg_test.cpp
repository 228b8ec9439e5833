// The Add/Edit Search Area dialog with real widgets: its confirm sequence
// message by message, edit mode, browsing, help and its layout.

#include "fakes.h"
#include "pages/addsearchareadlg.h"
#include "resources/strings.h"
#include "resources/templates/addsearcharea.h"
#include "scriptedprompts.h"
#include "sharedsource/imageset.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace pagestest;
using pages::CAddSearchAreaDlg;
using sharedsource::FindControl;
using sharedsource::GetControl;
using sharedsource::MessageResult;
using Lines = std::vector<std::string>;

using resources::FormatString;
using resources::LoadString;
using resources::Str;
using uitest::BoxLine;

// Expected line of an error box with the IncorrectParameter title and an OK button; argument fills
// the text's placeholder and is empty for texts without one.
std::string InputError(Str text, const QString &argument = {})
{
    return BoxLine(LoadString(Str::IncorrectParameter), FormatString(text, argument), "error", "ok");
}

// Asked when the path does not exist; Yes accepts it anyway and No keeps the dialog open.
const std::string kNotValid =
    BoxLine(LoadString(Str::IncorrectParameter), LoadString(Str::PathNotValid), "warning", "yes-no");
// Asked for a remote location; Cancel refuses it.
const std::string kRemote =
    BoxLine(LoadString(Str::RemoteAreaCaption), LoadString(Str::RemoteAreaWarning), "warning", "ok-cancel");
// Asked when the new path contains existing search areas; Cancel refuses it.
const std::string kContains =
    BoxLine(LoadString(Str::Information), LoadString(Str::PathContainsSearchAreas), "information", "ok-cancel");

// The dialog runs with real widgets over fakes: the tester answers the policy, name and
// search-area questions, the inspector tells which paths exist and what kind they are, and the
// scripted prompts record every box and give back the queued answers in order.
class AddSearchArea : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { uitest::Application(); }
    void SetUp() override
    {
        // Only these two folders exist for the inspector, so any other path draws the not-valid
        // question.
        m_inspector.paths[QStringLiteral("/data")] = {};
        m_inspector.paths[QStringLiteral("/data/Proj")] = {};
    }
    void TearDown() override
    {
        // The dialog is destroyed before the check for leftover windows, or it would be counted.
        m_dialog.reset();
        uitest::ExpectNoWindowsLeft();
    }

    CAddSearchAreaDlg &Open(const QString &name, const QString &serverPath, const QString &path, bool edit = false)
    {
        // Assigning a new dialog destroys the earlier one, so a test can open several in turn.
        m_dialog = std::make_unique<CAddSearchAreaDlg>(name, serverPath, path, m_tester, edit);
        // The help target's 7 reappears after the topic as "@7" in the recorded help calls.
        m_dialog->SetHelpTarget(m_help.Target(7));
        m_dialog->SetPrompts(m_prompts);
        m_dialog->SetPathInspector(m_inspector);
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        return *m_dialog;
    }
    QLineEdit &Edit(int id) { return GetControl<QLineEdit>(m_dialog.get(), id); }
    QString NameShown() { return Edit(resources::IDC_ALIAS).text(); }
    // Types the values and presses OK; true when the dialog closed with OK.
    bool Confirm(const QString &name, const QString &path)
    {
        Edit(resources::IDC_ALIAS).setText(name);
        Edit(resources::IDC_PATH).setText(path);
        QTest::mouseClick(&GetControl<QPushButton>(m_dialog.get(), resources::IDOK), Qt::LeftButton);
        // A refusal leaves the dialog visible, so being hidden together with the OK result means
        // it was accepted.
        return !m_dialog->isVisible() && m_dialog->result() == sharedsource::kResultOk;
    }

    FakeTester m_tester;
    FakeInspector m_inspector;
    uitest::ScriptedPrompts m_prompts;
    uitest::HelpRecorder m_help;
    std::unique_ptr<CAddSearchAreaDlg> m_dialog;
};

TEST_F(AddSearchArea, APathOfSpacesIsEmpty)
{
    Open({}, {}, {});
    // Three spaces trim to an empty path, which is refused by the first check.
    EXPECT_FALSE(Confirm(QStringLiteral("A"), QStringLiteral("   ")));
    EXPECT_EQ(m_prompts.Lines(), Lines{InputError(Str::EnterValidPath)});
    // allowedAsked stays empty, so the policy question is never reached after the empty-path
    // refusal.
    EXPECT_TRUE(m_tester.allowedAsked.empty()) << "stops at the first refusal";
}

TEST_F(AddSearchArea, AMissingFolderIsUsedOnlyAfterYes)
{
    Open({}, {}, {});
    m_prompts.answers = {MessageResult::No};
    // No to the not-valid question refuses, and the dialog stays open for a second try.
    EXPECT_FALSE(Confirm(QStringLiteral("New"), QStringLiteral(" /nowhere/new/ ")));
    EXPECT_TRUE(m_dialog->isVisible());
    m_prompts.answers = {MessageResult::Yes};
    EXPECT_TRUE(Confirm(QStringLiteral("New"), QStringLiteral(" /nowhere/new/ ")));
    EXPECT_EQ(m_prompts.Lines(), (Lines{kNotValid, kNotValid}));
    // " /nowhere/new/ " becomes "/nowhere/new": spaces trimmed at both ends, then the trailing
    // separator removed.
    EXPECT_EQ(m_dialog->Path(), QStringLiteral("/nowhere/new")) << "trimmed, one trailing separator dropped";
    EXPECT_EQ(m_dialog->ServerPath(), QStringLiteral("/nowhere/new"));
    // The policy question receives the trimmed path with its trailing separator still on it, as
    // both server and client path, and then the name.
    EXPECT_EQ(m_tester.allowedAsked.back(),
              (QStringList{QStringLiteral("/nowhere/new/"), QStringLiteral("/nowhere/new/"), QStringLiteral("New")}));
}

TEST_F(AddSearchArea, NetworkLocationsAreWarnedAbout)
{
    m_inspector.paths[QStringLiteral("//server/share/data")] = {true, "ext4"};
    m_inspector.paths[QStringLiteral("\\\\server\\share")] = {true, ""};
    m_inspector.paths[QStringLiteral("/mnt/nfs/data")] = {true, "nfs4"};
    Open({}, {}, {});
    m_prompts.answers = {MessageResult::Cancel};
    // Cancel to the remote warning refuses. Once the single scripted answer is used up, the second
    // warning does not stop the dialog.
    EXPECT_FALSE(Confirm(QStringLiteral("S"), QStringLiteral("//server/share/data")));
    EXPECT_TRUE(Confirm(QStringLiteral("S"), QStringLiteral("\\\\server\\share")));
    EXPECT_EQ(m_prompts.Lines(), (Lines{kRemote, kRemote}));

    // Recorded boxes are cleared and a fresh dialog is opened, so each remaining check counts only
    // its own boxes.
    m_prompts.shown.clear();
    Open({}, {}, {});
    EXPECT_TRUE(Confirm(QStringLiteral("N"), QStringLiteral("/mnt/nfs/data")));
    EXPECT_EQ(m_prompts.Lines(), Lines{kRemote}) << "a folder on a network file system";

    m_prompts.shown.clear();
    Open({}, {}, {});
    EXPECT_TRUE(Confirm(QStringLiteral("L"), QStringLiteral("/data")));
    EXPECT_TRUE(m_prompts.shown.empty()) << "a local folder passes without a question";
}

TEST_F(AddSearchArea, PolicyAndNameRefusals)
{
    Open({}, {}, {});
    // Any non-zero policy answer refuses the path with PathNotAllowed, naming the path.
    m_tester.allowedAnswer = 4;
    EXPECT_FALSE(Confirm(QStringLiteral("P"), QStringLiteral("/data")));
    m_tester.allowedAnswer = 0;
    // The registered "proj" refuses "Proj", so names are compared without regard to case.
    m_tester.aliases = {QStringLiteral("proj")};
    EXPECT_FALSE(Confirm(QStringLiteral("Proj"), QStringLiteral("/data")));
    EXPECT_EQ(m_prompts.Lines(), (Lines{InputError(Str::PathNotAllowed, QStringLiteral("/data")),
                                        InputError(Str::NameExists, QStringLiteral("Proj"))}));
    // No search-area test ran, so both refusals come before that check.
    EXPECT_EQ(m_tester.clientPathTests, 0);
}

TEST_F(AddSearchArea, ExistingSearchAreasDecide)
{
    Open({}, {}, {});
    // Answer 1 means the path is already a search area: refused with FullPathExists.
    m_tester.clientPathAnswer = 1;
    EXPECT_FALSE(Confirm(QStringLiteral("A"), QStringLiteral("/data")));
    // Answer 2 means the folder lies inside a search area, which the error names as
    // clientPathOwner.
    m_tester.clientPathAnswer = 2;
    m_tester.clientPathOwner = QStringLiteral("Everything");
    EXPECT_FALSE(Confirm(QStringLiteral("A"), QStringLiteral("/data/Proj")));
    // Answer -1 means the path contains search areas: the question is asked, Cancel refuses, and
    // with no answer left the next try passes.
    m_tester.clientPathAnswer = -1;
    m_prompts.answers = {MessageResult::Cancel};
    EXPECT_FALSE(Confirm(QStringLiteral("A"), QStringLiteral("/data")));
    EXPECT_TRUE(Confirm(QStringLiteral("A"), QStringLiteral("/data")));
    EXPECT_EQ(m_prompts.Lines(),
              (Lines{InputError(Str::FullPathExists, QStringLiteral("/data")),
                     InputError(Str::FolderInSearchArea, QStringLiteral("Everything")), kContains, kContains}));
}

TEST_F(AddSearchArea, EditModeRefusesACaseOnlyRenameAndKeepsThePath)
{
    m_tester.aliases = {QStringLiteral("Proj")};
    // Set to refuse, yet the confirm below passes, so edit mode asks no search-area question.
    m_tester.clientPathAnswer = 1; // never asked in edit mode
    Open(QStringLiteral("Proj"), QStringLiteral("/data/Proj"), QStringLiteral("/data/Proj"), true);
    EXPECT_EQ(m_dialog->windowTitle(), LoadString(Str::EditSearchAreaTitle));
    EXPECT_TRUE(Edit(resources::IDC_PATH).isReadOnly());
    EXPECT_FALSE(FindControl(m_dialog.get(), resources::IDC_BROWSE)->isEnabled());

    // "proj" differs from the area's own "Proj" only in case and is still refused as taken.
    EXPECT_FALSE(Confirm(QStringLiteral("proj"), QStringLiteral("/data/Proj")));
    EXPECT_EQ(m_prompts.Lines(), Lines{InputError(Str::NameExists, QStringLiteral("proj"))});
    EXPECT_TRUE(Confirm(QStringLiteral("Proj"), QStringLiteral("/data/Proj"))) << "the unchanged name is no duplicate";
    EXPECT_EQ(m_tester.clientPathTests, 0);
}

// The default name is the last path component; while it is taken, components from the left are
// added one at a time, and the whole path is used once nothing shorter is free.
TEST_F(AddSearchArea, DefaultNamesGrowFromTheRightUntilFree)
{
    // Trailing separators are skipped first: "/srv/Data/Proj//" gives "Proj".
    Open({}, QStringLiteral("/srv/Data/Proj//"), {});
    EXPECT_EQ(NameShown(), QStringLiteral("Proj"));
    m_tester.aliases = {QStringLiteral("Proj")};
    Open({}, QStringLiteral("/srv/Data/Proj"), {});
    EXPECT_EQ(NameShown(), QStringLiteral("Data/Proj"));
    // "\" works as a separator as well as "/".
    Open({}, QStringLiteral("C:\\Data\\Proj"), {});
    EXPECT_EQ(NameShown(), QStringLiteral("Data\\Proj"));
    m_tester.aliases << QStringLiteral("Data\\Proj");
    // With "Proj" and "Data\Proj" both taken, the next step would reach the drive, so the whole
    // path is shown.
    Open({}, QStringLiteral("C:\\Data\\Proj\\"), {});
    EXPECT_EQ(NameShown(), QStringLiteral("C:\\Data\\Proj")) << "the whole path once nothing shorter is free";
    Open(QStringLiteral("Given"), QStringLiteral("/srv/Data/Proj"), {});
    EXPECT_EQ(NameShown(), QStringLiteral("Given"));

    // At this point "Proj" and "Data\Proj" are taken, which decides the default of "/data/Proj".
    EXPECT_TRUE(Confirm(QString(), QStringLiteral("/data/Proj")));
    EXPECT_EQ(m_dialog->Name(), QStringLiteral("/data/Proj"))
        << "an empty name gets the default after OK; the next separator is the first character";
}

TEST_F(AddSearchArea, BareDrivesMeanTheirRoot)
{
    // A bare drive letter is shown as the drive's root, with a separator added.
    Open({}, QStringLiteral("D:"), {});
    EXPECT_EQ(Edit(resources::IDC_PATH).text(), QStringLiteral("D:\\"));
    m_prompts.answers = {MessageResult::Yes};
    // "C:\" is not a known folder, so the not-valid question is answered Yes.
    EXPECT_TRUE(Confirm(QStringLiteral("D"), QStringLiteral("C:\\")));
    // The root's separator is dropped on save, giving back the bare drive.
    EXPECT_EQ(m_dialog->Path(), QStringLiteral("C:"));
    EXPECT_EQ(m_dialog->ServerPath(), QStringLiteral("C:"));
}

TEST_F(AddSearchArea, BrowseFillsThePathAndAnEmptyName)
{
    Open({}, {}, QStringLiteral("/data/"));
    // The name is cleared so that browsing fills it in.
    Edit(resources::IDC_ALIAS).clear();
    m_prompts.folders = {QStringLiteral("/data/Proj")};
    GetControl<QAbstractButton>(m_dialog.get(), resources::IDC_BROWSE).click();
    // The browse line shows the title, an empty field and the start folder, which is the current
    // path without its trailing separator.
    EXPECT_EQ(m_prompts.BrowseLines(), Lines{LoadString(Str::SelectRepositoryPath).toStdString() + " |  | /data"});
    EXPECT_EQ(Edit(resources::IDC_PATH).text(), QStringLiteral("/data/Proj"));
    EXPECT_EQ(NameShown(), QStringLiteral("Proj"));
    // The list of scripted folders is used up, so this browse counts as cancelled.
    GetControl<QAbstractButton>(m_dialog.get(), resources::IDC_BROWSE).click();
    EXPECT_EQ(Edit(resources::IDC_PATH).text(), QStringLiteral("/data/Proj")) << "cancelled browse changes nothing";
    EXPECT_EQ(sharedsource::LoadImage(QStringLiteral("browse"), 200).width(), 32) << "its image in every set";
}

TEST_F(AddSearchArea, HelpTopicsByMode)
{
    // The Help button in add mode and F1 in edit mode each record one topic, chosen by mode.
    Open({}, {}, {}, false);
    GetControl<QAbstractButton>(m_dialog.get(), resources::IDHELP).click();
    Open(QStringLiteral("A"), QStringLiteral("/data"), {}, true);
    QTest::keyClick(m_dialog.get(), Qt::Key_F1);
    EXPECT_EQ(m_help.calls, (Lines{"ROAM_SEARCH_ADD_SEARCHAREA_DIALOG@7", "ROAM_SEARCH_EDIT_SEARCHAREA_DIALOG@7"}));
}

// The modal run with Qt's own message boxes, answered as a user would.
TEST_F(AddSearchArea, ModalRunWithRealMessageBoxes)
{
    // No scripted prompts are set, so the dialog's boxes are real QMessageBox windows, which the
    // poller finds and answers in the order they are expected.
    CAddSearchAreaDlg dialog({}, {}, {}, m_tester, false);
    dialog.SetPathInspector(m_inspector);
    uitest::ModalPoller poller;
    poller.Expect("the dialog", uitest::Is<CAddSearchAreaDlg>(), [](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), LoadString(Str::AddSearchAreaTitle));
        GetControl<QLineEdit>(&w, resources::IDC_PATH).setText(QStringLiteral("  "));
        GetControl<QPushButton>(&w, resources::IDOK).click();
    });
    poller.Expect("the empty-path box", uitest::Is<QMessageBox>(), [](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        EXPECT_EQ(box.windowTitle(), LoadString(Str::IncorrectParameter));
        EXPECT_EQ(box.text(), LoadString(Str::EnterValidPath));
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        box.button(QMessageBox::Ok)->click();
    });
    poller.Expect("the dialog again", uitest::Is<CAddSearchAreaDlg>(),
                  [](QWidget &w) { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), sharedsource::kResultCancel);
    EXPECT_TRUE(poller.Done());
}

} // namespace
