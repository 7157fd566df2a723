#pragma once
// SIGINT and SIGTERM during a command that writes a package: the first one
// asks the action to stop where it is (its package stays marked incomplete and
// says why), a second one ends the process at once.

#include <optional>
#include <string>

namespace halvorn::cli {

// While it lives, SIGINT and SIGTERM are caught instead of ending the process.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
};

// The signal that asked for a stop, or 0.
int stopSignal();

// "Interrupted by SIGINT." or "Stopped by SIGTERM.", once a signal came.
std::optional<std::string> stopReason();

// The exit status of a command stopped by `signal`: 128 + its number (130, 143).
int stoppedExitStatus(int signal);

}  // namespace halvorn::cli
