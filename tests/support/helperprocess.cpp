/*
 * Starts a helper program with posix_spawn, its standard input and output tied to pipes, and lets
 * a test read that output line by line under deadlines. The constructor builds the environment,
 * the argument vector and the pipes. ReadLine fills m_pending with raw chunks and hands out whole
 * lines, and WaitForLine and Finish loop over ReadLine. Finish reaps the child once its output has
 * ended, and Kill and the destructor reap a child still running with SIGKILL and waitpid.
 */
#include "helperprocess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char **environ;

namespace testsupport {

HelperProcess::HelperProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const Environment &overrides)
{
    // Copies this process's environment minus every variable an override names, then appends the
    // overrides. With PATH overridden, for example, the inherited PATH entry is dropped and the
    // new one appears once, at the end.
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An entry without '=' makes find return npos, so substr takes the whole text as its name.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto &[key, value] : overrides)
            replaced = replaced || key == name;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto &[key, value] : overrides)
        environment.push_back(key + "=" + value);

    // argv[0] is the program path itself. The strings these pointers reach outlive the posix_spawn
    // call.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    // envp points into environment's own buffers, so environment must not change until posix_spawn
    // has returned.
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int output[2], input[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. dup2 clears the flag on its copies,
    // so only stdin and stdout survive exec. Standard error is not redirected and goes wherever
    // the test's own goes.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const int error = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // The parent keeps the write end of input and the read end of output. Closing the child's ends
    // above lets a read see end of file once the child exits.
    m_input = input[1];
    m_output = output[0];
    if (error != 0) {
        CloseInput();
        throw std::system_error(error, std::generic_category(), "posix_spawn " + program);
    }
}

HelperProcess::~HelperProcess()
{
    // Kill comes first, so the child is reaped whatever state its pipes are in.
    Kill();
    CloseInput();
    if (m_output >= 0)
        ::close(m_output);
}

void HelperProcess::CloseInput()
{
    if (m_input >= 0)
        ::close(m_input);
    // Resetting to -1 makes a later call, such as the destructor's, do nothing.
    m_input = -1;
}

void HelperProcess::Kill()
{
    // m_pid is -1 before a successful spawn and after a reap, so the same pid is not signalled or
    // waited for twice.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

bool HelperProcess::WaitForLine(const std::string &line, std::chrono::milliseconds within)
{
    // One deadline covers every line read, so skipped lines use up the same budget.
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A budget clamped to zero still lets ReadLine return a line already in m_pending.
        const std::optional<std::string> next = ReadLine(std::max(left, std::chrono::milliseconds(0)));
        if (!next)
            return false;
        if (*next == line)
            return true;
    }
}

std::optional<std::string> HelperProcess::ReadLine(std::chrono::milliseconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        // Buffered lines are handed out before any new read, even after the pipe has closed.
        const std::size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        if (m_output < 0)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd entry{m_output, POLLIN, 0};
        // The timeout is recomputed on each pass, so an EINTR retry does not extend the deadline.
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(m_output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file, and a read error is handled the same way. A last fragment
        // without a newline stays in m_pending and is never returned.
        if (got <= 0) {
            ::close(m_output);
            m_output = -1;
            continue;
        }
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
}

int HelperProcess::Finish(std::chrono::milliseconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    // Drains and discards output until end of file, so the child cannot block on a full pipe while
    // it is waited for.
    while (m_output >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadLine(left))
            break;
    }
    // ReadLine returns nothing both on timeout and at end of output. Only an open m_output tells
    // that the time ran out.
    if (m_output >= 0)
        return -1; // still writing: the destructor kills it
    int status = 0;
    // Once output has ended, this waits for the child without a deadline.
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Cleared so that Kill in the destructor does not signal a pid that has already been reaped.
    m_pid = -1;
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
