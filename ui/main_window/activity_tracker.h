#pragma once
// The activity owner: hands out tokens, lets only the newest token change the
// activity, and turns the spinner while the activity is busy.

#include <chrono>
#include <functional>

#include "ui/main_window/progress_state.h"
#include "ui/main_window/scheduler.h"

namespace halvorn {

inline constexpr std::chrono::milliseconds kSpinnerInterval{280};

class ActivityTracker {
public:
    // `onChange` runs after every change of the activity or the spinner tick.
    ActivityTracker(Scheduler& scheduler, const Clock& clock, std::function<void()> onChange = {});
    ~ActivityTracker();
    ActivityTracker(const ActivityTracker&) = delete;
    ActivityTracker& operator=(const ActivityTracker&) = delete;

    [[nodiscard]] const ProgressState& activity() const { return activity_; }
    [[nodiscard]] std::int64_t spinnerTick() const { return tick_; }
    [[nodiscard]] ActivityDisplay display(std::string_view language) const {
        return activityDisplay(activity_, language, tick_);
    }

    ActivityToken nextActivityToken() { return ++lastToken_; }
    ActivityToken startActivity(std::string operation, std::optional<std::int64_t> current = std::nullopt,
                                std::optional<std::int64_t> total = std::nullopt,
                                std::optional<std::string> detail = std::nullopt);
    void updateActivity(ActivityToken token, const ProgressChanges& changes);
    void completeActivity(ActivityToken token, std::string completion, const ProgressChanges& changes = {});
    void failActivity(ActivityToken token, std::string error);
    // Puts back the activity `token` replaced, when it is still the newest:
    // for work that turned out to have nothing to do.
    void withdrawActivity(ActivityToken token);
    ActivityToken flashCompletion(std::string completion, std::optional<std::string> detail = std::nullopt);

private:
    void setActivity(ProgressState next);
    void stopSpinner();

    Scheduler& scheduler_;
    const Clock& clock_;
    std::function<void()> onChange_;
    ProgressState activity_ = idleProgress(0);
    ProgressState replaced_ = idleProgress(0);  // what the newest started activity replaced
    ActivityToken lastToken_ = 0;
    std::int64_t tick_ = 0;
    TimerId spinner_ = 0;
};

}  // namespace halvorn
