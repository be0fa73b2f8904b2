/*
 * Starts a test server as a child process, learns its port from the first line it prints, and
 * stops it again. The constructor sends the child's stdout through a pipe and waits for that line,
 * so a finished object has a server that is already listening. Stop asks the child to end, forces
 * it if needed and reaps it; the destructor relies on Stop doing nothing the second time.
 */
#include "TestServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stilbrook::testing {

namespace {

// Reads a byte at a time up to the newline; the deadline covers the whole line, not each byte. A
// timeout, an error or the end of the pipe throws with the text read so far.
std::string ReadFirstLine(int fd, int timeoutMs) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        // A negative timeout would make poll wait without end, hence the floor of 0.
        if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    throw std::runtime_error("test server did not report its port; got: \"" + line + "\"");
}

}  // namespace

TestServerProcess::TestServerProcess(const std::string& executable,
                                     const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    // Port 0 lets the system pick a free port.
    std::vector<std::string> argv{executable, "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        execv(executable.c_str(), cargs.data());
        std::perror("execv");
        // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's write end left open, a child that dies early would not show up as end of
    // file, only as a timeout.
    close(pipeFds[1]);
    std::string line;
    try {
        line = ReadFirstLine(pipeFds[0], 20000);
    } catch (...) {
        close(pipeFds[0]);
        // The destructor does not run when a constructor throws, so the child must be stopped
        // here.
        Stop();
        throw;
    }
    // Keep draining nothing further: the server's later output goes to a
    // closed pipe only if it writes again, which our servers do not.
    close(pipeFds[0]);
    auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        Stop();
        throw std::runtime_error("unexpected first line from test server: " + line);
    }
    port_ = std::stoi(line.substr(colon + 1));
}

TestServerProcess::~TestServerProcess() { Stop(); }

int TestServerProcess::Stop() {
    // Also keeps kill from getting -1, which would signal every process it may reach.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // 100 tries 50 ms apart give the server about five seconds to end.
    for (int i = 0; i < 100; ++i) {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A server that SIGTERM killed outright has no exit status and gives -1 too.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

std::string TestServerProcess::BuiltServer(const std::string& relativePath) {
    return std::string(STILBROOK_TESTSERVER_BIN_DIR) + "/" + relativePath;
}

}  // namespace stilbrook::testing
