/*
 * Starts helper programs as child processes for the tests and collects what they did.
 * HostEnvironment gives the shared environment, and RunHost sends sorvik-config through
 * RunProgram. RunProgram sets the environment and the optional child hook, writes the input and
 * closes standard input. It then waits up to 30 seconds and fills a HostRun with the exit code and
 * the decoded output.
 */
#include "hostrun.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace hosttest {

QProcessEnvironment HostEnvironment()
{
    // The program draws text; a sanitizer build must not count fontconfig's cache as a leak.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The suppression file is appended to any LSAN_OPTIONS already set, joined by ':'. When none
    // is set, the value starts with ':'.
    environment.insert(QStringLiteral("LSAN_OPTIONS"), environment.value(QStringLiteral("LSAN_OPTIONS")) +
                                                           QStringLiteral(":suppressions=" SORVIK_LSAN_SUPPRESSIONS));
    // The offscreen platform lets the dialogs be created and drawn without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

HostRun RunHost(const QStringList &arguments, const QProcessEnvironment &environment, const QByteArray &input,
                const std::function<void()> &inChild)
{
    return RunProgram(QStringLiteral(SORVIK_CONFIG), arguments, environment, input, inChild);
}

HostRun RunProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                   const QByteArray &input, const std::function<void()> &inChild)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (inChild)
        process.setChildProcessModifier(inChild);
    // The start result is not checked here. A program that does not start makes waitForFinished
    // return false, so it is reported by the timeout branch with errorString.
    process.start(program, arguments);
    process.write(input);
    // Closing the write channel sends end-of-file, so a program that reads standard input to the
    // end can finish.
    process.closeWriteChannel();
    HostRun run;
    // On timeout the process is killed and waited for, so no child outlives the test. The returned
    // HostRun keeps exitCode -1 and empty output.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish (" << process.errorString().toStdString()
                      << "): " << arguments.join(u' ').toStdString();
        return run;
    }
    // A crash gives -1 instead of whatever exitCode() holds, so a crash never matches an expected
    // code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process has ended, so they hold all of its buffered
    // output.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace hosttest
