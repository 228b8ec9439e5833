/*
 * Turns the server, service name and service class given to NewClientSocket into an endpoint, or
 * into a sentence saying why they cannot become one. A server that IsThisMachine accepts becomes a
 * Unix-domain socket path built from the runtime directory, the class and the name. Any other
 * server becomes a TCP host, with the port read from the registry value named after the service,
 * or kDefaultTcpPort when that value is empty. EndpointProblem repeats ResolveEndpoint's checks in
 * the same order, so the two agree on which text is at fault.
 */
#include "reference/comm/endpoint.h"

#include "krn/osdep/registry.h"
#include "krn/osdep/runtimefolder.h"
#include "krn/utf.h"
#include "sorvik/rovocomm.h"

#include <arpa/inet.h>
#include <climits>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

namespace cv::vek::rovo::comm {

namespace {

// Folds only A to Z; any other character, including a non-ASCII letter, compares as it is.
char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// "[::1]" becomes "::1"; a text shorter than two characters, or without both brackets, comes back
// unchanged.
std::string WithoutBrackets(std::string host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

bool IsLoopbackLiteral(const std::string &host)
{
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

bool IsThisHostName(std::u16string_view server)
{
    // The buffer starts zeroed and gethostname gets one byte less than its size, so even a
    // truncated name still ends in NUL.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return false;
    const std::u16string host = krn::ToUtf16(name);
    if (EqualsIgnoringAsciiCase(server, host))
        return true;
    // For a host named "box.example.org", the server "box" also matches, but "box.example" does
    // not.
    const std::size_t dot = host.find(u'.');
    return dot != std::u16string::npos && EqualsIgnoringAsciiCase(server, std::u16string_view(host).substr(0, dot));
}

// Takes only ASCII digits, at most five, so the value cannot overflow; "080" gives 80, while "0",
// "65536", "+80" and " 80" are refused.
bool ParsePort(std::u16string_view text, std::uint16_t &port)
{
    if (text.empty() || text.size() > 5)
        return false;
    std::uint32_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + std::uint32_t(c - u'0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

std::filesystem::path RuntimeDirectory()
{
    return krn::osdep::RuntimeDirectory();
}

// Tried in order: empty or "localhost", then a loopback literal with its IPv6 brackets removed,
// then this host's name.
bool IsThisMachine(std::u16string_view server)
{
    if (server.empty() || EqualsIgnoringAsciiCase(server, u"localhost"))
        return true;
    if (IsLoopbackLiteral(WithoutBrackets(krn::ToUtf8(server))))
        return true;
    return IsThisHostName(server);
}

// Each phrase is worded to follow "it" in EndpointProblem's sentence; a backslash is accepted.
std::string ServiceTextProblem(std::u16string_view text)
{
    if (text.empty())
        return "is empty";
    if (text == u"." || text == u"..")
        return "is \"" + krn::ToUtf8(text) + "\", which names a folder";
    if (text.find(u'/') != std::u16string_view::npos)
        return "holds a '/'";
    if (text.find(u'\0') != std::u16string_view::npos)
        return "holds a NUL character";
    return {};
}

bool IsValidServiceText(std::u16string_view text)
{
    return ServiceTextProblem(text).empty();
}

std::string EndpointProblem(std::u16string_view server, std::u16string_view serviceName,
                            std::u16string_view serviceClass)
{
    if (server.find(u'\0') != std::u16string_view::npos)
        return "the server name holds a NUL character";
    for (const auto &[what, text] :
         {std::pair{"service name", serviceName}, std::pair{"service class", serviceClass}}) {
        if (const std::string problem = ServiceTextProblem(text); !problem.empty())
            return std::string("the ") + what + " \"" + krn::ToUtf8(text) + "\" cannot be a file name: it " + problem;
    }
    // Once both texts have passed, LocalSocketPath can only fail on length, so that is what the
    // message names; the limit it shows leaves one byte of sun_path for the terminating NUL.
    if (IsThisMachine(server)) {
        std::filesystem::path path;
        if (LocalSocketPath(serviceName, serviceClass, path) != kResultOk)
            return "the socket path \"" +
                   (RuntimeDirectory() / krn::ToUtf8(serviceClass) / krn::ToUtf8(serviceName)).string() +
                   ".sock\" is longer than a socket address allows (" +
                   std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " bytes)";
        return {};
    }
    // An empty or missing value means the default port and is no problem.
    const std::u16string configured =
        krn::osdep::ReadRegistryString(krn::osdep::RegistryHive::LocalMachine, kServicesKey, serviceName);
    std::uint16_t port = 0;
    if (!configured.empty() && !ParsePort(configured, port))
        return "the registry gives the port \"" + krn::ToUtf8(configured) + "\" for \"" + krn::ToUtf8(serviceName) +
               "\", not a number from 1 to 65535";
    return {};
}

std::uint32_t LocalSocketPath(std::u16string_view serviceName, std::u16string_view serviceClass,
                              std::filesystem::path &path)
{
    if (!IsValidServiceText(serviceName) || !IsValidServiceText(serviceClass))
        return kResultInvalidArgument;
    std::filesystem::path candidate = RuntimeDirectory() / krn::ToUtf8(serviceClass);
    candidate /= krn::ToUtf8(serviceName) + ".sock";
    // The path and its terminating NUL must fit sun_path: where sun_path holds 108 bytes, a
    // 107-byte path passes and a 108-byte one is refused.
    if (candidate.native().size() >= sizeof(sockaddr_un::sun_path))
        return kResultInvalidArgument;
    // path is written only on success; on any refusal the caller's path is left as it was.
    path = std::move(candidate);
    return kResultOk;
}

std::uint32_t ResolveEndpoint(std::u16string_view server, std::u16string_view serviceName,
                              std::u16string_view serviceClass, Endpoint &endpoint)
{
    // A NUL would silently cut the name short on its way to the resolver.
    if (server.find(u'\0') != std::u16string_view::npos)
        return kResultInvalidArgument;
    if (IsThisMachine(server)) {
        UnixEndpoint local;
        const std::uint32_t result = LocalSocketPath(serviceName, serviceClass, local.path);
        if (result == kResultOk)
            endpoint = std::move(local);
        return result;
    }

    // The class plays no part in a TCP endpoint, but it is still checked, as in the local branch.
    if (!IsValidServiceText(serviceName) || !IsValidServiceText(serviceClass))
        return kResultInvalidArgument;
    // The host is stored without IPv6 brackets, as TcpEndpoint expects; the port starts at
    // kDefaultTcpPort.
    TcpEndpoint remote{WithoutBrackets(krn::ToUtf8(server)), kDefaultTcpPort};
    const std::u16string configured = krn::osdep::ReadRegistryString(krn::osdep::RegistryHive::LocalMachine,
                                                                      kServicesKey, serviceName);
    // ParsePort writes remote.port only when the value parses, so a bad registry value never
    // yields an endpoint.
    if (!configured.empty() && !ParsePort(configured, remote.port))
        return kResultInvalidArgument;
    endpoint = std::move(remote);
    return kResultOk;
}

} // namespace cv::vek::rovo::comm
