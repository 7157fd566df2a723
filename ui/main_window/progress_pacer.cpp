/*
 * Carries the newest progress report from a worker thread to the interface thread, dropping those
 * a later one overtakes. report stores the event and posts deliver unless a delivery is underway;
 * deliver shows it or, when too early, times itself again through the scheduler. finish ends the
 * flow on the interface thread.
 */
#include "ui/main_window/progress_pacer.h"

#include <QMetaObject>
#include <utility>

namespace halvorn {

ProgressPacer::ProgressPacer(QObject& context, Scheduler& scheduler, const Clock& clock,
                             std::function<void(const ProgressEvent&)> show)
    : context_(context), scheduler_(scheduler), clock_(clock), show_(std::move(show)) {}

void ProgressPacer::report(const ProgressEvent& event) {
    {
        const std::lock_guard lock(mutex_);
        latest_ = event;
        if (std::exchange(underway_, true)) return;
    }
    QMetaObject::invokeMethod(
        &context_, [self = shared_from_this()] { self->deliver(); }, Qt::QueuedConnection);
}

void ProgressPacer::deliver() {
    timer_ = 0;
    if (finished_) return;
    const std::int64_t now = clock_.nowMs();
    if (shownAtMs_ && now - *shownAtMs_ < kProgressFrame.count()) {
        // Shown at 100 ms and now 105 leaves 11 of the 16 ms; underway_ stays true meanwhile, so
        // new reports only replace latest_.
        const std::chrono::milliseconds rest(kProgressFrame.count() - (now - *shownAtMs_));
        timer_ = scheduler_.once(rest, [self = shared_from_this()] { self->deliver(); });
        return;
    }
    std::optional<ProgressEvent> event;
    {
        const std::lock_guard lock(mutex_);
        event = std::exchange(latest_, std::nullopt);
        underway_ = false;
    }
    if (!event) return;
    shownAtMs_ = now;
    show_(*event);
}

void ProgressPacer::finish() {
    finished_ = true;
    if (timer_ != 0) scheduler_.cancel(std::exchange(timer_, 0));
    const std::lock_guard lock(mutex_);
    latest_.reset();
}

}  // namespace halvorn
