#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace stilbrook::test {

/// What a finished child process left behind.
struct ProcessResult {
    int ExitCode = -1;  ///< -1 when killed by a signal
    std::string Stdout;
    std::string Stderr;
};

/// Runs a program to its end with extra environment variables, capturing
/// both output streams.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

/// As `RunProcess`, and calls `whileRunning` (on a thread of its own) as
/// soon as the child has started, to act on the world the child works in.
ProcessResult RunProcessWhile(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& environment,
                              const std::function<void()>& whileRunning);

/// As `RunProcessWhile`, handing `whileRunning` the child's process id, to
/// look at the running child itself (its /proc entry).
ProcessResult RunProcessWatching(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::pair<std::string, std::string>>& environment,
                                 const std::function<void(pid_t)>& whileRunning);

/// Kills the child at once (SIGKILL) and removes what its MongoDB driver
/// could not clean up: its counters in /dev/shm, which a later process of
/// the same id would find taken and complain of on standard error.
void KillAtOnce(pid_t pid);

}  // namespace stilbrook::test
