/*
 * Implements the Parselets page. Load takes each qualifying store type from the data-store
 * catalogue into a map keyed by name, ignoring case, and FillList turns each entry into a list row
 * whose state image is its box. Rows find their entry again through the name in their first column
 * (EntryOf). A switch goes to the editor at once and then to the File Extensions page. Reindex
 * marks live only in the entries until SavePage sends their names. Load scales icons to m_iconSize
 * and falls back to m_defaultIcon, so rows built before OnInitDialog get 16x16 and an empty
 * default icon.
 */
#include "pages/pluginoverviewdlg.h"

#include "entry/errors/statuscall.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates/pluginoverview.h"
#include "serverlibs/datastore.h"
#include "serverlibs/parseletcatalogue.h"
#include "sharedsource/commandkeys.h"
#include "sharedsource/imagebytes.h"
#include "sharedsource/imageset.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/toolbar.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/wstringqt.h"

#include <vector>

namespace pages {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::EqualsNoCase;
using cv::krn::FromQString;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::ToReportList;

namespace {

// The one store type name, compared ignoring case, that is listed without any extensions; every
// other store type needs at least one.
constexpr char16_t kIndexedWithoutExtensions[] = u"SQL";
// A store type is listed only when its model contains this text; the test is case-sensitive.
constexpr char16_t kModelFamily[] = u"QDM_1_";
// Entries with these names get locked boxes; each name fits five UTF-16 units, terminator
// included.
constexpr char16_t kLockedParselets[][5] = {u"qdm", u"qdms"};

// The comparison ignores case, so "QDM" and "Qdms" are locked as well.
bool IsLocked(const QString &name)
{
    for (const char16_t *locked : kLockedParselets) {
        if (EqualsNoCase(name, QString::fromUtf16(locked)))
            return true;
    }
    return false;
}

// Only the two unlocked states may change, so every switch path refuses rows showing kOnLocked,
// kOffLocked or any other value.
bool CanSwitch(int state)
{
    return state == CPluginOverviewDlg::kOff || state == CPluginOverviewDlg::kOn;
}

} // namespace

CPluginOverviewDlg::CPluginOverviewDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                                       cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent)
    : CPropertyPage(resources::kPluginOverviewTemplate, parent), m_view(std::move(view)), m_editor(std::move(editor))
{
    AddConstraint(resources::IDC_PARSELET_LIST, NSFlexExpandRight, NSFlexExpandDown);
    AddConstraint(resources::IDC_PARSELETS_TOOLBAR, NSFlexMoveRight, NSFlexVerticallyFixed);
    // On failure m_dataStore stays null, and Load then returns with no entries.
    try {
        m_dataStore = serverlibs::DataStoreConfiguration();
    } catch (const cv::vek::Exception &) {
        // Without the catalogue the page lists nothing.
    }
}

CPluginOverviewDlg::~CPluginOverviewDlg() = default;

void CPluginOverviewDlg::SetFileExtensionsPage(IFileExtensionsPage *page)
{
    m_fileExtensions = page;
}

ToReportList &CPluginOverviewDlg::List() const
{
    return sharedsource::GetControl<ToReportList>(this, resources::IDC_PARSELET_LIST);
}

bool CPluginOverviewDlg::OnInitDialog()
{
    // Images and toolbar first: the load at initialisation shows the rows
    // with their icons and sets the toolbar's buttons.
    const QPixmap parselet = sharedsource::LoadImage(QStringLiteral("parselet"), *this);
    m_defaultIcon = QIcon(parselet);
    // Icon size in logical pixels: a 32x32 pixmap at ratio 2 gives 16x16. Both the list and the
    // store icons in AddEntry use it.
    m_iconSize = parselet.size() / parselet.devicePixelRatio();
    m_reindexIcon = QIcon(sharedsource::LoadImage(QStringLiteral("reindexmark"), *this));

    ToReportList &list = List();
    list.setIconSize(m_iconSize);
    // Image i stands for state i; the boxes are states 2 to 5.
    list.SetStateImages(
        QList<QPixmap>{QPixmap(), QPixmap()} +
            sharedsource::SplitImageStrip(sharedsource::LoadImage(QStringLiteral("parseletstates"), *this), 4),
        {kOn, kOnLocked});
    connect(&list, &ToReportList::stateImageClicked, this, &CPluginOverviewDlg::OnStateImageClicked);
    connect(&list, &ToReportList::spacePressed, this, &CPluginOverviewDlg::OnSpacePressed);
    // A selection change re-evaluates whether the reindex button may be pressed.
    connect(&list, &QTreeWidget::itemSelectionChanged, this, &CPluginOverviewDlg::UpdateToolBar);

    using namespace resources;
    m_toolBar = new sharedsource::ToToolBar(QStringLiteral("parseletstoolbar"),
                                            {{ID_SELECT_ALL_PARSELETS, LoadString(Str::SelectAllParseletsTool)},
                                             {ID_DESELECT_ALL_PARSELETS, LoadString(Str::DeselectAllTool)},
                                             {ID_REINDEX_PARSELET, LoadString(Str::ReindexParseletTool)}},
                                            this);
    // Every toolbar button and its bound key end in OnCommand.
    connect(m_toolBar, &sharedsource::ToToolBar::commandTriggered, this, &CPluginOverviewDlg::OnCommand);
    PlaceToolBar(*m_toolBar, IDC_PARSELETS_TOOLBAR, sharedsource::ToolBarPlacement::RightAligned);
    m_toolBar->show();
    // Ctrl+A already selects every row of the list.
    sharedsource::BindCommandKey(*m_toolBar, ID_SELECT_ALL_PARSELETS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                                 *this, Qt::WidgetWithChildrenShortcut);
    sharedsource::BindCommandKey(*m_toolBar, ID_DESELECT_ALL_PARSELETS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
                                 *this, Qt::WidgetWithChildrenShortcut);
    // Qt::WidgetWithChildrenShortcut makes these keys work only while focus is on this page or
    // inside it.
    sharedsource::BindCommandKey(*m_toolBar, ID_REINDEX_PARSELET, QKeySequence(Qt::CTRL | Qt::Key_R), *this,
                                 Qt::WidgetWithChildrenShortcut);

    // The base initialisation runs after the images and toolbar exist; the result is true whatever
    // it returns.
    CPropertyPage::OnInitDialog();
    return true;
}

std::int32_t CPluginOverviewDlg::Reload()
{
    {
        // The wait cursor lives only for this block, so it is gone before the list is filled.
        sharedsource::CWaitCursor busy;
        try {
            Load();
        } catch (const cv::vek::Exception &) {
            // The page shows the Parselets read before the failure.
        }
    }
    // A fresh load matches the server, so nothing counts as changed.
    m_changed = false;
    FillList();
    List().SelectRow(0);
    UpdateToolBar();
    return 0;
}

void CPluginOverviewDlg::Load()
{
    // Cleared even without a catalogue, so a failed catalogue leaves the list empty rather than
    // stale.
    m_entries.clear();
    if (!m_dataStore)
        return;
    // An exception here leaves the entries added so far, which Reload then shows.
    serverlibs::ForEachIndexingStoreType(
        *m_dataStore, [this](const serverlibs::StoreTypeElement &storeType) { AddEntry(storeType); });
}

void CPluginOverviewDlg::AddEntry(const serverlibs::StoreTypeElement &storeType)
{
    if (storeType.extensions.isEmpty() && !EqualsNoCase(storeType.name, QString::fromUtf16(kIndexedWithoutExtensions)))
        return;
    if (!storeType.model.contains(QString::fromUtf16(kModelFamily)))
        return;
    // The first store type of a name wins; because the map ignores case, "Foo" after "foo" is
    // dropped.
    if (m_entries.count(storeType.name))
        return;
    ParseletEntry entry;
    entry.name = storeType.name;
    entry.extensions = storeType.extensions;
    QStringList patterns;
    for (const QString &extension : storeType.extensions)
        patterns << QStringLiteral("*.") + extension;
    // For example, the extensions {"doc", "txt"} give "*.doc; *.txt"; no extensions give an empty
    // text.
    entry.extensionsText = patterns.join(QStringLiteral("; "));
    const QPixmap icon = sharedsource::ImageFromBytes(storeType.icon, m_iconSize, devicePixelRatioF());
    // A null pixmap, from missing or undecodable bytes, falls back to the default icon.
    entry.icon = icon.isNull() ? m_defaultIcon : QIcon(icon);
    entry.locked = IsLocked(entry.name);
    // Without a view the server is not asked and the entry stays inactive.
    if (m_view) {
        const cv::krn::WString name = FromQString(entry.name);
        entry.active =
            cv::vek::CallWithStatus([&](std::int32_t *status) { return m_view->IsParseletActive(name, status); }) != 0;
    }
    m_entries.emplace(entry.name, std::move(entry));
}

int CPluginOverviewDlg::InitialState(const ParseletEntry &entry) const
{
    // Without a view the real state is unknown, so every box shows locked and off.
    if (!m_view)
        return kOffLocked;
    // A locked name, or no editor to record a change, shows the real state but cannot be switched.
    if (entry.locked || !m_editor)
        return entry.active ? kOnLocked : kOffLocked;
    return entry.active ? kOn : kOff;
}

void CPluginOverviewDlg::ShowRowMarks(QTreeWidgetItem &row, const ParseletEntry &entry) const
{
    // A marked row shows the reindex icon in place of its own.
    row.setIcon(0, entry.reindex ? m_reindexIcon : entry.icon);
    QStringList marks;
    if (const int state = ToReportList::State(row); state == kOnLocked || state == kOffLocked)
        marks << LoadString(Str::ParseletLockedDescription);
    if (entry.reindex)
        marks << LoadString(Str::ParseletMarkedDescription);
    // For example, a locked, marked row gets both texts joined with ", "; a row that is neither
    // gets an empty description.
    row.setData(0, Qt::AccessibleDescriptionRole, marks.join(QStringLiteral(", ")));
}

void CPluginOverviewDlg::FillList()
{
    ToReportList &list = List();
    list.clear();
    QList<QTreeWidgetItem *> rows;
    // Rows come out in map order, that is, sorted by name ignoring case.
    for (const auto &[name, entry] : m_entries) {
        auto *row = new QTreeWidgetItem(QStringList{entry.name, entry.extensionsText});
        list.SetState(*row, InitialState(entry));
        ShowRowMarks(*row, entry);
        rows << row;
    }
    list.addTopLevelItems(rows);
    list.FitColumns();
}

CPluginOverviewDlg::ParseletEntry *CPluginOverviewDlg::EntryOf(const QTreeWidgetItem &row)
{
    // This relies on column 0 holding entry.name; a row whose text matches no entry gives null.
    const auto found = m_entries.find(row.text(0));
    return found == m_entries.end() ? nullptr : &found->second;
}

bool CPluginOverviewDlg::IsMarkedForReindex(const QString &name) const
{
    const auto found = m_entries.find(name);
    return found != m_entries.end() && found->second.reindex;
}

QList<QTreeWidgetItem *> CPluginOverviewDlg::SelectedRows() const
{
    QList<QTreeWidgetItem *> selected;
    for (QTreeWidgetItem *row : List().Rows()) {
        if (row->isSelected())
            selected << row;
    }
    return selected;
}

void CPluginOverviewDlg::Switch(QTreeWidgetItem &row, int expected)
{
    ParseletEntry *entry = EntryOf(row);
    // Each row must still show expected, so a multi-row switch skips rows already in the target
    // state, locked rows and rows without an entry.
    if (!entry || ToReportList::State(row) != expected || !CanSwitch(expected) || !m_editor)
        return;
    // Expecting kOff means the box turns on, and expecting kOn means it turns off.
    const bool on = expected == kOff;
    try {
        sharedsource::CWaitCursor busy;
        const cv::krn::WString name = FromQString(entry->name);
        // The editor is asked before anything local changes; if it throws, the entry, the box and
        // m_changed stay as they were.
        cv::vek::CallWithStatus([&](std::int32_t *status) { m_editor->SetParseletActive(name, on ? 1 : 0, status); });
    } catch (const cv::vek::Exception &) {
        // The editor did not take it: the box shows what the server will use.
        return;
    }
    m_changed = true;
    entry->active = on;
    List().SetState(row, on ? kOn : kOff);
    // The File Extensions page hears only of switches the editor took, with the Parselet's own
    // extension list.
    if (!m_fileExtensions)
        return;
    if (on)
        m_fileExtensions->ParseletActivated(entry->name, entry->extensions);
    else
        m_fileExtensions->ParseletDeactivated(entry->name, entry->extensions);
}

void CPluginOverviewDlg::SwitchRows(const QList<QTreeWidgetItem *> &rows, int expected)
{
    for (QTreeWidgetItem *row : rows)
        Switch(*row, expected);
    // The viewport is repainted because the state images changed, and the toolbar is refreshed
    // because the set of active rows may have changed.
    List().viewport()->update();
    UpdateToolBar();
}

void CPluginOverviewDlg::OnStateImageClicked(QTreeWidgetItem *row)
{
    if (!row)
        return;
    const int state = ToReportList::State(*row);
    // A click on an unselected row switches just that row. A click on a selected row switches
    // every selected row showing the clicked row's state; for example, a click on an off box turns
    // on the off rows and leaves the on rows alone.
    if (!row->isSelected())
        SwitchRows({row}, state);
    else if (CanSwitch(state))
        SwitchRows(SelectedRows(), state);
}

void CPluginOverviewDlg::OnSpacePressed()
{
    const QList<QTreeWidgetItem *> selected = SelectedRows();
    if (selected.isEmpty())
        return;
    // The first selected row's state decides the direction for the whole selection.
    const int state = ToReportList::State(*selected.front());
    if (CanSwitch(state))
        SwitchRows(selected, state);
}

void CPluginOverviewDlg::OnCommand(int command)
{
    switch (command) {
    case resources::ID_SELECT_ALL_PARSELETS:
        // Select all turns on every row that shows kOff; Deselect all below turns off every row
        // that shows kOn.
        SwitchRows(List().Rows(), kOff);
        break;
    case resources::ID_DESELECT_ALL_PARSELETS:
        SwitchRows(List().Rows(), kOn);
        break;
    case resources::ID_REINDEX_PARSELET:
        ToggleReindex();
        break;
    default:
        break;
    }
}

void CPluginOverviewDlg::ToggleReindex()
{
    std::vector<ParseletEntry *> chosen;
    QStringList names;
    bool unmarked = false;
    for (QTreeWidgetItem *row : SelectedRows()) {
        ParseletEntry *entry = EntryOf(*row);
        // Only active entries can be marked; inactive or unknown selected rows are ignored.
        if (!entry || !entry->active)
            continue;
        chosen.push_back(entry);
        names << entry->name;
        // If any chosen entry is unmarked, all chosen entries get marked; only when all are
        // already marked are the marks removed.
        unmarked = unmarked || !entry->reindex;
    }
    if (chosen.empty())
        return;
    if (unmarked) {
        // The singular text is used for one Parselet; otherwise the names are joined as "A, B".
        const Str text = chosen.size() == 1 ? Str::ReindexOneParselet : Str::ReindexParselets;
        Ask(resources::ServerInformation(FormatString(text, names.join(QStringLiteral(", ")))));
    }
    // Pressed again on marked rows only, it takes the marks away.
    for (ParseletEntry *entry : chosen)
        entry->reindex = unmarked;
    // Marks stay in the entries until SavePage and do not set m_changed; every row is refreshed
    // because any row may be affected.
    ShowRowsMarks();
}

void CPluginOverviewDlg::ShowRowsMarks()
{
    for (QTreeWidgetItem *row : List().Rows()) {
        if (const ParseletEntry *entry = EntryOf(*row))
            ShowRowMarks(*row, *entry);
    }
}

void CPluginOverviewDlg::UpdateToolBar()
{
    // The toolbar is null until OnInitDialog creates it; being a QPointer, it is also null after
    // the toolbar is deleted.
    if (!m_toolBar)
        return;
    bool activeSelected = false;
    for (QTreeWidgetItem *row : SelectedRows()) {
        const ParseletEntry *entry = EntryOf(*row);
        activeSelected = activeSelected || (entry && entry->active);
    }
    // Enabled when at least one selected row is active, which is the same filter ToggleReindex
    // applies.
    m_toolBar->SetButtonEnabled(resources::ID_REINDEX_PARSELET, activeSelected);
}

bool CPluginOverviewDlg::SavePage()
{
    if (!m_editor)
        return m_changed;
    std::vector<cv::krn::WString> names;
    for (const auto &[name, entry] : m_entries) {
        if (entry.reindex)
            names.push_back(FromQString(entry.name));
    }
    // With no marks, the result tells only whether switches were recorded.
    if (names.empty())
        return m_changed;
    try {
        sharedsource::CWaitCursor busy;
        const auto container = serverlibs::StringContainer(names);
        cv::vek::CallWithStatus([&](std::int32_t *status) { m_editor->ReindexParselets(container.get(), status); });
        // Set only after the editor accepted the names; a throw leaves m_changed as it was.
        m_changed = true;
    } catch (const cv::vek::Exception &) {
        // Nothing recorded: the page reports what it had recorded before.
    }
    return m_changed;
}

} // namespace pages
