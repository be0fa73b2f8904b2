#pragma once

#include "CommandDispatcher.h"
#include "FileDescriptor.h"
#include "ServerOptions.h"
#include "ServerState.h"

#include <atomic>
#include <list>
#include <memory>
#include <thread>

namespace stilbrook::mongoserver {

class Connection;

/// Listens on loopback, serves each connection on its own thread, and on
/// SIGTERM/SIGINT closes everything and writes the snapshot.
class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Blocks until a stop signal; returns the process exit code.
    int Run();

private:
    struct Worker {
        std::shared_ptr<Connection> connection;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void SetUpAuthentication();
    int Bind();
    void AcceptOne();
    void ReapFinished();
    void StopWorkers();

    ServerOptions options_;
    ServerState state_;
    CommandDispatcher dispatcher_;
    FileDescriptor listener_;
    std::list<Worker> workers_;
    int64_t nextConnectionId_ = 1;
};

}  // namespace stilbrook::mongoserver
