/*
 * Extends the advanced page with a search query time-out and the index location. Reload takes the
 * base page's timeouts and reads the index path from the view. DataExchange lets the base page run
 * first, then handles the time-out's spin edit and shows the location. The location changes only
 * through Browse, after a warning, a length check and a free-space check. SavePage writes what
 * differs from the loaded values, and AfterCommit passes a changed time-out to a running server.
 */
#include "pages/myskadvanceddlg.h"

#include "entry/errors/statuscall.h"
#include "pages/foldersize.h"
#include "resources/templates/advanced.h"
#include "serverlibs/serverpaths.h"
#include "sharedsource/spinedit.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/wstringqt.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace pages {

using cv::vek::CallWithStatus;
using cv::vek::rovo::serverlibs::SamePath;
using cv::vek::rovo::serverlibs::WithoutTrailingSeparator;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::GetControl;

CMySKAdvancedDlg::CMySKAdvancedDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                                   cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent)
    : CAdvancedDlg(std::move(view), std::move(editor), parent), m_freeSpace(&AvailableBytes)
{
    using namespace resources;
    AddConstraint(IDC_QUERY_TIMEOUT_LABEL, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_INDEX_LOCATION, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_INDEX_LOCATION_LABEL, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_QUERY_TIMEOUT, NSFlexMoveRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_INDEX_LOCATION_BROWSE, NSFlexMoveRight, NSFlexVerticallyFixed);
}

bool CMySKAdvancedDlg::OnInitDialog()
{
    SpinEdit(resources::IDC_QUERY_TIMEOUT).SetRange(kMinTimeout, kMaxTimeout);
    connect(&GetControl<QAbstractButton>(this, resources::IDC_INDEX_LOCATION_BROWSE), &QAbstractButton::clicked,
            this, &CMySKAdvancedDlg::OnChooseIndexLocation);
    CAdvancedDlg::OnInitDialog();
    return true;
}

std::int32_t CMySKAdvancedDlg::Reload()
{
    std::int32_t result = CAdvancedDlg::Reload();
    const std::uint32_t query = LoadedTimeouts().query;
    // A stored query time-out of 0 becomes kDefaultQueryTimeout in both copies, so keeping the
    // default writes nothing.
    m_loadedQuery = m_query = query ? query : kDefaultQueryTimeout;
    m_loadedLocation.clear();
    if (View()) {
        try {
            sharedsource::CWaitCursor busy;
            cv::krn::WString path;
            CallWithStatus([&](std::int32_t *status) { View()->GetIndexPath(&path, status); });
            m_loadedLocation = cv::krn::ToQString(path);
        } catch (const cv::vek::Exception &) {
            // On failure the location stays empty and the result reports the failed load.
            result = kLoadFailed;
        }
    }
    m_location = m_loadedLocation;
    DataExchange(false);
    return result;
}

bool CMySKAdvancedDlg::DataExchange(bool save)
{
    CAdvancedDlg::DataExchange(save);
    sharedsource::ToSpinEdit &query = SpinEdit(resources::IDC_QUERY_TIMEOUT);
    if (save) {
        m_query = query.Value();
        return true;
    }
    // An empty time-out leaves the spin edit as it was; the location field is only shown, never
    // read back.
    if (m_query)
        query.SetValue(*m_query);
    GetControl<QLineEdit>(this, resources::IDC_INDEX_LOCATION).setText(m_location);
    return true;
}

bool CMySKAdvancedDlg::CanLeavePage()
{
    if (!CAdvancedDlg::CanLeavePage())
        return false;
    if (InRange(m_query, kMinTimeout, kMaxTimeout))
        return true;
    Ask(RangeError(Str::EnterIntegerBetween, kMinTimeout, kMaxTimeout));
    return false;
}

bool CMySKAdvancedDlg::SavePage()
{
    if (!Editor())
        return false;
    CAdvancedDlg::SavePage();
    // This platform's folders differ by case; one trailing separator is no difference.
    const QString location = WithoutTrailingSeparator(m_location);
    // "/idx/" and "/idx" count as the same, so nothing is written; a real change stores and shows
    // the form without the separator.
    if (!SamePath(location, WithoutTrailingSeparator(m_loadedLocation))) {
        m_location = location;
        DataExchange(false);
        Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
            editor.SetIndexPath(cv::krn::FromQString(location), status);
        });
        m_changed = true;
    }
    if (m_query != m_loadedQuery) {
        // A changed location has already been written when an out-of-range time-out is refused
        // here.
        if (!InRange(m_query, kMinTimeout, kMaxTimeout)) {
            Ask(RangeError(Str::EnterIntegerBetween, kMinTimeout, kMaxTimeout));
            throw cv::vek::com::errInputRejected;
        }
        Record([&](cv::rovo::IConfigurationEditor &editor, std::int32_t *status) {
            editor.SetSearchQueryTimeout(*m_query, status);
        });
        m_changed = true;
    }
    return m_changed;
}

void CMySKAdvancedDlg::AfterCommit(cv::rovo::ISorvik *sorvik)
{
    CAdvancedDlg::AfterCommit(sorvik);
    // Only a changed, non-empty time-out is passed on, and only when RunningServer finds a server.
    if (!sorvik || m_query == m_loadedQuery || !m_query)
        return;
    if (const auto server = RunningServer(*sorvik))
        SetServiceTimeout(*server, cv::rovo::kQueryTimeout, *m_query);
}

void CMySKAdvancedDlg::OnChooseIndexLocation()
{
    // Reads the controls first so the typed time-out survives the DataExchange(false) at the end.
    DataExchange(true);
    if (Ask(resources::WarningQuestion(LoadString(Str::MoveIndexQuestion))) != sharedsource::MessageResult::Ok)
        return;
    const std::optional<QString> chosen =
        Prompts().BrowseForFolder(this, {LoadString(Str::SelectRepositoryPath), QString(), m_location});
    if (!chosen)
        return;
    // The length is counted in the QString's UTF-16 code units.
    if (chosen->size() > kMaxIndexPathLength) {
        Ask(resources::ServerError(FormatString(Str::IndexPathTooLong, QString::number(kMaxIndexPathLength))));
        return;
    }
    if (HasRoomForTheIndex(*chosen))
        m_location = *chosen;
    DataExchange(false);
}

// The index as it is now, where the server keeps it, and 20 MB more must
// fit on folder's volume.
bool CMySKAdvancedDlg::HasRoomForTheIndex(const QString &folder)
{
    sharedsource::CWaitCursor busy;
    // Measures the loaded location, not the chosen one: an index of 300 MB needs 320 MB, so more
    // than 335544320 bytes must be free; in GB the 20 MB adds nothing.
    const StorageSize required = RequiredSpace(MeasureFolder(m_loadedLocation));
    const std::optional<std::uint64_t> free = m_freeSpace(folder);
    busy.Restore();
    // Unknown free space refuses the folder too, and exactly the required amount is not enough.
    if (free && double(*free) > required.Bytes())
        return true;
    Ask(resources::ServerError(FormatString(Str::NotEnoughDiskSpace, {FormatStorageSize(required), folder})));
    return false;
}

} // namespace pages
