#include "support/ProcessRunner.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stilbrook::test {

namespace {

/// Reads both pipes until the child closes them, so neither can fill up.
void Drain(int outFd, int errFd, ProcessResult& result) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* targets[2] = {&result.Stdout, &result.Stderr};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    return RunProcessWhile(program, arguments, environment, {});
}

ProcessResult RunProcessWhile(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& environment,
                              const std::function<void()>& whileRunning) {
    std::function<void(pid_t)> watcher;
    if (whileRunning) watcher = [&whileRunning](pid_t) { whileRunning(); };
    return RunProcessWatching(program, arguments, environment, watcher);
}

ProcessResult RunProcessWatching(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::pair<std::string, std::string>>& environment,
                                 const std::function<void(pid_t)>& whileRunning) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> cargs;
        for (auto& argument : argv) cargs.push_back(argument.data());
        cargs.push_back(nullptr);
        execv(program.c_str(), cargs.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // The child's pipes are drained meanwhile, so it never blocks on them.
    std::thread action;
    if (whileRunning) action = std::thread(whileRunning, pid);
    ProcessResult result;
    Drain(out[0], err[0], result);
    if (action.joinable()) action.join();
    int status = 0;
    waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void KillAtOnce(pid_t pid) {
    ::kill(pid, SIGKILL);
    std::error_code error;
    std::filesystem::remove("/dev/shm/mongoc-" + std::to_string(pid), error);
}

}  // namespace stilbrook::test
