#include "krn/osdep/secretfile.h"

#include "krn/osdep/osexception.h"
#include "krn/osdep/runtimefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cv::krn::osdep {

namespace {

constexpr std::size_t kMaxSecretBytes = 4096;
constexpr const char *kSource = "SecretFile";

class Descriptor final
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd > STDIN_FILENO)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        Refuse(path, "may be read or changed by others (mode " + OctalMode(status.st_mode) +
                         "); only its owner may read it (chmod 600)");
}

std::string ReadAtMost(const std::string &path, int fd)
{
    std::string secret;
    char piece[1024];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Refuse(path, std::string("cannot be read: ") + std::strerror(errno), errno);
        }
        if (secret.size() + std::size_t(got) > kMaxSecretBytes + 2)
            Refuse(path, "holds more than " + std::to_string(kMaxSecretBytes) + " bytes", EINVAL);
        secret.append(piece, std::size_t(got));
    }
    return secret;
}

} // namespace

std::string ReadSecretFile(const std::string &path)
{
    const bool standardInput = path == "-";
    const Descriptor file(standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        Refuse(path, std::string("cannot be opened: ") + std::strerror(errno), errno);
    if (!standardInput)
        RequirePrivateFile(path, file.get());
    std::string secret = ReadAtMost(path, file.get());
    if (!secret.empty() && secret.back() == '\n')
        secret.pop_back();
    if (!secret.empty() && secret.back() == '\r')
        secret.pop_back();
    if (secret.size() > kMaxSecretBytes)
        Refuse(path, "holds more than " + std::to_string(kMaxSecretBytes) + " bytes", EINVAL);
    if (secret.empty())
        Refuse(path, "holds no key", EINVAL);
    return secret;
}

} // namespace cv::krn::osdep
