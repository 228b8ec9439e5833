/*
 * Serves the manager channel: a thread accepts connections on a local listener and gives each one
 * to Serve, which reads framed JSON requests, hands them to ManagerRequests::Handle and sends back
 * the encoded answers. One eventfd, shared by every connection, and the m_stopping flag let Stop
 * wake the accept loop and every waiting connection at once. Start must run before Stop has any
 * effect. Peers that are neither the server's user nor root get a single NotAllowed answer and are
 * dropped.
 */
#include "reference/server/managerchannel.h"

#include "reference/server/connectionthreads.h"

#include "reference/managerchannel/managermessage.h"
#include "reference/managerchannel/managerprotocol.h"
#include "reference/server/managerrequests.h"
#include "sorvik/rovoapi.h"
#include "sorvik/rovocomm.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace sorvik::server {

namespace {

namespace comm = cv::vek::rovo::comm;

// A request that has begun to arrive must be complete within this time, and
// an answer taken within it.
constexpr std::uint32_t kTransferMs = 5000;

// SO_PEERCRED gives the credentials the peer had when it connected. A failed query counts as a
// different user, so the connection is refused.
bool SameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid() || peer.uid == 0;
}

// True when input arrived, false when the server stops.
bool WaitForInput(int socket, int stop)
{
    // The wait has no time-out. A signal's EINTR retries the poll; any other poll error ends the
    // connection as if the server stopped.
    pollfd waits[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
    while (::poll(waits, 2, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    // The stop event wins even when input arrived with it. Its counter is never read back, so once
    // written it stays readable for every connection.
    return waits[1].revents == 0;
}

} // namespace

ManagerChannel::ManagerChannel(std::u16string_view portName, ManagerRequests &requests) : m_requests(requests)
{
    // The counter starts at zero, so the event is not readable until Stop writes to it.
    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stop < 0)
        throw std::runtime_error("cannot create an event");
    // Without a port name the channel takes the well-known local name; a named instance listens
    // under its port name with the instance class.
    if (portName.empty())
        m_listener.ListenLocal(manager::kLocalName, manager::kLocalClass);
    else
        m_listener.ListenLocal(portName, manager::kInstanceClass);
}

ManagerChannel::~ManagerChannel()
{
    // Stop runs before the close, so no connection still polls the descriptor when it goes.
    Stop();
    ::close(m_stop);
}

void ManagerChannel::Start()
{
    m_thread = std::thread([this] { Accept(); });
}

void ManagerChannel::Stop()
{
    // A call before Start, or a second call after the join, finds no joinable thread and does
    // nothing.
    if (!m_thread.joinable())
        return;
    m_stopping.store(true);
    const std::uint64_t one = 1;
    // Adding 1 makes the eventfd readable for every poll that watches it; a failed write is
    // ignored.
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_thread.join();
}

void ManagerChannel::Accept()
{
    // Stop() has woken every waiting connection already.
    ServeEachConnection(
        m_listener, m_stopping, [this](comm::FramedSocket &socket) { Serve(socket); }, [] {});
}

void ManagerChannel::Serve(comm::FramedSocket &socket)
{
    // The refusal is sent once, its result unchecked, and the connection ends.
    if (!SameUser(socket.Descriptor())) {
        const auto refusal = manager::EncodeMessage(
            manager::Answer(cv::rovo::status::NotAllowed, QStringLiteral("the server serves only its own user")));
        socket.Send(refusal.bytes(), kTransferMs);
        return;
    }
    cv::krn::ByteBuffer record;
    while (WaitForInput(socket.Descriptor(), m_stop)) {
        // Once input has begun, the whole frame must arrive within 5000 ms; any result but ok ends
        // the connection.
        if (socket.Receive(record, kTransferMs) != comm::kResultOk)
            return;
        // A frame that is not a request leaves the stream in step: say so and go on.
        const auto request = manager::DecodeMessage(record.bytes(), manager::kMaxRequestBytes);
        // Handle can give up on a long wait, such as WaitApplied, when the client's socket or the
        // stop event becomes readable; it then returns no answer and the connection ends
        // unanswered.
        const int cancel[] = {socket.Descriptor(), m_stop};
        std::optional<QJsonObject> answer;
        if (request)
            answer = m_requests.Handle(*request, cancel);
        else
            answer = manager::Answer(cv::rovo::status::InvalidArgument,
                                     QStringLiteral("a request is a JSON object of at most 1 MiB"));
        if (!answer)
            return;
        // An answer the client does not take within 5000 ms ends the connection.
        if (socket.Send(manager::EncodeMessage(*answer).bytes(), kTransferMs) != comm::kResultOk)
            return;
    }
}

} // namespace sorvik::server
