// The properties dialog over the module's own pages on the reference
// libraries and store: the tabs in their order with their help, the
// Parselets page keeping the File Extensions page current, OK saving the
// pages in their order before one commit, an import reloading every page,
// and Cancel leaving the store as it was. On the Search Areas page, with the
// real Add Search Area dialog: what the user does reaches the store on OK,
// exactly; an export holds edits that Cancel then drops.

#include "configdialog/rovoconfigdlg.h"
#include "pagesdriver.h"
#include "entry/errors/statuscall.h"
#include "optimize/filefiltersdlg.h"
#include "pages/configuredlg.h"
#include "pages/conmenutreectrl.h"
#include "pages/pluginoverviewdlg.h"
#include "resources/strings.h"
#include "resources/templates/addsearcharea.h"
#include "resources/templates/advanced.h"
#include "resources/templates/filefilters.h"
#include "resources/templates/indexer.h"
#include "resources/templates/pluginoverview.h"
#include "resources/templates/searchareas.h"
#include "resources/templates/sorvikproperties.h"
#include "scriptedprompts.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/searchareas.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/spinedit.h"
#include "sharedsource/toolbar.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace cv::vek::rovo::configdialog;
using configdialogtest::RowsOf;
using cv::vek::rovo::optimize::CFileFiltersDlg;
using pages::CPluginOverviewDlg;
using sharedsource::GetControl;
using sharedsource::ToReportList;
using testsupport::Lines;

class PropertiesPages : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
    }
    void TearDown() override
    {
        m_dialog.reset();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    CROVOConfigDlg &OpenDialog()
    {
        // Reopening within one test destroys the earlier dialog before the new one is built.
        m_dialog.reset();
        // The lambda holds its own copy of the shared log pointer, so the log stays alive as long
        // as the dialog keeps the opener.
        auto log = m_log;
        m_dialog = std::make_unique<CROVOConfigDlg>(
            cv::krn::WString(), 0, nullptr, ModulePropertyPages(), [log](const cv::krn::WString &connection) {
                // Every Sorvik the dialog opens is wrapped in a spy that records its calls in
                // m_log.
                return testsupport::SpyOn(cv::vek::rovo::serverlibs::OpenSorvik(connection).sorvik, log);
            });
        m_dialog->SetPrompts(m_prompts);
        // The 4 given here appears as "@4" at the end of each recorded help call.
        m_dialog->SetHelpTarget(m_help.Target(4));
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        EXPECT_FALSE(m_dialog->IsErrorMode());
        // Drops the calls made while loading, so the log holds only what later actions cause.
        m_log->Clear();
        return *m_dialog;
    }
    // Each helper builds a new driver over the current dialog, so it follows a dialog that
    // OpenDialog has replaced.
    CPluginOverviewDlg &Parselets() const { return configdialogtest::PagesDriver(*m_dialog).Parselets(); }
    CFileFiltersDlg &Extensions() const { return configdialogtest::PagesDriver(*m_dialog).Extensions(); }
    configdialogtest::PagesDriver User() const { return configdialogtest::PagesDriver(*m_dialog); }
    void Press(int button) { GetControl<QAbstractButton>(m_dialog.get(), button).click(); }
    // Types a number into a spin edit of a page, as the user would after opening its tab.
    void TypeNumber(PageSlot slot, int id, const char *digits)
    {
        CROVOTabCtrl &tabs = m_dialog->Tabs();
        // Asks for the page as a tab click would and fails the test if the switch is refused.
        ASSERT_TRUE(tabs.RequestPage(tabs.indexOf(m_dialog->Page(slot))));
        auto &spin = GetControl<sharedsource::ToSpinEdit>(m_dialog->Page(slot), id);
        spin.Edit().selectAll();
        QTest::keyClicks(&spin.Edit(), QString::fromLatin1(digits));
    }

    // These read a newly opened store view rather than the dialog, so they see only committed
    // state.
    static std::int32_t Active(const char16_t *parselet) { return testsupport::ParseletActive(*Open().view, parselet); }
    static Lines Readers(const char16_t *extension) { return testsupport::ExtensionParselets(*Open().view, extension); }

    std::shared_ptr<testsupport::CallLog> m_log = std::make_shared<testsupport::CallLog>();
    uitest::ScriptedPrompts m_prompts;
    uitest::HelpRecorder m_help;
    testsupport::TempDir m_files;
    std::unique_ptr<CROVOConfigDlg> m_dialog;
};

TEST_F(PropertiesPages, EveryPageIsATabInItsOrderWithItsOwnHelp)
{
    CROVOConfigDlg &dialog = OpenDialog();
    // Keyboard focus and F1 reach the widgets only while the window is active.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Lines titles, expected;
    for (int i = 0; i < dialog.Tabs().count(); ++i)
        titles.push_back(dialog.Tabs().tabText(i).toStdString());
    for (PageSlot slot : kPageSlots) {
        // Slots without a page are skipped, so expected lists only the tabs shown.
        if (!dialog.Page(slot))
            continue;
        const int index = dialog.Tabs().indexOf(dialog.Page(slot));
        // Each present page's tab index equals the number of present pages before it.
        EXPECT_EQ(index, int(expected.size())) << "tabs in the order of the pages";
        expected.push_back(dialog.Tabs().tabText(index).toStdString());
        // Tab 0 is current on open; every other tab is requested before its focus is tested.
        ASSERT_TRUE(index == 0 || dialog.Tabs().RequestPage(index));
        dialog.Tabs().tabBar()->setFocus(Qt::OtherFocusReason);
        // Tab from the strip should move focus into the current page.
        QTest::keyClick(dialog.Tabs().tabBar(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && dialog.Page(slot)->isAncestorOf(focused)) << "Tab leads from the strip into the page";
        QTest::keyClick(focused, Qt::Key_F1);
        // F1 records the slot's help topic followed by "@4".
        EXPECT_EQ(m_help.calls.back(), testsupport::Narrow(CROVOConfigDlg::HelpTopicOf(slot)) + "@4");
    }
    EXPECT_EQ(titles, expected);
    // At least three tabs, since titles 1 and 2 are checked by name next.
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles[1], resources::LoadString(resources::Str::ParseletsTab).toStdString());
    EXPECT_EQ(titles[2], resources::LoadString(resources::Str::FileExtensionsTab).toStdString());
}

TEST_F(PropertiesPages, SwitchingTheOnlyParseletOfAnExtensionMovesItToTheEndOfTheOtherListAndBack)
{
    OpenDialog();
    // The indexable list before any click, to compare sizes and order against later.
    const Lines before = RowsOf(Extensions().IndexableList());
    User().ClickBox("WaveAudio");
    // Turning WaveAudio off moves its two extensions, *.aiff and *.wav, after *.mat and *.qjx and
    // out of the indexable list.
    EXPECT_EQ(RowsOf(Extensions().NonIndexableList()), (Lines{"*.mat", "*.qjx", "*.aiff", "*.wav"}));
    EXPECT_EQ(RowsOf(Extensions().IndexableList()).size(), before.size() - 2);

    User().ClickBox("WaveAudio");
    // Turning it back on restores the other list and appends the two extensions to the end of the
    // indexable list, not their old places.
    EXPECT_EQ(RowsOf(Extensions().NonIndexableList()), (Lines{"*.mat", "*.qjx"}));
    const Lines after = RowsOf(Extensions().IndexableList());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(Lines(after.end() - 2, after.end()), (Lines{"*.aiff", "*.wav"}));
    // The list updates come from hooks that leave the File Extensions page unmodified.
    EXPECT_FALSE(Extensions().IsModified()) << "the hooks write nothing";
}

TEST_F(PropertiesPages, OkSavesThePagesInTheirOrderThenCommitsOnce)
{
    // Two areas, so moving one up changes the order.
    Seed({{u"/data/A", u"/data/A", u"A"}, {u"/data/B", u"/data/B", u"B"}});
    OpenDialog();
    auto &areas = dynamic_cast<pages::CConfigureDlg &>(*m_dialog->Page(PageSlot::SearchAreas));
    // Selects B, the second area, and raises it: the order becomes B, A.
    areas.Tree().Select(areas.Tree().topLevelItem(1));
    areas.OnCommand(resources::ID_SEARCH_AREA_UP);
    // Lowers the first Parselet of *.csv one place, giving Spreadsheet then CSV.
    User().Move("*.csv", 0, +1);
    User().ClickBox("BusLogger");
    User().MarkForReindex("TextTable");
    TypeNumber(PageSlot::Indexer, resources::IDC_IDLE_TIME, "77");
    TypeNumber(PageSlot::Advanced, resources::IDC_QUERY_TIMEOUT, "33");
    Press(resources::IDOK);
    // Each page's setters arrive in page order, ReindexParselets from the Parselets page comes
    // after the Advanced page's timeout, and a single commit closes the list.
    EXPECT_EQ(m_log->Only({"SetExtensionParselets", "SetParseletActive", "SetSearchAreaOrder", "ReindexParselets",
                           "SetIdleTime", "SetSearchQueryTimeout", "CommitConfiguration"}),
              (Lines{"SetExtensionParselets csv | Spreadsheet,CSV", "SetParseletActive BusLogger | 0",
                     "SetSearchAreaOrder /data/B,/data/A", "SetIdleTime 77", "SetSearchQueryTimeout 33",
                     "ReindexParselets TextTable", "CommitConfiguration"}));
    // Read back from the store after OK, proving the commit took effect.
    EXPECT_EQ(Readers(u"csv"), (Lines{"Spreadsheet", "CSV"}));
    EXPECT_EQ(Active(u"BusLogger"), 0);
}

TEST_F(PropertiesPages, AnImportReloadsEveryPageAndOkCommitsIt)
{
    const QString file = QString::fromStdString((m_files.path() / "parselets.skc").string());
    OpenDialog();
    // The edits the export carries: WaveAudio off and *.csv reordered.
    User().ClickBox("WaveAudio");
    User().Move("*.csv", 0, +1);
    m_prompts.files = {file};
    Press(resources::IDC_EXPORT);
    // Cancel, so these edits exist only in the file.
    Press(resources::IDCANCEL);

    OpenDialog();
    // A mark made before the import, to show that the import discards it.
    User().MarkForReindex("CSV");
    m_prompts.files = {file};
    Press(resources::IDC_IMPORT);
    ASSERT_TRUE(m_dialog->HasImported());
    // WaveAudio's box reads off, as exported.
    EXPECT_EQ(ToReportList::State(*Parselets().List().findItems(QStringLiteral("WaveAudio"), Qt::MatchExactly).front()),
              CPluginOverviewDlg::kOff);
    EXPECT_FALSE(Parselets().IsMarkedForReindex(QStringLiteral("CSV"))) << "reloaded";
    // After the reload, *.aiff and *.wav sit in sorted order among *.mat and *.qjx instead of
    // being appended.
    EXPECT_EQ(Lines(RowsOf(Extensions().NonIndexableList())), (Lines{"*.aiff", "*.mat", "*.qjx", "*.wav"}))
        << "reloaded, sorted again";
    User().SelectExtension("*.csv");
    // Selecting *.csv shows its priority list as exported.
    EXPECT_EQ(RowsOf(Extensions().PriorityList()), (Lines{"Spreadsheet", "CSV"}));
    EXPECT_EQ(Active(u"WaveAudio"), 1) << "nothing committed yet";

    Press(resources::IDOK);
    // After OK the imported state is in the store.
    EXPECT_EQ(Active(u"WaveAudio"), 0);
    EXPECT_EQ(Readers(u"csv"), (Lines{"Spreadsheet", "CSV"}));
}

TEST_F(PropertiesPages, CancelLeavesTheStoreAsItWas)
{
    OpenDialog();
    User().ClickBox("CSV");
    // Raises the second Parselet of *.txt one place; Cancel must leave txt's order as CSV,
    // TextTable, Spreadsheet.
    User().Move("*.txt", 1, -1);
    User().MarkForReindex("TextTable");
    Press(resources::IDCANCEL);
    // The spy log shows that no commit happened.
    EXPECT_EQ(m_log->Count("CommitConfiguration"), 0);
    EXPECT_EQ(Active(u"CSV"), 1);
    EXPECT_EQ(Readers(u"txt"), (Lines{"CSV", "TextTable", "Spreadsheet"}));
}


// The Search Areas page in the dialog the default way, on folders that exist.
class SearchAreasOnTheStore : public PropertiesPages
{
protected:
    // The base setup comes first for the application and store; then the folders are made under
    // m_files and five entries seeded.
    void SetUp() override
    {
        PropertiesPages::SetUp();
        for (const char *folder : {"a/tmp", "b", "c/cache", "m/inner/old"})
            std::filesystem::create_directories(m_files.path() / folder);
        Seed({{Path("a"), Path("a"), u"a"},
              {Path("a/tmp"), u"", u"tmp", true},
              {Path("b"), Path("b"), u"b"},
              {Path("m/inner"), Path("m/inner"), u"inner"},
              {Path("m/inner/old"), u"", u"old", true}});
        m_before = Snapshot();
    }

    std::u16string Path(const char *relative) const { return (m_files.path() / relative).u16string(); }
    std::string Text(const char *relative) const { return (m_files.path() / relative).string(); }

    // Unlike OpenDialog, this builds the dialog from its two leading arguments alone, so no spy
    // records its calls, and it returns the Search Areas page.
    pages::CConfigureDlg &OpenAreas()
    {
        m_dialog = std::make_unique<CROVOConfigDlg>(cv::krn::WString(), 0);
        m_dialog->SetPrompts(m_prompts);
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        EXPECT_FALSE(m_dialog->IsErrorMode());
        return dynamic_cast<pages::CConfigureDlg &>(*m_dialog->Page(PageSlot::SearchAreas));
    }
    // The page's add command with the real Add Search Area dialog, given a path.
    void Add(pages::CConfigureDlg &page, const char *relative)
    {
        uitest::ModalPoller poller;
        const QString path = QString::fromStdString(Text(relative));
        poller.Expect("the add dialog", uitest::Is<QDialog>(), [path](QWidget &w) {
            GetControl<QLineEdit>(&w, resources::IDC_PATH).setText(path);
            GetControl<QAbstractButton>(&w, resources::IDOK).click();
        });
        // The poller armed above answers the add dialog this command opens.
        page.OnCommand(resources::ID_ADD_SEARCH_AREA);
        EXPECT_TRUE(poller.Done());
    }
    static QTreeWidgetItem *Item(pages::CConfigureDlg &page, const QString &text)
    {
        // Searches the whole tree, children included, and returns the first match or null.
        const auto found = page.Tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    Lines m_before;
};

TEST_F(SearchAreasOnTheStore, WhatTheUserDidOnTheSearchAreasPageIsWhatTheStoreHoldsAfterOk)
{
    pages::CConfigureDlg &page = OpenAreas();
    Add(page, "c");
    m_prompts.folders = {QString::fromStdString(Text("c/cache"))};
    // c is selected again after the exclude, then raised one place.
    page.Tree().Select(Item(page, QStringLiteral("c")));
    page.OnCommand(resources::ID_EXCLUDE_SUBFOLDER);
    page.Tree().Select(Item(page, QStringLiteral("c")));
    page.OnCommand(resources::ID_SEARCH_AREA_UP);
    Add(page, "m"); // absorbs m/inner; its question is answered OK
    QTreeWidgetItem *b = Item(page, QStringLiteral("b"));
    ASSERT_TRUE(page.Tree().EditLabel(b));
    auto *editor = uitest::LabelEditor(page.Tree());
    ASSERT_NE(editor, nullptr) << "the label editor";
    editor->setText(QStringLiteral("Bee"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename is applied after the editor closes; waits up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([b] { return b->text(0) == QStringLiteral("Bee"); }, 5000));
    page.Tree().Select(Item(page, QStringLiteral("tmp")));
    page.OnCommand(resources::ID_REMOVE_SEARCH_AREA);
    // The store still matches the seeded baseline while the dialog holds every edit.
    EXPECT_EQ(Snapshot(), m_before) << "nothing reaches the store before OK";

    Press(resources::IDOK);
    // Areas in their new order, b renamed Bee, c with its excluded cache, and m holding inner's
    // excluded old.
    EXPECT_EQ(Snapshot(), (Lines{Text("a") + " | " + Text("a") + " | a", Text("b") + " | " + Text("b") + " | Bee",
                                 Text("c") + " | " + Text("c") + " | c", "  " + Text("c/cache") + " | cache",
                                 Text("m") + " | " + Text("m") + " | m", "  " + Text("m/inner/old") + " | inner/old"}));
}

TEST_F(SearchAreasOnTheStore, AnExportAfterAnEditThenCancelLeavesTheEditInTheFileOnly)
{
    pages::CConfigureDlg &page = OpenAreas();
    Add(page, "c");
    const std::string file = (m_files.path() / "edited.skc").string();
    m_prompts.files = {QString::fromStdString(file)};
    // Export writes the page's current edits, c included, to the file the prompts give.
    Press(resources::IDC_EXPORT);
    Press(resources::IDCANCEL);
    std::stringstream exported;
    exported << std::ifstream(file).rdbuf();
    EXPECT_NE(exported.str().find(Text("c")), std::string::npos) << "the file has the new search area";
    // Cancel kept the added area out of the store.
    EXPECT_EQ(Snapshot(), m_before) << "the server does not";
}

TEST_F(SearchAreasOnTheStore, AnImportShowsOnThePageAndOkCommitsIt)
{
    const std::string file = (m_files.path() / "just-b.skc").string();
    {
        pages::CConfigureDlg &page = OpenAreas();
        page.Tree().Select(Item(page, QStringLiteral("a")));
        page.OnCommand(resources::ID_REMOVE_SEARCH_AREA);
        m_prompts.files = {QString::fromStdString(file)};
        Press(resources::IDC_EXPORT);
        Press(resources::IDCANCEL);
    }
    pages::CConfigureDlg &page = OpenAreas();
    // The three seeded top-level areas before the import.
    ASSERT_EQ(page.Tree().topLevelItemCount(), 3);
    m_prompts.files = {QString::fromStdString(file)};
    Press(resources::IDC_IMPORT);
    // The file was exported without a, so two areas show.
    EXPECT_EQ(page.Tree().topLevelItemCount(), 2) << "the page shows what the import brought";
    EXPECT_EQ(Snapshot(), m_before);
    Press(resources::IDOK);
    // Committing drops a's line and its excluded tmp line.
    EXPECT_EQ(Snapshot().size(), m_before.size() - 2) << "a and its excluded folder are gone";
}

} // namespace
