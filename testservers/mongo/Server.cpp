/*
 * Accepts clients on one thread and serves each on a thread of its own until SIGTERM or SIGINT
 * arrives. Run fixes the order: signals are blocked before threads exist, credentials and snapshot
 * are ready before the socket listens, and the snapshot is saved after the workers have been
 * joined. The worker list is not locked, because the connection threads never touch it; they share
 * data through the dispatcher and its state.
 */
#include "Server.h"

#include "Connection.h"
#include "Snapshot.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>

namespace stilbrook::mongoserver {

// dispatcher_ takes a reference to state_, so state_ must stay declared before it in the class.
Server::Server(ServerOptions options) : options_(std::move(options)), dispatcher_(state_) {}

// Matters when Run leaves by an exception: destroying a std::thread that is still joinable ends
// the process.
Server::~Server() {
    StopWorkers();
}

// Without a user, state_.user stays empty and AuthRequired is false.
void Server::SetUpAuthentication() {
    if (!options_.user) return;
    state_.user = *options_.user;
    for (auto mechanism : {ScramMechanism::Sha1, ScramMechanism::Sha256}) {
        state_.credentials.push_back(ScramCredentials::Derive(mechanism, *options_.user, options_.password));
    }
}

int Server::Bind() {
    listener_ = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener_.Valid()) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options_.port));
    ::inet_pton(AF_INET, options_.host.c_str(), &address.sin_addr);
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 128) != 0) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
                                 std::strerror(errno));
    }
    // With port 0 the kernel picks a free port, so the real number is read back from the socket.
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A failed accept is skipped and the main loop carries on.
void Server::AcceptOne() {
    FileDescriptor client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.Valid()) return;
    int one = 1;
    // Replies are small and request/response shaped; do not let Nagle delay them.
    ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto connection = std::make_shared<Connection>(std::move(client), dispatcher_, nextConnectionId_++,
                                                   std::chrono::milliseconds(options_.latencyMs));
    // std::thread cannot be asked whether it has ended, so the worker sets this flag as its last
    // act. ReapFinished can then join almost without waiting.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([connection, finished] {
        connection->Serve();
        finished->store(true);
    });
    workers_.push_back({std::move(connection), std::move(thread), std::move(finished)});
}

void Server::ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

// All connections are shut down before the first join, so they wind down side by side and not one
// after another.
void Server::StopWorkers() {
    for (auto& worker : workers_) worker.connection->Shutdown();
    for (auto& worker : workers_) {
        if (worker.thread.joinable()) worker.thread.join();
    }
    workers_.clear();
}

int Server::Run() {
    // Block the stop signals in every thread; this one takes them from a signalfd.
    sigset_t stopSignals;
    // New threads inherit this mask, so it must be set before the first one starts; otherwise a
    // stop signal could end the process before the snapshot is saved.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    FileDescriptor signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC));

    SetUpAuthentication();
    if (options_.dataFile) Snapshot::Load(state_.storage, *options_.dataFile);
    int port = Bind();
    std::printf("listening on %s:%d\n", options_.host.c_str(), port);
    // Output to a pipe is buffered, so without the flush a parent process waiting for the port
    // would not see this line.
    std::fflush(stdout);

    while (true) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {signals.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (fds[1].revents & POLLIN) break;
        if (fds[0].revents & POLLIN) AcceptOne();
        ReapFinished();
    }
    listener_.Close();
    StopWorkers();
    if (options_.dataFile) Snapshot::Save(state_.storage, *options_.dataFile);
    return 0;
}

}  // namespace stilbrook::mongoserver
