// A host application of libServerDialogs.so: it offers its user the
// properties dialog of the local Sorvik, or of the one a connection text
// names.
//
//   serverdialogs-example [--accept] [CONNECTION]
//
// It loads the module at run time with dlopen, the way the module is meant to
// be used: the host starts without it and can say why the dialog is not
// there. The exports and their pointer types come from the installed headers,
// the module's file from the CMake package (SERVERDIALOGS_MODULE).
//
// --accept presses OK as soon as the dialog shows, for a run without a
// person; without a display it is needed, and the dialog is drawn offscreen.

#include <sorvik/serverdialogsexports.h>
#include <sorvik/serverdialogsextras.h>
#include <sorvik/vekexception.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

class ServerDialogsModule final
{
public:
    ServerDialogsModule() : m_handle(::dlopen(SERVERDIALOGS_MODULE, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(std::string("cannot load the module: ") + ::dlerror());
        init = Export<PFN_ServerDialogsInit>("Init");
        cleanup = Export<PFN_ServerDialogsCleanup>("Cleanup");
        create = Export<PFN_sorvikCreateServerDialogs>("sorvikCreateServerDialogs");
        lastErrorText = Export<PFN_sorvikGetLastErrorText>("sorvikGetLastErrorText");
    }
    ~ServerDialogsModule() { ::dlclose(m_handle); }
    ServerDialogsModule(const ServerDialogsModule &) = delete;
    ServerDialogsModule &operator=(const ServerDialogsModule &) = delete;

    // Why the last operation failed, in the module's words.
    QString LastFailure() const
    {
        std::uint32_t length = 0;
        lastErrorText(nullptr, 0, &length, nullptr);
        std::u16string text(length + 1, u'\0');
        lastErrorText(text.data(), length + 1, nullptr, nullptr);
        return QString::fromUtf16(text.c_str());
    }

    PFN_ServerDialogsInit init = nullptr;
    PFN_ServerDialogsCleanup cleanup = nullptr;
    PFN_sorvikCreateServerDialogs create = nullptr;
    PFN_sorvikGetLastErrorText lastErrorText = nullptr;

private:
    template <typename Function>
    Function Export(const char *name)
    {
        void *symbol = ::dlsym(m_handle, name);
        if (!symbol) {
            ::dlclose(m_handle);
            throw std::runtime_error(std::string("the module does not export ") + name);
        }
        return reinterpret_cast<Function>(symbol);
    }

    void *m_handle;
};

void ShowHelpTopic(BSTR topic, std::uintptr_t)
{
    std::printf("help topic: %s\n", qUtf8Printable(QString::fromUtf16(topic, qsizetype(SysStringLen(topic)))));
}

// Presses the default button (OK) of the first modal dialog, as Enter would.
// A window that shows after it (a message box) was not expected: it is
// reported and closed, and so is anything still open after a minute.
class Acceptor final : public QObject
{
public:
    Acceptor()
    {
        connect(&m_poll, &QTimer::timeout, this, &Acceptor::Poll);
        m_poll.start(50);
        QTimer::singleShot(60000, this, [this] { CloseUnexpected("still open after a minute"); });
    }
    bool Failed() const { return m_failed; }

private:
    void Poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == m_accepted)
            return;
        if (m_accepted) {
            CloseUnexpected("unexpected");
            return;
        }
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isEnabled()) {
                std::printf("pressing %s in \"%s\"\n", qUtf8Printable(button->text().remove(u'&')),
                            qUtf8Printable(dialog->windowTitle()));
                m_accepted = dialog;
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                return;
            }
        }
    }

    void CloseUnexpected(const char *why)
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const auto *box = qobject_cast<QMessageBox *>(dialog);
        std::fprintf(stderr, "serverdialogs-example: %s: \"%s\" %s\n", why, qUtf8Printable(dialog->windowTitle()),
                     box ? qUtf8Printable(box->text()) : "");
        m_failed = true;
        dialog->reject();
    }

    QTimer m_poll;
    QDialog *m_accepted = nullptr;
    bool m_failed = false;
};

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int ShowProperties(ServerDialogsModule &module, const QString &connection, Acceptor *acceptor)
{
    std::int32_t status = 0;
    IServerDialogs *dialogs = module.create(reinterpret_cast<const char16_t *>(connection.utf16()), 0, &status);
    if (!dialogs) {
        std::fprintf(stderr, "serverdialogs-example: no service object (error %d)\n", int(status));
        return 3;
    }
    dialogs->SetHelpCallback(&ShowHelpTopic, 0);
    // This host ends when the dialog closes, so it does not keep the window
    // that follows the server taking a change up.
    dialogs->SetWaitFlag(0);
    std::int32_t result = -1;
    try {
        result = dialogs->ShowConfigurationDialog();
    } catch (const cv::vek::Exception &e) {
        std::fprintf(stderr, "serverdialogs-example: error %d: %s\n", int(e.Code()),
                     qUtf8Printable(module.LastFailure()));
    }
    dialogs->Release();
    std::printf("result: %d\n", int(result));
    if (result != 1 && result != 2)
        std::fprintf(stderr, "serverdialogs-example: %s\n", qUtf8Printable(module.LastFailure()));
    if (acceptor && acceptor->Failed())
        return 3;
    return result == 1 ? 0 : result == 2 ? 1 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    const bool display = HasDisplay();
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool accept = arguments.removeAll(QStringLiteral("--accept")) > 0;
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments.first().startsWith(u'-'))) {
        std::fprintf(stderr, "usage: serverdialogs-example [--accept] [CONNECTION]\n");
        return 2;
    }
    if (!display && !accept) {
        std::fprintf(stderr, "serverdialogs-example: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is "
                             "set); --accept presses OK in a dialog nobody sees\n");
        return 2;
    }
    try {
        ServerDialogsModule module;
        // The first Init loads the product libraries the registry names.
        module.init();
        std::unique_ptr<Acceptor> acceptor;
        if (accept)
            acceptor = std::make_unique<Acceptor>();
        const int exitCode = ShowProperties(module, arguments.value(0), acceptor.get());
        module.cleanup();
        return exitCode;
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "serverdialogs-example: %s\n", e.what());
        return 3;
    }
}
