// The properties dialog's frame with real widgets over the reference store:
// its pages reached through the page contract only (the test hands it its
// own), the OK sequence with one commit, the error panel, help, the leave
// check, import and export, and the wait window that follows the server.

#include "configdialog/rovoconfigdlg.h"
#include "entry/errors/lasterror.h"
#include "resources/strings.h"
#include "resources/templates/sorvikproperties.h"
#include "scriptedprompts.h"
#include "serverlibs/opensorvik.h"
#include "sharedsource/opendialoglist.h"
#include "sorvik/vekexception.h"
#include "support/fakeindexmanager.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using namespace cv::vek::rovo::configdialog;
using cv::krn::WString;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::GetControl;
using sharedsource::MessageResult;
using uitest::BoxLine;
using Lines = std::vector<std::string>;

// Tests the properties dialog's frame with real widgets over the reference store. TestPages is
// handed in as the page factory, so every page is a TestPage that logs each call from the frame as
// "call slot" and acts according to a Behaviour set beforehand. Open builds the dialog with an
// opener that wraps each Sorvik it opens in a spy writing into m_calls, so commits can be counted
// and failures injected. Open then clears the page log so that only calls after opening are
// checked. The tests compare the order of page calls on OK, export and import, the commit count,
// the recorded prompts and help topics, and the wait window seen through the open-dialog list.
constexpr int kPageEdit = 500;

// Id 60100 matches the page id that TestPage passes to CPropertyPage. The single edit control
// kPageEdit lets tests type into a page.
sharedsource::DialogTemplate TestPageTemplate()
{
    sharedsource::DialogTemplate t;
    t.id = 60100;
    t.size = QSize(300, 120);
    t.controls = {{kPageEdit, sharedsource::ControlKind::Edit, {}, QRect(10, 10, 100, 12)}};
    return t;
}

const char *Name(PageSlot slot)
{
    // Indexed by the slot's integer value, so the names must follow PageSlot's numbering: tab 3 is
    // Indexer and tab 4 is Advanced.
    static const char *names[] = {"SearchAreas", "Parselets", "FileExtensions", "Indexer", "Advanced"};
    return names[int(slot)];
}

// What a page does when the frame calls it.
struct Behaviour
{
    bool saves = false;     // SavePage and IsModified report changes
    bool rejects = false;   // SavePage throws cErrCode 21
    std::int32_t fails = 0; // SavePage throws this library code
    bool refusesLeave = false;
    std::int32_t loads = 0; // Reload's answer
};

class TestPage final : public pages::CPropertyPage, public pages::IFileExtensionsPage
{
public:
    TestPage(PageSlot slot, Behaviour behaviour, Lines &log, QWidget *parent)
        : CPropertyPage({60100, &TestPageTemplate}, parent), m_slot(slot), m_behaviour(behaviour), m_log(log)
    {}
    // Logs "~slot", so the destruction order can be checked.
    ~TestPage() override { Log("~"); }

    bool SavePage() override
    {
        Log("SavePage ");
        // Rejection is tested before fails, so a page set to do both throws the rejection.
        if (m_behaviour.rejects)
            throw cv::vek::com::errInputRejected;
        if (m_behaviour.fails)
            throw cv::vek::Exception(m_behaviour.fails, {});
        return m_behaviour.saves;
    }
    bool IsModified() const override
    {
        Log("IsModified ");
        return m_behaviour.saves;
    }
    std::int32_t Reload() override
    {
        Log("Reload ");
        return m_behaviour.loads;
    }
    bool CanLeavePage() override
    {
        Log("CanLeavePage ");
        return !m_behaviour.refusesLeave;
    }
    // A null Sorvik logs a different entry, so tests can tell whether AfterCommit got a server.
    void AfterCommit(cv::rovo::ISorvik *sorvik) override { Log(sorvik ? "AfterCommit " : "AfterCommit(null) "); }
    void SetFileExtensionsPage(pages::IFileExtensionsPage *page) override
    {
        Log(page ? "SetFileExtensionsPage " : "SetFileExtensionsPage(null) ");
    }
    void ParseletDeactivated(const QString &, const QStringList &) override {}
    void ParseletActivated(const QString &, const QStringList &) override {}

    QLineEdit &Edit() { return GetControl<QLineEdit>(this, kPageEdit); }

private:
    // Each entry is the call name, which already ends in a space, followed by the slot name; for
    // example "SavePage Indexer".
    void Log(const char *what) const { m_log.push_back(std::string(what) + Name(m_slot)); }

    PageSlot m_slot;
    Behaviour m_behaviour;
    Lines &m_log;
};

class TestPages final : public IPropertyPageFactory
{
public:
    explicit TestPages(Lines &log) : m_log(log) {}

    std::map<PageSlot, Behaviour> behaviours;
    std::vector<PageSlot> missing;
    bool advancedGotIndexManager = false;
    int throwsAt = -1; // a library failure while making this slot's page

    // A slot in missing yields no page, and throwsAt makes the factory throw a library exception,
    // which ends the dialog's page set-up.
    std::unique_ptr<pages::CPropertyPage> Create(PageSlot slot, const PageServices &services,
                                                 QWidget *parent) const override
    {
        // Every page must get both a configuration view and an editor.
        EXPECT_TRUE(services.view && services.editor);
        if (int(slot) == throwsAt)
            throw cv::vek::Exception(-5, {});
        if (std::find(missing.begin(), missing.end(), slot) != missing.end())
            return nullptr;
        if (slot == PageSlot::Advanced)
            const_cast<TestPages *>(this)->advancedGotIndexManager = bool(services.indexManager);
        const auto found = behaviours.find(slot);
        // Slots with no entry get a default Behaviour: no changes, no throwing, leaving allowed,
        // and Reload answers 0.
        return std::make_unique<TestPage>(slot, found == behaviours.end() ? Behaviour{} : found->second, m_log, parent);
    }

private:
    Lines &m_log;
};

class PropertiesFrame : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
        // Each test gets a new call log, so failures and counters from an earlier test do not
        // carry over.
        m_calls = std::make_shared<testsupport::CallLog>();
    }
    void TearDown() override
    {
        // The dialog goes first. Then any wait window must close before the check that no windows
        // are left.
        m_dialog.reset();
        WaitUntilNoWaitWindow();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    CROVOConfigDlg &Open(std::int32_t waitFlag = 1, const WString &connection = {})
    {
        auto log = m_calls;
        // The opener captures the shared log by value, so the spies keep writing to it for as long
        // as the dialog holds them.
        m_dialog = std::make_unique<CROVOConfigDlg>(connection, waitFlag, nullptr, m_pages, [log](const WString &text) {
            return testsupport::SpyOn(cv::vek::rovo::serverlibs::OpenSorvik(text).sorvik, log);
        });
        m_dialog->SetPrompts(m_prompts);
        m_dialog->SetHelpTarget(m_help.Target(3));
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        // Drops calls made while building, such as SetFileExtensionsPage, so tests see only what
        // follows.
        m_log.clear();
        return *m_dialog;
    }
    void Press(int button) { GetControl<QAbstractButton>(m_dialog.get(), button).click(); }
    bool Closed() const { return !m_dialog->isVisible(); }
    // The static_cast holds because every page comes from TestPages.
    TestPage &PageOf(PageSlot slot) { return static_cast<TestPage &>(*m_dialog->Page(slot)); }
    int Commits() const { return m_calls->Count("CommitConfiguration"); }
    static void WaitUntilNoWaitWindow()
    {
        // Waits up to 5000 ms for the open-dialog list to empty. It then delivers pending deferred
        // deletes, so windows scheduled with deleteLater are gone before the window check.
        EXPECT_TRUE(QTest::qWaitFor([] { return sharedsource::OpenDialogs().Count() == 0; }, 5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string ServerErrorBox(Str text) const
    {
        return BoxLine(LoadString(Str::ServerError), LoadString(text), "error", "ok");
    }

    Lines m_log;
    // Declared after m_log, whose reference it keeps; members initialise in declaration order.
    TestPages m_pages{m_log};
    std::shared_ptr<testsupport::CallLog> m_calls;
    uitest::ScriptedPrompts m_prompts;
    uitest::HelpRecorder m_help;
    std::unique_ptr<CROVOConfigDlg> m_dialog;
};

TEST_F(PropertiesFrame, BuildsItsPagesInOrderWithTheirTitles)
{
    // The spy reports no running server, so the Advanced page gets no index manager.
    m_calls->noIndexManager = true;
    Open();
    EXPECT_EQ(m_dialog->windowTitle(), FormatString(Str::ConfigureTitle, LoadString(Str::MySorvik)));
    ASSERT_EQ(m_dialog->Tabs().count(), 5);
    EXPECT_EQ(m_dialog->Tabs().tabText(0), LoadString(Str::SearchAreasTab));
    EXPECT_EQ(m_dialog->Tabs().tabText(4), LoadString(Str::AdvancedTab));
    EXPECT_FALSE(m_pages.advancedGotIndexManager) << "no server runs";
    EXPECT_FALSE(m_dialog->IsErrorMode());
    // Open defaults to wait flag 1, and with that flag the dialog sets no icon of its own.
    EXPECT_TRUE(m_dialog->windowIcon().isNull()) << "a host that waits shows its own icon";
}

TEST_F(PropertiesFrame, OkWithoutChangesCommitsNothingButTellsTheAdvancedPage)
{
    Open(0);
    Press(resources::IDOK);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_dialog->result(), sharedsource::kResultOk);
    // On OK, four pages are saved in this order, which differs from the tab order. FileExtensions
    // is only asked IsModified, and Advanced hears AfterCommit even though nothing was committed.
    EXPECT_EQ(m_log, (Lines{"SavePage SearchAreas", "SavePage Indexer", "SavePage Advanced", "SavePage Parselets",
                            "IsModified FileExtensions", "AfterCommit Advanced"}));
    EXPECT_EQ(Commits(), 0);
    // With wait flag 0, OK leaves no entry in the open-dialog list.
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 0u) << "no wait window with the wait flag 0";
}

TEST_F(PropertiesFrame, OneChangeAnywhereCommitsOnceAfterEveryPageSaved)
{
    m_pages.behaviours[PageSlot::SearchAreas].saves = true;
    m_pages.behaviours[PageSlot::FileExtensions].saves = true;
    Open(0);
    Press(resources::IDOK);
    // Six entries: the five page calls plus AfterCommit. So one change does not stop the others
    // from being asked.
    EXPECT_EQ(m_log.size(), 6u) << "every page is asked even after one reported changes";
    EXPECT_EQ(Commits(), 1);
    EXPECT_TRUE(Closed());
}

TEST_F(PropertiesFrame, ARejectingPageKeepsTheDialogOpenWithItsValues)
{
    m_pages.behaviours[PageSlot::Indexer].rejects = true;
    Open(0);
    // The typed value must survive the rejected OK.
    PageOf(PageSlot::Indexer).Edit().setText(QStringLiteral("10000"));
    Press(resources::IDOK);
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Commits(), 0);
    // The rejection ends the sequence at Indexer, so the later pages are never saved.
    EXPECT_EQ(m_log, (Lines{"SavePage SearchAreas", "SavePage Indexer"})) << "nothing after the rejection";
    EXPECT_EQ(PageOf(PageSlot::Indexer).Edit().text(), QStringLiteral("10000"));
    EXPECT_TRUE(m_prompts.shown.empty()) << "the page told the user itself";
}

TEST_F(PropertiesFrame, CommitFailuresAreReportedAndTheDialogStillCloses)
{
    m_pages.behaviours[PageSlot::Advanced].saves = true;
    // The commit fails with UpdateTimedOut, and the dialog shows the matching message.
    m_calls->failures["CommitConfiguration"] = cv::rovo::status::UpdateTimedOut;
    Open(0);
    Press(resources::IDOK);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_prompts.Lines(), Lines{ServerErrorBox(Str::UpdateTimedOut)});
    // No AfterCommit follows a failed commit.
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "AfterCommit Advanced"), 0) << "the failure ends the steps";

    m_prompts.shown.clear();
    // A StoreUnavailable commit failure shows the general write error instead.
    m_calls->failures["CommitConfiguration"] = cv::rovo::status::StoreUnavailable;
    Open(0);
    Press(resources::IDOK);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_prompts.Lines(), Lines{ServerErrorBox(Str::ConfigurationWriteError)});

    m_prompts.shown.clear();
    // Advanced's SavePage now throws a library code, and the dialog shows the same write error.
    m_pages.behaviours[PageSlot::Advanced].fails = -33;
    Open(0);
    Press(resources::IDOK);
    EXPECT_TRUE(Closed()) << "a page's library failure is a writing failure too";
    EXPECT_EQ(m_prompts.Lines(), Lines{ServerErrorBox(Str::ConfigurationWriteError)});
}

TEST_F(PropertiesFrame, PagesThatWereBuiltAreSavedWhenTheSetUpEndedEarly)
{
    // Building stops when the Indexer page throws. The pages already built remain: SearchAreas,
    // Parselets and FileExtensions.
    m_pages.throwsAt = int(PageSlot::Indexer);
    m_pages.behaviours[PageSlot::Parselets].saves = true;
    Open(0);
    EXPECT_EQ(m_dialog->Tabs().count(), 3) << "the set-up ended at the Indexer page";
    Press(resources::IDOK);
    // Only the existing pages are asked, in the usual OK order, and Parselets' change still leads
    // to a commit.
    EXPECT_EQ(m_log, (Lines{"SavePage SearchAreas", "SavePage Parselets", "IsModified FileExtensions"}));
    EXPECT_EQ(Commits(), 1) << "the user's changes on the pages that exist are not dropped";
}

TEST_F(PropertiesFrame, ErrorModeWhenTheConfigurationCannotBeRead)
{
    const std::filesystem::path store = m_store.path() / "local.sorvikdb";
    // A file that is not a database replaces the store, so reading the configuration fails when
    // the dialog opens.
    std::ofstream(store) << "not a store";
    Open(1);
    EXPECT_TRUE(m_dialog->IsErrorMode());
    EXPECT_FALSE(m_dialog->Tabs().isVisible());
    EXPECT_TRUE(GetControl<QWidget>(m_dialog.get(), resources::IDC_CONFIG_ERROR_TEXT).isVisible());
    EXPECT_TRUE(GetControl<QWidget>(m_dialog.get(), resources::IDC_CONFIG_ERROR_ICON).isVisible());
    const auto &cause = GetControl<QLabel>(m_dialog.get(), resources::IDC_CONFIG_ERROR_CAUSE);
    EXPECT_TRUE(cause.isVisible());
    // The cause text names the store path together with the library's message.
    EXPECT_EQ(cause.text(), QStringLiteral("The Sorvik store %1: file is not a database (PRAGMA application_id)")
                                .arg(QString::fromStdString(store.string())));
    EXPECT_GT(cause.geometry().top(),
              GetControl<QWidget>(m_dialog.get(), resources::IDC_CONFIG_ERROR_TEXT).geometry().bottom())
        << "under the error text";
    EXPECT_EQ(cv::vek::LastFailure().kind, cv::vek::FailureKind::ErrorMode);
    EXPECT_EQ(cv::vek::LastFailure().code, cv::rovo::status::StoreCorrupt);
    EXPECT_FALSE(GetControl<QWidget>(m_dialog.get(), resources::IDC_IMPORT).isVisible());
    EXPECT_FALSE(GetControl<QWidget>(m_dialog.get(), resources::IDC_EXPORT).isVisible());

    const QRect cancel = GetControl<QWidget>(m_dialog.get(), resources::IDCANCEL).geometry();
    const QRect help = GetControl<QWidget>(m_dialog.get(), resources::IDHELP).geometry();
    EXPECT_EQ(help.left(), cancel.left());
    // In error mode the Help button sits under Cancel, 10 pixels below it, and the window shrinks
    // to its minimum height.
    EXPECT_EQ(help.top(), cancel.top() + cancel.height() + 10);
    EXPECT_LE(help.bottom(), m_dialog->height()) << "the buttons stay in the smaller window";
    EXPECT_EQ(m_dialog->height(), m_dialog->MinimumSize().height());

    // F1 in error mode asks for the error topic rather than a page topic.
    QTest::keyClick(m_dialog.get(), Qt::Key_F1);
    EXPECT_EQ(m_help.calls, Lines{"ROAM_SEARCH_CONFIGURE_ERROR_DIALOG@3"});
    Press(resources::IDOK);
    EXPECT_TRUE(Closed());
    // No page is called in error mode, and with no server no wait window follows OK.
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 0u) << "no server, no waiting";
}

TEST_F(PropertiesFrame, APageThatCannotLoadShowsTheErrorPanel)
{
    // If a page's Reload answers kLoadFailed while the dialog opens, that alone switches the
    // dialog to error mode.
    m_pages.behaviours[PageSlot::Parselets].loads = pages::kLoadFailed;
    Open(0);
    EXPECT_TRUE(m_dialog->IsErrorMode());
    EXPECT_FALSE(GetControl<QLabel>(m_dialog.get(), resources::IDC_CONFIG_ERROR_CAUSE).text().isEmpty())
        << "a reason, even when no library gave one";
}

TEST_F(PropertiesFrame, HelpFollowsTheCurrentPage)
{
    Open(0);
    Press(resources::IDHELP);
    // Tab 3 is the Indexer page, so F1 on its edit asks for the Indexer topic.
    ASSERT_TRUE(m_dialog->Tabs().RequestPage(3));
    PageOf(PageSlot::Indexer).Edit().setFocus();
    QTest::keyClick(&PageOf(PageSlot::Indexer).Edit(), Qt::Key_F1);
    EXPECT_EQ(m_help.calls, (Lines{"ROAM_SEARCH_CONFIGURE_SEARCHAREAS_DIALOG@3", "ROAM_SEARCH_CRAWLER_DIALOG@3"}));
    // With Parselets missing, tab 1 holds FileExtensions, and help gives FileExtensions' topic.
    m_pages.missing = {PageSlot::Parselets};
    Open(0);
    m_dialog->Tabs().RequestPage(1);
    Press(resources::IDHELP);
    EXPECT_EQ(m_help.calls.back(), "ROAM_SEARCH_FILEFILTERS_DIALOG@3") << "by page, not by position";
}

TEST_F(PropertiesFrame, APageThatRefusesToBeLeftKeepsItsTab)
{
    m_pages.behaviours[PageSlot::Indexer].refusesLeave = true;
    Open(0);
    ASSERT_TRUE(m_dialog->Tabs().RequestPage(3));
    m_log.clear();
    // The move is refused, the tab stays at 3, and only the current page is asked.
    EXPECT_FALSE(m_dialog->Tabs().RequestPage(4));
    EXPECT_EQ(m_dialog->Tabs().currentIndex(), 3);
    EXPECT_EQ(m_log, Lines{"CanLeavePage Indexer"});
}

TEST_F(PropertiesFrame, PagesGoInTheirOrderThenTheServerObjects)
{
    Open(0);
    m_dialog.reset();
    // Pages are destroyed in this order, which differs from their tab order.
    EXPECT_EQ(m_log, (Lines{"~Indexer", "~Advanced", "~SearchAreas", "~Parselets", "~FileExtensions"}));
}

TEST_F(PropertiesFrame, AfterOkTheWaitWindowFollowsTheServer)
{
    // The spy's log adopts the fake, so every spied Sorvik reports a running server. The Advanced
    // page then receives an index manager.
    auto *indexManager = testsupport::FakeIndexManager::Create();
    m_calls->indexManager = cv::krn::RefPtr<cv::rovo::IIndexManager>::Adopt(indexManager);
    Open(1);
    EXPECT_TRUE(m_pages.advancedGotIndexManager);
    Press(resources::IDOK);
    // The hidden wait window counts as an open dialog. It closes once the server has been asked at
    // least once, as the final check requires.
    EXPECT_EQ(sharedsource::OpenDialogs().Count(), 1u) << "the wait window, hidden";
    WaitUntilNoWaitWindow();
    EXPECT_GE(indexManager->Calls(), 1);
}

// Import and export through the reference library's files.
class PropertiesTransfer : public PropertiesFrame
{
protected:
    // Transfer files are placed in the store's folder.
    std::string File(const char *name) const { return (m_store.path() / name).string(); }
};

TEST_F(PropertiesTransfer, DecliningTheImportQuestionOpensNoFileDialog)
{
    Open(0);
    // Cancel on the import warning means no file request is made and nothing is imported.
    m_prompts.answers = {MessageResult::Cancel};
    Press(resources::IDC_IMPORT);
    EXPECT_EQ(m_prompts.Lines(),
              Lines{BoxLine(LoadString(Str::Warning), LoadString(Str::ImportQuestion), "warning", "ok-cancel")});
    EXPECT_TRUE(m_prompts.chosen.empty());
    EXPECT_FALSE(m_dialog->HasImported());
}

TEST_F(PropertiesTransfer, AnImportReloadsEveryPageAndOkCommitsIt)
{
    // First, export a file that holds only /data, then cancel so that nothing is committed.
    Seed({{u"/data", u"/data", u"Data"}});
    const QString file = QString::fromStdString(File("saved.skc"));
    {
        Open(0);
        m_prompts.files = {file};
        Press(resources::IDC_EXPORT);
        Press(resources::IDCANCEL);
    }
    // Seeding again leaves the store with both areas, while the file still holds only /data.
    Seed({{u"/other", u"/other", u"Other"}});
    // The export's file request is dropped, so the import's request is the only one checked.
    m_prompts.chosen.clear();

    Open(0);
    m_prompts.files = {file};
    Press(resources::IDC_IMPORT);
    ASSERT_EQ(m_prompts.chosen.size(), 1u);
    const sharedsource::FileRequest &asked = m_prompts.chosen.front();
    EXPECT_FALSE(asked.save);
    // The default file name is the store's display name plus .skc.
    EXPECT_EQ(asked.defaultName, LoadString(Str::MySorvik) + QStringLiteral(".skc"));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("skc"));
    EXPECT_EQ(asked.filter, LoadString(Str::ConfigurationFileFilter));
    EXPECT_EQ(m_log, (Lines{"Reload SearchAreas", "Reload Parselets", "Reload FileExtensions", "Reload Indexer",
                            "Reload Advanced"}));
    EXPECT_TRUE(m_dialog->HasImported());
    // The import only reloads the pages; the store keeps both areas until OK.
    EXPECT_EQ(Snapshot(), (Lines{"/data | /data | Data", "/other | /other | Other"})) << "nothing committed yet";

    Press(resources::IDOK);
    // After the commit, the store holds exactly the imported area.
    EXPECT_EQ(Commits(), 1) << "the import commits although no page changed";
    EXPECT_EQ(Snapshot(), Lines{"/data | /data | Data"});
}

TEST_F(PropertiesTransfer, AnImportThatFailsOrIsCancelledChangesNothing)
{
    Seed({{u"/data", u"/data", u"Data"}});
    // A cut-off configuration file makes the import fail.
    std::ofstream(File("broken.skc")) << "<sorvikconfiguration format=\"1\"><searchareas>";
    Open(0);
    m_prompts.files = {QString::fromStdString(File("broken.skc"))};
    Press(resources::IDC_IMPORT);
    EXPECT_EQ(m_prompts.Lines().back(), ServerErrorBox(Str::ImportError));
    EXPECT_FALSE(m_dialog->HasImported());
    EXPECT_FALSE(Closed());
    Press(resources::IDCANCEL);
    EXPECT_EQ(Snapshot(), Lines{"/data | /data | Data"});
}

TEST_F(PropertiesTransfer, ExportSavesThePagesFirstAndCommitsNothing)
{
    m_pages.behaviours[PageSlot::Indexer].saves = true;
    // A connection with a Name sets the title and, later, the default export name Lab.skc.
    Open(0, WString(u"<Name>Lab</Name>"));
    EXPECT_EQ(m_dialog->windowTitle(), FormatString(Str::ConfigureTitle, QStringLiteral("Lab")));
    m_prompts.files = {QString::fromStdString(File("lab.skc"))};
    Press(resources::IDC_EXPORT);
    ASSERT_EQ(m_prompts.chosen.size(), 1u);
    EXPECT_TRUE(m_prompts.chosen.front().save);
    EXPECT_EQ(m_prompts.chosen.front().defaultName, QStringLiteral("Lab.skc"));
    // Export saves four pages in this order and never asks FileExtensions; the file is written
    // without a commit.
    EXPECT_EQ(m_log, (Lines{"SavePage SearchAreas", "SavePage Parselets", "SavePage Indexer", "SavePage Advanced"}));
    EXPECT_TRUE(std::filesystem::exists(File("lab.skc")));
    EXPECT_EQ(Commits(), 0);
}

TEST_F(PropertiesTransfer, AnExportAPageRefusesOrTheLibraryCannotWriteLeavesNoFile)
{
    // Parselets rejects, so no file is written, and the page told the user itself, so no prompt is
    // shown.
    m_pages.behaviours[PageSlot::Parselets].rejects = true;
    Open(0);
    m_prompts.files = {QString::fromStdString(File("refused.skc"))};
    Press(resources::IDC_EXPORT);
    EXPECT_FALSE(std::filesystem::exists(File("refused.skc")));
    EXPECT_TRUE(m_prompts.shown.empty());

    m_pages.behaviours.clear();
    Open(0);
    // A folder that does not exist makes the library write fail. The export error is shown and the
    // dialog stays open.
    m_prompts.files = {QString::fromStdString(File("no/such/folder/x.skc"))};
    Press(resources::IDC_EXPORT);
    EXPECT_EQ(m_prompts.Lines(), Lines{ServerErrorBox(Str::ExportError)});
    EXPECT_FALSE(Closed());
}

} // namespace
