/*
 * Implements the Search Areas page. m_areas is the ordered list of search areas, and each record
 * points to its top-level tree item, whose stored position is its index in that list. Each edit
 * updates the list, the tree and, through Record, the configuration editor together, and marks the
 * page modified. AreaOf maps any tree item back to its record and checks the record's item
 * pointer, so an item with a stale position yields null. SavePage sends only the order of the
 * search areas, and only after a move; the other edits reach the editor as they are made.
 */
#include "pages/configuredlg.h"

#include "entry/errors/statuscall.h"
#include "krn/nocase.h"
#include "pages/addsearchareadlg.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates/searchareas.h"
#include "serverlibs/datastore.h"
#include "serverlibs/serverpaths.h"
#include "sharedsource/imageset.h"
#include "sharedsource/toolbar.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/wstringqt.h"

#include <QProcess>

#include <algorithm>
#include <utility>

namespace pages {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::EqualsNoCase;
using cv::krn::FromQString;
using cv::krn::WString;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using serverlibs::WithoutTrailingSeparator;
using sharedsource::MessageButtons;
using sharedsource::MessageIcon;
using sharedsource::MessageResult;

bool StartDetached(const QString &program, const QStringList &arguments)
{
    // The result is only whether the program could be started; its outcome is not awaited.
    return QProcess::startDetached(program, arguments);
}

CConfigureDlg::CConfigureDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                             cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent)
    : CPropertyPage(resources::kSearchAreasTemplate, parent), m_view(std::move(view)), m_editor(std::move(editor))
{
    AddConstraint(resources::IDC_SEARCH_AREA_TREE, NSFlexExpandRight, NSFlexExpandDown);
    AddConstraint(resources::IDC_SEARCH_AREAS_TOOLBAR, NSFlexMoveRight, NSFlexVerticallyFixed);
    // Enter and Escape close the dialog from this page, except while a
    // search area is renamed: the rename field keeps them.
    SetDialogKeys(sharedsource::DialogKeys::ReachDialog);
}

CConfigureDlg::~CConfigureDlg()
{
    // The tree goes before the page's members do, and tells nobody.
    if (m_tree) {
        QObject::disconnect(m_tree, nullptr, this, nullptr);
        // The tree is the page's child, made in CreateCustomControl; deleting it here also removes
        // it from the page's children.
        delete m_tree;
    }
}

QWidget *CConfigureDlg::CreateCustomControl(const sharedsource::ControlTemplate &control)
{
    // Only the tree is made here; every other control comes from the base page.
    if (control.id != resources::IDC_SEARCH_AREA_TREE)
        return CPropertyPage::CreateCustomControl(control);
    m_tree = new CConMenuCTreeCtrl(this);
    return m_tree;
}

CConMenuCTreeCtrl &CConfigureDlg::Tree() const
{
    // Throws when the template has not made the tree.
    if (!m_tree)
        sharedsource::ThrowControlError(this, resources::IDC_SEARCH_AREA_TREE, "CConMenuCTreeCtrl");
    return *m_tree;
}

bool CConfigureDlg::OnInitDialog()
{
    // Icons and toolbar first: the load at initialisation shows the search
    // areas with their icons and sets the toolbar's buttons.
    const QPixmap areaImage = sharedsource::LoadImage(QStringLiteral("searcharea"), *this);
    m_searchAreaIcon = QIcon(areaImage);
    m_excludedFolderIcon = QIcon(sharedsource::LoadImage(QStringLiteral("excludedfolder"), *this));
    // Sized in device-independent pixels: a 32-pixel image at a pixel ratio of 2 gives 16.
    Tree().setIconSize(areaImage.size() / areaImage.devicePixelRatio());

    using namespace resources;
    m_toolBar = new sharedsource::ToToolBar(QStringLiteral("searchareastoolbar"),
                                            {{ID_ADD_SEARCH_AREA, LoadString(Str::AddSearchAreaTool)},
                                             {ID_EXCLUDE_SUBFOLDER, LoadString(Str::ExcludeSubfolderTool)},
                                             {ID_REMOVE_SEARCH_AREA, LoadString(Str::RemoveTool)},
                                             {ID_SEARCH_AREA_UP, LoadString(Str::UpTool)},
                                             {ID_SEARCH_AREA_DOWN, LoadString(Str::DownTool)}},
                                            this);
    connect(m_toolBar, &sharedsource::ToToolBar::commandTriggered, this, &CConfigureDlg::OnCommand);
    PlaceToolBar(*m_toolBar, IDC_SEARCH_AREAS_TOOLBAR, sharedsource::ToolBarPlacement::RightAligned);
    m_toolBar->show();
    // Selection changes keep the toolbar's buttons in step with the selected item.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CConfigureDlg::UpdateToolBar);

    CPropertyPage::OnInitDialog();
    return true;
}

std::int32_t CConfigureDlg::Reload()
{
    m_modified = false;
    // The old items go first, so that the old tree and the new list are
    // never in memory together.
    Tree().clear();
    std::int32_t result = 0;
    if (m_view) {
        sharedsource::CWaitCursor busy;
        // LoadSearchAreas fills m_areas; a negative result is passed on, and a positive one is
        // returned as 0.
        result = LoadSearchAreas(*m_view, m_areas);
    } else {
        m_areas.clear();
    }
    // Also after a failure: the tree must show the list it stands for, or
    // its items would point at search areas that are no longer there.
    FillTree();
    UpdateToolBar();
    return result < 0 ? result : 0;
}

void CConfigureDlg::FillTree()
{
    CConMenuCTreeCtrl &tree = Tree();
    tree.clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(m_areas.size()));
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        SearchAreaRecord &area = m_areas[i];
        // The item stores i, its index in m_areas; AreaOf, Position and the toolbar rely on it.
        area.item = CConMenuCTreeCtrl::NewSearchAreaItem(area.displayText, m_searchAreaIcon, int(i));
        // Added while the area is outside the tree, a child costs no model update.
        for (const ExclusionMap::Entry &entry : area.excluded)
            area.item->addChild(NewExcludedItem(entry));
        items.push_back(area.item);
    }
    // One insertion for all: the view lays itself out once.
    tree.addTopLevelItems(items);
}

QTreeWidgetItem *CConfigureDlg::NewExcludedItem(const ExclusionMap::Entry &entry) const
{
    return CConMenuCTreeCtrl::NewExcludedFolderItem({entry.absolute, entry.from, entry.size}, m_excludedFolderIcon);
}

void CConfigureDlg::UpdateToolBar()
{
    if (!m_toolBar || !m_tree)
        return;
    const QTreeWidgetItem *selected = m_tree->SelectedItem();
    const bool area = selected && CConMenuCTreeCtrl::IsSearchArea(*selected);
    // The position matters only for a search area, so with an excluded folder selected, Up and
    // Down stay off.
    const int position = area ? CConMenuCTreeCtrl::Position(*selected) : 0;
    using namespace resources;
    m_toolBar->SetButtonEnabled(ID_ADD_SEARCH_AREA, true);
    // Exclude and Remove work on any selection; for an excluded folder, Exclude acts on its search
    // area.
    m_toolBar->SetButtonEnabled(ID_EXCLUDE_SUBFOLDER, selected);
    m_toolBar->SetButtonEnabled(ID_REMOVE_SEARCH_AREA, selected);
    m_toolBar->SetButtonEnabled(ID_SEARCH_AREA_UP, area && position != 0);
    // Down is off on the last area; with a single area, both Up and Down are off.
    m_toolBar->SetButtonEnabled(ID_SEARCH_AREA_DOWN, area && position != int(m_areas.size()) - 1);
}

void CConfigureDlg::Renumber(std::size_t from)
{
    // Stores each item's new index from "from" to the end; needed after any erase or swap, or
    // AreaOf would reject the items that moved.
    for (std::size_t i = from; i < m_areas.size(); ++i)
        CConMenuCTreeCtrl::SetPosition(*m_areas[i].item, int(i));
}

void CConfigureDlg::EraseArea(std::size_t index)
{
    QTreeWidgetItem *item = m_areas[index].item;
    m_areas.erase(m_areas.begin() + std::ptrdiff_t(index));
    // Numbered before the item goes, so the selection that moves on finds
    // its neighbours at their new positions.
    Renumber(index);
    delete item;
}

template <typename Call>
bool CConfigureDlg::Record(Call &&call)
{
    // Without an editor nothing is recorded and the result is false; a failing call is also caught
    // and gives false, so each caller decides whether its change to the list and tree stands.
    if (!m_editor)
        return false;
    try {
        sharedsource::CWaitCursor busy;
        cv::vek::CallWithStatus([&](std::int32_t *status) { call(*m_editor, status); });
        return true;
    } catch (const cv::vek::Exception &) {
        return false;
    }
}

bool CConfigureDlg::IsAliasInUse(const QString &name) const
{
    // Case-insensitive: "Docs" and "docs" count as the same name.
    return std::any_of(m_areas.begin(), m_areas.end(),
                       [&name](const SearchAreaRecord &area) { return EqualsNoCase(area.name, name); });
}

int CConfigureDlg::TestClientPath(const QString &path, QString &name) const
{
    // Both tests share TestPathAgainst and differ only in the PathKind they pass.
    return TestPathAgainst(m_areas, PathKind::ClientPath, path, name);
}

int CConfigureDlg::TestPath(const QString &path, QString &name) const
{
    return TestPathAgainst(m_areas, PathKind::Path, path, name);
}

int CConfigureDlg::CheckPathAllowed(const QString &path, const QString &clientPath, const QString &name)
{
    // Without an editor every path is allowed (0).
    if (!m_editor)
        return 0;
    std::int32_t answer = 0;
    // The commit checks the policy again; a failed question allows the path.
    Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
        answer = editor.CheckAreaAllowed(FromQString(path), FromQString(clientPath), FromQString(name), 1, 0, status);
    });
    return answer;
}

void CConfigureDlg::InsertSearchArea(const QString &path, const QString &name, const QString &clientPath)
{
    const QString newPath = WithoutTrailingSeparator(path);
    const QString newClientPath = WithoutTrailingSeparator(clientPath);
    // Worked out before anything changes; appending the new area leaves the indices in absorbed
    // valid.
    const std::vector<AbsorbedArea> absorbed = AbsorbedBy(m_areas, newPath, newClientPath);
    // The list and tree take the new area whatever Record returns.
    Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
        WString kept;
        editor.AddFolder(&kept, FromQString(newPath), FromQString(newClientPath), FromQString(name), 1, 0, WString(),
                         status);
    });

    // Numbered with the index it gets at the back of m_areas.
    QTreeWidgetItem *item = CConMenuCTreeCtrl::NewSearchAreaItem(name, m_searchAreaIcon, int(m_areas.size()));
    m_areas.push_back({name, newPath, newClientPath, name, ExclusionMap(newPath), item});
    Tree().addTopLevelItem(item);
    Tree().Select(item);

    // collected gathers the excluded folders of the absorbed areas; after the erasures it replaces
    // the new area's own excluded list.
    ExclusionMap collected(newPath);
    for (const AbsorbedArea &area : absorbed)
        RecordAbsorbed(area, collected);
    // From the back, so that the positions of those still to go stay valid.
    for (auto area = absorbed.rbegin(); area != absorbed.rend(); ++area)
        EraseArea(area->index);

    // Taken after the erasures, which shift the new record forward in m_areas.
    SearchAreaRecord &added = m_areas.back();
    added.excluded = std::move(collected);
    for (const ExclusionMap::Entry &entry : added.excluded)
        added.item->addChild(NewExcludedItem(entry));
    m_modified = true;
    UpdateToolBar();
}

void CConfigureDlg::RecordAbsorbed(const AbsorbedArea &area, ExclusionMap &collected)
{
    // A reference into m_areas; it stays valid because EraseArea runs only after every
    // RecordAbsorbed call.
    const QString &path = m_areas[area.index].path;
    Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
        editor.RemoveFolder(FromQString(path), 1, status);
    });
    // Its excluded folders stay where they are, now below the new search area;
    // its own folder simply becomes part of it.
    for (const AbsorbedArea::Moved &moved : area.moved) {
        Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
            WString kept;
            editor.AddFolder(&kept, FromQString(moved.absolute), WString(), FromQString(moved.relative), 0, 1,
                             WString(), status);
        });
        collected.Add(moved.absolute);
    }
}

void CConfigureDlg::OnCommand(int command)
{
    using namespace resources;
    switch (command) {
    case ID_ADD_SEARCH_AREA:
        OnAdd();
        break;
    case ID_EXCLUDE_SUBFOLDER:
        OnExclude();
        break;
    case ID_REMOVE_SEARCH_AREA:
        OnRemove();
        break;
    case ID_SEARCH_AREA_UP:
        OnMove(-1);
        break;
    case ID_SEARCH_AREA_DOWN:
        OnMove(+1);
        break;
    case ID_RENAME_SEARCH_AREA:
        OnRename();
        break;
    case ID_EXPLORE_FOLDER:
        OnExplore();
        break;
    default:
        break;
    }
}

void CConfigureDlg::OnAdd()
{
    CAddSearchAreaDlg dialog(QString(), QString(), QString(), m_inputTester, false, this);
    // Only OK inserts; the dialog already checked its values against m_inputTester in OnApply.
    if (dialog.DoModal() != sharedsource::kResultOk)
        return;
    InsertSearchArea(dialog.ServerPath(), dialog.Name(), dialog.Path());
}

void CConfigureDlg::OnExclude()
{
    QTreeWidgetItem *selected = Tree().SelectedItem();
    // With an excluded folder selected, the new exclusion goes to its search area.
    QTreeWidgetItem *areaItem = selected && !CConMenuCTreeCtrl::IsSearchArea(*selected) ? selected->parent() : selected;
    SearchAreaRecord *area = AreaOf(areaItem);
    if (!area)
        return;
    const std::optional<QString> chosen =
        Prompts().BrowseForFolder(this, {LoadString(Str::SelectFolderToExclude), area->path, QString()});
    if (!chosen)
        return;
    const QString folder = WithoutTrailingSeparator(*chosen);
    // Excluding the search area's own folder is refused.
    if (serverlibs::SamePath(folder, WithoutTrailingSeparator(area->path))) {
        Ask(resources::ServerError(LoadString(Str::CannotExcludeSearchArea)));
        return;
    }
    // Typed into the browser's edit box, a folder may lie anywhere; one
    // outside the search area would make the whole commit fail.
    if (!serverlibs::IsFolderPrefix(area->path, folder)) {
        Ask(resources::InputError(FormatString(Str::FolderOutsideSearchArea, {folder, area->name})));
        return;
    }
    const QString relative = RelativeName(folder, area->path);
    // By its name below the area too: written with other separators, one
    // folder may have two paths.
    const bool excluded =
        area->excluded.Find(relative) ||
        std::any_of(area->excluded.begin(), area->excluded.end(), [&folder](const ExclusionMap::Entry &entry) {
            return serverlibs::SamePath(WithoutTrailingSeparator(entry.absolute), folder);
        });
    if (excluded) {
        Ask(resources::InputError(FormatString(Str::FolderAlreadyExcluded, folder)));
        return;
    }

    // Without an editor the folder is only shown, and the page is not marked modified; when the
    // editor refuses it, nothing changes at all.
    if (m_editor) {
        const bool recorded = Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
            WString kept;
            editor.AddFolder(&kept, FromQString(folder), WString(), FromQString(relative), 0, 1, WString(), status);
        });
        if (!recorded)
            return;
        m_modified = true;
    }
    // Add gives the entry's place in the map, used as the child index, so the tree's children and
    // the map's entries stay in the same order.
    const std::size_t place = *area->excluded.Add(folder);
    QTreeWidgetItem *item = NewExcludedItem(*std::next(area->excluded.begin(), std::ptrdiff_t(place)));
    areaItem->insertChild(int(place), item);
    areaItem->setExpanded(true);
    Tree().Select(item);
}

void CConfigureDlg::OnRemove()
{
    QTreeWidgetItem *selected = Tree().SelectedItem();
    SearchAreaRecord *area = AreaOf(selected);
    if (!area)
        return;
    // Removing a search area asks first; removing an excluded folder does not.
    if (CConMenuCTreeCtrl::IsSearchArea(*selected)) {
        if (Ask(resources::WarningQuestion(FormatString(Str::RemoveSearchAreaQuestion, area->name))) !=
            MessageResult::Ok)
            return;
        // Copied, because EraseArea destroys the record that area points to.
        const QString path = area->path;
        EraseArea(std::size_t(CConMenuCTreeCtrl::Position(*selected)));
        m_modified = true;
        Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
            editor.RemoveFolder(FromQString(path), 1, status);
        });
    } else {
        // Erase finds the entry by the item's text, its name below the area, and returns its
        // absolute path; when nothing matched, the path is empty and nothing goes to the editor.
        const QString absolute = area->excluded.Erase(selected->text(0));
        delete selected;
        m_modified = true;
        if (!absolute.isEmpty()) {
            Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
                editor.RemoveFolder(FromQString(absolute), 1, status);
            });
        }
    }
    UpdateToolBar();
}

void CConfigureDlg::OnMove(int step)
{
    QTreeWidgetItem *item = Tree().SelectedItem();
    if (!item || !CConMenuCTreeCtrl::IsSearchArea(*item))
        return;
    const int from = CConMenuCTreeCtrl::Position(*item);
    const int to = from + step;
    // Also refused when the item's stored position is stale, that is, when m_areas at that index
    // does not point back to the item.
    if (from < 0 || to < 0 || to >= int(m_areas.size()) || m_areas[std::size_t(from)].item != item)
        return;
    std::swap(m_areas[std::size_t(from)], m_areas[std::size_t(to)]);

    // Only the moved item changes its place; both keep whether they are open.
    CConMenuCTreeCtrl &tree = Tree();
    const bool expanded = item->isExpanded();
    // takeTopLevelItem keeps the item and its children; reinserted at the target, the neighbour
    // shifts by one place without being touched.
    tree.takeTopLevelItem(from);
    tree.insertTopLevelItem(to, item);
    item->setExpanded(expanded);
    // Example: moving index 3 up gives to = 2, and Renumber(2) restores positions 2 and 3 while
    // leaving the earlier ones untouched.
    Renumber(std::size_t(std::min(from, to)));

    m_modified = true;
    m_orderChanged = true;
    // Focus returns to the tree so the keyboard stays on the moved item.
    tree.setFocus(Qt::OtherFocusReason);
    tree.Select(item);
    UpdateToolBar();
}

void CConfigureDlg::OnRename()
{
    // The new text comes back through OnEndLabelEdit.
    Tree().EditLabel(Tree().SelectedItem());
}

bool CConfigureDlg::OnEndLabelEdit(QTreeWidgetItem &item, const QString &text)
{
    SearchAreaRecord *area = AreaOf(&item);
    // A search area keeps a name; an emptied field leaves it as it was.
    if (!area || !CConMenuCTreeCtrl::IsSearchArea(item) || text.trimmed().isEmpty())
        return false;
    // A change of letter case alone is not applied.
    if (EqualsNoCase(text, area->name))
        return false;
    if (IsAliasInUse(text)) {
        Ask(resources::InputError(FormatString(Str::NameExists, text)));
        return false;
    }
    area->name = text;
    area->displayText = text;
    m_modified = true;
    Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
        // Path and client path stay as they are; only the name changes.
        editor.UpdateFolder(FromQString(area->path), FromQString(area->clientPath), FromQString(text), 1, 0, status);
    });
    return true;
}

void CConfigureDlg::OnExplore()
{
    const QTreeWidgetItem *selected = Tree().SelectedItem();
    const SearchAreaRecord *area = AreaOf(selected);
    if (!area)
        return;
    QString folder = area->clientPath;
    if (!CConMenuCTreeCtrl::IsSearchArea(*selected)) {
        const QString *absolute = area->excluded.Find(selected->text(0));
        // An excluded folder missing from the map opens an empty path.
        folder = absolute ? *absolute : QString();
    }
    // Only a failure to start the program gets a message.
    if (!m_startProcess(QStringLiteral("xdg-open"), {folder}))
        Ask({LoadString(Str::ExploreError), LoadString(Str::ServerError), MessageIcon::None, MessageButtons::Ok});
}

QString CConfigureDlg::InfoTip(const QTreeWidgetItem &item) const
{
    const SearchAreaRecord *area = AreaOf(&item);
    if (!area)
        return QString();
    if (CConMenuCTreeCtrl::IsSearchArea(item))
        return area->path;
    const QString *absolute = area->excluded.Find(item.text(0));
    return absolute ? *absolute : QString();
}

bool CConfigureDlg::SavePage()
{
    if (!m_editor)
        return false;
    // Only a move needs a call here, since the other edits were recorded when made; an empty list
    // sends no order.
    if (!m_modified || !m_orderChanged || m_areas.empty())
        return m_modified;
    try {
        sharedsource::CWaitCursor busy;
        std::vector<WString> paths;
        paths.reserve(m_areas.size());
        for (const SearchAreaRecord &area : m_areas)
            paths.push_back(FromQString(area.path));
        // The paths go in list order, top item first.
        const auto container = serverlibs::StringContainer(paths);
        cv::vek::CallWithStatus([&](std::int32_t *status) { m_editor->SetSearchAreaOrder(container.get(), status); });
    } catch (const cv::vek::Exception &) {
        // A refused order makes the save report that nothing was recorded.
        return false;
    }
    return m_modified;
}

SearchAreaRecord *CConfigureDlg::AreaOf(const QTreeWidgetItem *item)
{
    // The non-const overload forwards to the const one.
    return const_cast<SearchAreaRecord *>(std::as_const(*this).AreaOf(item));
}

const SearchAreaRecord *CConfigureDlg::AreaOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    // An excluded folder maps to its parent search area.
    const QTreeWidgetItem *areaItem = CConMenuCTreeCtrl::IsSearchArea(*item) ? item : item->parent();
    const int position = CConMenuCTreeCtrl::Position(*areaItem);
    // The pointer comparison catches a stored position that no longer matches the list.
    if (position < 0 || std::size_t(position) >= m_areas.size() || m_areas[std::size_t(position)].item != areaItem)
        return nullptr;
    return &m_areas[std::size_t(position)];
}

} // namespace pages
