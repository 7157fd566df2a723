#include "ui/main_window/manual_scheduler.h"

#include <algorithm>
#include <utility>

namespace halvorn {

TimerId ManualScheduler::add(std::int64_t delay, std::int64_t interval, std::function<void()> callback) {
    const TimerId id = nextId_++;
    timers_[id] = Timer{now_ + std::max<std::int64_t>(0, delay), interval, std::move(callback)};
    return id;
}

TimerId ManualScheduler::repeat(std::chrono::milliseconds interval, std::function<void()> callback) {
    // A zero interval would fire forever within one instant.
    const std::int64_t step = std::max<std::int64_t>(1, interval.count());
    return add(step, step, std::move(callback));
}

TimerId ManualScheduler::once(std::chrono::milliseconds delay, std::function<void()> callback) {
    return add(delay.count(), 0, std::move(callback));
}

void ManualScheduler::cancel(TimerId id) {
    timers_.erase(id);
}

void ManualScheduler::advance(std::chrono::milliseconds by) {
    const std::int64_t target = now_ + std::max<std::int64_t>(0, by.count());
    for (;;) {
        // Earliest due timer at or before the target; ids break ties.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) next = it;
        }
        if (next == timers_.end()) break;
        now_ = next->second.due;
        std::function<void()> callback = next->second.callback;
        if (next->second.interval > 0) {
            next->second.due += next->second.interval;
        } else {
            timers_.erase(next);
        }
        // The callback may cancel or add timers, including this one.
        callback();
    }
    now_ = target;
}

}  // namespace halvorn
