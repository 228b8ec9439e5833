/*
 * Reads a short secret either from standard input or from a file that must be this user's private
 * plain file. The file is opened without blocking and then judged by fstat on that same
 * descriptor, so the checks and the read concern one file. The descriptor is read through a QFile.
 * Each refusal raises OSException with EACCES, EINVAL or the system's error number.
 */
#include "krn/osdep/secretfile.h"

#include "krn/osdep/osexception.h"
#include "krn/osdep/runtimefolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cv::krn::osdep {

namespace {

constexpr qint64 kMaxSecretBytes = 4096;
constexpr const char *kSource = "SecretFile";

std::string Named(const std::string &path)
{
    return path == "-" ? std::string("standard input") : "the key file \"" + path + "\"";
}

[[noreturn]] void Refuse(const std::string &path, const std::string &why, int error = EACCES)
{
    throw OSException(Named(path) + " " + why, std::uint32_t(error), kSource, 0);
}

void RequirePrivateFile(const std::string &path, int fd)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        Refuse(path, std::string("cannot be looked at: ") + std::strerror(errno), errno);
    if (!S_ISREG(status.st_mode))
        Refuse(path, "is not a plain file");
    if (status.st_uid != ::geteuid())
        Refuse(path, "belongs to user " + std::to_string(status.st_uid) + " (mode " + OctalMode(status.st_mode) +
                         "), not to this user (" + std::to_string(::geteuid()) + ")");
    // Any group or other bit refuses the file. Modes 0600 and 0400 pass; 0640 and 0604 do not.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        Refuse(path, "may be read or changed by others (mode " + OctalMode(status.st_mode) +
                         "); only its owner may read it (chmod 600)");
}

} // namespace

std::string ReadSecretFile(const std::string &path)
{
    const bool standardInput = path == "-";
    // Without waiting: a named pipe put where the key file should be is refused, not waited for.
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Refuse(path, std::string("cannot be opened: ") + std::strerror(errno), errno);
    QFile file;
    // Standard input is wrapped without being closed afterwards. A file's descriptor is closed
    // together with the QFile, which also happens when RequirePrivateFile throws.
    file.open(fd, QIODevice::ReadOnly, standardInput ? QFile::DontCloseHandle : QFile::AutoCloseHandle);
    if (!standardInput)
        RequirePrivateFile(path, fd);
    // One byte more than a key may have, and its line end, tells a key that is too long.
    QByteArray secret;
    // At most 4099 bytes are read. A 4096-byte key followed by "\r\n" (4098 bytes) is read whole
    // and accepted. A 4097-byte key with "\r\n" fills all 4099 bytes, is chopped to 4097 and is
    // refused, without the rest of a long input ever being read.
    while (secret.size() < kMaxSecretBytes + 3) {
        const QByteArray piece = file.read(kMaxSecretBytes + 3 - secret.size());
        // An empty read ends the loop, at end of input or on a read error.
        if (piece.isEmpty())
            break;
        secret += piece;
    }
    // Only one line end is dropped: "\n", "\r\n", or a final "\r" alone.
    if (secret.endsWith('\n'))
        secret.chop(1);
    if (secret.endsWith('\r'))
        secret.chop(1);
    if (secret.size() > kMaxSecretBytes)
        Refuse(path, "holds more than " + std::to_string(kMaxSecretBytes) + " bytes", EINVAL);
    if (secret.isEmpty())
        Refuse(path, "holds no key", EINVAL);
    return secret.toStdString();
}

} // namespace cv::krn::osdep
