/*
 * Reads a file to its end before a deadline and hands each piece to a callback. The file is opened
 * without blocking and without following a final symlink. fstat records its size and modification
 * time, and any kind other than a regular file, FIFO or character device is refused. Pipes and
 * devices are read only once WaitReadable, which polls the file and an optional wake descriptor,
 * reports data. Regular files are read straight away, with the deadline checked before each read.
 * Descriptor closes the file on every return path.
 */
#include "reference/server/filereading.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sorvik::server {

namespace {

// The caller's buffer is grown to this size when smaller and is never shrunk. A larger buffer is
// used whole for each read.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Owns one descriptor and closes it when destroyed unless it is negative. It cannot be copied, so
// the descriptor is closed once.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads errno, so it must be called straight after the call that failed.
ReadResult Failed(const char *what)
{
    return {ReadOutcome::Unreadable, std::string(what) + ": " + std::strerror(errno)};
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    // Rounding up keeps a deadline 0.2 ms away at 1 ms instead of 0, which would count as timed
    // out. The clamp keeps the value within int for poll, and a past deadline gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

enum class Readiness
{
    Ready,
    TimedOut,
    Stopped,
};

Readiness WaitReadable(int fd, std::chrono::steady_clock::time_point deadline, const ReadInterruption &interruption)
{
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return Readiness::TimedOut;
        pollfd waits[2] = {{fd, POLLIN, 0}, {interruption.wakeFd, POLLIN, 0}};
        // With no wake descriptor, the count of 1 leaves the second entry out of the poll.
        const int ready = ::poll(waits, interruption.wakeFd >= 0 ? 2 : 1, left);
        // Any poll error other than EINTR is treated as ready, so the following read reports the
        // errno.
        if (ready < 0 && errno != EINTR)
            return Readiness::Ready; // the read reports what is wrong
        // A readable wake descriptor stops the read only if stopRequested exists and returns true.
        // Otherwise the loop waits again.
        if (ready > 0 && waits[1].revents != 0 && interruption.stopRequested && interruption.stopRequested())
            return Readiness::Stopped;
        if (ready > 0 && waits[0].revents != 0)
            return Readiness::Ready;
    }
}

} // namespace

ReadResult ReadWithDeadline(const std::string &path, std::chrono::steady_clock::time_point deadline,
                            const ReadInterruption &interruption, std::vector<char> &buffer,
                            const std::function<bool(std::string_view)> &consume)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0)
        return Failed("cannot open the file");
    struct stat info;
    if (::fstat(file.get(), &info) != 0)
        return Failed("cannot look at the file");
    ReadResult result;
    result.size = std::int64_t(info.st_size);
    // Seconds and nanoseconds are combined into nanoseconds since the epoch.
    result.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
    {
        result.outcome = ReadOutcome::Unreadable;
        result.why = "not a file that can be read";
        return result;
    }
    // Only pipes and character devices wait for data.
    const bool mayWait = !S_ISREG(info.st_mode);
    if (buffer.size() < kPieceBytes)
        buffer.resize(kPieceBytes);

    for (;;) {
        if (mayWait) {
            switch (WaitReadable(file.get(), deadline, interruption)) {
            case Readiness::TimedOut:
                result.outcome = ReadOutcome::TimedOut;
                return result;
            case Readiness::Stopped:
                result.outcome = ReadOutcome::Stopped;
                return result;
            case Readiness::Ready:
                break;
            }
        } else if (std::chrono::steady_clock::now() >= deadline) {
            result.outcome = ReadOutcome::TimedOut;
            return result;
        }
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        // End of file: the outcome keeps its default, Complete.
        if (got == 0)
            return result;
        if (got < 0) {
            // EAGAIN arrives when a pipe has no data yet, and the loop goes back to waiting.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            // Size and modification time stay in the result, together with the read error.
            const ReadResult failed = Failed("cannot read the file");
            result.outcome = failed.outcome;
            result.why = failed.why;
            return result;
        }
        if (!consume(std::string_view(buffer.data(), std::size_t(got)))) {
            result.outcome = ReadOutcome::Refused;
            return result;
        }
    }
}

} // namespace sorvik::server
