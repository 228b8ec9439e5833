// The comm library's export: NewClientSocket and the ClientSocket it hands out.

#include "krn/osdep/runtimefolder.h"
#include "krn/utf.h"
#include "reference/comm/connector.h"
#include "reference/comm/endpoint.h"
#include "reference/comm/framedsocket.h"
#include "reference/comm/peertrust.h"
#include "sorvik/rovocomm.h"

#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

namespace cv::vek::rovo::comm {

namespace {

// Used by Send and Receive when they are given a time-out of 0, until
// SetTimeout says otherwise.
constexpr std::uint32_t kDefaultTimeoutMs = 20000;

// Owns the connected descriptor through its FramedSocket and adds a per-socket default time-out;
// NewClientSocket makes it with new, which is why Release deletes it.
class CommClientSocket final : public ClientSocket
{
public:
    explicit CommClientSocket(int fd) : m_socket(fd) {}

    // The caller gives up the pointer here; any use of it afterwards touches freed memory.
    void Release() override { delete this; }

    // Affects only later Send and Receive calls that pass 0, and always succeeds.
    std::uint32_t SetTimeout(std::uint32_t milliseconds) override
    {
        m_timeoutMs = milliseconds;
        return kResultOk;
    }

    std::uint32_t Send(krn::ByteBuffer &buffer, std::uint32_t timeoutMs) override
    {
        return m_socket.Send(buffer.bytes(), Effective(timeoutMs));
    }

    std::uint32_t Receive(krn::ByteBuffer &buffer, std::uint32_t timeoutMs) override
    {
        try {
            return m_socket.Receive(buffer, Effective(timeoutMs));
        } catch (const std::bad_alloc &) {
            // The record cannot be held; what is left of it would be read as
            // the start of the next one.
            m_socket.Close();
            return kResultFailure;
        }
    }

private:
    // A time-out of 0 means the socket's own: with no SetTimeout call, Effective(0) gives 20000
    // and Effective(500) gives 500.
    std::uint32_t Effective(std::uint32_t timeoutMs) const { return timeoutMs == 0 ? m_timeoutMs : timeoutMs; }

    FramedSocket m_socket;
    std::uint32_t m_timeoutMs = kDefaultTimeoutMs;
};

// Keeps the 32 bits of a result code but reads them as the signed status that the C entry points
// return.
std::int32_t AsStatus(std::uint32_t result)
{
    return static_cast<std::int32_t>(result);
}

// One text per thread, so a failure on one thread does not overwrite another's; NewClientSocket
// clears it first, and rovoCommGetLastErrorText reads it on the same thread.
thread_local std::string t_lastError;

// For a local endpoint, tells a socket file that was never made apart from one left behind by a
// server that has ended. symlink_status with an error code does not throw, and it reports a
// missing file as not existing.
std::string WhereNobodyListens(const Endpoint &endpoint)
{
    if (const auto *remote = std::get_if<TcpEndpoint>(&endpoint))
        return "nobody answers at " + remote->host + " port " + std::to_string(remote->port);
    const std::filesystem::path &path = std::get<UnixEndpoint>(endpoint).path;
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, missing)))
        return "there is no socket \"" + path.string() + "\": no server serves it";
    return "nobody listens at \"" + path.string() + "\": the server that made it has ended";
}

// Why connecting failed. A local connection may have failed because the
// folders are somebody else's: that is worth saying instead of "nobody
// listens".
std::uint32_t ExplainFailure(const Endpoint &endpoint, std::uint32_t result)
{
    // For RuntimeDirectory()/<class>/<name>.sock, the loop checks RuntimeDirectory() and then
    // <class>. It stops at the first folder that does not exist, since nothing inside it can exist
    // either.
    if (const auto *local = std::get_if<UnixEndpoint>(&endpoint)) {
        const std::filesystem::path serviceFolder = local->path.parent_path();
        for (const auto &folder : {serviceFolder.parent_path(), serviceFolder}) {
            std::error_code missing;
            if (!std::filesystem::exists(std::filesystem::symlink_status(folder, missing)))
                break;
            const std::string reason = krn::osdep::UntrustedReason(folder);
            if (!reason.empty()) {
                t_lastError = "refused the local server at \"" + local->path.string() + "\": " + reason;
                return kResultUntrusted;
            }
        }
    }
    // Results other than these two leave the text empty, as cleared at the start of
    // NewClientSocket.
    if (result == kResultUnreachable)
        t_lastError = WhereNobodyListens(endpoint);
    else if (const auto *remote = std::get_if<TcpEndpoint>(&endpoint); remote && result == kResultUnknownHost)
        t_lastError = "the server name \"" + remote->host + "\" does not resolve";
    return result;
}

// Only a Unix-domain peer is checked, by CheckLocalServer on the connected descriptor, which
// writes its reason into t_lastError; a TCP connection passes as it is.
std::uint32_t CheckConnected(const Endpoint &endpoint, int fd)
{
    const auto *local = std::get_if<UnixEndpoint>(&endpoint);
    return local ? CheckLocalServer(local->path, fd, t_lastError) : kResultOk;
}

} // namespace

} // namespace cv::vek::rovo::comm

// Resolves, connects, checks the peer, then wraps the descriptor. It returns 0 with *socket set on
// success; on any failure *socket stays null and any descriptor already opened is closed.
extern "C" SORVIK_EXPORT std::int32_t NewClientSocket(const cv::krn::WString &server,
                                                      const cv::krn::WString &serviceName,
                                                      const cv::krn::WString &serviceClass,
                                                      cv::vek::rovo::comm::ClientSocket **socket)
{
    using namespace cv::vek::rovo::comm;
    if (!socket)
        return AsStatus(kResultInvalidArgument);
    *socket = nullptr;
    // Nothing may leave through a C entry point.
    try {
        t_lastError.clear();
        Endpoint endpoint;
        std::uint32_t result = ResolveEndpoint(server.view(), serviceName.view(), serviceClass.view(), endpoint);
        if (result != kResultOk) {
            t_lastError = EndpointProblem(server.view(), serviceName.view(), serviceClass.view());
            return AsStatus(result);
        }
        int fd = -1;
        result = ConnectEndpoint(endpoint, fd);
        if (result != kResultOk)
            return AsStatus(ExplainFailure(endpoint, result));
        result = CheckConnected(endpoint, fd);
        if (result != kResultOk) {
            ::close(fd);
            return AsStatus(result);
        }
        // nothrow, so that a failed allocation still reaches the close below; a throwing new would
        // land in the catch with the descriptor still open.
        auto *made = new (std::nothrow) CommClientSocket(fd);
        if (!made) {
            ::close(fd);
            return AsStatus(kResultFailure);
        }
        *socket = made;
        return 0;
    } catch (...) {
        return AsStatus(kResultFailure);
    }
}

// Leaves *text as it was when the conversion or the assignment throws.
extern "C" SORVIK_EXPORT void rovoCommGetLastErrorText(cv::krn::WString *text)
{
    if (!text)
        return;
    try {
        *text = cv::krn::WString(cv::krn::ToUtf16(cv::vek::rovo::comm::t_lastError));
    } catch (...) {
    }
}
