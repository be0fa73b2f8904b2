#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "ServerOptions.h"
#include "Socket.h"

namespace stilbrook::tds {

/// Accepts connections on the loopback address and runs each on its own
/// thread until Stop() is requested through the wake-up pipe.
class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Binds and returns the port actually bound (for --port 0).
    int Listen();
    /// Serves until a byte arrives on stopFd.
    void Serve(int stopFd);

private:
    struct Worker {
        std::thread thread;
        int fd = -1;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void Accept();
    void ReapFinished();
    void StopWorkers();

    ServerOptions options_;
    Socket listener_;
    std::mutex mutex_;
    std::list<Worker> workers_;
    int nextSpid_ = 51;
};

}  // namespace stilbrook::tds
