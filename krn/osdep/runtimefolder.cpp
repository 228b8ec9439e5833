/*
 * Decides where this user's runtime files go and whether a path on the way to them can be trusted.
 * The checks look at lstat or fstat data: symbolic links, the owner, and folders that others may
 * write to without the sticky bit. They return a readable reason instead of throwing, and an empty
 * reason means usable. EnsureTrustedFolder creates a folder before checking it, and ModuleLogPath
 * builds on that.
 */
#include "krn/osdep/runtimefolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cv::krn::osdep {

namespace {

std::string Quoted(const std::filesystem::path &path)
{
    return "\"" + path.string() + "\"";
}

} // namespace

std::string OctalMode(mode_t mode)
{
    // Only the permission, setuid, setgid and sticky bits are kept. Four octal digits and the
    // terminator fit in eight bytes, so a sticky folder with mode 041777 prints as "1777".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

std::filesystem::path RuntimeDirectory()
{
    if (const char *configured = std::getenv("CORVANE_RUNTIME_DIR"); configured && *configured)
        return configured;
    // A relative XDG_RUNTIME_DIR is invalid and would depend on the current folder.
    if (const char *session = std::getenv("XDG_RUNTIME_DIR"); session && *session == '/')
        return std::filesystem::path(session) / "corvane";
    return "/tmp/corvane-run-" + std::to_string(::geteuid());
}

std::string UntrustedReason(const std::filesystem::path &path)
{
    struct stat status = {};
    // lstat is used rather than stat, so that a symbolic link is judged as itself and the S_ISLNK
    // test below can see it.
    if (::lstat(path.c_str(), &status) != 0)
        return Quoted(path) + ": " + std::strerror(errno);
    return UntrustedReason(path, status);
}

std::string UntrustedReason(const std::filesystem::path &path, const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return Quoted(path) + " is a symbolic link";
    const uid_t me = ::geteuid();
    if (status.st_uid != me && status.st_uid != 0)
        return Quoted(path) + " belongs to user " + std::to_string(status.st_uid) + " (mode " +
               OctalMode(status.st_mode) + "), not to this user (" + std::to_string(me) + ") or root";
    // For example, a folder with mode 0777 and no sticky bit is refused, while a 01777 folder such
    // as /tmp passes when root or this user owns it.
    if (S_ISDIR(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return Quoted(path) + " may be changed by other users (owner " + std::to_string(status.st_uid) + ", mode " +
               OctalMode(status.st_mode) + ")";
    return {};
}

std::string TrustedFolderReason(const std::filesystem::path &folder)
{
    std::string reason = UntrustedReason(folder);
    if (reason.empty() && !std::filesystem::is_directory(folder))
        reason = Quoted(folder) + " is not a folder";
    return reason;
}

std::string EnsureTrustedFolder(const std::filesystem::path &folder)
{
    // mkdir applies the umask, which can only narrow 0700. An existing path of any kind goes on to
    // the check.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Quoted(folder) + ": " + std::strerror(errno);
    return TrustedFolderReason(folder);
}

std::filesystem::path ModuleLogPath()
{
    if (const char *configured = std::getenv("CORVANE_SERVERDIALOGS_LOG"); configured && *configured)
        return configured;
    const std::filesystem::path folder = RuntimeDirectory();
    // An unusable folder gives an empty path rather than an error.
    if (!EnsureTrustedFolder(folder).empty())
        return {};
    return folder / "ServerDialogs.log";
}

} // namespace cv::krn::osdep
