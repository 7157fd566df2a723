#include "cli/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace halvorn::cli {

namespace {

// Written by the handler: a lock-free atomic is safe there.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void onStopSignal(int signal) {
    int expected = 0;
    caught.compare_exchange_strong(expected, signal);
}

}  // namespace

StopOnSignals::StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Once caught, the signal's own action is back: a second one ends the
    // process. A write it interrupts (the progress bar on a slow terminal) is
    // carried on, so stderr still takes the lines that say what happened.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

StopOnSignals::~StopOnSignals() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int stopSignal() {
    return caught.load();
}

std::optional<std::string> stopReason() {
    switch (caught.load()) {
        case 0:
            return std::nullopt;
        case SIGINT:
            return std::string("Interrupted by SIGINT.");
        case SIGTERM:
            return std::string("Stopped by SIGTERM.");
        default:
            return std::string("Stopped by a signal.");
    }
}

int stoppedExitStatus(int signal) {
    return 128 + signal;
}

}  // namespace halvorn::cli
