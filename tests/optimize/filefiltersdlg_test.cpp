// The File Extensions page with real widgets on the reference catalogue and
// store: the two extension lists, the priority list with its icons, raising
// and lowering with what reaches the editor, and the hooks of the Parselets
// page.

#include "entry/errors/statuscall.h"
#include "optimize/filefiltersdlg.h"
#include "resources/strings.h"
#include "resources/templates/filefilters.h"
#include "serverlibs/datastore.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/imageset.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/toolbar.h"
#include "support/pagehost.h"
#include "support/referencestore.h"
#include "uitest.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using cv::vek::rovo::optimize::CFileFiltersDlg;
using resources::LoadString;
using resources::Str;
using sharedsource::ToReportList;
using testsupport::Lines;

const Lines kIndexable{"*.aiff", "*.asc", "*.bin",  "*.blog", "*.csv", "*.h5",  "*.hdf5", "*.mf4", "*.ods",
                       "*.prn",  "*.qdm", "*.qdms", "*.qdx",  "*.raw", "*.txt", "*.wav",  "*.xlsx"};
const Lines kNonIndexable{"*.mat", "*.qjx"};

// Fixture that opens the File Extensions page in the PageTest host and reads its three lists back
// as plain text. Every helper below dereferences m_page, so each test must call OpenPage before
// using any of them.
class FileExtensionsPage : public testsupport::PageTest
{
protected:
    CFileFiltersDlg &OpenPage()
    {
        // The factory builds the page on the view and editor that the host hands out. The host
        // keeps the widget, and m_page only points at it, so m_page is not usable once m_host has
        // been reset.
        m_page = &PageTest::OpenPage<CFileFiltersDlg>(
            testsupport::PageHost::Slot::FileExtensions,
            [](const testsupport::PageHost::Services &services, QWidget *parent) {
                return std::make_unique<CFileFiltersDlg>(services.view, services.editor, parent);
            });
        return *m_page;
    }

    // Collects the column-0 text of every top-level row in display order. An empty list gives an
    // empty Lines, which the test for a failing view compares against.
    static Lines RowsOf(const ToReportList &list)
    {
        Lines rows;
        for (const QTreeWidgetItem *row : list.Rows())
            rows.push_back(row->text(0).toStdString());
        return rows;
    }
    Lines Indexable() const { return RowsOf(m_page->IndexableList()); }
    Lines NonIndexable() const { return RowsOf(m_page->NonIndexableList()); }
    Lines Priorities() const { return RowsOf(m_page->PriorityList()); }
    // Returns "-" when nothing is selected, so "no selection" can be compared like any row text.
    // Only the first selected item is read; the lists are expected to use SingleSelection.
    static std::string Selected(const ToReportList &list)
    {
        const QList<QTreeWidgetItem *> selected = list.selectedItems();
        return selected.isEmpty() ? "-" : selected.front()->text(0).toStdString();
    }
    void SelectExtension(const char *pattern)
    {
        ToReportList &indexable = m_page->IndexableList();
        const auto found = indexable.findItems(QString::fromLatin1(pattern), Qt::MatchExactly);
        // ASSERT_EQ in a void helper leaves only this helper. A pattern that is missing or appears
        // twice fails the test, but the caller carries on after it.
        ASSERT_EQ(found.size(), 1) << pattern;
        // Focus goes to the list before the row is selected, as a click would give it. The tests
        // then expect the page to answer this selection, for example by clearing the other list's
        // selection.
        indexable.setFocus(Qt::OtherFocusReason);
        indexable.SelectRow(indexable.RowOf(found.front()));
    }
    void SelectPriority(int row)
    {
        m_page->PriorityList().setFocus(Qt::OtherFocusReason);
        m_page->PriorityList().SelectRow(row);
    }
    // The raise and the lower button as 1 (on) or 0.
    std::string Buttons() const
    {
        std::string states;
        // Raise comes first and lower second. For example, "01" on the first of three rows means
        // raise is off and lower is on.
        for (int command : {resources::ID_RAISE_PARSELET_PRIORITY, resources::ID_LOWER_PARSELET_PRIORITY})
            states += m_page->ToolBar()->IsButtonEnabled(command) ? '1' : '0';
        return states;
    }
    // Clicks the real toolbar button, so the command takes the same path as a mouse click.
    void Press(int command) { m_page->ToolBar()->Button(command)->click(); }
    QImage PriorityImage(int row) const
    {
        // Renders the row's icon at the list's own icon size so it can be compared pixel for pixel
        // with Image(). Both images must come out at the same size for the equality checks to mean
        // anything.
        return m_page->PriorityList().topLevelItem(row)->icon(0).pixmap(m_page->PriorityList().iconSize()).toImage();
    }
    QImage Image(const char *set) const
    {
        // Loads the named image set at the page's logical DPI, the same resolution the page uses
        // for its icons.
        return sharedsource::LoadImage(QString::fromLatin1(set), m_page->logicalDpiY()).toImage();
    }
    // Reads the extension's readers through a separate view from Open(), not through the page's
    // editor. This is why the order changes made on the page only show up here after
    // m_host->Commit().
    static Lines Readers(const char16_t *extension) { return testsupport::ExtensionParselets(*Open().view, extension); }

    CFileFiltersDlg *m_page = nullptr;
};

TEST_F(FileExtensionsPage, EveryExtensionOfTheCatalogueOnceInOneOfTheTwoLists)
{
    CFileFiltersDlg &page = OpenPage();
    // "*.TXT" of TextTable and "*.txt" of CSV and Spreadsheet are one row.
    EXPECT_EQ(Indexable(), kIndexable);
    EXPECT_EQ(NonIndexable(), kNonIndexable) << "MatrixStore cannot import, IndexJournal is a system type";
    EXPECT_EQ(Selected(page.IndexableList()), "*.aiff");
    // The first indexable row, "*.aiff", is selected on opening, so the priority list already
    // shows that extension's single reader.
    EXPECT_EQ(Priorities(), Lines{"WaveAudio"});
    EXPECT_EQ(Selected(page.PriorityList()), "WaveAudio");
    EXPECT_EQ(Buttons(), "00") << "one Parselet never moves";
    EXPECT_TRUE(page.IndexableList().isHeaderHidden());
    EXPECT_EQ(page.IndexableList().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(page.IsModified());

    // The log is cleared first so that only the calls made by Reload are counted: 17 indexable
    // plus 2 non-indexable extensions gives 19 questions.
    m_log->Clear();
    EXPECT_EQ(page.Reload(), 0);
    EXPECT_EQ(m_log->Count("GetExtensionParselets"), int(kIndexable.size() + kNonIndexable.size()))
        << "one question per extension";
}

TEST_F(FileExtensionsPage, ThePageHoldsAUseOfTheServerApiLibraryForItsLife)
{
    // The use count is read before the page exists. Opening the page must add exactly one use, and
    // destroying the host must give that use back.
    const std::uint32_t before = cv::vek::rovo::serverlibs::RovoApi().UseCount();
    OpenPage();
    EXPECT_EQ(cv::vek::rovo::serverlibs::RovoApi().UseCount(), before + 1);
    m_host.reset();
    EXPECT_EQ(cv::vek::rovo::serverlibs::RovoApi().UseCount(), before);
}

TEST_F(FileExtensionsPage, ANonIndexableExtensionCannotIndexFileContentAndNothingMoves)
{
    CFileFiltersDlg &page = OpenPage();
    // Starting from an indexable selection lets the test see that selecting in the other list
    // clears it.
    SelectExtension("*.txt");
    page.NonIndexableList().setFocus(Qt::OtherFocusReason);
    page.NonIndexableList().SelectRow(0);
    EXPECT_EQ(Selected(page.IndexableList()), "-") << "one list has the selection";
    // A non-indexable extension shows a single placeholder row, with the "cannotindex" image
    // instead of a reader.
    EXPECT_EQ(Priorities(), Lines{LoadString(Str::CannotIndexFileContent).toStdString()});
    EXPECT_EQ(Selected(page.PriorityList()), LoadString(Str::CannotIndexFileContent).toStdString());
    EXPECT_EQ(PriorityImage(0), Image("cannotindex"));
    EXPECT_EQ(Buttons(), "00");
    // Ctrl+Up is the keyboard form of raise. On the placeholder row it must write nothing to the
    // editor.
    QTest::keyClick(&page.PriorityList(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(m_log->Count("SetExtensionParselets"), 0);

    // Selecting in the indexable list again clears the non-indexable selection the same way, and
    // "*.csv" shows its own two readers.
    SelectExtension("*.csv");
    EXPECT_EQ(Selected(page.NonIndexableList()), "-");
    EXPECT_EQ(Priorities(), (Lines{"CSV", "Spreadsheet"}));
}

TEST_F(FileExtensionsPage, EachParseletWithItsCatalogueIconOrTheDefault)
{
    OpenPage();
    SelectExtension("*.txt");
    // The icon checks below depend on this order, so a wrong order ends the test here.
    ASSERT_EQ(Priorities(), (Lines{"CSV", "TextTable", "Spreadsheet"}));
    EXPECT_NE(PriorityImage(0), Image("parselet")) << "CSV has an icon of its own";
    EXPECT_EQ(PriorityImage(1), Image("parselet")) << "TextTable has none";
    EXPECT_EQ(PriorityImage(2), Image("parselet")) << "Spreadsheet's does not load";
}

TEST_F(FileExtensionsPage, RaisingTheSecondOfThreeMakesItFirstAndWritesTheNewOrder)
{
    CFileFiltersDlg &page = OpenPage();
    SelectExtension("*.txt");
    // Selecting "*.txt" leaves CSV, its first row, current.
    EXPECT_EQ(Buttons(), "01") << "the first row";
    SelectPriority(1);
    EXPECT_EQ(Buttons(), "11");
    // Raise moves TextTable from row 1 to row 0. The selection follows the moved row and focus
    // stays on the priority list.
    Press(resources::ID_RAISE_PARSELET_PRIORITY);
    EXPECT_EQ(Priorities(), (Lines{"TextTable", "CSV", "Spreadsheet"}));
    EXPECT_EQ(Selected(page.PriorityList()), "TextTable");
    EXPECT_TRUE(page.PriorityList().hasFocus());
    EXPECT_EQ(Buttons(), "01");
    // Each move writes the whole new order for the extension, named without "*.", with the reader
    // names joined by commas.
    EXPECT_EQ(m_log->Only({"SetExtensionParselets"}), Lines{"SetExtensionParselets txt | TextTable,CSV,Spreadsheet"});
    EXPECT_TRUE(page.IsModified());

    // By keys on the priority list: the last row goes no further.
    QTest::keyClick(&page.PriorityList(), Qt::Key_Down, Qt::ControlModifier);
    // Trace from TextTable,CSV,Spreadsheet: the first Ctrl+Down gives CSV,TextTable,Spreadsheet,
    // and the second gives CSV,Spreadsheet,TextTable. The third finds TextTable on the last row
    // and writes nothing, so the count is 1 raise plus 2 lowers, which is 3.
    QTest::keyClick(&page.PriorityList(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&page.PriorityList(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Priorities(), (Lines{"CSV", "Spreadsheet", "TextTable"}));
    EXPECT_EQ(Buttons(), "10");
    EXPECT_EQ(m_log->Count("SetExtensionParselets"), 3);

    EXPECT_EQ(Readers(u"txt"), (Lines{"CSV", "TextTable", "Spreadsheet"})) << "nothing committed yet";
    // Commit through the host pushes the editor's pending orders to the store, so Readers sees
    // them only from here on.
    m_host->Commit();
    EXPECT_EQ(Readers(u"txt"), (Lines{"CSV", "Spreadsheet", "TextTable"}));
}

TEST_F(FileExtensionsPage, AFailedWriteKeepsTheNewOrderOnThePageOnly)
{
    CFileFiltersDlg &page = OpenPage();
    SelectExtension("*.csv");
    // Making the write fail shows that the page still reorders and reselects. IsModified stays
    // false because no write succeeded.
    m_log->failures["SetExtensionParselets"] = cv::rovo::status::InvalidArgument;
    Press(resources::ID_LOWER_PARSELET_PRIORITY);
    EXPECT_EQ(Priorities(), (Lines{"Spreadsheet", "CSV"}));
    EXPECT_EQ(Selected(page.PriorityList()), "CSV");
    EXPECT_FALSE(page.IsModified());
}

TEST_F(FileExtensionsPage, TheHooksMoveExtensionsToTheEndOfTheOtherListWithoutSorting)
{
    CFileFiltersDlg &page = OpenPage();
    SelectExtension("*.csv");
    // Deactivating WaveAudio takes "*.aiff" and "*.wav" out of the indexable list and appends
    // them, in the order given, after the two non-indexable entries.
    page.ParseletDeactivated(QStringLiteral("WaveAudio"), {QStringLiteral("aiff"), QStringLiteral("wav")});
    EXPECT_EQ(NonIndexable(), (Lines{"*.mat", "*.qjx", "*.aiff", "*.wav"}));
    EXPECT_EQ(Indexable().size(), kIndexable.size() - 2);
    // "*.csv" was on row 4. Removing "*.aiff" from row 0 shifts every later row up by one, so row
    // 4 now holds "*.h5", and the selection stays on the row number.
    EXPECT_EQ(Selected(page.IndexableList()), "*.h5") << "the same row, now another extension";

    page.ParseletActivated(QStringLiteral("WaveAudio"), {QStringLiteral("aiff"), QStringLiteral("wav")});
    EXPECT_EQ(NonIndexable(), kNonIndexable);
    // The expected list is kIndexable without its first entry ("*.aiff") and without "*.wav", with
    // those two appended at the end in activation order.
    Lines expected(kIndexable.begin() + 1, kIndexable.end());
    expected.erase(std::find(expected.begin(), expected.end(), "*.wav"));
    expected.insert(expected.end(), {"*.aiff", "*.wav"});
    EXPECT_EQ(Indexable(), expected);
    SelectExtension("*.wav");
    EXPECT_EQ(Priorities(), Lines{"WaveAudio"});

    // A second reader goes last; switching off removes it wherever it stands.
    page.ParseletActivated(QStringLiteral("MatrixStore"), {QStringLiteral("mat"), QStringLiteral("csv")});
    SelectExtension("*.csv");
    EXPECT_EQ(Priorities(), (Lines{"CSV", "Spreadsheet", "MatrixStore"}));
    // The name "csv" is given in lower case yet removes the reader "CSV". "*.csv" and "*.txt" keep
    // other readers, so neither extension changes lists.
    page.ParseletDeactivated(QStringLiteral("csv"), {QStringLiteral("csv"), QStringLiteral("txt")});
    EXPECT_EQ(Priorities(), (Lines{"Spreadsheet", "MatrixStore"})) << "names compared ignoring case";
    EXPECT_EQ(NonIndexable(), Lines{"*.qjx"});
    EXPECT_EQ(m_log->Count("SetExtensionParselets"), 0) << "the hooks write nothing";
    EXPECT_FALSE(page.IsModified());
}

TEST_F(FileExtensionsPage, AReloadSelectsTheRowShownBeforeWhileTheListHasIt)
{
    CFileFiltersDlg &page = OpenPage();
    SelectExtension("*.prn");
    // Nothing has changed in the store, so after the reload row 9 still holds "*.prn" and stays
    // selected.
    page.Reload();
    EXPECT_EQ(Selected(page.IndexableList()), "*.prn");
    EXPECT_EQ(Priorities(), Lines{"TextTable"});

    SelectExtension("*.xlsx");
    {
        // This block changes the store through a separate configuration and commits it there. The
        // block ends before the page reloads.
        const auto config = Open();
        cv::vek::CallWithStatus(
            [&](std::int32_t *status) { config.editor->SetParseletActive(cv::krn::WString(u"WaveAudio"), 0, status); });
        cv::vek::rovo::serverlibs::Commit(*config.editor);
    }
    page.Reload();
    EXPECT_EQ(Indexable().size(), kIndexable.size() - 2);
    // "*.xlsx" was row 16 of 17. With 15 rows left that row number no longer exists, so the first
    // row is selected, and "*.aiff" is gone from it.
    EXPECT_EQ(Selected(page.IndexableList()), "*.asc") << "the list is shorter now: the first row";
}

TEST_F(FileExtensionsPage, AViewThatCannotAnswerLeavesBothListsEmpty)
{
    CFileFiltersDlg &page = OpenPage();
    // Every per-extension question fails. Reload still returns 0, and the page shows no rows and
    // no enabled buttons.
    m_log->failures["GetExtensionParselets"] = cv::rovo::status::StoreUnavailable;
    EXPECT_EQ(page.Reload(), 0);
    EXPECT_TRUE(Indexable().empty());
    EXPECT_TRUE(NonIndexable().empty());
    EXPECT_TRUE(Priorities().empty());
    EXPECT_EQ(Buttons(), "00");
}

} // namespace
