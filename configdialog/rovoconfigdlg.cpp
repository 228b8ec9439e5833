/*
 * Implements the properties dialog: the constructor opens the Sorvik and its configuration view
 * and editor, OnInitDialog builds one tab page per slot through the page factory, and accept saves
 * the pages, commits and follows the server. m_pages holds the pages by slot index, and SlotAt
 * maps a tab index back to a slot for help topics and tab-leave checks. When the Sorvik, view or
 * editor is missing, or any page fails to load, EnterErrorMode shows the error panel instead, and
 * OK then closes without saving. The failure cause comes either from the exception caught on
 * opening or from the library failure counter sampled in the constructor.
 */
#include "configdialog/rovoconfigdlg.h"

#include "optimize/sorvikdialogframe.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates/sorvikproperties.h"
#include "serverlibs/failurereport.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/errorpanel.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/vekexception.h"

#include <QPushButton>

namespace cv::vek::rovo::configdialog {

namespace {

using resources::FormatString;
using resources::LoadString;
using resources::Str;

// Advanced and any value not listed share the Advanced title.
Str TitleOf(PageSlot slot)
{
    switch (slot) {
    case PageSlot::SearchAreas:
        return Str::SearchAreasTab;
    case PageSlot::Parselets:
        return Str::ParseletsTab;
    case PageSlot::FileExtensions:
        return Str::FileExtensionsTab;
    case PageSlot::Indexer:
        return Str::IndexerTab;
    case PageSlot::Advanced:
        break;
    }
    return Str::AdvancedTab;
}

// Slots index m_pages by their enum value, so the values must run from zero and stay below
// std::size(kPageSlots).
std::size_t IndexOf(PageSlot slot)
{
    return std::size_t(slot);
}

} // namespace

CROVOConfigDlg::CROVOConfigDlg(const krn::WString &connection, std::int32_t waitFlag, QWidget *parent,
                               const IPropertyPageFactory &pages, serverlibs::SorvikOpener open)
    : ToBaseDlg(resources::kSorvikPropertiesTemplate, parent),
      m_pageFactory(pages),
      m_waitFlag(waitFlag),
      m_libraryFailuresBefore(LastLibraryFailure().serial)
{
    using namespace resources;
    AddConstraint(IDC_PROPERTY_TABS, NSFlexExpandRight, NSFlexExpandDown, true);
    AddConstraint(IDC_IMPORT, NSFlexMoveRight, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_EXPORT, NSFlexMoveRight, NSFlexVerticallyFixed, true);
    AddStandardButtonConstraints(true);
    AddConstraint(IDC_CONFIG_ERROR_TEXT, NSFlexExpandRight, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_CONFIG_ERROR_CAUSE, NSFlexExpandRight, NSFlexVerticallyFixed, true);
    AddConstraint(IDC_CONFIG_ERROR_ICON, NSFlexHorizontallyFixed, NSFlexVerticallyFixed, true);

    // Whatever cannot be had stays absent; the dialog then shows its error panel.
    try {
        // A null Sorvik throws nothing and leaves the cause empty; NoteErrorCause supplies a
        // generic text for it later.
        m_sorvik = open(connection);
        if (m_sorvik) {
            m_view = serverlibs::GetConfigurationView(*m_sorvik);
            m_editor = serverlibs::GetConfigurationEditor(*m_sorvik);
        }
    } catch (const Exception &e) {
        m_errorCause = serverlibs::DescribeFailure(e);
        m_errorCode = e.Code();
    }
}

CROVOConfigDlg::~CROVOConfigDlg()
{
    // Pages are destroyed in this fixed order, and before the Sorvik, editor and view references
    // are released in the order below.
    for (PageSlot slot :
         {PageSlot::Indexer, PageSlot::Advanced, PageSlot::SearchAreas, PageSlot::Parselets, PageSlot::FileExtensions})
        m_pages[IndexOf(slot)].reset();
    m_sorvik.Reset();
    m_editor.Reset();
    m_view.Reset();
}

QWidget *CROVOConfigDlg::CreateCustomControl(const sharedsource::ControlTemplate &control)
{
    // The template's tab control is replaced by the member m_tabs; no other control is custom.
    return control.id == resources::IDC_PROPERTY_TABS ? &m_tabs : nullptr;
}

pages::CPropertyPage *CROVOConfigDlg::Page(PageSlot slot) const
{
    return m_pages[IndexOf(slot)].get();
}

bool CROVOConfigDlg::OnInitDialog()
{
    ToBaseDlg::OnInitDialog();
    connect(&sharedsource::GetControl<QPushButton>(this, resources::IDC_IMPORT), &QPushButton::clicked, this,
            &CROVOConfigDlg::OnImport);
    connect(&sharedsource::GetControl<QPushButton>(this, resources::IDC_EXPORT), &QPushButton::clicked, this,
            &CROVOConfigDlg::OnExport);
    // The tab control asks CanLeave before switching away from a page.
    m_tabs.SetLeaveCheck([this](int index) { return CanLeave(index); });
    optimize::ShowModuleIcon(*this, m_waitFlag);
    try {
        // DisplayName may throw; the catch below keeps the dialog open with what was built so far.
        setWindowTitle(FormatString(Str::ConfigureTitle, optimize::DisplayName(m_sorvik.get())));
        if (!m_view || !m_editor || !m_sorvik) {
            EnterErrorMode();
            return true;
        }
        AddPages();
    } catch (const Exception &) {
        // The dialog stays open with what was built.
    }
    return true;
}

void CROVOConfigDlg::AddPages()
{
    // Only the Advanced page is given an index manager; it is fetched just before that page and
    // reset after every Create, so no other page gets one.
    PageServices services{m_view, m_editor, {}};
    for (PageSlot slot : kPageSlots) {
        if (slot == PageSlot::Advanced) {
            // No running server is no reason to go without the page.
            try {
                services.indexManager = serverlibs::GetIndexManager(*m_sorvik);
            } catch (const Exception &) {
            }
        }
        std::unique_ptr<pages::CPropertyPage> page = m_pageFactory.Create(slot, services, &m_tabs);
        services.indexManager.Reset();
        if (!page)
            continue;
        // A page not created, or one the tab control refused (negative index), is dropped and its
        // slot stays empty, so Page returns nullptr for it.
        if (sharedsource::AddTabPage(m_tabs, *page, LoadString(TitleOf(slot))) < 0)
            continue;
        m_pages[IndexOf(slot)] = std::move(page);
        if (slot == PageSlot::FileExtensions) {
            // The link is made only if Parselets was added before FileExtensions; dynamic_cast
            // gives nullptr when the page does not implement IFileExtensionsPage.
            if (pages::CPropertyPage *parselets = Page(PageSlot::Parselets))
                parselets->SetFileExtensionsPage(dynamic_cast<pages::IFileExtensionsPage *>(Page(slot)));
        }
    }
    // One page that failed to load puts the whole dialog in error mode, even though its tabs have
    // been added.
    for (const auto &page : m_pages) {
        if (page && page->LoadFailed()) {
            EnterErrorMode();
            return;
        }
    }
}

// The failure that kept the configuration from being read: the one of
// opening, else the last one a library reported while the pages loaded.
void CROVOConfigDlg::NoteErrorCause()
{
    const LibraryFailure &library = LastLibraryFailure();
    if (m_errorCause.empty() && library.serial != m_libraryFailuresBefore) {
        m_errorCode = library.status;
        m_errorCause = serverlibs::DescribeFailure(Exception(library.status, {}));
    }
    // Reached when opening returned no object without throwing and no new library failure was
    // noted; the code then stays 0.
    if (m_errorCause.empty())
        m_errorCause = u"the server API library has no Sorvik object, configuration view or editor for this connection";
    serverlibs::RecordFailure(FailureKind::ErrorMode, m_errorCode, m_errorCause);
}

void CROVOConfigDlg::EnterErrorMode()
{
    using namespace resources;
    m_errorMode = true;
    NoteErrorCause();
    QString cause = QString::fromStdU16String(m_errorCause);
    // Raises only the first letter, e.g. "the server API library..." becomes "The server API
    // library...".
    if (!cause.isEmpty())
        cause[0] = cause[0].toUpper();
    sharedsource::ShowErrorPanel(*this,
                                 {IDC_CONFIG_ERROR_TEXT,
                                  IDC_CONFIG_ERROR_CAUSE,
                                  IDC_CONFIG_ERROR_ICON,
                                  {IDC_PROPERTY_TABS, IDC_IMPORT, IDC_EXPORT}},
                                 cause);
}

std::u16string CROVOConfigDlg::HelpTopicOf(PageSlot slot)
{
    switch (slot) {
    case PageSlot::SearchAreas:
        return u"ROAM_SEARCH_CONFIGURE_SEARCHAREAS_DIALOG";
    case PageSlot::Parselets:
        return u"ROAM_SEARCH_PLUGIN_OVERVIEW_DIALOG";
    case PageSlot::FileExtensions:
        return u"ROAM_SEARCH_FILEFILTERS_DIALOG";
    case PageSlot::Indexer:
        return u"ROAM_SEARCH_CRAWLER_DIALOG";
    case PageSlot::Advanced:
        break;
    }
    return u"ROAM_SEARCH_ADV_SORVIK_SETTINGS_DIALOG";
}

// QTabWidget::widget gives nullptr for an index out of range, and then no slot matches.
PageSlot CROVOConfigDlg::SlotAt(int index) const
{
    const QWidget *shown = m_tabs.widget(index);
    for (PageSlot slot : kPageSlots) {
        if (shown && Page(slot) == shown)
            return slot;
    }
    // PageSlot(-1) marks no page; HelpTopic and CanLeave check its index against the slot count
    // before using it.
    return PageSlot(-1);
}

std::u16string CROVOConfigDlg::HelpTopic() const
{
    if (m_errorMode)
        return optimize::kErrorHelpTopic;
    const PageSlot slot = SlotAt(m_tabs.currentIndex());
    return IndexOf(slot) < std::size(kPageSlots) ? HelpTopicOf(slot) : std::u16string();
}

bool CROVOConfigDlg::CanLeave(int index)
{
    const PageSlot slot = SlotAt(index);
    // A tab that is no known page may always be left; otherwise SlotAt matched it to a page, so
    // Page(slot) is not null.
    return IndexOf(slot) >= std::size(kPageSlots) || Page(slot)->CanLeavePage();
}

// In error mode OK only closes. A page's rejected input returns before done, keeping the dialog
// open; a general failure is recorded and reported, but the dialog still closes and follows the
// server.
void CROVOConfigDlg::accept()
{
    if (!m_errorMode) {
        try {
            SaveAndCommit();
        } catch (const com::cErrCode &code) {
            if (code == com::errInputRejected)
                return; // the page told the user; its values stay for correcting
        } catch (const Exception &e) {
            serverlibs::RecordFailure(FailureKind::Failed, e);
            Ask(resources::ServerError(e, Str::ConfigurationWriteError));
        }
    }
    done(sharedsource::kResultOk);
    FollowTheServer();
}

void CROVOConfigDlg::SaveAndCommit()
{
    // Every page that exists saves, in this order, even after one reported changes.
    bool changed = false;
    // SavePage is called before the || so a change found earlier never skips a later page's save.
    for (PageSlot slot : {PageSlot::SearchAreas, PageSlot::Indexer, PageSlot::Advanced, PageSlot::Parselets}) {
        if (pages::CPropertyPage *page = Page(slot))
            changed = page->SavePage() || changed;
    }
    // The File Extensions page is only asked whether it was modified; it is not saved here.
    if (pages::CPropertyPage *extensions = Page(PageSlot::FileExtensions))
        changed = extensions->IsModified() || changed;
    if (changed || m_imported) {
        sharedsource::CWaitCursor busy;
        serverlibs::Commit(*m_editor);
    }
    // The Advanced page hears of the commit even when nothing was committed.
    if (pages::CPropertyPage *advanced = Page(PageSlot::Advanced))
        advanced->AfterCommit(m_sorvik.get());
}

void CROVOConfigDlg::FollowTheServer()
{
    // A zero waitFlag means there is no wait window to show.
    if (!m_sorvik || m_waitFlag == 0)
        return;
    krn::RefPtr<cv::rovo::IIndexManager> indexManager;
    try {
        indexManager = serverlibs::GetIndexManager(*m_sorvik);
    } catch (const Exception &) {
    }
    optimize::FollowTheServer(std::move(indexManager), m_waitFlag, LoadString(Str::ConfiguringSorvik), *this);
}

} // namespace cv::vek::rovo::configdialog
