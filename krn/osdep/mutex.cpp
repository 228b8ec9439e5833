#include "krn/osdep/mutex.h"

#include "krn/osdep/configpaths.h"
#include "krn/osdep/posixerror.h"
#include "krn/osdep/runtimefolder.h"
#include "krn/utf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cv::krn::osdep {

namespace {

constexpr const char *kSource = "Mutex";

bool KeepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

// Only this user (or root) may have made the folder and the lock files: a
// lock file that somebody else holds open could keep a server from starting
// or make a client believe one runs.
[[noreturn]] void Refuse(const std::string &reason, std::uint32_t line)
{
    throw OSException(reason, EACCES, kSource, line);
}

// A system call on path failed (errno says why).
[[noreturn]] void Fail(const std::filesystem::path &path, std::uint32_t line)
{
    const int error = errno;
    throw OSException("\"" + path.string() + "\": " + std::strerror(error), std::uint32_t(error), kSource, line);
}

void EnsureDirectory(const std::filesystem::path &directory)
{
    if (::mkdir(directory.c_str(), 0700) == 0) {
        // mkdir applies the umask, which may take too much or too little.
        if (::chmod(directory.c_str(), 0700) != 0)
            Fail(directory, __LINE__);
        return;
    }
    if (errno != EEXIST)
        Fail(directory, __LINE__);
    if (const std::string reason = TrustedFolderReason(directory); !reason.empty())
        Refuse("the mutex folder " + reason, __LINE__);
}

int OpenExisting(const char *path)
{
    return ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int CreateOrOpen(const std::filesystem::path &path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::fchmod(fd, 0600) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            Fail(path, __LINE__);
        }
        return fd;
    }
    if (errno != EEXIST)
        Fail(path, __LINE__);
    fd = OpenExisting(path.c_str());
    if (fd < 0 && errno == ELOOP)
        Refuse("the lock file \"" + path.string() + "\" is a symbolic link", __LINE__);
    if (fd < 0)
        Fail(path, __LINE__);
    return fd;
}

// A FIFO or device planted under a lock file's name must not be used, nor
// a file of another user.
void RequireOwnRegularFile(int fd, const std::filesystem::path &path)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        Fail(path, __LINE__);
    }
    std::string reason = UntrustedReason(path, status);
    if (reason.empty() && !S_ISREG(status.st_mode))
        reason = "\"" + path.string() + "\" is not a plain file";
    if (reason.empty())
        return;
    ::close(fd);
    Refuse("the lock file " + reason, __LINE__);
}

} // namespace

std::string Mutex::LockFileName(std::u16string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (const char byte : ToUtf8(name)) {
        const auto c = static_cast<unsigned char>(byte);
        if (KeepsAsIs(c)) {
            file += byte;
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 0xF];
        }
    }
    return file + ".lock";
}

std::filesystem::path Mutex::LockFilePath(std::u16string_view name)
{
    return MutexDirectory() / LockFileName(name);
}

Mutex::Mutex(std::u16string_view name)
{
    const std::filesystem::path path = LockFilePath(name);
    EnsureDirectory(path.parent_path());
    const int fd = CreateOrOpen(path);
    RequireOwnRegularFile(fd, path);
    m_fd = fd;
}

Mutex::~Mutex()
{
    // Unlock explicitly: a forked child may still share the open file, and
    // closing only this descriptor would then keep the lock alive.
    if (m_owned)
        ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

bool Mutex::TryAcquire()
{
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw PosixError(kSource, __LINE__);
    }
    m_owned = true;
    return true;
}

void Mutex::Acquire()
{
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            throw PosixError(kSource, __LINE__);
    }
    m_owned = true;
}

void Mutex::Release()
{
    if (!m_owned)
        return;
    if (::flock(m_fd, LOCK_UN) != 0)
        throw PosixError(kSource, __LINE__);
    m_owned = false;
}

} // namespace cv::krn::osdep
