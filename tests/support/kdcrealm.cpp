/*
 * Builds a throw-away Kerberos realm. It writes krb5.conf and kdc.conf into a temporary folder,
 * creates the database and principals with kdb5_util and kadmin.local, starts krb5kdc on a free
 * loopback port, and gets the user's first ticket with kinit. Every tool runs through Spawned,
 * which feeds a password line to its standard input, sends its output to a file and puts a
 * deadline on its end. The constructor exports the Kerberos variables before any tool runs, so
 * each tool finds the folder's configuration. A failure at any step stops the KDC, drops the
 * exports and removes the folder.
 */
#include "support/kdcrealm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char **environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each tool must end within this time or is killed, and Run then reports code -1.
constexpr auto kToolDeadline = 20s;
// Bounds both the wait for the KDC to hold its port and the retries of the first kinit.
constexpr auto kKdcStartDeadline = 5s;
// The number of ports StartKdc tries before it gives up.
constexpr int kPortAttempts = 5;

} // namespace

std::string KdcRealm::FindTool(const std::string &name)
{
    // The system folders are searched after PATH, so tools in sbin are found even when PATH lacks
    // them.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Empty PATH entries are skipped rather than taken as the current directory.
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("Kerberos tool '" + name +
                             "' not found: run scripts/setup (it installs krb5-kdc, krb5-admin-server and krb5-user)");
}

namespace {

std::string ReadFile(const std::filesystem::path &file)
{
    // A file that cannot be opened gives empty text.
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path &file, const std::string &text)
{
    std::ofstream out(file, std::ios::trunc);
    out << text;
    // flush fails when any earlier write to the stream failed.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::string RandomPassword()
{
    std::random_device device;
    std::ostringstream text;
    text << "Pw-" << std::hex << device() << device() << device();
    return text.str();
}

class Spawned final
{
public:
    // stdin comes from input, stdout and stderr go to outputFile.
    Spawned(const std::vector<std::string> &arguments, const std::string &input, const std::filesystem::path &outputFile)
    {
        // A socket pair rather than a pipe, so that writing to a tool that
        // exited early fails instead of raising SIGPIPE.
        int channel[2];
        // SOCK_CLOEXEC keeps the parent's end of the pair out of the child, so the child sees end
        // of file once the parent closes it.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
            throw std::system_error(errno, std::generic_category(), "socketpair");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, channel[0], STDIN_FILENO);
        // The child opens outputFile as its stdout in append mode, and stderr becomes a copy of
        // it, so both streams interleave in one file.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        // argv[0] is run as given, without a PATH search, so callers pass the full path from
        // FindTool. The child inherits environ, including the exported Kerberos variables.
        const int error = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[0]);
        if (error != 0) {
            ::close(channel[1]);
            throw std::system_error(error, std::generic_category(), "posix_spawn " + arguments[0]);
        }
        // Tools read their password as one line.
        const std::string line = input.empty() ? std::string() : input + "\n";
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::send(channel[1], line.data() + written, line.size() - written, MSG_NOSIGNAL);
            // On an error, such as EPIPE from a tool that has already exited, the rest of the
            // input is dropped.
            if (n <= 0)
                break;
            written += std::size_t(n);
        }
        ::close(channel[1]);
    }

    pid_t Pid() const { return m_pid; }

    // The exit code, or -1 when it did not end in time (it is then killed).
    int Wait(std::chrono::milliseconds within)
    {
        const auto deadline = Clock::now() + within;
        for (;;) {
            int status = 0;
            // Polls with WNOHANG every 5 ms, so the deadline can be enforced.
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // EINTR is retried; any other waitpid error gives -1 without killing the child.
            if (done < 0 && errno != EINTR)
                return -1;
            if (Clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(5ms);
        }
    }

private:
    pid_t m_pid = -1;
};

// A port free for UDP and TCP on 127.0.0.1 at this moment.
int CandidatePort()
{
    // Up to 20 tries before giving up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        // Binds TCP to port 0 so the kernel picks a port, reads that port back, then binds UDP to
        // the same one. Only a port free for both counts.
        if (tcp >= 0 && udp >= 0 && ::bind(tcp, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::getsockname(tcp, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
            ::bind(udp, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            port = ntohs(address.sin_port);
        // Both sockets close before the port is returned, so another process may take it before
        // the KDC binds. StartKdc therefore checks ownership.
        if (tcp >= 0)
            ::close(tcp);
        if (udp >= 0)
            ::close(udp);
        if (port != 0)
            return port;
    }
    throw std::runtime_error("no free loopback port for the KDC");
}

// Socket inodes bound to 127.0.0.1:port in a /proc/net table; for TCP only
// listening ones.
std::set<std::string> LoopbackSockets(const char *table, int port, bool listeningOnly)
{
    char local[32];
    // The /proc/net tables print the address as a raw 32-bit hex value and the port in uppercase
    // hex. Port 8800 becomes "0100007F:2260" on a little-endian host.
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::set<std::string> inodes;
    std::ifstream in(table);
    std::string line;
    // Skips the table's header line.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, localAddress, remoteAddress, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> localAddress >> remoteAddress >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        // State 0A is TCP LISTEN. UDP rows are matched on address alone.
        if (localAddress == local && (!listeningOnly || state == "0A"))
            inodes.insert(inode);
    }
    return inodes;
}

std::set<std::string> SocketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    std::error_code error;
    // The error_code overload makes a process that has vanished give no entries instead of
    // throwing.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.starts_with("socket:[") && target.ends_with("]"))
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

} // namespace

KdcRealm::KdcRealm()
{
    // Fail before touching anything when the tools are missing.
    for (const char *tool : {"krb5kdc", "kdb5_util", "kadmin.local", "kinit"})
        FindTool(tool);

    // mkdtemp replaces the XXXXXX in place in pattern's buffer, creating a folder only the owner
    // can use.
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvik-kdc-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_folder = pattern;
    m_password = RandomPassword();
    try {
        std::filesystem::create_directory(m_folder / "rcache");
        // Exported before any tool runs, so kdb5_util, kadmin.local, krb5kdc and kinit all read
        // this folder's files.
        m_environment = {
            {"KRB5_CONFIG", (m_folder / "krb5.conf").string()},
            {"KRB5_KDC_PROFILE", (m_folder / "kdc.conf").string()},
            {"KRB5CCNAME", "FILE:" + CcachePath().string()},
            {"KRB5_KTNAME", "FILE:" + KeytabPath().string()},
            {"KRB5RCACHEDIR", (m_folder / "rcache").string()},
        };
        for (const auto &[name, value] : m_environment)
            m_exported.push_back(std::make_unique<ScopedEnv>(name, value));
        m_port = CandidatePort();
        WriteConfiguration();
        CreateDatabase();
        StartKdc();
        WaitForTicket();
    } catch (...) {
        StopKdc();
        m_exported.clear();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        throw;
    }
}

KdcRealm::~KdcRealm()
{
    StopKdc();
    m_exported.clear();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void KdcRealm::WriteConfiguration()
{
    const std::string dir = m_folder.string();
    const std::string address = "127.0.0.1:" + std::to_string(m_port);
    // No name of this realm may reach a resolver: hosts stay as written.
    WriteFile(m_folder / "krb5.conf", std::string("[libdefaults]\n") +
                                          " default_realm = " + kRealm + "\n"
                                          " dns_lookup_kdc = false\n"
                                          " dns_lookup_realm = false\n"
                                          " dns_canonicalize_hostname = false\n"
                                          " qualify_shortname = \"\"\n"
                                          " rdns = false\n"
                                          " forwardable = true\n"
                                          "[realms]\n " +
                                          kRealm + " = {\n  kdc = " + address +
                                          "\n }\n"
                                          "[domain_realm]\n localhost = " +
                                          kRealm + "\n");
    // An empty ACL file, created because kdc.conf names it.
    WriteFile(m_folder / "kadm5.acl", "");
    // UDP and TCP listen on the same address, which is the pair KdcOwnsPort checks.
    WriteFile(m_folder / "kdc.conf", std::string("[kdcdefaults]\n") + " kdc_listen = " + address +
                                         "\n kdc_tcp_listen = " + address + "\n[realms]\n " + kRealm +
                                         " = {\n"
                                         "  database_name = " +
                                         dir + "/principal\n  key_stash_file = " + dir + "/stash\n  acl_file = " + dir +
                                         "/kadm5.acl\n  kdc_listen = " + address + "\n  kdc_tcp_listen = " + address +
                                         "\n }\n[logging]\n kdc = FILE:" + dir + "/kdc.log\n default = FILE:" + dir +
                                         "/krb5lib.log\n");
}

void KdcRealm::CreateDatabase()
{
    // -s writes a stash file so krb5kdc can start unattended. The random master password is not
    // kept.
    Run({FindTool("kdb5_util"), "create", "-s", "-r", kRealm, "-P", RandomPassword()});
    AddUser(kUser, m_password);
    // Both services get random keys, but only kService's is exported to the keytab below, so
    // kOtherService stays outside it.
    Kadmin(std::string("addprinc -randkey ") + kService);
    Kadmin(std::string("addprinc -randkey ") + kOtherService);
    Kadmin("ktadd -k " + KeytabPath().string() + " " + kService);
}

void KdcRealm::AddUser(const std::string &name, const std::string &password)
{
    Kadmin("addprinc -pw " + password + " " + name);
}

// Unless told who acts, kadmin.local takes the name of the account running
// it, and the uid running the tests may have none.
void KdcRealm::Kadmin(const std::string &query) const
{
    Run({FindTool("kadmin.local"), "-r", kRealm, "-p", Qualified("admin"), "-q", query});
}

// krb5kdc binds with address reuse, so a second KDC on a taken port would
// start too and clients might reach the other one: the port counts as ours
// only when our KDC holds the one UDP and the one listening TCP socket on it.
bool KdcRealm::KdcOwnsPort(std::string &why) const
{
    const auto udp = LoopbackSockets("/proc/net/udp", m_port, false);
    const auto tcp = LoopbackSockets("/proc/net/tcp", m_port, true);
    const auto ours = SocketsOf(m_kdc);
    // Zero sockets means the KDC is not listening yet. More than one means another process shares
    // the port.
    if (udp.size() != 1 || tcp.size() != 1) {
        why = std::to_string(udp.size()) + " UDP and " + std::to_string(tcp.size()) + " TCP sockets on the port";
        return false;
    }
    // Compares socket inodes from the /proc tables with the inodes of the KDC's open descriptors.
    if (!ours.contains(*udp.begin()) || !ours.contains(*tcp.begin())) {
        why = "the sockets on the port belong to another process";
        return false;
    }
    return true;
}

void KdcRealm::StartKdc()
{
    const std::string krb5kdc = FindTool("krb5kdc");
    std::string why;
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // After a failed attempt, picks a new port and rewrites both configuration files before
        // the next start.
        if (attempt > 0) {
            m_port = CandidatePort();
            WriteConfiguration();
        }
        // -n keeps krb5kdc in the foreground, so the pid kept in m_kdc is the KDC itself. Spawned
        // does not stop its child when it goes out of scope.
        Spawned kdc({krb5kdc, "-n", "-r", kRealm}, {}, m_folder / "krb5kdc.out");
        m_kdc = kdc.Pid();
        const auto deadline = Clock::now() + kKdcStartDeadline;
        bool ready = false;
        for (;;) {
            int status = 0;
            // This waitpid reaps a KDC that exited early. Setting m_kdc to -1 keeps StopKdc from
            // signalling a pid that is gone.
            if (::waitpid(m_kdc, &status, WNOHANG) == m_kdc) {
                m_kdc = -1;
                why = "krb5kdc exited: " + ReadFile(m_folder / "krb5kdc.out") + ReadFile(m_folder / "kdc.log");
                break;
            }
            if (KdcOwnsPort(why)) {
                ready = true;
                break;
            }
            if (Clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(5ms);
        }
        if (ready)
            return;
        // Stops a KDC that did not take the port in time, or that shares it, before the next
        // attempt.
        StopKdc();
    }
    // why holds the reason from the last attempt only.
    throw std::runtime_error("the KDC did not start on a port of its own: " + why);
}

void KdcRealm::StopKdc()
{
    if (m_kdc <= 0)
        return;
    ::kill(m_kdc, SIGTERM);
    const auto deadline = Clock::now() + 5s;
    int status = 0;
    // A waitpid error also ends the loop, just like a reap.
    while (::waitpid(m_kdc, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(m_kdc, SIGKILL);
            ::waitpid(m_kdc, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    m_kdc = -1;
}

// The first ticket doubles as the check that the KDC answers.
void KdcRealm::WaitForTicket()
{
    const auto deadline = Clock::now() + kKdcStartDeadline;
    std::string output;
    for (;;) {
        output.clear();
        // The KDC may own its port before it answers requests, so kinit is retried every 20 ms
        // until the start deadline. The password reaches kinit on its standard input.
        if (RunQuietly({FindTool("kinit"), "-f", "-c", "FILE:" + CcachePath().string(), UserPrincipal()}, m_password,
                       output) == 0)
            return;
        if (Clock::now() >= deadline)
            throw std::runtime_error("kinit against the fresh KDC kept failing: " + output);
        std::this_thread::sleep_for(20ms);
    }
}

void KdcRealm::Kinit(const std::string &principal, const std::string &password, bool forwardable,
                     const std::string &lifetime)
{
    // -F asks for a ticket that is not forwardable. The ticket goes into the same cache, replacing
    // what was there.
    std::vector<std::string> arguments{FindTool("kinit"), forwardable ? "-f" : "-F", "-c",
                                       "FILE:" + CcachePath().string()};
    if (!lifetime.empty())
        arguments.insert(arguments.end(), {"-l", lifetime});
    arguments.push_back(principal);
    Run(arguments, password);
}

void KdcRealm::DestroyCredentials()
{
    std::error_code ignored;
    std::filesystem::remove(CcachePath(), ignored);
}

void KdcRealm::Run(const std::vector<std::string> &arguments, const std::string &input) const
{
    std::string output;
    const int code = RunQuietly(arguments, input, output);
    // A code of -1 means the tool was killed at the deadline or did not exit normally.
    if (code != 0)
        throw std::runtime_error(arguments[0] + " failed (" + std::to_string(code) + "): " + output);
}

int KdcRealm::RunQuietly(const std::vector<std::string> &arguments, const std::string &input,
                         std::string &output) const
{
    // One log file serves every tool. It is removed first because Spawned opens it in append mode,
    // so output holds only this run's text.
    const std::filesystem::path log = m_folder / "tool.out";
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    Spawned tool(arguments, input, log);
    const int code = tool.Wait(kToolDeadline);
    output = ReadFile(log);
    return code;
}

} // namespace testsupport
