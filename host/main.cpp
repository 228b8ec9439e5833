// sorvik-config: a host of libServerDialogs.so. It loads the module with
// dlopen as any host application would, starts it, and runs one of its
// operations for the Sorvik named by --connection.

#include "host/autoanswer.h"
#include "host/modulehost.h"
#include "host/options.h"
#include "host/subcommand.h"
#include "krn/osdep/qtmessages.h"
#include "sorvik/vekexception.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QTemporaryFile>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace host;

void PrintHelpTopic(BSTR topic, std::uintptr_t context)
{
    const QString text = QString::fromUtf16(topic, qsizetype(SysStringLen(topic)));
    std::printf("help: %s (context %llu)\n", qUtf8Printable(text), static_cast<unsigned long long>(context));
    std::fflush(stdout);
}

// The application font as the dialog font, described as a host describes it.
LOGFONTW ApplicationFont()
{
    const QFont font = QApplication::font();
    const int dpi = QApplication::primaryScreen() ? int(QApplication::primaryScreen()->logicalDotsPerInchY()) : 96;
    LOGFONTW result;
    std::memset(&result, 0, sizeof result);
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    result.lfHeight = -std::int32_t(std::lround(points * dpi / 72.0));
    result.lfWeight = 400;
    const QString family = font.family().left(LF_FACESIZE - 1);
    std::memcpy(result.lfFaceName, family.utf16(), sizeof(char16_t) * std::size_t(family.size()));
    return result;
}

// The module built with this program, else the one installed with it, else
// whichever the dynamic loader finds by its soname.
QString ModuleFile(const Options &options)
{
    if (!options.module.isEmpty())
        return options.module;
    const QDir folder(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {folder.filePath(QStringLiteral("../entry/libServerDialogs.so")),
                                     folder.filePath(QStringLiteral(SORVIK_INSTALLED_MODULE))}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return QFileInfo(QStringLiteral(SORVIK_INSTALLED_MODULE)).fileName();
}

// Whether a window would be seen by anybody: a platform plugin that draws
// nowhere, or no display to connect to, means no.
bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Pictures are drawn without a display, the same on every machine, on a
// screen of dpi dots per inch that Qt scales as it scales a real one. Its
// size in points is always the same, so that a message box lays its text out
// alike at every resolution.
void PrepareScreenshots(int dpi)
{
    static QTemporaryFile screen(QDir::temp().filePath(QStringLiteral("sorvik-config-screen-XXXXXX.json")));
    const int width = 1280 * dpi / 96;
    const int height = 1024 * dpi / 96;
    if (!screen.open() ||
        screen.write(QStringLiteral("{\"screens\": [{\"name\": \"screenshots\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                    "\"height\": %2, \"logicalDpi\": %3, \"logicalBaseDpi\": 96}]}")
                         .arg(width)
                         .arg(height)
                         .arg(dpi)
                         .toUtf8()) < 0 ||
        !screen.flush())
        std::fprintf(stderr, "sorvik-config: no screen of %d dpi for the screenshots: %s\n", dpi,
                     qUtf8Printable(screen.errorString()));
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen.fileName()));
    for (const char *scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                                "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_ENABLE_HIGHDPI_SCALING"})
        qunsetenv(scaling);
}

int RenderScreenshots(ModuleHost &module, const QString &folder, const LOGFONTW &font)
{
    const std::int32_t written = module.RenderDialogs(QDir(folder).absolutePath(), &font);
    if (written <= 0) {
        std::fprintf(stderr, "sorvik-config: no screenshots written to %s\n", qUtf8Printable(folder));
        return kExitFailed;
    }
    std::printf("screenshots: %d files in %s\n", int(written), qUtf8Printable(QDir(folder).absolutePath()));
    std::fflush(stdout);
    return kExitDone;
}

// The other resolutions, each by a run of this program of its own: Qt's
// scale is chosen once per process.
int RenderLargerScreenshots(const QString &module, const QString &folder)
{
    for (int dpi : kScreenshotDpis) {
        if (dpi == 96)
            continue;
        const QString at = QDir(folder).filePath(QString::number(dpi));
        const int exitCode = QProcess::execute(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--module"), module, QStringLiteral("--dpi"), QString::number(dpi),
             QStringLiteral("--screenshots"), at});
        if (exitCode != kExitDone) {
            std::fprintf(stderr, "sorvik-config: no screenshots at %d dpi in %s\n", dpi, qUtf8Printable(at));
            return kExitFailed;
        }
    }
    return kExitDone;
}

// A host lets the module's modeless windows (the wait window after a
// commit) finish before it ends the module.
void WaitForModelessWindows(ModuleHost &module)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!module.InUse())
            loop.quit();
    });
    poll.start(50);
    if (module.InUse())
        loop.exec();
}

int ReportException(ModuleHost &module, const cv::vek::Exception &e)
{
    const ModuleHost::Failure failure = module.LastFailure();
    QString reason = failure.text;
    if (failure.kind == kSorvikNoFailure || reason.isEmpty())
        reason = QString::fromUtf16(e.Message().c_str(), qsizetype(e.Message().size()));
    std::fprintf(stderr, "sorvik-config: error %d: %s\n", int(e.Code()), qUtf8Printable(reason));
    return kExitFailed;
}

int RunSubcommand(ModuleHost &module, const Options &options, const LOGFONTW &font, bool display)
{
    IServerDialogs *service = nullptr;
    // Released before the module's Cleanup, whatever happens.
    const std::unique_ptr<IServerDialogs *, void (*)(IServerDialogs **)> release(&service, [](IServerDialogs **s) {
        if (*s)
            (*s)->Release();
    });
    SubcommandContext context{module,
                              [&]() -> IServerDialogs & {
                                  if (!service) {
                                      std::int32_t status = 0;
                                      service = module.CreateService(options.connection, &status);
                                      if (!service)
                                          throw cv::vek::Exception(status, cv::krn::WString(u"no service object"));
                                      service->SetDialogFont(&font);
                                      service->SetHelpCallback(&PrintHelpTopic, 0);
                                      service->SetWaitFlag(options.wait ? 1 : 0);
                                  }
                                  return *service;
                              },
                              options.subcommand, options.arguments};
    std::unique_ptr<AutoAnswer> answers;
    if (options.answers)
        answers = std::make_unique<AutoAnswer>(*options.answers, AutoAnswer::Mode::Answers);
    else if (!display)
        answers = std::make_unique<AutoAnswer>(QStringList(), AutoAnswer::Mode::Headless);
    try {
        const int exitCode = FindSubcommand(options.subcommand)->run(context);
        // A window the host cancelled was not the user's choice.
        return answers && answers->Unanswered() > 0 && exitCode <= kExitCancelled ? kExitFailed : exitCode;
    } catch (const cv::vek::Exception &e) {
        return ReportException(module, e);
    }
}

QStringList ArgumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    cv::krn::osdep::QuietQtMessages();
    // Usage and stats come first: neither needs a display, nor the module.
    QString error;
    const std::optional<Options> options = ParseOptions(ArgumentsOf(argc, argv), error);
    if (!options) {
        std::fprintf(stderr, "sorvik-config: %s\n%s", qUtf8Printable(error), qUtf8Printable(ShortUsage()));
        return kExitUsage;
    }
    if (options->help) {
        std::printf("%s", qUtf8Printable(UsageText()));
        return kExitDone;
    }
    if (options->screenshots.isEmpty() && options->subcommand == QLatin1String("stats")) {
        QCoreApplication app(argc, argv);
        return RunStats(*options);
    }

    // Windows drawn nowhere are still real windows: the module runs its
    // dialogs, and whatever would wait for a person is answered or cancelled.
    if (!options->screenshots.isEmpty())
        PrepareScreenshots(options->dpi != 0 ? options->dpi : 96);
    const bool display = HasDisplay();
    if (!display && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    cv::krn::osdep::GiveQtARuntimeFolder();
    // The module reads it when it shows its first window.
    if (!options->language.isEmpty())
        qputenv("CORVANE_SERVERDIALOGS_LANGUAGE", options->language.toUtf8());
    QApplication app(argc, argv);
    try {
        const QString moduleFile = ModuleFile(*options);
        ModuleHost module(moduleFile);
        const ModuleStart started(module);
        const LOGFONTW font = ApplicationFont();
        if (!options->screenshots.isEmpty()) {
            const int exitCode = RenderScreenshots(module, options->screenshots, font);
            if (exitCode != kExitDone || options->dpi != 0)
                return exitCode;
            return RenderLargerScreenshots(moduleFile, options->screenshots);
        }
        const int exitCode = RunSubcommand(module, *options, font, display);
        WaitForModelessWindows(module);
        return exitCode;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sorvik-config: %s\n", e.what());
        return kExitFailed;
    }
}
