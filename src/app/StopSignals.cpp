/*
 * Notes the first stop signal in an atomic that the run polls, and puts the previous handlers back
 * when the object goes.
 */
#include "app/StopSignals.h"

#include <atomic>

namespace stilbrook {

namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

void OnStopSignal(int signal) {
    int none = 0;
    // Only the first signal finds 0 and stores itself: after SIGINT, a SIGTERM leaves SIGINT noted
    // and goes on to end the process.
    if (received.compare_exchange_strong(none, signal)) return;
    // The second: the default action ends the process now.
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one takes effect when the handler
    // returns.
    std::raise(signal);
}

}  // namespace

TStopSignals::TStopSignals() {
    // Cleared before the handlers go in, so a signal that arrives during the loop is kept.
    received = 0;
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
