#pragma once

// Programs run by the install tests: cmake --install, the installed
// sorvik-config, pkg-config, readelf.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace installtest {

struct ProgramRun
{
    int exitCode = -1; // -1 when it crashed, could not start or did not finish
    QString out;
    QString err;
};

// The test's environment without a display, and with the sanitizer's
// suppressions for what Qt's font handling keeps until the end.
QProcessEnvironment TestEnvironment();

ProgramRun RunProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = TestEnvironment());

// Installs this build into prefix; with destdir, below it, as a packager does.
ProgramRun Install(const std::filesystem::path &prefix, const std::filesystem::path &destdir = {});

QString ReadText(const std::filesystem::path &file);

} // namespace installtest
