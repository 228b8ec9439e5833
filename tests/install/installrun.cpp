/*
 * Installs the build tree through cmake --install into a given prefix, optionally below a DESTDIR
 * staging folder. It reuses hosttest's process runner and environment and returns a HostRun.
 * ReadText reads installed text files back as UTF-8.
 */
#include "installrun.h"

#include <QFile>

namespace installtest {

hosttest::HostRun Install(const std::filesystem::path &prefix, const std::filesystem::path &destdir)
{
    QProcessEnvironment environment = hosttest::HostEnvironment();
    // An empty destdir removes any inherited DESTDIR, so the files go straight under the prefix.
    if (destdir.empty())
        environment.remove(QStringLiteral("DESTDIR"));
    else
        environment.insert(QStringLiteral("DESTDIR"), QString::fromStdString(destdir.string()));
    return hosttest::RunProgram(QStringLiteral(CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
                                 QString::fromStdString(prefix.string())},
                                environment);
}

QString ReadText(const std::filesystem::path &file)
{
    QFile in(QString::fromStdString(file.string()));
    // A file that cannot be opened gives an empty QString instead of an error.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

} // namespace installtest
