#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace stilbrook {

/// What a program run to its end left behind.
struct TChildResult {
    /// -1 when a signal ended it.
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
};

/// Runs `argv` (argv[0] looked up on PATH) with no shell in between, waits
/// for it and captures both output streams. Throws EStilbrook when it cannot
/// be started.
TChildResult RunChildToEnd(const std::vector<std::string>& argv);

/// Starts `argv` in a session of its own with standard input and output on
/// /dev/null, so it outlives the caller's terminal, and returns at once with
/// its process id. The caller reaps it (waitpid) or ignores SIGCHLD. Throws
/// EStilbrook when it cannot be started.
pid_t StartChildInBackground(const std::vector<std::string>& argv);

}  // namespace stilbrook
