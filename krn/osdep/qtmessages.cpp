/*
 * Prepares Qt's message output and runtime folder before the application object exists. Messages
 * below critical are filtered out unless the environment asks for them. When the session names no
 * absolute runtime folder, Qt is pointed at this user's checked runtime folder.
 */
#include "krn/osdep/qtmessages.h"

#include "krn/osdep/runtimefolder.h"

#include <QtGlobal>

#include <cstdlib>
#include <string>

namespace cv::krn::osdep {

namespace {

// The handler that was installed before the filter, kept so that PassActionableOnly can hand
// critical and fatal messages on to it. QuietQtMessages sets it in the same call that installs the
// filter.
QtMessageHandler g_qtDefault = nullptr;

void PassActionableOnly(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_qtDefault(type, context, text);
}

bool QtDebugWanted()
{
    const char *wanted = std::getenv("CORVANE_QT_DEBUG");
    return wanted && *wanted && std::string(wanted) != "0";
}

} // namespace

void QuietQtMessages()
{
    if (QtDebugWanted())
        return;
    g_qtDefault = qInstallMessageHandler(&PassActionableOnly);
}

void GiveQtARuntimeFolder()
{
    const char *session = std::getenv("XDG_RUNTIME_DIR");
    // An empty or relative XDG_RUNTIME_DIR is treated like a missing one and replaced.
    if (session && *session == '/')
        return;
    const std::filesystem::path folder = RuntimeDirectory();
    // When the folder cannot be made or trusted, the environment is left unchanged and Qt chooses
    // its own folder.
    if (!EnsureTrustedFolder(folder).empty())
        return;
    // Pinned first: the runtime folder itself depends on XDG_RUNTIME_DIR.
    ::setenv("CORVANE_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace cv::krn::osdep
