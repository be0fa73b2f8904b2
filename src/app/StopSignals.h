#pragma once

#include <csignal>
#include <string>

namespace stilbrook {

/// How a command-line run hears SIGTERM, SIGINT and SIGHUP (`timeout` in a
/// cron job, Ctrl+C, a closed terminal): the first is noted, and the run
/// stops as the Stop button stops it, at the next row; a second ends the
/// process at once. SIGPIPE is ignored, so that a report to a closed pipe
/// fails as a write, which the run can report, rather than killing it.
///
/// A signal handler may do no more than note the signal, so the note is a
/// process-wide atomic that the run polls.
class TStopSignals {
public:
    /// Installs the handlers for the life of the object.
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    /// The first stop signal received, 0 when none.
    static int Received();
    /// "SIGTERM", "SIGINT", "SIGHUP" or "signal N".
    static std::string Name(int signal);

private:
    struct sigaction previous_[4] = {};
};

}  // namespace stilbrook
