/*
 * Supplies the module's IServiceUi: each dialog and question first makes sure a Qt widget
 * application exists through TheApp, and each dialog is then built from the connection or data,
 * given the host's window settings and run modally. ModuleServiceUi hands out one function-local
 * instance, created on first call, which CServerDialogs uses for its user interaction.
 */
#include "entry/serviceui.h"

#include "configdialog/resetsorvikdlg.h"
#include "configdialog/rovoconfigdlg.h"
#include "entry/serverdialogsapp.h"
#include "optimize/optimizecustompropsdlg.h"
#include "pages/addsearchareadlg.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "sharedsource/prompts.h"
#include "sharedsource/waitcursor.h"
#include "sorvik/wstringqt.h"

namespace cv::vek::rovo {

namespace {

using resources::LoadString;
using resources::Str;
using sharedsource::MessageResult;

class CModuleServiceUi final : public IServiceUi
{
public:
    std::int32_t RunConfigurationDialog(const krn::WString &connection, const HostSettings &host) override
    {
        // Without a widget application no window can be made, so the host gets kDialogNotCreated
        // instead of a modal result; the other dialogs do the same.
        if (!TheApp().EnsureApplication())
            return kDialogNotCreated;
        configdialog::CROVOConfigDlg dialog(connection, host.waitFlag);
        dialog.SetHostSettings(host.window);
        return dialog.DoModal();
    }

    std::int32_t RunOptimizeDialog(const krn::WString &connection, const HostSettings &host) override
    {
        if (!TheApp().EnsureApplication())
            return kDialogNotCreated;
        optimize::COptimizeCustomPropsDlg dialog(connection, host.waitFlag);
        dialog.SetHostSettings(host.window);
        return dialog.DoModal();
    }

    std::int32_t RunResetDialog(cv::rovo::ISorvik &sorvik, const HostSettings &host) override
    {
        if (!TheApp().EnsureApplication())
            return kDialogNotCreated;
        configdialog::CResetSorvikDlg dialog(&sorvik);
        dialog.SetHostSettings(host.window);
        return dialog.DoModal();
    }

    std::int32_t RunSearchAreaDialog(SearchAreaDialogData &data, IInputTester &tester,
                                     const HostSettings &host) override
    {
        if (!TheApp().EnsureApplication())
            return kDialogNotCreated;
        pages::CAddSearchAreaDlg dialog(krn::ToQString(data.alias), krn::ToQString(data.path),
                                        krn::ToQString(data.clientPath), tester, data.editMode);
        dialog.SetHostSettings(host.window);
        const std::int32_t result = dialog.DoModal();
        // Only OK copies the dialog's fields back: Name becomes the alias, ServerPath the path and
        // Path the client path; otherwise data keeps what the caller put in.
        if (result == kModalOk) {
            data.alias = krn::FromQString(dialog.Name());
            data.path = krn::FromQString(dialog.ServerPath());
            data.clientPath = krn::FromQString(dialog.Path());
        }
        return result;
    }

    bool ConfirmExcludeFolder(std::u16string_view path) override
    {
        return Confirm(resources::FormatString(Str::ExcludeFolderQuestion, ToQString(path)));
    }
    bool ConfirmRemoveSearchArea(std::u16string_view path) override
    {
        return Confirm(resources::FormatString(Str::RemoveSearchAreaQuestion, ToQString(path)));
    }
    void ReportUnknownError() override
    {
        // With no widget application the error is not shown at all.
        if (QApplication *app = TheApp().EnsureApplication())
            sharedsource::QtPrompts().ShowMessage(app->activeWindow(),
                                                  resources::ServerError(LoadString(Str::UnknownError)));
    }

    void BeginWaitCursor() override { sharedsource::BeginWaitCursor(); }
    void EndWaitCursor() override { sharedsource::EndWaitCursor(); }

private:
    static QString ToQString(std::u16string_view text)
    {
        // The length is passed explicitly, so the view need not end in a null character.
        return QString::fromUtf16(text.data(), qsizetype(text.size()));
    }

    // Without a widget application nothing can be asked, and nothing changes unasked.
    static bool Confirm(const QString &question)
    {
        QApplication *app = TheApp().EnsureApplication();
        if (!app)
            return false;
        // Only the OK answer counts as yes; any other button or a closed box declines.
        return sharedsource::QtPrompts().ShowMessage(app->activeWindow(), resources::WarningQuestion(question)) ==
               MessageResult::Ok;
    }
};

} // namespace

IServiceUi &ModuleServiceUi()
{
    // One instance for the module, built on the first call and living until static destruction.
    static CModuleServiceUi ui;
    return ui;
}

} // namespace cv::vek::rovo
