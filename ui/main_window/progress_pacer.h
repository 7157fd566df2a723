#pragma once
// An action's progress, shown at most once a frame. The worker reports every
// file, far faster than the window can draw: only the latest report waits,
// one delivery at a time is on its way to the interface thread, and after a
// delivery the next one waits out the rest of the frame.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/package/export_records.h"
#include "ui/main_window/scheduler.h"

namespace halvorn {

inline constexpr std::chrono::milliseconds kProgressFrame{16};

class ProgressPacer : public std::enable_shared_from_this<ProgressPacer> {
public:
    // `show` runs on `context`'s thread; nothing is shown once `context` is gone.
    ProgressPacer(QObject& context, Scheduler& scheduler, const Clock& clock,
                  std::function<void(const ProgressEvent&)> show);

    // From any thread.
    void report(const ProgressEvent& event);
    // On `context`'s thread: what still waits is dropped, nothing more is shown.
    void finish();

private:
    void deliver();

    QObject& context_;
    Scheduler& scheduler_;
    const Clock& clock_;
    std::function<void(const ProgressEvent&)> show_;
    std::mutex mutex_;
    std::optional<ProgressEvent> latest_;  // guarded by mutex_
    bool underway_ = false;                // guarded by mutex_: a delivery is posted or timed
    // On context_'s thread only.
    std::optional<std::int64_t> shownAtMs_;
    TimerId timer_ = 0;
    bool finished_ = false;
};

}  // namespace halvorn
