#include "reference/server/connectionthreads.h"

#include <list>
#include <memory>
#include <thread>

namespace sorvik::server {

namespace {

namespace comm = cv::vek::rovo::comm;

// How often the accepting thread looks at the stop flag.
constexpr std::uint32_t kAcceptPollMs = 100;

struct Connection
{
    std::unique_ptr<comm::FramedSocket> socket;
    std::thread thread;
    std::atomic<bool> done{false};
};

void JoinFinished(std::list<Connection> &connections)
{
    for (auto it = connections.begin(); it != connections.end();) {
        if (it->done.load()) {
            it->thread.join();
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void ServeEachConnection(comm::Listener &listener, const std::atomic<bool> &stop,
                         const std::function<void(comm::FramedSocket &)> &serve,
                         const std::function<void()> &endServing)
{
    std::list<Connection> connections;
    while (!stop.load()) {
        auto socket = listener.Accept(kAcceptPollMs);
        JoinFinished(connections);
        if (!socket)
            continue;
        Connection &connection = connections.emplace_back();
        connection.socket = std::move(socket);
        connection.thread = std::thread([&connection, &serve] {
            try {
                serve(*connection.socket);
            } catch (const std::exception &) {
                // Out of memory, a failing store or no event for a wait:
                // this client loses its connection, the others keep theirs.
            }
            connection.socket->Close();
            connection.done.store(true);
        });
    }
    endServing();
    for (Connection &connection : connections)
        connection.thread.join();
}

} // namespace sorvik::server
