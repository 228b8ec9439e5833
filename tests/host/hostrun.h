#pragma once

// sorvik-config run as a separate process, as a user or a script runs it.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace hosttest {

struct HostRun
{
    int exitCode = -1; // -1 when it crashed, was killed or did not finish
    QString out;
    QString err;
};

// The test's environment, with QT_QPA_PLATFORM=offscreen.
QProcessEnvironment HostEnvironment();

// Runs the program with arguments; input goes to its standard input, and
// inChild (when set) runs in the child before the program starts.
HostRun RunHost(const QStringList &arguments, const QProcessEnvironment &environment = HostEnvironment(),
                const QByteArray &input = {}, const std::function<void()> &inChild = {});

// The same for another program: an installed sorvik-config, a tool.
HostRun RunProgram(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = HostEnvironment(), const QByteArray &input = {},
                   const std::function<void()> &inChild = {});

} // namespace hosttest
