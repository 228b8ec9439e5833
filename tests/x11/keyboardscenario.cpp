/*
 * Runs the keyboard scenarios' processes: an Xvfb server for each test, the host program on its
 * display, and short xdotool runs that find, focus and type into windows. SetUp checks for the
 * tools and starts the server before any test body; Start then launches the host with the
 * fixture's runtime folder, and FocusWindow, Press and ExitCode act on that host. TearDown kills a
 * still-running host before it ends the server. Every wait has a deadline, and a failure comes
 * back as false, -1 or an empty string.
 */
#include "keyboardscenario.h"

#include "support/polluntil.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

namespace x11test {

namespace {

// Bounds each xdotool run and the host's start; a tool still running after it is killed.
constexpr int kToolDeadlineMs = 15000;

// The environment of the test with the display set: the registry and store
// of the fixture, Qt on X (never offscreen), sanitizer settings passed on.
QProcessEnvironment OnDisplay(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    // An inherited platform choice would override the DISPLAY set above, so the child falls back
    // to Qt's default.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

} // namespace

QString MissingTools()
{
    QStringList missing;
    // Each tool not found on PATH is named, so with both missing the reason reads "no Xvfb and
    // xdotool on this machine ...".
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("no %1 on this machine (scripts/setup installs xvfb xdotool x11-utils)")
        .arg(missing.join(QStringLiteral(" and ")));
}

XServer::XServer()
{
    // -displayfd: the server picks a free display itself and writes its
    // number once it accepts connections, so servers started at the same
    // time never take one display.
    m_process.setProgram(QStringLiteral("Xvfb"));
    m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    m_process.start();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    QByteArray output;
    // Stops at the first newline, after 20 s, or when Xvfb exits; each wait lasts at most 100 ms,
    // so an exit is seen quickly.
    while (!output.contains('\n') && std::chrono::steady_clock::now() < deadline &&
           m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        output += m_process.readAllStandardOutput();
    }
    // Only a whole integer, such as "99\n" trimmed to "99", becomes ":99"; anything else leaves
    // the display empty for SetUp to report.
    bool number = false;
    output.trimmed().toInt(&number);
    if (number)
        m_display = QLatin1Char(':') + QString::fromLatin1(output.trimmed());
    m_diagnostics = QString::fromLocal8Bit(m_process.readAllStandardError());
}

XServer::~XServer()
{
    m_process.terminate();
    // Asks politely first and forces the end only after 5 s without exit.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void KeyboardScenario::SetUpTestSuite()
{
    // Qt's process classes need an application object; argc and argv are static because
    // QCoreApplication keeps references to them.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "x11test";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives as long as the process
    }
}

void KeyboardScenario::SetUp()
{
    ReferenceStore::SetUp();
    const QString missing = MissingTools();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    m_x = std::make_unique<XServer>();
    // On success the runtime folder is then narrowed to its owner, as Qt expects of
    // XDG_RUNTIME_DIR.
    ASSERT_FALSE(m_x->Display().isEmpty()) << "Xvfb did not start: " << m_x->Diagnostics().toStdString();
    ::chmod(m_runtime.path().c_str(), 0700);
}

void KeyboardScenario::TearDown()
{
    // The host goes first so it never outlives the display it draws on.
    if (m_host && m_host->state() != QProcess::NotRunning) {
        m_host->kill();
        m_host->waitForFinished(5000);
    }
    m_host.reset();
    m_x.reset();
    ReferenceStore::TearDown();
}

QString KeyboardScenario::Xdotool(const QStringList &arguments, bool *succeeded) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(OnDisplay(m_x->Display()));
    xdotool.start(QStringLiteral("xdotool"), arguments);
    const bool finished = xdotool.waitForFinished(kToolDeadlineMs);
    if (!finished)
        xdotool.kill();
    if (succeeded)
        *succeeded = finished && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

QString KeyboardScenario::WindowTitled(const QString &title) const
{
    // Anchoring makes "Warning" match no longer title, escaping makes its characters literal, and
    // only the first window id found is kept.
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
        .section(QLatin1Char('\n'), 0, 0);
}

bool KeyboardScenario::Start(const QStringList &arguments, const QString &title)
{
    QProcessEnvironment environment = OnDisplay(m_x->Display());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime.path().string()));
    // The program draws text; a sanitizer build must not count fontconfig's cache as a leak.
    environment.insert(QStringLiteral("LSAN_OPTIONS"), environment.value(QStringLiteral("LSAN_OPTIONS")) +
                                                           QStringLiteral(":suppressions=" SORVIK_LSAN_SUPPRESSIONS));
    m_host = std::make_unique<QProcess>();
    m_host->setProcessEnvironment(environment);
    // Merged channels let HostOutput show stdout and stderr together.
    m_host->setProcessChannelMode(QProcess::MergedChannels);
    m_host->start(QStringLiteral(SORVIK_CONFIG), arguments);
    return m_host->waitForStarted(kToolDeadlineMs) && FocusWindow(title);
}

bool KeyboardScenario::FocusWindow(const QString &title, std::chrono::milliseconds within)
{
    QString window;
    const bool shown = testsupport::PollUntil(
        [&] {
            window = WindowTitled(title);
            return !window.isEmpty() || (m_host && m_host->state() == QProcess::NotRunning);
        },
        within, 50ms);
    if (!shown || window.isEmpty())
        return false;
    bool focused = false;
    // --sync returns only when the window has the keyboard.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &focused);
    return focused;
}

bool KeyboardScenario::Press(const QStringList &keys)
{
    bool pressed = false;
    // A short pause after each key lets the program take it before the next.
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys, &pressed);
    return pressed;
}

int KeyboardScenario::ExitCode(std::chrono::milliseconds within)
{
    if (!m_host)
        return -1;
    if (!m_host->waitForFinished(int(within.count()))) {
        m_host->kill();
        m_host->waitForFinished(5000);
        return -1;
    }
    // A crash counts as -1, like a timeout.
    return m_host->exitStatus() == QProcess::NormalExit ? m_host->exitCode() : -1;
}

std::string KeyboardScenario::HostOutput() const
{
    // readAll consumes the buffer, so a second call shows only newer output.
    return m_host ? QString::fromLocal8Bit(m_host->readAll()).toStdString() : std::string();
}

} // namespace x11test
