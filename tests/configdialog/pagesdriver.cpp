/*
 * Implements the test driver that works the Parselets and File Extensions pages through their
 * widgets. It fetches each page from the dialog by slot, finds rows by their exact text and acts
 * on them with the same clicks and toolbar buttons a user would. Each action looks its row up
 * again, so it follows the lists as earlier actions left them.
 */
#include "pagesdriver.h"

#include "optimize/filefiltersdlg.h"
#include "pages/pluginoverviewdlg.h"
#include "resources/templates/filefilters.h"
#include "resources/templates/pluginoverview.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/toolbar.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace configdialogtest {

using cv::vek::rovo::configdialog::PageSlot;
using sharedsource::ToReportList;

namespace {

// Expects exactly one match; with none it returns null and callers skip the action, and with
// several it takes the first after the failed expectation.
QTreeWidgetItem *RowNamed(const ToReportList &list, const char *text)
{
    const auto found = list.findItems(QString::fromLatin1(text), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text;
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

pages::CPluginOverviewDlg &PagesDriver::Parselets() const
{
    return dynamic_cast<pages::CPluginOverviewDlg &>(*m_dialog.Page(PageSlot::Parselets));
}

cv::vek::rovo::optimize::CFileFiltersDlg &PagesDriver::Extensions() const
{
    return dynamic_cast<cv::vek::rovo::optimize::CFileFiltersDlg &>(*m_dialog.Page(PageSlot::FileExtensions));
}

void PagesDriver::ClickBox(const char *parselet) const
{
    ToReportList &list = Parselets().List();
    if (QTreeWidgetItem *row = RowNamed(list, parselet))
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.StateImageRect(*row).center());
}

void PagesDriver::MarkForReindex(const char *parselet) const
{
    ToReportList &list = Parselets().List();
    QTreeWidgetItem *row = RowNamed(list, parselet);
    if (!row)
        return;
    // The toolbar button acts on the selection, so the row is selected first.
    list.SelectRow(list.RowOf(row));
    Parselets().ToolBar()->Button(resources::ID_REINDEX_PARSELET)->click();
}

void PagesDriver::SelectExtension(const char *pattern) const
{
    ToReportList &list = Extensions().IndexableList();
    if (QTreeWidgetItem *row = RowNamed(list, pattern))
        list.SelectRow(list.RowOf(row));
}

void PagesDriver::Move(const char *pattern, int row, int step) const
{
    SelectExtension(pattern);
    // The extension is selected first so the priority list shows its Parselets; then row is picked
    // in that list.
    Extensions().PriorityList().SelectRow(row);
    // A negative step raises the Parselet one place; zero or a positive step lowers it.
    const int command = step < 0 ? resources::ID_RAISE_PARSELET_PRIORITY : resources::ID_LOWER_PARSELET_PRIORITY;
    Extensions().ToolBar()->Button(command)->click();
}

std::vector<std::string> RowsOf(const ToReportList &list)
{
    std::vector<std::string> rows;
    for (const QTreeWidgetItem *row : list.Rows())
        rows.push_back(row->text(0).toStdString());
    return rows;
}

} // namespace configdialogtest
