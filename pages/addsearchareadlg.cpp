/*
 * Implements the dialog that adds or edits a search area. The constructor normalises the two
 * paths, and OnInitDialog fills the fields through DataExchange. OnApply checks the values in
 * order and stops at the first refusal: a non-empty path, the file-system check in
 * ConfirmLocation, the server's policy through IInputTester::CheckPathAllowed, a unique name, and,
 * only when adding, the overlap with other search areas. The accessors read after OK strip one
 * trailing separator again.
 */
#include "pages/addsearchareadlg.h"

#include "pages/defaultareaname.h"
#include "pages/pathprobe.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates/addsearcharea.h"
#include "serverlibs/serverpaths.h"
#include "sharedsource/imageset.h"
#include "sorvik/wstringqt.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace pages {

using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::MessageButtons;
using sharedsource::MessageIcon;
using sharedsource::MessageResult;

namespace {

using cv::vek::rovo::serverlibs::WithoutTrailingSeparator;

// A folder without any separator is a bare drive ("D:"), which means its root.
QString WithRootSeparator(const QString &path)
{
    // Example: "D:" becomes "D:\", while "D:\data" and an empty path stay as they are.
    const bool holdsSeparator = path.contains(u'\\') || path.contains(u'/');
    return path.isEmpty() || holdsSeparator ? path : path + u'\\';
}

} // namespace

CAddSearchAreaDlg::CAddSearchAreaDlg(const QString &name, const QString &serverPath, const QString &path,
                                     IInputTester &tester, bool editMode, QWidget *parent)
    : ToBaseDlg(resources::kAddSearchAreaTemplate, parent),
      m_name(name),
      m_initialName(name),
      m_path(path),
      m_serverPath(WithRootSeparator(serverPath)),
      m_editMode(editMode),
      m_tester(tester),
      m_inspector(&FileSystemInspector())
{
    // With no client path given, the server path serves as the starting folder; otherwise a bare
    // drive in the given path gets its root separator.
    if (m_path.isEmpty() && !m_serverPath.isEmpty())
        m_path = m_serverPath;
    else
        m_path = WithRootSeparator(m_path);

    using namespace resources;
    // The labels stay fixed, the two edits widen with the dialog, and Browse moves along its right
    // edge.
    AddConstraint(IDC_ALIAS_LABEL, NSFlexHorizontallyFixed, NSFlexVerticallyFixed);
    AddConstraint(IDC_PATH_LABEL, NSFlexHorizontallyFixed, NSFlexVerticallyFixed);
    AddConstraint(IDC_ALIAS, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_PATH, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_BROWSE, NSFlexMoveRight, NSFlexVerticallyFixed);
    AddStandardButtonConstraints();
}

std::u16string CAddSearchAreaDlg::HelpTopic() const
{
    return m_editMode ? kEditHelpTopic : kAddHelpTopic;
}

QLineEdit &CAddSearchAreaDlg::NameEdit() const
{
    return sharedsource::GetControl<QLineEdit>(this, resources::IDC_ALIAS);
}

QLineEdit &CAddSearchAreaDlg::PathEdit() const
{
    return sharedsource::GetControl<QLineEdit>(this, resources::IDC_PATH);
}

bool CAddSearchAreaDlg::OnInitDialog()
{
    ToBaseDlg::OnInitDialog();
    setWindowIcon(sharedsource::LoadImage(QStringLiteral("searcharea"), *this));
    auto &browse = sharedsource::GetControl<QAbstractButton>(this, resources::IDC_BROWSE);
    connect(&browse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    // A blank name is filled from the path at start, so the name field does not open empty when a
    // path is known.
    if (!m_path.isEmpty() && m_name.isEmpty())
        m_name = DefaultAreaName(m_path, m_name, m_tester);
    if (m_editMode) {
        setWindowTitle(LoadString(Str::EditSearchAreaTitle));
        // In edit mode only the name can change: the path field is read-only and Browse is
        // disabled.
        PathEdit().setReadOnly(true);
        browse.setEnabled(false);
    }
    DataExchange(false);
    return true;
}

bool CAddSearchAreaDlg::DataExchange(bool save)
{
    if (save) {
        m_name = NameEdit().text();
        m_path = PathEdit().text();
    } else {
        NameEdit().setText(m_name);
        PathEdit().setText(m_path);
    }
    return true;
}

QString CAddSearchAreaDlg::Name()
{
    // An empty name falls back to the path's default name, computed at the time of the call.
    return m_name.isEmpty() ? DefaultAreaName(m_path, m_name, m_tester) : m_name;
}

QString CAddSearchAreaDlg::ServerPath() const
{
    return WithoutTrailingSeparator(m_serverPath);
}

QString CAddSearchAreaDlg::Path() const
{
    return WithoutTrailingSeparator(m_path);
}

void CAddSearchAreaDlg::OnBrowse()
{
    // The fields are read first, so the browser starts from a path the user typed and a name the
    // user typed is kept.
    DataExchange(true);
    const std::optional<QString> chosen = Prompts().BrowseForFolder(
        this, {LoadString(Str::SelectRepositoryPath), QString(), WithoutTrailingSeparator(m_path)});
    // Cancel, or choosing the same folder, leaves both fields untouched.
    if (!chosen || *chosen == m_path)
        return;
    m_path = *chosen;
    // Only an empty name follows the new folder; a name the user chose stays.
    if (m_name.isEmpty())
        m_name = DefaultAreaName(m_path, m_name, m_tester);
    DataExchange(false);
}

bool CAddSearchAreaDlg::OnApply(std::uintptr_t)
{
    // Trimmed before any check, so a path made only of blanks counts as empty.
    m_path = m_path.trimmed();
    if (m_path.isEmpty()) {
        Ask(resources::InputError(LoadString(Str::EnterValidPath)));
        return false;
    }
    if (!ConfirmLocation())
        return false;
    // From here the server path is the entered path, so the policy check gets it as both the
    // server path and the client path, and ServerPath reports it after OK.
    m_serverPath = m_path;

    const auto name = cv::krn::FromQString(m_name);
    const auto path = cv::krn::FromQString(m_path);
    // Only the answer 4 refuses; any other answer lets the checks go on.
    if (m_tester.CheckPathAllowed(cv::krn::FromQString(m_serverPath), path, name) == 4) {
        Ask(resources::InputError(FormatString(Str::PathNotAllowed, m_path)));
        return false;
    }
    // The unchanged-name test is exact while IsAliasInUse ignores case, so a
    // rename that changes only the letter case is refused as a duplicate.
    const bool nameUnchanged = m_editMode && m_name == m_initialName;
    if (!nameUnchanged && m_tester.IsAliasInUse(name)) {
        Ask(resources::InputError(FormatString(Str::NameExists, m_name)));
        return false;
    }
    // The overlap check against the other search areas runs only when adding.
    return m_editMode || ConfirmAgainstSearchAreas();
}

bool CAddSearchAreaDlg::ConfirmLocation()
{
    // A remote location is not checked as a folder; it only asks for confirmation.
    const bool remote = IsExistingRemoteLocation(*m_inspector, m_path);
    // A local path that is not an existing folder is still kept if the user answers Yes.
    if (!remote && !IsExistingFolder(*m_inspector, m_path) &&
        Ask({LoadString(Str::PathNotValid), LoadString(Str::IncorrectParameter), MessageIcon::Warning,
             MessageButtons::YesNo}) != MessageResult::Yes)
        return false;
    if (remote && Ask({LoadString(Str::RemoteAreaWarning), LoadString(Str::RemoteAreaCaption), MessageIcon::Warning,
                       MessageButtons::OkCancel}) != MessageResult::Ok)
        return false;
    return true;
}

bool CAddSearchAreaDlg::ConfirmAgainstSearchAreas()
{
    cv::krn::WString owner;
    // Judging by its messages, the answer 1 means the path is already a search area and 2 means it
    // lies inside one whose name comes back in owner; both refuse. The answer -1 means it contains
    // search areas, which the user may accept with OK. Any other value passes.
    switch (m_tester.TestClientPath(cv::krn::FromQString(m_path), owner)) {
    case 1:
        Ask(resources::InputError(FormatString(Str::FullPathExists, m_path)));
        return false;
    case 2:
        Ask(resources::InputError(FormatString(Str::FolderInSearchArea, cv::krn::ToQString(owner))));
        return false;
    case -1:
        return Ask({LoadString(Str::PathContainsSearchAreas), LoadString(Str::Information), MessageIcon::Information,
                    MessageButtons::OkCancel}) == MessageResult::Ok;
    default:
        return true;
    }
}

} // namespace pages
