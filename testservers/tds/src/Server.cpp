/*
 * Accepts connections on one thread and runs each session on a thread of its own. Listen must
 * succeed before Serve, which polls the listener and a stop descriptor until told to end. Workers
 * are kept in a list guarded by mutex_; a shared flag tells the accepting thread which of them can
 * be joined without a long wait.
 */
#include "Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Session.h"

namespace stilbrook::tds {

Server::Server(ServerOptions options) : options_(std::move(options)) {}

Server::~Server() { StopWorkers(); }

int Server::Listen() {
    // Every server has a master database; logins land there by default.
    std::filesystem::create_directories(std::filesystem::path(options_.dataDir) / "master");
    listener_ = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener_.Valid()) throw std::runtime_error("socket failed");
    int on = 1;
    ::setsockopt(listener_.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(options_.port));
    if (::inet_pton(AF_INET, options_.host.c_str(), &addr.sin_addr) != 1)
        throw std::runtime_error("bad --host address: " + options_.host);
    if (::bind(listener_.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot bind " + options_.host + ":" + std::to_string(options_.port));
    if (::listen(listener_.Fd(), 64) != 0) throw std::runtime_error("listen failed");
    // Reading the address back gives the real port when the configured one is 0 and the system
    // chose it.
    socklen_t len = sizeof addr;
    ::getsockname(listener_.Fd(), reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

void Server::Serve(int stopFd) {
    for (;;) {
        pollfd fds[2] = {{listener_.Fd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Stop is tested first, so a connection pending at the same moment is not accepted.
        if (fds[1].revents) break;
        if (fds[0].revents & POLLIN) Accept();
        ReapFinished();
    }
    listener_.Reset();
    StopWorkers();
}

void Server::Accept() {
    Socket client(::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.Valid()) return;
    int on = 1;
    ::setsockopt(client.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The descriptor is noted before the socket moves into the thread, because StopWorkers needs
    // it for shutdown.
    int fd = client.Fd();
    int spid = nextSpid_++;
    std::lock_guard lock(mutex_);
    workers_.push_back(Worker{std::thread([this, socket = std::move(client), spid, finished]() mutable {
                                  // The session is a temporary, destroyed before the flag is set,
                                  // so a finished worker no longer uses the server's options.
                                  Session(std::move(socket), options_, spid).Run();
                                  finished->store(true);
                              }),
                              fd, finished});
}

void Server::ReapFinished() {
    std::lock_guard lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::StopWorkers() {
    std::lock_guard lock(mutex_);
    // Shutting the sockets down wakes sessions blocked in recv or send.
    for (auto& w : workers_)
        if (!w.finished->load()) ::shutdown(w.fd, SHUT_RDWR);
    // Joining waits until all live sockets are shut down; otherwise the first join could block on
    // an idle client.
    for (auto& w : workers_) w.thread.join();
    // Emptying the list makes a second call harmless, as when the destructor runs after Serve.
    workers_.clear();
}

}  // namespace stilbrook::tds
