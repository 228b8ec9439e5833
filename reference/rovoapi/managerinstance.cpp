/*
 * Sends requests to one server instance over manager connections and turns every outcome other
 * than an answer with status 0 into a Failure. Connect hands out a kept idle connection or opens a
 * new one, and TryCall returns a connection to the pool once it has answered. A kept connection
 * found lost is replaced and the request is sent once more. Call and Ask build on TryCall, and a
 * missing server becomes ServerNotRunning. The idle pool is the only state shared between threads,
 * and m_idleLock guards it.
 */
#include "reference/rovoapi/managerinstance.h"

#include "reference/comm/deadline.h"
#include "reference/libsupport/refobject.h"
#include "reference/managerchannel/managerconnection.h"
#include "reference/managerchannel/managermessage.h"
#include "reference/managerchannel/managerprotocol.h"
#include "reference/rovoapi/failure.h"
#include "sorvik/rovoapi.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace sorvik::rovo {

namespace {

namespace status = cv::rovo::status;
using manager::ManagerConnection;

// An empty port name names the local server; otherwise the text names the instance by its port
// name.
QString Describe(std::u16string_view portName)
{
    return portName.empty() ? QStringLiteral("the local server")
                            : QStringLiteral("the server instance %1")
                                  .arg(QString::fromUtf16(portName.data(), qsizetype(portName.size())));
}

// Idle connections kept per instance: enough for the calls of a few threads
// at once, few enough to tie up few of the server's threads.
constexpr std::size_t kIdleConnections = 4;

} // namespace

Instance::Instance(std::u16string portName) : m_portName(std::move(portName)) {}

Instance::~Instance() = default;

// TryCall answers nothing only when nobody serves the instance; every other failure has already
// been raised inside it.
QJsonObject Instance::Call(const QJsonObject &request, std::uint32_t timeoutMs, std::int32_t timeoutCode) const
{
    if (auto answer = TryCall(request, timeoutMs, timeoutCode))
        return *answer;
    Bad(status::ServerNotRunning, QStringLiteral("%1 is not running").arg(Describe(m_portName)));
}

// Idle connections are taken from the back, so the most recently kept one is used first; reused
// tells TryCall whether a Lost result may be retried.
std::unique_ptr<ManagerConnection> Instance::Connect(std::uint32_t timeoutMs, std::int32_t timeoutCode,
                                                     bool &reused) const
{
    {
        const std::lock_guard<std::mutex> guard(m_idleLock);
        reused = !m_idle.empty();
        if (reused) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
    }
    // Open reports its reason through error, an errno value; each errno is sorted into nobody
    // serving (null), timeoutCode, NotAllowed or ServerNotRunning.
    int error = 0;
    auto connection = ManagerConnection::Open(m_portName, timeoutMs, error);
    if (connection)
        return connection;
    // EINVAL: a port name that cannot name a socket, so nothing serves it.
    if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR || error == EINVAL)
        return nullptr;
    if (error == EAGAIN || error == EWOULDBLOCK)
        Bad(timeoutCode, QStringLiteral("%1 accepts no connection").arg(Describe(m_portName)));
    if (error == EACCES || error == EPERM)
        Bad(status::NotAllowed, QStringLiteral("%1 may not be reached: %2")
                                    .arg(Describe(m_portName), QString::fromLocal8Bit(std::strerror(error))));
    Bad(status::ServerNotRunning, QStringLiteral("%1 cannot be reached: %2")
                                      .arg(Describe(m_portName), QString::fromLocal8Bit(std::strerror(error))));
}

// Once the pool holds kIdleConnections, a further connection is not kept and is closed as its
// unique_ptr goes out of scope.
void Instance::KeepIdle(std::unique_ptr<ManagerConnection> connection) const
{
    const std::lock_guard<std::mutex> guard(m_idleLock);
    if (m_idle.size() < kIdleConnections)
        m_idle.push_back(std::move(connection));
}

std::optional<QJsonObject> Instance::TryCall(const QJsonObject &request, std::uint32_t timeoutMs,
                                             std::int32_t timeoutCode) const
{
    // One deadline covers both attempts, so a retry gets only what is left of timeoutMs; the
    // remaining time is clamped at 0 before it becomes unsigned.
    const cv::vek::rovo::comm::Deadline deadline(timeoutMs);
    bool reused = false;
    auto connection = Connect(timeoutMs, timeoutCode, reused);
    if (!connection)
        return std::nullopt;
    QJsonObject answer;
    auto result = connection->Call(request, answer, std::uint32_t(std::max(deadline.RemainingMs(), 0)));
    if (result == ManagerConnection::Result::Lost && reused) {
        // A kept connection the server has closed since (it ended, or a new
        // server took over): the request never reached it, so ask anew.
        connection.reset();
        int error = 0;
        // Every failure to reopen, whatever its error, counts here as nobody serving, so Call
        // reports ServerNotRunning.
        connection = ManagerConnection::Open(m_portName, timeoutMs, error);
        if (!connection)
            return std::nullopt;
        result = connection->Call(request, answer, std::uint32_t(std::max(deadline.RemainingMs(), 0)));
    }
    // Bad never returns, so each failing case ends the call and only Answered reaches the code
    // below.
    switch (result) {
    case ManagerConnection::Result::Answered:
        break;
    case ManagerConnection::Result::TimedOut:
        Bad(timeoutCode, QStringLiteral("%1 did not answer within %2 ms").arg(Describe(m_portName)).arg(timeoutMs));
    case ManagerConnection::Result::Lost:
        Bad(status::ServerNotRunning, QStringLiteral("%1 has ended").arg(Describe(m_portName)));
    case ManagerConnection::Result::Malformed:
        Bad(status::Internal, QStringLiteral("%1 answered something unreadable").arg(Describe(m_portName)));
    }
    // The connection is in step again, whatever the answer says.
    KeepIdle(std::move(connection));
    // The status must be an integer that fits in 32 bits; a missing or out-of-range field is
    // treated as having no status.
    const auto code = manager::IntegerField(answer, manager::kStatus, INT32_MIN, INT32_MAX);
    if (!code)
        Bad(status::Internal, QStringLiteral("%1 answered without a status").arg(Describe(m_portName)));
    // A refusal raises the server's own code and text; the connection has already been kept for
    // the next request.
    if (*code != 0)
        Bad(std::int32_t(*code), answer.value(manager::kText).toString());
    return answer;
}

QJsonObject Instance::Ask(const QJsonObject &request) const
{
    return Call(request, kRequestTimeoutMs, status::ServerNotResponding);
}

QJsonObject Instance::Hello() const
{
    return Ask(QJsonObject{{manager::kOp, manager::op::Hello}});
}

} // namespace sorvik::rovo
