/*
 * Implements the reset dialog: four check boxes bound to m_choices, kept consistent with one
 * another as the user clicks, and an apply step that performs the largest chosen reset after
 * asking. OnInitDialog asks the running server's index manager for its version once, to decide
 * whether the two per-file boxes can be used; ResetFiles asks again at apply time. Each server
 * call goes through CallWithStatus under a wait cursor. DataExchange copies between boxes and
 * m_choices in both directions and is called around every change, so m_choices is always what the
 * boxes show.
 */
#include "configdialog/resetsorvikdlg.h"

#include "entry/errors/statuscall.h"
#include "resources/messages.h"
#include "resources/templates/resetsorvik.h"
#include "serverlibs/failurereport.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/imageset.h"
#include "sharedsource/waitcursor.h"

#include <QCheckBox>

namespace cv::vek::rovo::configdialog {

namespace {

using resources::LoadString;
using resources::Str;
using sharedsource::MessageResult;

// The first version whose servers reset single files.
constexpr double kFilesResetVersion = 2.01;

// Comparing against 2.01 minus a small margin lets a version that reads back as 2.0099999999 still
// count, while 2.0 stays below.
bool ResetsFiles(double version)
{
    // Versions are decimal fractions; 2.01 itself must count.
    return version >= kFilesResetVersion - 1e-9;
}

} // namespace

// The dialog shares ownership of sorvik through RefPtr; a null sorvik leaves m_sorvik empty, which
// OnApply reports as an unknown error.
CResetSorvikDlg::CResetSorvikDlg(cv::rovo::ISorvik *sorvik, QWidget *parent)
    : ToBaseDlg(resources::kResetSorvikTemplate, parent), m_sorvik(krn::RefPtr<cv::rovo::ISorvik>::Share(sorvik))
{
    SetHelpTopic(kHelpTopic);
}

bool CResetSorvikDlg::OnInitDialog()
{
    ToBaseDlg::OnInitDialog();
    // Fixes the dialog at the size its template gave it.
    setFixedSize(size());
    setWindowIcon(sharedsource::LoadImage(QStringLiteral("application"), *this));
    using namespace resources;
    // QCheckBox::clicked fires only on user clicks, not on setChecked, so DataExchange(false)
    // inside OnBoxClicked does not call OnBoxClicked again.
    for (int id : {IDC_RESET_INDEX_AND_CONFIGURATION, IDC_RESET_INDEX, IDC_RESET_TIMEOUT_FILES, IDC_RESET_FAILED_FILES})
        connect(&sharedsource::GetControl<QCheckBox>(this, id), &QCheckBox::clicked, this,
                [this, id](bool ticked) { OnBoxClicked(id, ticked); });

    // Without a Sorvik, or when the index manager or its version cannot be had,
    // m_filesResetSupported stays false.
    if (m_sorvik) {
        try {
            sharedsource::CWaitCursor busy;
            if (const auto server = serverlibs::GetIndexManager(*m_sorvik))
                m_filesResetSupported =
                    ResetsFiles(CallWithStatus([&](std::int32_t *status) { return server->GetVersion(status); }));
        } catch (const Exception &) {
            // Without a version the server is taken for one that cannot reset files.
        }
    }
    // The two per-file boxes are disabled and cleared before the first DataExchange(false), so
    // they show unticked instead of the defaults in Choices.
    if (!m_filesResetSupported) {
        for (int id : {IDC_RESET_TIMEOUT_FILES, IDC_RESET_FAILED_FILES})
            sharedsource::GetControl<QCheckBox>(this, id).setEnabled(false);
        m_choices.timeoutFiles = false;
        m_choices.failedFiles = false;
    }
    DataExchange(false);
    return true;
}

bool CResetSorvikDlg::DataExchange(bool save)
{
    using namespace resources;
    // Pairs each box with the field it mirrors; save true reads the boxes into m_choices, false
    // writes m_choices to the boxes.
    const std::pair<int, bool *> boxes[] = {{IDC_RESET_INDEX_AND_CONFIGURATION, &m_choices.indexAndConfiguration},
                                            {IDC_RESET_INDEX, &m_choices.index},
                                            {IDC_RESET_TIMEOUT_FILES, &m_choices.timeoutFiles},
                                            {IDC_RESET_FAILED_FILES, &m_choices.failedFiles}};
    for (const auto &[id, flag] : boxes) {
        auto &box = sharedsource::GetControl<QCheckBox>(this, id);
        if (save)
            *flag = box.isChecked();
        else
            box.setChecked(*flag);
    }
    return true;
}

// A larger choice takes the smaller ones with it, and a smaller one cleared
// takes the larger ones away; never the other way round.
void CResetSorvikDlg::OnBoxClicked(int id, bool ticked)
{
    // Reads every box first, so m_choices already holds the clicked box's new state. Example with
    // file resets supported: ticking Index also ticks both file boxes; unticking Failed Files then
    // clears Index and Index And Configuration, leaving Timeout Files ticked. The final
    // DataExchange(false) shows the result.
    DataExchange(true);
    using namespace resources;
    if (id == IDC_RESET_INDEX_AND_CONFIGURATION && ticked) {
        m_choices.index = true;
        // Without support the file boxes stay disabled and unticked, so they are not set here.
        if (m_filesResetSupported)
            m_choices.timeoutFiles = m_choices.failedFiles = true;
    } else if (id == IDC_RESET_INDEX) {
        if (ticked && m_filesResetSupported)
            m_choices.timeoutFiles = m_choices.failedFiles = true;
        if (!ticked)
            m_choices.indexAndConfiguration = false;
    } else if ((id == IDC_RESET_TIMEOUT_FILES || id == IDC_RESET_FAILED_FILES) && !ticked) {
        m_choices.index = false;
        m_choices.indexAndConfiguration = false;
    }
    DataExchange(false);
}

// Only one reset runs, the largest chosen: index and configuration before index, index before
// files. With nothing chosen it closes without asking. An exception from any reset, including the
// version query in ResetFiles, is recorded and reported, and true closes the dialog.
bool CResetSorvikDlg::OnApply(std::uintptr_t)
{
    if (!m_sorvik) {
        Ask(resources::ServerError(LoadString(Str::UnknownError)));
        return true;
    }
    try {
        if (m_choices.indexAndConfiguration)
            return ResetSorvik(cv::rovo::kResetIndexAndConfiguration, Str::ResetConfigurationQuestion);
        if (m_choices.index)
            return ResetSorvik(cv::rovo::kResetIndex, Str::ResetIndexQuestion);
        if (m_choices.timeoutFiles || m_choices.failedFiles)
            return ResetFiles();
    } catch (const Exception &e) {
        serverlibs::RecordFailure(FailureKind::Failed, e);
        Ask(resources::ServerError(LoadString(Str::ResetError)));
    }
    return true;
}

// Declining the question returns false, so the dialog stays open and nothing is reset.
bool CResetSorvikDlg::ResetSorvik(std::int32_t mode, Str question)
{
    if (Ask(resources::WarningQuestion(LoadString(question))) != MessageResult::Ok)
        return false;
    sharedsource::CWaitCursor busy;
    CallWithStatus([&](std::int32_t *status) { m_sorvik->ResetSorvik(mode, 0, status); });
    return true;
}

// Asks the server again rather than relying on m_filesResetSupported, since the server may have
// stopped or changed since OnInitDialog.
bool CResetSorvikDlg::ResetFiles()
{
    krn::RefPtr<cv::rovo::IIndexManager> server;
    try {
        sharedsource::CWaitCursor busy;
        server = serverlibs::GetIndexManager(*m_sorvik);
    } catch (const Exception &) {
        // A server that cannot be asked is no running server.
    }
    // A null result and a failed call both end here with the needs-running-server message.
    if (!server) {
        Ask(resources::ServerError(LoadString(Str::FilesResetNeedsRunningSorvik)));
        return false;
    }
    // Unlike the lookup above, a failed GetVersion here is not caught and reaches OnApply's
    // handler.
    const double version = [&] {
        sharedsource::CWaitCursor busy;
        return CallWithStatus([&](std::int32_t *status) { return server->GetVersion(status); });
    }();
    if (!ResetsFiles(version)) {
        Ask(resources::ServerError(LoadString(Str::FilesResetNeedsNewerSorvik)));
        return false;
    }
    if (Ask(resources::WarningQuestion(LoadString(Str::ResetFilesQuestion))) != MessageResult::Ok)
        return false;
    sharedsource::CWaitCursor busy;
    // Timeout files are reset before failed files; if the first call throws, the second is not
    // made.
    if (m_choices.timeoutFiles)
        CallWithStatus([&](std::int32_t *status) { server->ResetTimeoutFiles(status); });
    if (m_choices.failedFiles)
        CallWithStatus([&](std::int32_t *status) { server->ResetFailedFiles(status); });
    return true;
}

} // namespace cv::vek::rovo::configdialog
