/*
 * Backs Clock with the system time and Scheduler with one QTimer per id. repeat and once both go
 * through start, and the map owns a timer until it is cancelled, fires as a one-shot or the
 * scheduler is destroyed.
 */
#pragma once
// The real clock and timers: wall-clock time and QTimers on the calling thread.

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "ui/main_window/scheduler.h"

namespace halvorn {

class SystemClock final : public Clock {
public:
    [[nodiscard]] std::int64_t nowMs() const override;
};

class QtScheduler final : public Scheduler {
public:
    QtScheduler() = default;
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    TimerId repeat(std::chrono::milliseconds interval, std::function<void()> callback) override;
    TimerId once(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId start(std::chrono::milliseconds interval, bool singleShot, std::function<void()> callback);

    // Starts at 1, which leaves 0 free to mean "no timer", as ProgressPacer uses it.
    TimerId nextId_ = 1;
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
};

}  // namespace halvorn
