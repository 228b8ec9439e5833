#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace cv::krn::osdep {

// The folder of the local servers' sockets, shared by client and server so
// that both look in the same place: $CORVANE_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/corvane when that is an absolute path, else
// /tmp/corvane-run-<uid>. Read from the environment on every call.
std::filesystem::path RuntimeDirectory();

// Whoever can change a folder on the way to a socket can put another
// server's socket there. A path is trusted when it is no symbolic link, is
// owned by this user or by root, and - when it is a folder - nobody else may
// write to it, unless its sticky bit keeps them from replacing what is
// there (as in /tmp). Returns why the path is not trusted, empty when it is;
// a missing path gives the system's text.
// The reasons name the path, its owner and its mode.
std::string UntrustedReason(const std::filesystem::path &path);
// The same for what lstat or fstat said of the path.
std::string UntrustedReason(const std::filesystem::path &path, const struct stat &status);

// The permission bits as ls -n shows them in octal: "0700", "1777".
std::string OctalMode(mode_t mode);

// Why the folder that is there cannot be used (untrusted, or no folder),
// empty when it can.
std::string TrustedFolderReason(const std::filesystem::path &folder);

// Creates a missing folder for this user alone (0700) and checks it, or
// checks the folder that is there. Returns why it cannot be used, empty when
// it can.
std::string EnsureTrustedFolder(const std::filesystem::path &folder);

// The module's diagnostic log file: $CORVANE_SERVERDIALOGS_LOG, else
// ServerDialogs.log in the runtime folder (made for this user when
// missing); empty when that folder cannot be trusted.
std::filesystem::path ModuleLogPath();

} // namespace cv::krn::osdep
