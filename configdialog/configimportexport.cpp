// The properties dialog's Import and Export: a whole configuration between
// the editor and a configuration file the user chooses.

#include "configdialog/rovoconfigdlg.h"

#include "optimize/sorvikdialogframe.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/vekexception.h"
#include "sorvik/wstringqt.h"

namespace cv::vek::rovo::configdialog {

namespace {

using resources::LoadString;
using resources::Str;

constexpr char kExtension[] = "skc";

sharedsource::FileRequest ConfigurationFile(bool save, const QString &defaultName)
{
    sharedsource::FileRequest request;
    request.save = save;
    request.defaultName = defaultName;
    request.defaultExtension = QString::fromLatin1(kExtension);
    request.filter = LoadString(Str::ConfigurationFileFilter);
    return request;
}

} // namespace

QString CROVOConfigDlg::DefaultFileName() const
{
    QString name;
    try {
        name = optimize::DisplayName(m_sorvik.get());
    } catch (const Exception &) {
        name = optimize::DisplayName(QString());
    }
    return name + u'.' + QString::fromLatin1(kExtension);
}

// Asks the warning question first; a declined question or a cancelled file choice leaves
// everything untouched. After the editor has taken the file, every page that exists reloads so it
// shows the imported values, and m_imported makes SaveAndCommit commit on OK even if no page
// reports a change. A failed import shows the error and leaves m_imported as it was.
void CROVOConfigDlg::OnImport()
{
    if (Ask(resources::WarningQuestion(LoadString(Str::ImportQuestion))) != sharedsource::MessageResult::Ok)
        return;
    // Opening rather than saving, offering the Sorvik's display name plus the extension, e.g.
    // "Name.skc" for a Sorvik shown as "Name".
    const std::optional<QString> file = Prompts().ChooseFile(this, ConfigurationFile(false, DefaultFileName()));
    if (!file)
        return;
    try {
        sharedsource::CWaitCursor busy;
        serverlibs::ImportConfiguration(*m_view, krn::FromQString(*file), *m_editor);
        for (PageSlot slot : kPageSlots) {
            if (pages::CPropertyPage *page = Page(slot))
                page->Reload();
        }
        m_imported = true;
    } catch (const Exception &) {
        Ask(resources::ServerError(LoadString(Str::ImportError)));
    }
}

// Saves pages into the editor before exporting, so values typed but not yet saved are part of the
// file. The wait cursor covers only the export itself. A cErrCode is let pass quietly; any other
// Exception is shown as an export error.
void CROVOConfigDlg::OnExport()
{
    const std::optional<QString> file = Prompts().ChooseFile(this, ConfigurationFile(true, DefaultFileName()));
    if (!file)
        return;
    try {
        // The File Extensions page writes its changes as they are made.
        for (PageSlot slot : {PageSlot::SearchAreas, PageSlot::Parselets, PageSlot::Indexer, PageSlot::Advanced}) {
            if (pages::CPropertyPage *page = Page(slot))
                page->SavePage();
        }
        sharedsource::CWaitCursor busy;
        serverlibs::ExportConfiguration(*m_view, krn::FromQString(*file), *m_editor);
    } catch (const com::cErrCode &) {
        // A page refused its input and said why; nothing is written.
    } catch (const Exception &) {
        Ask(resources::ServerError(LoadString(Str::ExportError)));
    }
}

} // namespace cv::vek::rovo::configdialog
