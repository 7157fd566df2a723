/*
 * Keeps one current activity and takes it from start through updates to completion, failure or
 * withdrawal. Starting or flashing hands out a fresh token that later calls bring back, so
 * overtaken work cannot finish an activity it no longer owns. Each change passes through
 * setActivity, which also runs the spinner timer and calls the listener.
 */
#include "ui/main_window/activity_tracker.h"

#include <utility>

namespace halvorn {

ActivityTracker::ActivityTracker(Scheduler& scheduler, const Clock& clock, std::function<void()> onChange)
    : scheduler_(scheduler), clock_(clock), onChange_(std::move(onChange)) {}

ActivityTracker::~ActivityTracker() {
    // The timer's callback captures this object, so it must be cancelled before the object goes.
    stopSpinner();
}

ActivityToken ActivityTracker::startActivity(std::string operation, std::optional<std::int64_t> current,
                                             std::optional<std::int64_t> total, std::optional<std::string> detail) {
    const ActivityToken token = nextActivityToken();
    tick_ = 0;
    // Only one level is remembered. Start A, then B: withdrawing B brings back A with A's own
    // token, so A can still complete.
    replaced_ = activity_;
    setActivity(busyProgress(std::move(operation), token, current, total, std::move(detail), clock_.nowMs()));
    return token;
}

void ActivityTracker::updateActivity(ActivityToken token, const ProgressChanges& changes) {
    setActivity(mergeProgress(activity_, token, changes));
}

void ActivityTracker::completeActivity(ActivityToken token, std::string completion, const ProgressChanges& changes) {
    if (activity_.token != token) return;
    setActivity(completedProgress(activity_, std::move(completion), changes));
}

void ActivityTracker::failActivity(ActivityToken token, std::string error) {
    if (activity_.token != token) return;
    setActivity(failedProgress(activity_, std::move(error)));
}

void ActivityTracker::withdrawActivity(ActivityToken token) {
    if (activity_.token != token) return;
    setActivity(replaced_);
}

ActivityToken ActivityTracker::flashCompletion(std::string completion, std::optional<std::string> detail) {
    const ActivityToken token = nextActivityToken();
    // The busy state is completed before it is set, so it is never shown itself.
    setActivity(completedProgress(
        busyProgress("selectingSource", token, std::nullopt, std::nullopt, std::move(detail), clock_.nowMs()),
        std::move(completion)));
    return token;
}

void ActivityTracker::setActivity(ProgressState next) {
    // An equal state neither notifies nor disturbs the running spinner.
    if (next == activity_) return;
    // The spinner restarts from a full interval whenever its owner or the busy flag changes.
    const bool restartSpinner = next.busy != activity_.busy || next.token != activity_.token;
    activity_ = std::move(next);
    if (restartSpinner) {
        stopSpinner();
        if (activity_.busy) {
            spinner_ = scheduler_.repeat(kSpinnerInterval, [this] {
                ++tick_;
                if (onChange_) onChange_();
            });
        }
    }
    if (onChange_) onChange_();
}

void ActivityTracker::stopSpinner() {
    if (spinner_ != 0) scheduler_.cancel(spinner_);
    // Zero stands for no timer, so a second call cancels nothing.
    spinner_ = 0;
}

}  // namespace halvorn
