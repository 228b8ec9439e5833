/*
 * Implements the host-facing service object: a reference-counted IServerDialogs that stores host
 * settings and, for each operation, opens the Sorvik's configuration anew, runs a dialog or
 * question through IServiceUi, and commits through the editor. Each operation clears the last
 * failure first and, on an Exception, records it and rethrows it to the host. The search-area
 * operations return kDone, kDeclined or kNotFound, or the dialog's modal result when it was not
 * OK.
 */
#include "entry/serverdialogs.h"

#include "entry/inputtester.h"
#include "serverlibs/failurereport.h"
#include "serverlibs/serverpaths.h"

#include <cstring>
#include <utility>

namespace cv::vek::rovo {

namespace {

constexpr std::int32_t kHostNeedsPreparation = 3;

// Called in the handler of every operation: the failure passes on to the
// host, its reason stays for sorvikGetLastErrorText.
[[noreturn]] void PassToHost(const Exception &e)
{
    // The bare throw rethrows the exception being handled, so this may only be called from inside
    // a catch handler, as each operation's function-try-block does.
    serverlibs::RecordFailure(FailureKind::Failed, e);
    throw;
}

} // namespace

std::atomic<std::uint32_t> CServerDialogs::s_live{0};

CServerDialogs::CServerDialogs(krn::WString connection, std::uint32_t serverMode, IServiceUi &ui,
                               serverlibs::SorvikOpener open)
    : m_connection(std::move(connection)), m_serverMode(serverMode), m_ui(ui), m_open(std::move(open))
{
    // s_live counts the objects alive in this module and falls again in the destructor;
    // LiveObjects reports it.
    ++s_live;
}

CServerDialogs::~CServerDialogs()
{
    if (m_host)
        m_host->Release();
    --s_live;
}

HRESULT CServerDialogs::QueryInterface(REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    // Only IID_IServerDialogs is answered; any other iid gets a null object and E_NOINTERFACE.
    if (iid == IID_IServerDialogs) {
        *object = static_cast<IServerDialogs *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CServerDialogs::AddRef()
{
    return ULONG(++m_refs);
}

ULONG CServerDialogs::Release()
{
    // The count starts at 1 for the creator; the Release that brings it to 0 deletes the object,
    // whose destructor also releases the host object.
    const std::int32_t left = --m_refs;
    if (left > 0)
        return ULONG(left);
    delete this;
    return 0;
}

void CServerDialogs::SetHelpCallback(SorvikHelpCallback callback, std::uintptr_t context)
{
    m_settings.window.help = {callback, context};
}

void CServerDialogs::SetDialogFont(const LOGFONTW *font)
{
    // A null font leaves the current one in place.
    if (!font)
        return;
    LOGFONTW copy;
    std::memcpy(&copy, font, sizeof(LOGFONTW));
    m_settings.window.font = copy;
}

std::int32_t CServerDialogs::ShowConfigurationDialog()
try {
    ClearLastFailure();
    // A host whose state is kHostNeedsPreparation is prepared before the dialog opens; without a
    // host object the dialog runs as is.
    if (m_host && m_host->GetState() == kHostNeedsPreparation)
        m_host->Prepare();
    return m_ui.RunConfigurationDialog(m_connection, m_settings);
} catch (const Exception &e) {
    PassToHost(e);
}

std::int32_t CServerDialogs::ShowOptimizeDialog()
try {
    ClearLastFailure();
    return m_ui.RunOptimizeDialog(m_connection, m_settings);
} catch (const Exception &e) {
    PassToHost(e);
}

std::int32_t CServerDialogs::AddSearchArea(krn::WString &path, std::int32_t)
try {
    ClearLastFailure();
    WaitCursor preparing(m_ui);
    serverlibs::SorvikConfiguration config = serverlibs::OpenConfiguration(m_open, m_connection);
    // Only the view and editor are needed after opening, and the tester shares them, so the Sorvik
    // reference is dropped at once.
    config.sorvik.Reset();
    // The wait cursor ends before the modal dialog, and a second one, busy, covers only the write
    // and the commit.
    preparing.Restore();

    CServerDialogsInputTester tester(config.view, config.editor);
    SearchAreaDialogData data;
    data.path = path;
    const std::int32_t result = m_ui.RunSearchAreaDialog(data, tester, m_settings);
    // Cancel, or a dialog that could not be created, returns its modal result and nothing is
    // written.
    if (result != kModalOk)
        return result;

    WaitCursor busy(m_ui);
    serverlibs::AddSearchArea(*config.editor, *config.view, serverlibs::WithoutTrailingSeparator(data.path),
                              data.alias, data.clientPath);
    serverlibs::Commit(*config.editor);
    return kDone;
} catch (const Exception &e) {
    PassToHost(e);
}

std::int32_t CServerDialogs::EditSearchArea(krn::WString &path, std::int32_t)
try {
    ClearLastFailure();
    WaitCursor preparing(m_ui);
    serverlibs::SorvikConfiguration config = serverlibs::OpenConfiguration(m_open, m_connection);
    config.sorvik.Reset();
    // kNotFound comes back before any dialog when path is not an existing search area.
    if (!serverlibs::IsSearchArea(*config.view, path))
        return kNotFound;
    const serverlibs::SearchAreaNames names = serverlibs::GetSearchArea(*config.view, path);
    preparing.Restore();

    CServerDialogsInputTester tester(config.view, config.editor);
    SearchAreaDialogData data;
    data.editMode = true;
    data.alias = names.alias;
    data.path = path;
    data.clientPath = names.clientPath;
    const std::int32_t result = m_ui.RunSearchAreaDialog(data, tester, m_settings);
    if (result != kModalOk)
        return result;

    WaitCursor busy(m_ui);
    // The alias and client path read before the dialog identify the area being changed; the new
    // path and alias come from the dialog.
    serverlibs::EditSearchArea(*config.editor, *config.view, path, names.clientPath, names.alias, data.path,
                               data.alias);
    serverlibs::Commit(*config.editor);
    return kDone;
} catch (const Exception &e) {
    PassToHost(e);
}

std::int32_t CServerDialogs::ExcludeFolder(krn::WString &path)
try {
    ClearLastFailure();
    // The question comes before anything is opened, so a declined exclusion touches no server.
    if (!m_ui.ConfirmExcludeFolder(path))
        return kDeclined;
    WaitCursor busy(m_ui);
    const serverlibs::SorvikConfiguration config = serverlibs::OpenConfigurationEditor(m_open, m_connection);
    serverlibs::ExcludeFolder(*config.editor, path);
    serverlibs::Commit(*config.editor);
    return kDone;
} catch (const Exception &e) {
    PassToHost(e);
}

std::int32_t CServerDialogs::RemoveSearchArea(krn::WString &path)
try {
    ClearLastFailure();
    WaitCursor preparing(m_ui);
    serverlibs::SorvikConfiguration config = serverlibs::OpenConfiguration(m_open, m_connection);
    const bool isArea = serverlibs::IsSearchArea(*config.view, path);
    const bool isExcluded = serverlibs::IsExcludedFolder(*config.view, path);
    // Once both answers are read, only the editor is kept for the removal.
    config.view.Reset();
    config.sorvik.Reset();
    preparing.Restore();

    if (!isArea && !isExcluded)
        return kNotFound;
    // An excluded folder goes without a question: removing it adds data to the search.
    if (!isExcluded && !m_ui.ConfirmRemoveSearchArea(path))
        return kDeclined;
    WaitCursor busy(m_ui);
    serverlibs::RemoveFolder(*config.editor, path);
    serverlibs::Commit(*config.editor);
    return kDone;
} catch (const Exception &e) {
    PassToHost(e);
}

void CServerDialogs::SetWaitFlag(std::int32_t flag)
{
    m_settings.waitFlag = flag;
}

std::int32_t CServerDialogs::ShowResetDialog()
try {
    ClearLastFailure();
    const krn::RefPtr<cv::rovo::ISorvik> sorvik = m_open(m_connection);
    // A null Sorvik from the opener is reported to the user and counts as a cancelled dialog.
    if (!sorvik) {
        m_ui.ReportUnknownError();
        return kModalCancel;
    }
    return m_ui.RunResetDialog(*sorvik, m_settings);
} catch (const Exception &e) {
    PassToHost(e);
}

void CServerDialogs::SetHostObject(IServerDialogsHost *host)
{
    // The new reference first: the host may hand in the object already stored.
    if (host)
        host->AddRef();
    if (m_host)
        m_host->Release();
    m_host = host;
}

std::int32_t CServerDialogs::AddSearchAreaEx(krn::WString &path, std::int32_t ignored)
{
    return AddSearchArea(path, ignored);
}

std::int32_t CServerDialogs::EditSearchAreaEx(krn::WString &path, std::int32_t ignored)
{
    return EditSearchArea(path, ignored);
}

void CServerDialogs::SetReserved(std::int32_t value)
{
    m_reserved = value;
}

void CServerDialogs::SetServerMode(std::uint32_t mode)
{
    // Only modes 0, 1, 2 and 4 are taken; any other value keeps the previous mode.
    if (mode == 0 || mode == 1 || mode == 2 || mode == 4)
        m_serverMode = mode;
}

std::int32_t CServerDialogs::GetInterfaceRevision()
{
    return 2;
}

} // namespace cv::vek::rovo
