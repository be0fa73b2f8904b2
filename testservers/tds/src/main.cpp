/*
 * Runs the server until SIGTERM or SIGINT. The handler writes a byte to a pipe whose read end is
 * passed to Serve, which turns a signal into something a poll loop can wait on. Startup and
 * serving errors end in one catch block and exit code 2.
 */
#include <csignal>
#include <cstdio>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

#include "Server.h"
#include "ServerOptions.h"

namespace {

int g_stopPipe[2] = {-1, -1};

void RequestStop(int) {
    // Only write is called, since it is async-signal-safe; locks, allocation and stdio are not
    // allowed here.
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    using stilbrook::tds::Server;
    using stilbrook::tds::ServerOptions;
    try {
        ServerOptions options = ServerOptions::Parse(argc, argv);
        // The pipe must exist before the handlers are installed, because they write to it.
        if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::signal(SIGPIPE, SIG_IGN);
        struct sigaction sa {};
        sa.sa_handler = RequestStop;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);

        Server server(options);
        int port = server.Listen();
        // The first stdout line is how tests learn the port; nothing else goes to stdout.
        std::printf("listening on %s:%d\n", options.host.c_str(), port);
        // Stdout is fully buffered when it is a pipe, so without the flush a waiting reader would
        // not see the port.
        std::fflush(stdout);
        server.Serve(g_stopPipe[0]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tds-test-server: %s\n", e.what());
        return 2;
    }
}
