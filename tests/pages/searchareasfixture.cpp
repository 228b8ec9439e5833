/*
 * Drives the Search Areas page of the properties dialog for tests, on a reference store seeded per
 * test. SetUp brings up the store and the test application. Open seeds folders, builds a PageHost
 * that creates the page in its slot and logs editor calls into m_log, then keeps pointers to the
 * host dialog and the page. The tree, toolbar and log readers all go through m_page, so Open must
 * run before them. TearDown destroys the host before checking that no windows are left.
 */
#include "searchareasfixture.h"

#include "resources/templates/searchareas.h"
#include "sharedsource/toolbar.h"

#include <QApplication>

namespace pagestest {

void SearchAreasPage::SetUp()
{
    ReferenceStore::SetUp();
    uitest::Application();
}

void SearchAreasPage::TearDown()
{
    // The host goes first, so its dialog is closed before the check that no windows remain.
    m_pageHost.reset();
    uitest::ExpectNoWindowsLeft();
    ReferenceStore::TearDown();
}

pages::CConfigureDlg &SearchAreasPage::Open(const std::vector<Folder> &folders, bool scripted)
{
    // An empty list seeds nothing and leaves the store as SetUp left it.
    if (!folders.empty())
        Seed(folders);
    m_pageHost = std::make_unique<testsupport::PageHost>(
        testsupport::PageHost::Slot::SearchAreas,
        [](const testsupport::PageHost::Services &services, QWidget *parent) {
            return std::make_unique<pages::CConfigureDlg>(services.view, services.editor, parent);
        },
        m_log);
    // A null prompt script leaves questions to Qt's own message boxes.
    m_host = &m_pageHost->Open(scripted ? &m_prompts : nullptr);
    m_page = &m_pageHost->PageAs<pages::CConfigureDlg>();
    return *m_page;
}

QTreeWidgetItem *SearchAreasPage::Area(int index) const
{
    return Tree().topLevelItem(index);
}

QTreeWidgetItem *SearchAreasPage::Child(int area, int index) const
{
    return Area(area)->child(index);
}

void SearchAreasPage::Select(QTreeWidgetItem *item)
{
    Tree().setFocus(Qt::OtherFocusReason);
    Tree().Select(item);
}

Lines SearchAreasPage::TreeLines() const
{
    Lines lines;
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) {
        const QTreeWidgetItem *area = Tree().topLevelItem(i);
        lines.push_back(area->text(0).toStdString());
        for (int j = 0; j < area->childCount(); ++j)
            lines.push_back("  " + area->child(j)->text(0).toStdString());
    }
    return lines;
}

std::string SearchAreasPage::Buttons() const
{
    using namespace resources;
    std::string states;
    // The characters follow this order, so "10000" means only Add is enabled.
    for (int command :
         {ID_ADD_SEARCH_AREA, ID_EXCLUDE_SUBFOLDER, ID_REMOVE_SEARCH_AREA, ID_SEARCH_AREA_UP, ID_SEARCH_AREA_DOWN})
        states += m_page->ToolBar()->IsButtonEnabled(command) ? '1' : '0';
    return states;
}

Lines SearchAreasPage::EditorCalls() const
{
    return m_log->Only({"AddFolder", "RemoveFolder", "UpdateFolder", "SetSearchAreaOrder"});
}

} // namespace pagestest
