#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace stilbrook::testing {

/// Runs one test server as a child process for the life of this object.
/// The server is started with "--port 0"; its first stdout line
/// ("listening on 127.0.0.1:PORT") gives the port. The destructor stops it
/// by process id (SIGTERM, then SIGKILL after a grace period).
class TestServerProcess {
public:
    /// executable: path of the server; args: arguments besides "--port 0".
    TestServerProcess(const std::string& executable, const std::vector<std::string>& args);
    ~TestServerProcess();
    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    /// Sends SIGTERM and waits; returns the exit status (or -1 when killed).
    int Stop();

    /// Path of a test server built in this tree ("tds/tds-test-server", ...).
    static std::string BuiltServer(const std::string& relativePath);

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace stilbrook::testing
