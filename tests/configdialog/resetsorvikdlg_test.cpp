// The reset dialog with real widgets on the reference store's local Sorvik
// behind spies, its running server played by a fake index manager of a
// chosen version: the choices it offers, the question each reset asks, and
// exactly which resets reach the server.

#include "configdialog/resetsorvikdlg.h"
#include "entry/errors/lasterror.h"
#include "resources/strings.h"
#include "resources/templates/resetsorvik.h"
#include "scriptedprompts.h"
#include "serverlibs/opensorvik.h"
#include "support/fakeindexmanager.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"
#include "uitest.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using cv::vek::rovo::configdialog::CResetSorvikDlg;
using resources::LoadString;
using resources::Str;
using sharedsource::GetControl;
using sharedsource::MessageResult;
using testsupport::Lines;
using uitest::BoxLine;
using Choices = CResetSorvikDlg::Choices;

// Drives the reset dialog with real widgets over the reference store's local Sorvik, which is
// wrapped in a spy that logs calls into m_log. A fake index manager of a chosen version stands in
// for the running server. Server() adds, updates or removes that server through the shared log and
// may be called while the dialog is open. Show() builds the dialog and then clears the log, so
// only calls made after opening are checked. Boxes() renders the four checkboxes as a string such
// as "01--", and Question and Error build the message box lines that ScriptedPrompts records for
// comparison.
std::string Question(Str text)
{
    return BoxLine(LoadString(Str::Warning), LoadString(text), "warning", "ok-cancel");
}
// Error boxes carry only an OK button, while the warnings from Question offer OK and Cancel.
std::string Error(Str text)
{
    return BoxLine(LoadString(Str::ServerError), LoadString(text), "error", "ok");
}

class ResetDialog : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
        // Opens the local Sorvik with an empty connection. The spy reads failures, noIndexManager
        // and indexManager from m_log, so tests steer it by editing the log.
        m_sorvik = testsupport::SpyOn(cv::vek::rovo::serverlibs::OpenSorvik(cv::krn::WString()).sorvik, m_log);
    }
    void TearDown() override
    {
        // The dialog holds the Sorvik pointer, so it is released before the Sorvik reference.
        m_dialog.reset();
        m_sorvik.Reset();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    // A running server of version, or none.
    void Server(std::optional<double> version)
    {
        // Set on every call, so Server(std::nullopt) after a version hides the server while the
        // fake object stays alive.
        m_log->noIndexManager = !version;
        if (!version)
            return;
        // The fake is created once and adopted by the log's RefPtr. Later calls only change its
        // version, and m_server stays a plain pointer into it.
        if (!m_server) {
            m_server = testsupport::FakeIndexManager::Create();
            m_log->indexManager = cv::krn::RefPtr<cv::rovo::IIndexManager>::Adopt(m_server);
        }
        // The version can change while a dialog is open; the check made at OK sees the new value.
        m_server->version = *version;
    }

    CResetSorvikDlg &Show()
    {
        m_dialog = std::make_unique<CResetSorvikDlg>(m_sorvik.get());
        m_dialog->SetPrompts(m_prompts);
        // Target 3 appears as the @3 suffix on every recorded help topic.
        m_dialog->SetHelpTarget(m_help.Target(3));
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        // Drops calls made while opening, such as the version query, so ServerCalls sees only what
        // OK sends.
        m_log->Clear();
        return *m_dialog;
    }

    QCheckBox &Box(int id) const { return GetControl<QCheckBox>(m_dialog.get(), id); }
    // The four boxes as the user sees them: 1 ticked, 0 not, "-" when disabled.
    std::string Boxes() const
    {
        std::string seen;
        using namespace resources;
        for (int id : {IDC_RESET_INDEX_AND_CONFIGURATION, IDC_RESET_INDEX, IDC_RESET_TIMEOUT_FILES,
                       IDC_RESET_FAILED_FILES})
            seen += !Box(id).isEnabled() ? '-' : Box(id).isChecked() ? '1' : '0';
        return seen;
    }
    void Ok() const { GetControl<QPushButton>(m_dialog.get(), resources::IDOK).click(); }
    // Closed means hidden; the dialog object stays alive, so result() and Chosen() can still be
    // read.
    bool Closed() const { return !m_dialog->isVisible(); }
    // Keeps only the three reset calls and ignores queries.
    Lines ServerCalls() const { return m_log->Only({"ResetSorvik", "ResetTimeoutFiles", "ResetFailedFiles"}); }

    std::shared_ptr<testsupport::CallLog> m_log = std::make_shared<testsupport::CallLog>();
    cv::krn::RefPtr<cv::rovo::ISorvik> m_sorvik;
    testsupport::FakeIndexManager *m_server = nullptr;
    uitest::ScriptedPrompts m_prompts;
    uitest::HelpRecorder m_help;
    std::unique_ptr<CResetSorvikDlg> m_dialog;
};

TEST_F(ResetDialog, ConfirmedWithItsDefaultsItAsksTheIndexQuestionAndResetsTheIndex)
{
    Server(std::nullopt);
    CResetSorvikDlg &dialog = Show();
    EXPECT_EQ(dialog.windowTitle(), LoadString(Str::ResetSorvikTitle));
    // Only the index box is ticked by default; without a server the two file boxes are disabled.
    EXPECT_EQ(Boxes(), "01--") << "a stopped server resets no single files";
    Ok();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(dialog.result(), sharedsource::kResultOk);
    EXPECT_EQ(m_prompts.Lines(), (Lines{Question(Str::ResetIndexQuestion)}));
    EXPECT_EQ(ServerCalls(), (Lines{"ResetSorvik 4 | 0"}));
}

TEST_F(ResetDialog, FileResetsNeedAServerOfVersion2Point01OrLater)
{
    // The limit is 2.01: 2.01 and 18.0 enable the file boxes, while 2.0 and 2.0099 leave them
    // disabled.
    for (auto [version, boxes] : {std::pair{2.01, "0111"}, std::pair{18.0, "0111"}, std::pair{2.0, "01--"},
                                  std::pair{2.0099, "01--"}}) {
        Server(version);
        Show();
        EXPECT_EQ(Boxes(), boxes) << version;
        m_dialog->close();
    }
    // The version query fails, and the dialog treats the server like an old one.
    m_log->failures["GetVersion"] = cv::rovo::status::ServerNotResponding;
    Server(18.0);
    Show();
    EXPECT_EQ(Boxes(), "01--") << "a server that does not tell its version is taken for an old one";
    m_dialog->close();
}

TEST_F(ResetDialog, ALargerChoiceTakesTheSmallerOnesAndASmallerOneClearedTakesTheLargerOnes)
{
    Server(18.0);
    Show();
    using namespace resources;
    // Unticking timeout files also unticks the larger index choice: "0111" becomes "0001".
    Box(IDC_RESET_TIMEOUT_FILES).click();
    EXPECT_EQ(Boxes(), "0001");
    // Ticking the largest choice ticks every smaller one.
    Box(IDC_RESET_INDEX_AND_CONFIGURATION).click();
    EXPECT_EQ(Boxes(), "1111");
    Box(IDC_RESET_INDEX_AND_CONFIGURATION).click();
    EXPECT_EQ(Boxes(), "0111") << "clearing a larger choice leaves the smaller ones";
    Box(IDC_RESET_INDEX_AND_CONFIGURATION).click();
    // Re-ticking gives "1111"; unticking the index box then also clears the larger box above it,
    // giving "0011".
    Box(IDC_RESET_INDEX).click();
    EXPECT_EQ(Boxes(), "0011");
    Box(IDC_RESET_INDEX).click();
    EXPECT_EQ(Boxes(), "0111");
    // Unticking failed files also clears the index box, giving "0010".
    Box(IDC_RESET_FAILED_FILES).click();
    EXPECT_EQ(Boxes(), "0010");
    Box(IDC_RESET_FAILED_FILES).click();
    EXPECT_EQ(Boxes(), "0011") << "ticking a smaller choice never ticks a larger one";
    m_dialog->close();

    Server(std::nullopt);
    Show();
    // Without a server the file boxes stay disabled, and the tick rule works only on the two
    // enabled boxes.
    Box(IDC_RESET_INDEX_AND_CONFIGURATION).click();
    EXPECT_EQ(Boxes(), "11--");
    Box(IDC_RESET_INDEX).click();
    EXPECT_EQ(Boxes(), "00--");
    Ok();
    EXPECT_TRUE(Closed()) << "nothing chosen: closed without a word";
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_TRUE(ServerCalls().empty());
}

TEST_F(ResetDialog, CancelInAnyQuestionKeepsTheDialogWithItsChoices)
{
    Server(18.0);
    CResetSorvikDlg &dialog = Show();
    using namespace resources;
    Box(IDC_RESET_INDEX_AND_CONFIGURATION).click();
    // The next question is answered with Cancel.
    m_prompts.answers = {MessageResult::Cancel};
    Ok();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Boxes(), "1111");
    // Chosen reflects the ticks that are kept after the cancelled question.
    EXPECT_EQ(dialog.Chosen(), (Choices{true, true, true, true}));

    Box(IDC_RESET_INDEX_AND_CONFIGURATION).click();
    m_prompts.answers = {MessageResult::Cancel};
    Ok();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Boxes(), "0111");

    Box(IDC_RESET_INDEX).click();
    Box(IDC_RESET_FAILED_FILES).click();
    m_prompts.answers = {MessageResult::Cancel};
    Ok();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Boxes(), "0010");
    // One question per OK, chosen by the largest ticked choice: configuration, then index, then
    // files only.
    EXPECT_EQ(m_prompts.Lines(), (Lines{Question(Str::ResetConfigurationQuestion), Question(Str::ResetIndexQuestion),
                                        Question(Str::ResetFilesQuestion)}));
    EXPECT_TRUE(ServerCalls().empty());

    // With no Cancel scripted this time, OK goes ahead, and only the still-ticked timeout reset is
    // sent.
    Ok();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(ServerCalls(), (Lines{"ResetTimeoutFiles"}));
}

TEST_F(ResetDialog, TheFileResetsGoToTheRunningServerOneAfterTheOther)
{
    Server(2.01);
    Show();
    // Unticking index leaves only the two file resets ("0011"), so the files question is asked and
    // both calls follow in order.
    Box(resources::IDC_RESET_INDEX).click();
    Ok();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_prompts.Lines(), (Lines{Question(Str::ResetFilesQuestion)}));
    EXPECT_EQ(ServerCalls(), (Lines{"ResetTimeoutFiles", "ResetFailedFiles"}));
}

TEST_F(ResetDialog, FileResetsOfAServerThatStoppedOrGotOlderMeanwhileAreRefusedAndTheDialogStays)
{
    Server(18.0);
    Show();
    // The server disappears after the dialog opened; the check at OK uses the server as it is
    // then.
    Box(resources::IDC_RESET_INDEX).click();
    Server(std::nullopt);
    Ok();
    EXPECT_FALSE(Closed());
    Server(2.0);
    Ok();
    EXPECT_FALSE(Closed());
    // Asking for the index manager fails, and the dialog answers with the same error as for a
    // stopped server.
    m_log->failures["GetIndexManager"] = cv::rovo::status::ServerNotResponding;
    Ok();
    EXPECT_FALSE(Closed()) << "a server that cannot be asked counts as none";
    EXPECT_EQ(m_prompts.Lines(), (Lines{Error(Str::FilesResetNeedsRunningSorvik), Error(Str::FilesResetNeedsNewerSorvik),
                                        Error(Str::FilesResetNeedsRunningSorvik)}));
    EXPECT_TRUE(ServerCalls().empty());
}

TEST_F(ResetDialog, AFailedResetIsReportedRecordedAndClosesTheDialog)
{
    Server(std::nullopt);
    // ResetSorvik fails. The last failure is cleared first, so the checks below see only this one.
    m_log->failures["ResetSorvik"] = cv::rovo::status::UpdateTimedOut;
    cv::vek::ClearLastFailure();
    CResetSorvikDlg &dialog = Show();
    Ok();
    EXPECT_TRUE(Closed());
    // The result is still OK, and the dialog closes after reporting the error.
    EXPECT_EQ(dialog.result(), sharedsource::kResultOk);
    EXPECT_EQ(m_prompts.Lines(), (Lines{Question(Str::ResetIndexQuestion), Error(Str::ResetError)}));
    EXPECT_EQ(cv::vek::LastFailure().kind, cv::vek::FailureKind::Failed) << "the host learns that it failed";
    EXPECT_EQ(cv::vek::LastFailure().code, cv::rovo::status::UpdateTimedOut);
}

TEST_F(ResetDialog, HelpAndF1PassTheTopicAndTheDialogKeepsItsSize)
{
    Server(std::nullopt);
    CResetSorvikDlg &dialog = Show();
    GetControl<QPushButton>(&dialog, resources::IDHELP).click();
    // F1 on a checkbox asks for the same topic as the Help button.
    QTest::keyClick(&Box(resources::IDC_RESET_INDEX), Qt::Key_F1);
    EXPECT_EQ(m_help.calls, (std::vector<std::string>{"QPSKTK_RESET_MYSORVIK_DIALOG@3", "QPSKTK_RESET_MYSORVIK_DIALOG@3"}));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog of fixed size";
    dialog.close();
}

} // namespace
