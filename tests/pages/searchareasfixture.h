#pragma once

// The Search Areas page on the reference libraries' local Sorvik, inside
// the real properties dialog, with spies that log what reaches the server.

#include "pages/configuredlg.h"
#include "scriptedprompts.h"
#include "support/pagehost.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"
#include "uitest.h"

#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pagestest {

using testsupport::Folder;
using testsupport::Lines;

using uitest::MenuSeen;
using uitest::WithMenu;

class SearchAreasPage : public testsupport::ReferenceStore
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Seeds the store, then opens the page on it, its dialog shown.
    // With scripted false the page asks through Qt's own message boxes.
    pages::CConfigureDlg &Open(const std::vector<Folder> &folders = {}, bool scripted = true);
    // Commits what the page recorded in the editor.
    void Commit() { m_pageHost->Commit(); }

    pages::CConMenuCTreeCtrl &Tree() const { return m_page->Tree(); }
    QTreeWidgetItem *Area(int index) const;
    QTreeWidgetItem *Child(int area, int index) const;
    void Select(QTreeWidgetItem *item);
    // Each top-level item as "text", its children as "  text".
    Lines TreeLines() const;
    // The toolbar's buttons Add, Exclude, Remove, Up, Down as 1 (on) or 0.
    std::string Buttons() const;
    // The search-area calls that reached the editor.
    Lines EditorCalls() const;

    std::shared_ptr<testsupport::CallLog> m_log = std::make_shared<testsupport::CallLog>();
    uitest::ScriptedPrompts m_prompts;
    std::unique_ptr<testsupport::PageHost> m_pageHost;
    CNSFlexDialog *m_host = nullptr; // the properties dialog
    pages::CConfigureDlg *m_page = nullptr;
};

} // namespace pagestest
