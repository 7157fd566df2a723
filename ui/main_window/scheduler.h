#pragma once
// Time as the interface sees it: a clock and a timer service behind small
// interfaces, so every timer-driven behaviour can be stepped by hand in tests.

#include <chrono>
#include <cstdint>
#include <functional>

namespace halvorn {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 UTC.
    [[nodiscard]] virtual std::int64_t nowMs() const = 0;
};

using TimerId = std::uint64_t;

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Calls `callback` every `interval` until cancelled; never returns 0.
    virtual TimerId repeat(std::chrono::milliseconds interval, std::function<void()> callback) = 0;
    // Calls `callback` once after `delay` unless cancelled first.
    virtual TimerId once(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    // Cancelling an unknown or finished timer does nothing.
    virtual void cancel(TimerId id) = 0;
};

}  // namespace halvorn
