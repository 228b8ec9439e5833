/*
 * A property page that shows which extensions in the data store's catalogue some parselet can
 * read, and the order of the parselets for the selected extension. Load fills m_indexable (each
 * extension with its ordered parselet names) and m_nonIndexable from the configuration view.
 * ShowExtensionLists rebuilds both extension lists and selects a row, and the selection handler
 * then fills the priority list and sets the toolbar. The raise and lower commands swap two
 * parselets in the selected entry, redraw it, and send the whole new order to the editor.
 * m_currentIndex ties the selected row to its entry, so the rows must keep the order of
 * m_indexable.
 */
#include "optimize/filefiltersdlg.h"

#include "entry/errors/statuscall.h"
#include "krn/nocase.h"
#include "resources/strings.h"
#include "resources/templates/filefilters.h"
#include "serverlibs/datastore.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/parseletcatalogue.h"
#include "serverlibs/searchareas.h"
#include "sharedsource/commandkeys.h"
#include "sharedsource/imagebytes.h"
#include "sharedsource/imageset.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/toolbar.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/wstringqt.h"

#include <QSignalBlocker>

#include <algorithm>

namespace cv::vek::rovo::optimize {

using krn::EqualsNoCase;
using krn::FromQString;
using krn::ToQString;
using resources::LoadString;
using resources::Str;
using sharedsource::ToReportList;

namespace {

QTreeWidgetItem *SelectedRow(const ToReportList &list)
{
    const QList<QTreeWidgetItem *> selected = list.selectedItems();
    // Gives the first selected row, or null when none is selected. Callers treat it as the single
    // selection.
    return selected.isEmpty() ? nullptr : selected.front();
}

bool Contains(const QStringList &texts, const QString &text)
{
    // Case is compared in the user's locale, so "JPG" and "jpg" count as one extension.
    return std::any_of(texts.begin(), texts.end(), [&text](const QString &t) { return EqualsNoCase(t, text); });
}

QTreeWidgetItem *NewRow(const QString &text, const QIcon &icon = {})
{
    auto *row = new QTreeWidgetItem(QStringList{text});
    // A null icon leaves the row without one, as for the extension rows.
    if (!icon.isNull())
        row->setIcon(0, icon);
    return row;
}

QString Pattern(const QString &extension)
{
    // An extension "txt" is shown as "*.txt", while the entries keep the bare extension.
    return QStringLiteral("*.") + extension;
}

} // namespace

CFileFiltersDlg::CFileFiltersDlg(krn::RefPtr<cv::rovo::IConfigurationView> view,
                                 krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent)
    : CPropertyPage(resources::kFileFiltersTemplate, parent), m_view(std::move(view)), m_editor(std::move(editor))
{
    using namespace resources;
    // The indexable list grows downward while the non-indexable label and list move down below it.
    // The priority list grows in both directions, and its toolbar follows its right edge.
    AddConstraint(IDC_INDEXABLE_LABEL, NSFlexHorizontallyFixed, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_INDEXABLE_EXTENSIONS, NSFlexHorizontallyFixed, NSFlexExpandDown, true);
    AddConstraint(IDC_NON_INDEXABLE_LABEL, NSFlexHorizontallyFixed, NSFlexMoveDown, true);
    AddConstraint(IDC_NON_INDEXABLE_EXTENSIONS, NSFlexHorizontallyFixed, NSFlexMoveDown, true);
    AddConstraint(IDC_PRIORITY_LABEL, NSFlexHorizontallyFixed, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_PARSELET_PRIORITIES, NSFlexExpandRight, NSFlexExpandDown, true);
    AddConstraint(IDC_PRIORITY_TOOLBAR, NSFlexMoveRight, NSFlexVerticallyFixed, true);
    // A failure leaves m_dataStore empty. Load and ParseletIcon test it before any use.
    try {
        m_dataStore = serverlibs::DataStoreConfiguration();
    } catch (const Exception &) {
        // Without the catalogue the page finds no extensions.
    }
}

CFileFiltersDlg::~CFileFiltersDlg() = default;

ToReportList &CFileFiltersDlg::IndexableList() const
{
    return sharedsource::GetControl<ToReportList>(this, resources::IDC_INDEXABLE_EXTENSIONS);
}

ToReportList &CFileFiltersDlg::NonIndexableList() const
{
    return sharedsource::GetControl<ToReportList>(this, resources::IDC_NON_INDEXABLE_EXTENSIONS);
}

ToReportList &CFileFiltersDlg::PriorityList() const
{
    return sharedsource::GetControl<ToReportList>(this, resources::IDC_PARSELET_PRIORITIES);
}

bool CFileFiltersDlg::OnInitDialog()
{
    // Icons and toolbar first: the load at initialisation fills the
    // priority list and sets the toolbar's buttons.
    const QPixmap parselet = sharedsource::LoadImage(QStringLiteral("parselet"), *this);
    m_defaultIcon = QIcon(parselet);
    // The size is in device-independent pixels: a 32x32 image at ratio 2 gives 16x16. The store's
    // icons are scaled to this size as well.
    m_iconSize = parselet.size() / parselet.devicePixelRatio();
    m_cannotIndexIcon = QIcon(sharedsource::LoadImage(QStringLiteral("cannotindex"), *this));
    PriorityList().setIconSize(m_iconSize);

    // A selection in either extension list clears the other one. A selection in the priority list
    // only updates the toolbar buttons.
    connect(&IndexableList(), &QTreeWidget::itemSelectionChanged, this, &CFileFiltersDlg::OnIndexableSelectionChanged);
    connect(&NonIndexableList(), &QTreeWidget::itemSelectionChanged, this,
            &CFileFiltersDlg::OnNonIndexableSelectionChanged);
    connect(&PriorityList(), &QTreeWidget::itemSelectionChanged, this, &CFileFiltersDlg::UpdateToolBar);

    using namespace resources;
    m_toolBar = new sharedsource::ToToolBar(QStringLiteral("fileextensionstoolbar"),
                                            {{ID_RAISE_PARSELET_PRIORITY, LoadString(Str::RaisePriorityTool)},
                                             {ID_LOWER_PARSELET_PRIORITY, LoadString(Str::LowerPriorityTool)}},
                                            this);
    connect(m_toolBar, &sharedsource::ToToolBar::commandTriggered, this, &CFileFiltersDlg::OnCommand);
    PlaceToolBar(*m_toolBar, IDC_PRIORITY_TOOLBAR, sharedsource::ToolBarPlacement::RightAligned);
    m_toolBar->show();
    // While the priority list is still empty, this disables both buttons.
    UpdateToolBar();
    // Ctrl+Up and Ctrl+Down on the priority list issue the same commands as the two buttons.
    sharedsource::BindCommandKey(*m_toolBar, ID_RAISE_PARSELET_PRIORITY, QKeySequence(Qt::CTRL | Qt::Key_Up),
                                 PriorityList());
    sharedsource::BindCommandKey(*m_toolBar, ID_LOWER_PARSELET_PRIORITY, QKeySequence(Qt::CTRL | Qt::Key_Down),
                                 PriorityList());

    CPropertyPage::OnInitDialog();
    return true;
}

std::int32_t CFileFiltersDlg::Reload()
{
    // A reload starts unmodified, and only a later successful move sets the flag again.
    m_modified = false;
    {
        // The wait cursor covers only the load and is gone before the lists are redrawn.
        sharedsource::CWaitCursor busy;
        try {
            Load();
        } catch (const Exception &) {
            // The lists keep what was read before the failure.
        }
    }
    ShowExtensionLists();
    return 0;
}

void CFileFiltersDlg::Load()
{
    // Entries and cached icons are dropped first, so a missing view or data store leaves all three
    // empty.
    m_indexable.clear();
    m_nonIndexable.clear();
    m_icons.clear();
    if (!m_view || !m_dataStore)
        return;
    for (const QString &extension : serverlibs::CatalogueExtensions(*m_dataStore)) {
        // An extension listed twice in the catalogue, in any case, is taken only once, with the
        // first spelling kept.
        if (FindEntry(extension) || Contains(m_nonIndexable, extension))
            continue;
        const krn::WString key = FromQString(extension);
        // The parselet names arrive in the view's order, which becomes the order shown and moved
        // in the priority list.
        const auto readers = serverlibs::AdoptWithStatus(
            [&](std::int32_t *status) { return m_view->GetExtensionParselets(key, status); });
        QStringList parselets;
        for (const krn::WString &name : serverlibs::Texts(readers.get()))
            parselets << ToQString(name);
        // For example, with "Text" reading "txt" and nothing reading "bin", "txt" becomes an
        // indexable entry and "bin" a non-indexable extension.
        if (parselets.isEmpty())
            m_nonIndexable << extension;
        else
            m_indexable.push_back({extension, parselets});
    }
}

CFileFiltersDlg::ExtensionEntry *CFileFiltersDlg::FindEntry(const QString &extension)
{
    // A linear search that ignores case. The returned pointer points into m_indexable, so a later
    // insertion or removal there may invalidate it.
    const auto found = std::find_if(m_indexable.begin(), m_indexable.end(), [&extension](const ExtensionEntry &entry) {
        return EqualsNoCase(entry.extension, extension);
    });
    return found == m_indexable.end() ? nullptr : &*found;
}

// Neither hook sorts: what they add stays at the end until the next load.
void CFileFiltersDlg::ParseletActivated(const QString &name, const QStringList &extensions)
{
    for (const QString &extension : extensions) {
        // An extension that is already indexable gains the parselet once, at the end of its order.
        // An unknown extension gets a new entry with this parselet alone.
        if (ExtensionEntry *entry = FindEntry(extension)) {
            if (!Contains(entry->parselets, name))
                entry->parselets << name;
        } else {
            m_indexable.push_back({extension, {name}});
        }
        // In every case the extension leaves the non-indexable list, since at least one parselet
        // now reads it.
        m_nonIndexable.removeIf([&extension](const QString &other) { return EqualsNoCase(other, extension); });
    }
    ShowExtensionLists();
}

void CFileFiltersDlg::ParseletDeactivated(const QString &name, const QStringList &extensions)
{
    for (const QString &extension : extensions) {
        ExtensionEntry *entry = FindEntry(extension);
        if (!entry)
            continue;
        // Only the first name that matches ignoring case is removed.
        const auto reader = std::find_if(entry->parselets.begin(), entry->parselets.end(),
                                         [&name](const QString &other) { return EqualsNoCase(other, name); });
        if (reader != entry->parselets.end())
            entry->parselets.erase(reader);
        // With no parselet left, the extension is copied to the non-indexable list before erase
        // ends the entry. The erase position comes from the entry's offset in the array.
        if (entry->parselets.isEmpty()) {
            m_nonIndexable << entry->extension;
            m_indexable.erase(m_indexable.begin() + (entry - m_indexable.data()));
        }
    }
    ShowExtensionLists();
}

void CFileFiltersDlg::ShowExtensionLists()
{
    ToReportList &indexable = IndexableList();
    ToReportList &nonIndexable = NonIndexableList();
    // The index is read before the rebuild. The same position is selected again if it still
    // exists, else the first row; for example, with row 3 shown before and 2 rows now, row 0 is
    // selected.
    const int shownBefore = m_currentIndex;
    {
        // Rebuilt, not chosen by the user: the selection is set afterwards.
        const QSignalBlocker indexableQuiet(indexable);
        const QSignalBlocker nonIndexableQuiet(nonIndexable);
        indexable.clear();
        nonIndexable.clear();
        QList<QTreeWidgetItem *> rows;
        for (const ExtensionEntry &entry : m_indexable)
            rows << NewRow(Pattern(entry.extension));
        indexable.addTopLevelItems(rows);
        // The list is reused for the second pass, because the first batch of items now belongs to
        // the indexable list.
        rows.clear();
        for (const QString &extension : m_nonIndexable)
            rows << NewRow(Pattern(extension));
        nonIndexable.addTopLevelItems(rows);
        indexable.FitColumns();
        nonIndexable.FitColumns();
        const int count = indexable.topLevelItemCount();
        if (shownBefore != -1 && shownBefore < count)
            indexable.SelectRow(shownBefore);
        else if (count > 0)
            indexable.SelectRow(0);
    }
    // Called directly because the blocked signals did not fire. It refills the priority list for
    // whatever row is now selected.
    OnIndexableSelectionChanged();
}

void CFileFiltersDlg::OnIndexableSelectionChanged()
{
    ToReportList &indexable = IndexableList();
    QTreeWidgetItem *row = SelectedRow(indexable);
    // Only an actual selection clears the other list, and with its signals blocked, so its own
    // handler does not run.
    if (row) {
        const QSignalBlocker quiet(NonIndexableList());
        NonIndexableList().clearSelection();
    }
    {
        const QSignalBlocker quiet(PriorityList());
        PriorityList().clear();
    }
    m_currentExtension.clear();
    m_currentIndex = -1;
    // A row's position equals its entry's index, because ShowExtensionLists adds the rows in the
    // order of m_indexable.
    const int index = row ? indexable.RowOf(row) : -1;
    // After a load that failed part-way a row may stand for no entry.
    if (index < 0 || std::size_t(index) >= m_indexable.size()) {
        UpdateToolBar();
        return;
    }
    // The extension text is kept along with the index, so that MoveParselet can name it to the
    // editor.
    m_currentExtension = m_indexable[std::size_t(index)].extension;
    m_currentIndex = index;
    FillPriorityList(m_indexable[std::size_t(index)]);
}

void CFileFiltersDlg::OnNonIndexableSelectionChanged()
{
    // A cleared selection does nothing here; only a chosen row replaces the priority list with the
    // cannot-index text.
    if (!SelectedRow(NonIndexableList()))
        return;
    {
        const QSignalBlocker quiet(IndexableList());
        IndexableList().clearSelection();
    }
    ShowCannotIndex();
}

void CFileFiltersDlg::ShowCannotIndex()
{
    ToReportList &priorities = PriorityList();
    {
        const QSignalBlocker quiet(priorities);
        priorities.clear();
        // A single placeholder row with its own icon. With one row, UpdateToolBar keeps both
        // buttons disabled.
        priorities.addTopLevelItem(NewRow(LoadString(Str::CannotIndexFileContent), m_cannotIndexIcon));
        priorities.FitColumns();
        priorities.SelectRow(0);
    }
    UpdateToolBar();
}

void CFileFiltersDlg::FillPriorityList(const ExtensionEntry &entry)
{
    if (entry.parselets.isEmpty()) {
        ShowCannotIndex();
        return;
    }
    ToReportList &priorities = PriorityList();
    {
        const QSignalBlocker quiet(priorities);
        priorities.clear();
        QList<QTreeWidgetItem *> rows;
        for (const QString &name : entry.parselets)
            rows << NewRow(name, ParseletIcon(name));
        priorities.addTopLevelItems(rows);
        priorities.FitColumns();
        // The first parselet is selected, so the lower button is enabled whenever there are two or
        // more.
        priorities.SelectRow(0);
    }
    UpdateToolBar();
}

QIcon CFileFiltersDlg::ParseletIcon(const QString &name)
{
    // Icons are cached by the exact name, case included, until the next Load clears the cache.
    const auto known = m_icons.constFind(name);
    if (known != m_icons.constEnd())
        return *known;
    QIcon icon = m_defaultIcon;
    if (m_dataStore) {
        try {
            sharedsource::CWaitCursor busy;
            const QPixmap image =
                sharedsource::ImageFromBytes(serverlibs::StoreTypeIcon(*m_dataStore, name), m_iconSize,
                                             devicePixelRatioF());
            // An empty image, like a failed lookup, keeps the default icon. Either result is
            // cached, so the store is asked only once per name.
            if (!image.isNull())
                icon = QIcon(image);
        } catch (const Exception &) {
            // Shown with the default icon.
        }
    }
    m_icons.insert(name, icon);
    return icon;
}

void CFileFiltersDlg::UpdateToolBar()
{
    if (!m_toolBar)
        return;
    const ToReportList &priorities = PriorityList();
    const QTreeWidgetItem *row = SelectedRow(priorities);
    const int count = priorities.topLevelItemCount();
    const int at = row ? priorities.RowOf(row) : -1;
    // For example, with three rows, row 0 can only be lowered, row 2 can only be raised, and row 1
    // can go either way. With one row or none, both buttons are disabled.
    const bool movable = at >= 0 && count >= 2;
    m_toolBar->SetButtonEnabled(resources::ID_RAISE_PARSELET_PRIORITY, movable && at > 0);
    m_toolBar->SetButtonEnabled(resources::ID_LOWER_PARSELET_PRIORITY, movable && at < count - 1);
}

void CFileFiltersDlg::OnCommand(int command)
{
    if (command == resources::ID_RAISE_PARSELET_PRIORITY)
        MoveParselet(-1);
    else if (command == resources::ID_LOWER_PARSELET_PRIORITY)
        MoveParselet(+1);
}

void CFileFiltersDlg::MoveParselet(int step)
{
    ToReportList &priorities = PriorityList();
    const QTreeWidgetItem *row = SelectedRow(priorities);
    // Nothing moves unless an indexable extension is current and a row in the priority list is
    // selected.
    if (!row || m_currentIndex < 0 || std::size_t(m_currentIndex) >= m_indexable.size())
        return;
    ExtensionEntry &entry = m_indexable[std::size_t(m_currentIndex)];
    const int from = priorities.RowOf(row);
    const int to = from + step;
    // The target must lie inside the entry, so raising the first parselet or lowering the last
    // does nothing.
    if (from < 0 || from >= entry.parselets.size() || to < 0 || to >= entry.parselets.size())
        return;
    entry.parselets.swapItemsAt(from, to);
    // The list is rebuilt from the entry, which selects row 0; the moved row is selected again at
    // the end.
    FillPriorityList(entry);
    if (m_editor) {
        try {
            sharedsource::CWaitCursor busy;
            std::vector<krn::WString> names;
            for (const QString &name : entry.parselets)
                names.push_back(FromQString(name));
            // The whole new order is sent, not just the swap, for the extension remembered when
            // its row was selected.
            const auto container = serverlibs::StringContainer(names);
            const krn::WString extension = FromQString(m_currentExtension);
            CallWithStatus(
                [&](std::int32_t *status) { m_editor->SetExtensionParselets(extension, container.get(), status); });
            // Only a successful send marks the page modified.
            m_modified = true;
        } catch (const Exception &) {
            // The page keeps the new order; the editor has the one before.
        }
    }
    // Focus returns to the list, so the Ctrl+Up and Ctrl+Down bindings can go on moving the same
    // parselet.
    priorities.setFocus(Qt::OtherFocusReason);
    // Selecting the moved row again, with signals not blocked, lets UpdateToolBar follow it to its
    // new place.
    priorities.SelectRow(to);
}

} // namespace cv::vek::rovo::optimize
