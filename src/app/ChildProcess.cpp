#include "app/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/UniqueFd.h"

extern char** environ;

namespace stilbrook {

namespace {

/// posix_spawn's attributes and file actions, destroyed on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* Actions() { return &actions_; }
    posix_spawnattr_t* Attributes() { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

pid_t Spawn(const std::vector<std::string>& argv, SpawnSetup& setup) {
    if (argv.empty()) throw EStilbrook("No program to start.");
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], setup.Actions(), setup.Attributes(), args.data(), environ);
    if (error != 0) {
        throw EStilbrook("Cannot start \"" + argv[0] + "\": " + std::strerror(error));
    }
    return pid;
}

/// Reads both pipes until the child closes them, so neither can fill up.
void Drain(UniqueFd& out, UniqueFd& err, TChildResult& result) {
    pollfd fds[2] = {{out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}};
    std::string* targets[2] = {&result.Stdout, &result.Stderr};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw EStilbrook(std::string("Cannot create a pipe: ") + std::strerror(errno));
    }
    readEnd = UniqueFd(fds[0]);
    writeEnd = UniqueFd(fds[1]);
}

}  // namespace

TChildResult RunChildToEnd(const std::vector<std::string>& argv) {
    UniqueFd outRead, outWrite, errRead, errWrite;
    MakePipe(outRead, outWrite);
    MakePipe(errRead, errWrite);
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(setup.Actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(setup.Actions(), outWrite.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(setup.Actions(), errWrite.Get(), STDERR_FILENO);
    pid_t pid = Spawn(argv, setup);
    // Our copies of the write ends must go, or the reads never see the end.
    outWrite.Close();
    errWrite.Close();
    TChildResult result;
    Drain(outRead, errRead, result);
    result.ExitCode = WaitForExit(pid);
    return result;
}

pid_t StartChildInBackground(const std::vector<std::string>& argv) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(setup.Actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(setup.Actions(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(setup.Actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A session of its own: closing the caller's terminal must not hang it up.
    posix_spawnattr_setflags(setup.Attributes(), POSIX_SPAWN_SETSID);
    return Spawn(argv, setup);
}

}  // namespace stilbrook
