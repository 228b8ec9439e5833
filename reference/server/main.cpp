// Sorvik: the reference server process. See README.md for its command line.

#include "krn/osdep/qtmessages.h"
#include "reference/server/kerberoslogon.h"
#include "reference/server/server.h"
#include "reference/server/serveroptions.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>

namespace {

// Written only by the signal handler and read by the server's accept loop; atomic so the store
// made in the handler is seen there.
std::atomic<bool> g_stop{false};

// C linkage because the handler is installed through sigaction. It only sets the flag; Run notices
// it and winds the server down.
extern "C" void RequestStop(int)
{
    g_stop.store(true);
}

} // namespace

int main(int argc, char **argv)
{
    cv::krn::osdep::QuietQtMessages();
    std::string error;
    // An empty result means the command line was refused, with the reason in error.
    const auto options = sorvik::server::ParseServerOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "Sorvik: %s\n", error.c_str());
        // Exit code 2 marks a bad command line, apart from 1 for a failure while setting up or
        // serving.
        return 2;
    }
    if (options->help) {
        std::fputs(sorvik::server::ServerUsage().c_str(), stdout);
        return 0;
    }
    // The store option reaches the rest of the process through the environment, replacing any
    // value already set there.
    if (!options->store.empty())
        ::setenv("CORVANE_SORVIK_STORE", options->store.c_str(), 1);

    // sa_flags stays zero, so SA_RESTART is not set. SIGPIPE is ignored so that a write to a
    // closed connection returns an error instead of ending the process.
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    try {
        // Setup failures surface as std::exception and end the process with code 1.
        sorvik::server::Server server(*options, sorvik::server::KerberosAcceptorFactory(*options));
        server.Run(g_stop);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "Sorvik: %s\n", failure.what());
        return 1;
    }
    return 0;
}
