/*
 * Implements the base Advanced page for the browse time-out. Reload reads both time-outs from the
 * view, SavePage writes a changed browse time-out through the editor, and AfterCommit passes it to
 * a running server. m_loadedBrowse keeps the value shown at load, and both SavePage and
 * AfterCommit compare against it, so an unchanged value is not sent.
 */
#include "pages/advanceddlg.h"

#include "entry/errors/statuscall.h"
#include "resources/templates/advanced.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/spinedit.h"
#include "sharedsource/waitcursor.h"

namespace pages {

using cv::vek::CallWithStatus;
using resources::Str;

CAdvancedDlg::CAdvancedDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                           cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent)
    : CPropertyPage(resources::kAdvancedTemplate, parent), m_view(std::move(view)), m_editor(std::move(editor))
{
    using namespace resources;
    AddConstraint(IDC_BROWSE_TIMEOUT_LABEL, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_TIMEOUTS_GROUP, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_BROWSE_TIMEOUT, NSFlexMoveRight, NSFlexVerticallyFixed);
}

sharedsource::ToSpinEdit &CAdvancedDlg::SpinEdit(int id) const
{
    return sharedsource::GetControl<sharedsource::ToSpinEdit>(this, id);
}

bool CAdvancedDlg::OnInitDialog()
{
    SpinEdit(resources::IDC_BROWSE_TIMEOUT).SetRange(kMinTimeout, kMaxTimeout);
    CPropertyPage::OnInitDialog();
    return true;
}

std::int32_t CAdvancedDlg::Reload()
{
    // A reload forgets what an earlier save recorded.
    m_changed = false;
    std::int32_t result = 0;
    if (m_view) {
        try {
            sharedsource::CWaitCursor busy;
            CallWithStatus(
                [&](std::int32_t *status) { m_view->GetTimeouts(&m_timeouts.browse, &m_timeouts.query, status); });
        } catch (const cv::vek::Exception &) {
            // A failed read is reported only through the result; the page still shows the browse
            // value held from before, or the default when that is 0.
            result = kLoadFailed;
        }
    }
    // Example: a stored 0 shows as 5, and because m_loadedBrowse is also set to 5, an untouched
    // field is not written back.
    m_loadedBrowse = m_browse = m_timeouts.browse ? m_timeouts.browse : kDefaultBrowseTimeout;
    DataExchange(false);
    return result;
}

bool CAdvancedDlg::DataExchange(bool save)
{
    sharedsource::ToSpinEdit &browse = SpinEdit(resources::IDC_BROWSE_TIMEOUT);
    // An empty m_browse leaves the spin box as it is.
    if (save)
        m_browse = browse.Value();
    else if (m_browse)
        browse.SetValue(*m_browse);
    return true;
}

bool CAdvancedDlg::CanLeavePage()
{
    DataExchange(true);
    // Leaving the page is refused, with a message, while the value lies outside 3 to 9999.
    if (InRange(m_browse, kMinTimeout, kMaxTimeout))
        return true;
    Ask(RangeError(Str::EnterIntegerBetween, kMinTimeout, kMaxTimeout));
    return false;
}

void CAdvancedDlg::RecordCall(const std::function<void(cv::rovo::IConfigurationEditor &, std::int32_t *)> &call)
{
    sharedsource::CWaitCursor busy;
    CallWithStatus([&](std::int32_t *status) { call(*m_editor, status); });
}

bool CAdvancedDlg::SavePage()
{
    if (!m_editor)
        return false;
    DataExchange(true);
    // Unchanged: no call is made, and the result says whether anything was recorded since the last
    // reload.
    if (m_browse == m_loadedBrowse)
        return m_changed;
    if (!InRange(m_browse, kMinTimeout, kMaxTimeout)) {
        Ask(RangeError(Str::TimeoutsBetween, kMinTimeout, kMaxTimeout));
        // The user has already been told; the throw stops the save.
        throw cv::vek::com::errInputRejected;
    }
    // The server keeps its old time-out when it refuses this one; the page
    // goes on with the other values.
    try {
        Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
            editor.SetBrowseTimeout(*m_browse, status);
        });
        m_changed = true;
    } catch (const cv::vek::Exception &) {
    }
    return m_changed;
}

cv::krn::RefPtr<cv::rovo::IIndexManager> CAdvancedDlg::RunningServer(cv::rovo::ISorvik &sorvik)
{
    sharedsource::CWaitCursor busy;
    return cv::vek::rovo::serverlibs::GetIndexManager(sorvik);
}

void CAdvancedDlg::SetServiceTimeout(cv::rovo::IIndexManager &server, std::int32_t kind, std::uint32_t seconds)
{
    sharedsource::CWaitCursor busy;
    // The server takes milliseconds, so 30 seconds goes out as 30000.
    CallWithStatus([&](std::int32_t *status) { server.SetServiceTimeout(kind, seconds * 1000, status); });
}

void CAdvancedDlg::AfterCommit(cv::rovo::ISorvik *sorvik)
{
    // Nothing to do without a Sorvik, or for an unchanged or empty value; no running server is not
    // an error either.
    if (!sorvik || m_browse == m_loadedBrowse || !m_browse)
        return;
    if (const auto server = RunningServer(*sorvik))
        SetServiceTimeout(*server, cv::rovo::kBrowseTimeout, *m_browse);
}

} // namespace pages
