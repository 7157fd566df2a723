/*
 * Runs timed callbacks on the event loop of the thread that starts them. start files a QTimer
 * under a new id, and both cancel and the timeout of a one-shot look that id up to remove the
 * entry. Callbacks may cancel timers, their own included, so a removed timer is deleted later and
 * not on the spot.
 */
#include "ui/main_window/qt_scheduler.h"

#include <QDateTime>
#include <utility>

namespace halvorn {

std::int64_t SystemClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QtScheduler::~QtScheduler() = default;

TimerId QtScheduler::start(std::chrono::milliseconds interval, bool singleShot, std::function<void()> callback) {
    const TimerId id = nextId_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(singleShot);
    timer->setInterval(interval);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, singleShot, cb = std::move(callback)] {
        // Keep the callback alive while it runs: it may cancel its own timer.
        const std::function<void()> run = cb;
        if (singleShot) {
            auto it = timers_.find(id);
            if (it != timers_.end()) {
                // This timer is emitting right now, so its deletion waits for the event loop. The
                // entry goes before run, so a callback that cancels its own id finds nothing.
                it->second.release()->deleteLater();
                timers_.erase(it);
            }
        }
        run();
    });
    timer->start();
    timers_.emplace(id, std::move(timer));
    return id;
}

TimerId QtScheduler::repeat(std::chrono::milliseconds interval, std::function<void()> callback) {
    return start(interval, false, std::move(callback));
}

TimerId QtScheduler::once(std::chrono::milliseconds delay, std::function<void()> callback) {
    return start(delay, true, std::move(callback));
}

void QtScheduler::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // The timer may be the one whose timeout is running right now.
    it->second->stop();
    it->second.release()->deleteLater();
    timers_.erase(it);
}

}  // namespace halvorn
