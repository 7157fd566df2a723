#pragma once
// A clock and scheduler that move only when told to: time advances by
// `advance`, and due timers fire in time order (ties in creation order).

#include <map>
#include <tuple>

#include "ui/main_window/scheduler.h"

namespace halvorn {

class ManualScheduler final : public Scheduler, public Clock {
public:
    explicit ManualScheduler(std::int64_t startMs = 0) : now_(startMs) {}

    TimerId repeat(std::chrono::milliseconds interval, std::function<void()> callback) override;
    TimerId once(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancel(TimerId id) override;
    [[nodiscard]] std::int64_t nowMs() const override { return now_; }

    // Moves time forward by `by`, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds by);
    [[nodiscard]] std::size_t activeTimers() const { return timers_.size(); }

private:
    struct Timer {
        std::int64_t due = 0;
        std::int64_t interval = 0;  // 0 for a one-shot timer
        std::function<void()> callback;
    };
    TimerId add(std::int64_t delay, std::int64_t interval, std::function<void()> callback);

    std::int64_t now_;
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
};

}  // namespace halvorn
