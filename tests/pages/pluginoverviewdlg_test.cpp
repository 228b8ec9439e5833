// The Parselets page with real widgets on the reference catalogue and store:
// which Parselets it lists and how, switching by the box, Space and the
// toolbar, the reindex marks, and what reaches the editor.

#include "entry/errors/statuscall.h"
#include "pages/pluginoverviewdlg.h"
#include "resources/strings.h"
#include "resources/templates/pluginoverview.h"
#include "scriptedprompts.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/imageset.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/toolbar.h"
#include "support/pagehost.h"
#include "support/referencestore.h"
#include "support/scopedenv.h"
#include "uitest.h"

#include <QHeaderView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using pages::CPluginOverviewDlg;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::ToReportList;
using testsupport::Lines;
using uitest::BoxLine;

// A recording File Extensions page: "+name ext,ext" and "-name ext,ext".
class ExtensionsHooks final : public pages::IFileExtensionsPage
{
public:
    // The calls the page made to this recorder, in order. Extensions are joined without their "*."
    // prefix.
    Lines calls;

    void ParseletDeactivated(const QString &name, const QStringList &extensions) override
    {
        calls.push_back("-" + name.toStdString() + " " + extensions.join(',').toStdString());
    }
    void ParseletActivated(const QString &name, const QStringList &extensions) override
    {
        calls.push_back("+" + name.toStdString() + " " + extensions.join(',').toStdString());
    }
};

// What the page's server objects are.
enum class Objects
{
    // Both a view and an editor are passed to the page.
    ViewAndEditor,
    // The editor is passed as null, so the page can read but not switch.
    ViewOnly,
    // Both the view and the editor are passed as null.
    None,
};

class ParseletsPage : public testsupport::PageTest
{
protected:
    // Commits Parselets switched on (1) or off (0) before the page opens.
    static void Switch(std::initializer_list<std::pair<const char16_t *, int>> parselets)
    {
        // Each switch runs through CallWithStatus and everything is committed, so the page reads
        // these states when it opens.
        const auto config = Open();
        for (const auto &[name, active] : parselets) {
            cv::vek::CallWithStatus([&](std::int32_t *status) {
                config.editor->SetParseletActive(cv::krn::WString(name), active, status);
            });
        }
        cv::vek::rovo::serverlibs::Commit(*config.editor);
    }

    CPluginOverviewDlg &OpenPage(Objects objects = Objects::ViewAndEditor)
    {
        // The view and editor passed to the page are dropped according to objects. The recorder is
        // attached after the page exists.
        m_page = &PageTest::OpenPage<CPluginOverviewDlg>(
            testsupport::PageHost::Slot::Parselets,
            [objects](const testsupport::PageHost::Services &services, QWidget *parent) {
                return std::make_unique<CPluginOverviewDlg>(
                    objects == Objects::None ? nullptr : services.view,
                    objects == Objects::ViewAndEditor ? services.editor : nullptr, parent);
            },
            &m_prompts);
        m_page->SetFileExtensionsPage(&m_hooks);
        return *m_page;
    }

    ToReportList &List() const { return m_page->List(); }
    QTreeWidgetItem *Row(const char *name) const
    {
        // The match is exact and case-sensitive, giving null for an unlisted name. SelectOnly and
        // ClickBox use the result without checking, so they need listed names.
        const auto found = List().findItems(QString::fromLatin1(name), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Each row as "name | extensions | state".
    Lines Rows() const
    {
        // The states seen in these tests are 2 for off, 3 for on, 4 for locked on and 5 for locked
        // off.
        Lines rows;
        for (const QTreeWidgetItem *row : List().Rows())
            rows.push_back(row->text(0).toStdString() + " | " + row->text(1).toStdString() + " | " +
                           std::to_string(ToReportList::State(*row)));
        return rows;
    }
    // The row's state, "-" when it is not listed.
    std::string StateOf(const char *name) const
    {
        const QTreeWidgetItem *row = Row(name);
        return row ? std::to_string(ToReportList::State(*row)) : "-";
    }
    void SelectOnly(std::initializer_list<const char *> names)
    {
        // The list gets focus so that keyboard presses and selection-driven toolbar states act on
        // it.
        List().setFocus(Qt::OtherFocusReason);
        List().clearSelection();
        for (const char *name : names)
            Row(name)->setSelected(true);
    }
    void ClickBox(const char *name)
    {
        // An empty rectangle means the row has no box to click, which fails the test at once.
        const QRect box = List().StateImageRect(*Row(name));
        ASSERT_FALSE(box.isEmpty());
        // The rectangle is in viewport coordinates, so the click goes to the viewport at the box's
        // centre.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, box.center());
    }
    void Press(int command) { m_page->ToolBar()->Button(command)->click(); }
    bool Enabled(int command) const { return m_page->ToolBar()->IsButtonEnabled(command); }
    Lines Switches() const { return m_log->Only({"SetParseletActive"}); }
    // The icon is rendered at the list's icon size, so it compares pixel for pixel with Image at
    // the page's DPI.
    QImage RowImage(const char *name) const { return Row(name)->icon(0).pixmap(List().iconSize()).toImage(); }
    // What a screen reader says of the row beside its name.
    QString RowDescription(const char *name) const
    {
        return Row(name)->data(0, Qt::AccessibleDescriptionRole).toString();
    }
    QImage Image(const char *set) const
    {
        return sharedsource::LoadImage(QString::fromLatin1(set), m_page->logicalDpiY()).toImage();
    }

    uitest::ScriptedPrompts m_prompts;
    ExtensionsHooks m_hooks;
    CPluginOverviewDlg *m_page = nullptr;
};

TEST_F(ParseletsPage, ListsTheParseletsThatCanIndexFilesByNameWithTheirExtensions)
{
    Switch({{u"HDF5", 0}});
    OpenPage();
    // Not listed: Annotations (no extensions), LegacyBinary (another model
    // family), MatrixStore (no import) and IndexJournal (a system type).
    EXPECT_EQ(Rows(),
              (Lines{"BusLogger | *.blog; *.mf4 | 3", "CSV | *.csv; *.txt | 3", "HDF5 | *.h5; *.hdf5 | 2",
                     "qdm | *.qdm; *.qdx | 4", "qdms | *.qdms | 4", "Spreadsheet | *.csv; *.ods; *.txt; *.xlsx | 3",
                     "SQL |  | 3", "TextTable | *.asc; *.prn; *.txt | 3", "WaveAudio | *.aiff; *.wav | 3"}));
    EXPECT_FALSE(List().isHeaderHidden());
    EXPECT_EQ(List().selectedItems(), QList<QTreeWidgetItem *>{Row("BusLogger")}) << "the first row";
    EXPECT_GE(List().header()->sectionSize(1), List().fontMetrics().horizontalAdvance(QStringLiteral("*.csv; *.ods")))
        << "columns sized to their contents";

    // Spreadsheet's 89-byte icon does not load, so the row falls back to the generic parselet
    // image.
    EXPECT_EQ(RowImage("Spreadsheet"), Image("parselet")) << "an icon that does not load";
    EXPECT_EQ(RowImage("SQL"), Image("parselet")) << "no icon";
    EXPECT_NE(RowImage("CSV"), Image("parselet")) << "its own";
    EXPECT_FALSE(m_page->IsModified());
    EXPECT_FALSE(m_page->LoadFailed());
    m_log->Clear();
    EXPECT_EQ(m_page->Reload(), 0);
    // Reload returns 0 and asks one IsParseletActive question for each of the nine rows.
    EXPECT_EQ(m_log->Count("IsParseletActive"), 9) << "one question per listed Parselet";
}

TEST_F(ParseletsPage, ReindexingIsAllowedOnlyForActiveParselets)
{
    Switch({{u"HDF5", 0}});
    OpenPage();
    using namespace resources;
    // These checks run with only BusLogger, an active row, selected.
    EXPECT_TRUE(Enabled(ID_SELECT_ALL_PARSELETS));
    EXPECT_TRUE(Enabled(ID_DESELECT_ALL_PARSELETS));
    EXPECT_TRUE(Enabled(ID_REINDEX_PARSELET));

    SelectOnly({"HDF5"});
    EXPECT_FALSE(Enabled(ID_REINDEX_PARSELET)) << "HDF5 is off";
    // The reindex button is enabled as long as any selected row is on, locked or not.
    SelectOnly({"HDF5", "qdm"});
    EXPECT_TRUE(Enabled(ID_REINDEX_PARSELET)) << "qdm is on, if locked";
    SelectOnly({"WaveAudio"});
    // Space switches the only selected row off, which disables reindexing again.
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_FALSE(Enabled(ID_REINDEX_PARSELET)) << "switched off";
}

TEST_F(ParseletsPage, ThePageHoldsAUseOfTheServerApiLibraryForItsLife)
{
    const std::uint32_t before = cv::vek::rovo::serverlibs::RovoApi().UseCount();
    OpenPage();
    // The use count rises by one while the page exists and returns to its old value once
    // destroying the host destroys the page.
    EXPECT_EQ(cv::vek::rovo::serverlibs::RovoApi().UseCount(), before + 1);
    m_host.reset();
    EXPECT_EQ(cv::vek::rovo::serverlibs::RovoApi().UseCount(), before);
}

TEST_F(ParseletsPage, WithoutAnEditorEveryRowIsLockedAndWithoutAViewEveryRowIsOff)
{
    Switch({{u"CSV", 0}});
    OpenPage(Objects::ViewOnly);
    // Without an editor, CSV, which is off, shows as 5, and rows that are on show as 4.
    EXPECT_EQ(StateOf("CSV"), "5");
    EXPECT_EQ(StateOf("TextTable"), "4");
    EXPECT_EQ(StateOf("qdm"), "4");
    EXPECT_EQ(RowDescription("CSV"), LoadString(Str::ParseletLockedDescription));
    SelectOnly({"CSV", "TextTable"});
    ClickBox("CSV");
    QTest::keyClick(&List(), Qt::Key_Space);
    // None of the box click, Space or the two toolbar commands changes a state or reaches the
    // recorder.
    Press(resources::ID_SELECT_ALL_PARSELETS);
    Press(resources::ID_DESELECT_ALL_PARSELETS);
    EXPECT_EQ(StateOf("CSV"), "5");
    EXPECT_EQ(StateOf("TextTable"), "4");
    EXPECT_TRUE(m_hooks.calls.empty());

    OpenPage(Objects::None);
    // Without a view, every row is locked off and the store is never asked.
    for (const std::string &row : Rows())
        EXPECT_EQ(row.back(), '5') << row;
    EXPECT_EQ(m_log->Count("IsParseletActive"), 0);
}

// A click on the box of a selected row switches every selected row in the
// same state; on the box of a row that is not selected, that row alone.
TEST_F(ParseletsPage, AClickOnTheBoxOfOneOfThreeSelectedRowsSwitchesAllThree)
{
    Switch({{u"BusLogger", 0}, {u"CSV", 0}, {u"HDF5", 0}});
    CPluginOverviewDlg &page = OpenPage();
    SelectOnly({"BusLogger", "CSV", "HDF5"});
    // All three selected rows are off, so a click on one box switches all three on, in row order,
    // with one activation each.
    ClickBox("CSV");
    EXPECT_EQ(Switches(),
              (Lines{"SetParseletActive BusLogger | 1", "SetParseletActive CSV | 1", "SetParseletActive HDF5 | 1"}));
    EXPECT_EQ(m_hooks.calls, (Lines{"+BusLogger blog,mf4", "+CSV csv,txt", "+HDF5 h5,hdf5"}));
    EXPECT_EQ(StateOf("BusLogger") + StateOf("CSV") + StateOf("HDF5"), "333");
    EXPECT_TRUE(page.IsModified());

    m_log->Clear();
    m_hooks.calls.clear();
    // WaveAudio is on and not selected, so the click switches it alone off, and the three selected
    // rows stay selected.
    ClickBox("WaveAudio");
    EXPECT_EQ(Switches(), Lines{"SetParseletActive WaveAudio | 0"}) << "not selected: that row alone";
    EXPECT_EQ(m_hooks.calls, Lines{"-WaveAudio aiff,wav"});
    EXPECT_EQ(List().selectedItems().size(), 3) << "the selection stays";

    // Mixed states: only the rows in the clicked row's state change.
    m_log->Clear();
    SelectOnly({"CSV", "WaveAudio", "qdm"});
    // CSV is on (3), WaveAudio off (2) and qdm locked (4). Only rows in WaveAudio's state switch,
    // which is WaveAudio alone.
    ClickBox("WaveAudio");
    EXPECT_EQ(Switches(), Lines{"SetParseletActive WaveAudio | 1"});
    ClickBox("qdm");
    // The count is still the one call from before: the click on qdm's locked box added none.
    EXPECT_EQ(Switches().size(), 1u) << "a locked box never switches";
}

TEST_F(ParseletsPage, SpaceSwitchesTheSelectedRowsByTheStateOfTheFirst)
{
    Switch({{u"HDF5", 0}});
    OpenPage();
    SelectOnly({"HDF5", "Spreadsheet", "TextTable"});
    // The first selected row, HDF5, is off, so Space switches on every selected row that is off.
    // Only HDF5 was. The second Space sees it on and switches all three off.
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_EQ(Switches(), Lines{"SetParseletActive HDF5 | 1"}) << "the others are on already";
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_EQ(StateOf("HDF5") + StateOf("Spreadsheet") + StateOf("TextTable"), "222");

    m_log->Clear();
    SelectOnly({"qdm", "SQL"});
    // qdm comes first and is locked, so Space leaves SQL alone too.
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_TRUE(Switches().empty()) << "the first selected row is locked";

    // By arrow keys and Space alone, as a keyboard user does.
    List().setCurrentItem(Row("BusLogger"));
    // Down moves the current row from BusLogger to CSV, which is on, so Space switches it off.
    QTest::keyClick(&List(), Qt::Key_Down);
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_EQ(Switches(), Lines{"SetParseletActive CSV | 0"});
}

TEST_F(ParseletsPage, SelectAllAndDeselectAllChangeOnlyTheRowsTheyMayQdmNever)
{
    Switch({{u"qdms", 0}, {u"CSV", 0}});
    OpenPage();
    Press(resources::ID_DESELECT_ALL_PARSELETS);
    // The six are BusLogger, HDF5, Spreadsheet, SQL, TextTable and WaveAudio. CSV was off already,
    // and qdm and qdms are locked.
    EXPECT_EQ(Switches().size(), 6u) << "every row that was on and may change";
    EXPECT_EQ(StateOf("qdm"), "4");
    EXPECT_EQ(StateOf("qdms"), "5");
    EXPECT_EQ(StateOf("CSV"), "2");

    m_log->Clear();
    List().setFocus(Qt::OtherFocusReason);
    // Ctrl+Shift+A switches on the seven unlocked rows. qdms stays locked off (5) and qdm locked
    // on (4).
    QTest::keyClick(&List(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Switches().size(), 7u) << "by its key";
    EXPECT_EQ(StateOf("qdm") + StateOf("qdms") + StateOf("CSV"), "453");

    m_log->Clear();
    // Ctrl+Shift+D switches the same seven rows off again.
    QTest::keyClick(&List(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Switches().size(), 7u);
}

TEST_F(ParseletsPage, ASwitchTheEditorRefusesLeavesTheRowAsItWas)
{
    CPluginOverviewDlg &page = OpenPage();
    // The failure entry makes the spied editor answer SetParseletActive with NotFound.
    m_log->failures["SetParseletActive"] = cv::rovo::status::NotFound;
    ClickBox("CSV");
    EXPECT_EQ(StateOf("CSV"), "3");
    EXPECT_TRUE(m_hooks.calls.empty());
    EXPECT_FALSE(page.IsModified());
    // Nothing reached the editor, so there is nothing to save and SavePage returns false.
    EXPECT_FALSE(page.SavePage());
}

TEST_F(ParseletsPage, ReindexPressedTwiceShowsTheMessageOnceAndLeavesNothingMarked)
{
    Switch({{u"HDF5", 0}});
    CPluginOverviewDlg &page = OpenPage();
    SelectOnly({"CSV", "HDF5", "TextTable"});
    // CSV and TextTable are on, HDF5 is off. Only the active two are marked, and the message names
    // them joined by ", ".
    Press(resources::ID_REINDEX_PARSELET);
    EXPECT_EQ(m_prompts.Lines(), Lines{BoxLine(LoadString(Str::ServerInformation),
                                               FormatString(Str::ReindexParselets, QStringLiteral("CSV, TextTable")),
                                               "information", "ok")})
        << "the active ones only";
    // The mark is looked up by a name in another case ("csv"), and it shows in both the row's icon
    // and its description.
    EXPECT_TRUE(page.IsMarkedForReindex(QStringLiteral("csv")));
    EXPECT_EQ(RowImage("CSV"), Image("reindexmark"));
    EXPECT_EQ(RowDescription("CSV"), LoadString(Str::ParseletMarkedDescription));
    EXPECT_FALSE(page.IsMarkedForReindex(QStringLiteral("HDF5")));

    // Ctrl+R on a selection that is all marked removes the marks without showing another message.
    // With no marks left, SavePage sends no ReindexParselets call.
    QTest::keyClick(&List(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_FALSE(page.IsMarkedForReindex(QStringLiteral("CSV")));
    EXPECT_FALSE(page.IsMarkedForReindex(QStringLiteral("TextTable")));
    EXPECT_NE(RowImage("CSV"), Image("reindexmark")) << "its own icon again";
    EXPECT_EQ(RowDescription("CSV"), QString());
    EXPECT_FALSE(page.SavePage());
    EXPECT_EQ(m_log->Count("ReindexParselets"), 0);

    // One marked, one not: both are marked, and the message comes again.
    SelectOnly({"CSV"});
    Press(resources::ID_REINDEX_PARSELET);
    SelectOnly({"CSV", "qdm"});
    // CSV is already marked and qdm is not, so both end up marked and the message is shown again
    // listing both.
    Press(resources::ID_REINDEX_PARSELET);
    EXPECT_EQ(m_prompts.Lines().back(),
              BoxLine(LoadString(Str::ServerInformation),
                      FormatString(Str::ReindexParselets, QStringLiteral("CSV, qdm")), "information", "ok"));
    ASSERT_EQ(m_prompts.shown.size(), 3u);
    // The middle message is the one for a single Parselet, from marking CSV alone.
    EXPECT_EQ(m_prompts.shown[1].text, FormatString(Str::ReindexOneParselet, QStringLiteral("CSV")));
    EXPECT_TRUE(page.SavePage());
    // All marks go to the editor in one call, with the names joined by commas.
    EXPECT_EQ(m_log->Only({"ReindexParselets"}), Lines{"ReindexParselets CSV,qdm"});
}

TEST_F(ParseletsPage, AReindexTheEditorRefusesReportsOnlyWhatWasRecordedBefore)
{
    CPluginOverviewDlg &page = OpenPage();
    SelectOnly({"CSV"});
    Press(resources::ID_REINDEX_PARSELET);
    // From here on the spied editor answers ReindexParselets with NotFound, so saving the mark
    // alone fails.
    m_log->failures["ReindexParselets"] = cv::rovo::status::NotFound;
    EXPECT_FALSE(page.SavePage());
    ClickBox("TextTable");
    // After the box click, the switch has been recorded, so SavePage is true even though the
    // reindex call fails.
    EXPECT_TRUE(page.SavePage()) << "the switch was recorded";
}

TEST_F(ParseletsPage, OkCommitsTheSwitchesAndAReloadForgetsTheMarks)
{
    CPluginOverviewDlg &page = OpenPage();
    ClickBox("WaveAudio");
    SelectOnly({"CSV"});
    Press(resources::ID_REINDEX_PARSELET);
    m_host->Frame().accept();
    // OK sends the switch, then the reindex, then the commit. A fresh view then reads WaveAudio as
    // off.
    EXPECT_EQ(m_log->Only({"SetParseletActive", "ReindexParselets", "CommitConfiguration"}),
              (Lines{"SetParseletActive WaveAudio | 0", "ReindexParselets CSV", "CommitConfiguration"}));
    const auto config = Open();
    EXPECT_EQ(cv::vek::CallWithStatus([&](std::int32_t *status) {
                  return config.view->IsParseletActive(cv::krn::WString(u"WaveAudio"), status);
              }),
              0);

    // Reload reads the committed state again: the marks are gone, the page is unmodified, and
    // WaveAudio shows as off (2).
    EXPECT_EQ(page.Reload(), 0);
    EXPECT_FALSE(page.IsMarkedForReindex(QStringLiteral("CSV")));
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(StateOf("WaveAudio"), "2");
}

TEST_F(ParseletsPage, EnterAndEscapeStayWithThePage)
{
    OpenPage();
    List().setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&List(), Qt::Key_Return);
    QTest::keyClick(&List(), Qt::Key_Escape);
    // Neither key closes the properties dialog while the list has focus.
    EXPECT_TRUE(m_host->Frame().isVisible());
}

// A catalogue the data-store library cannot read leaves the page without one.
TEST_F(ParseletsPage, WithoutTheCatalogueTheListIsEmptyAndOnlyTheToolbarShows)
{
    testsupport::TempDir folder;
    const std::string broken = (folder.path() / "broken.xml").string();
    // The file holds a start tag that is never closed, and the environment variable points the
    // catalogue at it for this test's scope.
    std::ofstream(broken) << "<parselets format=\"1\">";
    const testsupport::ScopedEnv catalogue("CORVANE_VEKEX_CATALOGUE", broken);
    OpenPage();
    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_TRUE(m_page->ToolBar()->isVisible());
    // The page stays in its normal mode with an empty list and a visible toolbar, not in the
    // frame's error mode.
    EXPECT_FALSE(m_host->Frame().IsErrorMode());
}

} // namespace
