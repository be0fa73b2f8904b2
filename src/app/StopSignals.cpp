#include "app/StopSignals.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace stilbrook {

namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

/// The MongoDB driver's counters of this process, which its cleanup removes:
/// left behind, a later process given the same id finds it taken and says so
/// on standard error (cron mail). Made before any signal can come.
char driverCounters[64] = {};

void OnStopSignal(int signal) {
    int none = 0;
    if (received.compare_exchange_strong(none, signal)) return;
    // The second: the default action ends the process now, without the
    // driver's cleanup.
    ::unlink(driverCounters);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

TStopSignals::TStopSignals() {
    received = 0;
    std::snprintf(driverCounters, sizeof driverCounters, "/dev/shm/mongoc-%ld", static_cast<long>(::getpid()));
    for (int i = 0; i < 4; ++i) {
        struct sigaction action = {};
        action.sa_handler = kHandled[i] == SIGPIPE ? SIG_IGN : OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted reads and writes go on: the run stops between rows.
        action.sa_flags = SA_RESTART;
        sigaction(kHandled[i], &action, &previous_[i]);
    }
}

TStopSignals::~TStopSignals() {
    for (int i = 0; i < 4; ++i) sigaction(kHandled[i], &previous_[i], nullptr);
}

int TStopSignals::Received() { return received.load(); }

std::string TStopSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace stilbrook
