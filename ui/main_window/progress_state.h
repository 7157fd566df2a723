#pragma once
// The activity behind the LCD: one record, pure transitions over it, and the
// display rules (texts, spinner frames, detail) plus the UI scale arithmetic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvorn {

using ActivityToken = std::int64_t;

struct ProgressState {
    std::string operation = "idle";  // activity key, or "idle", "complete", "error"
    bool busy = false;
    ActivityToken token = 0;
    std::optional<std::int64_t> current;
    std::optional<std::int64_t> total;
    std::optional<std::string> detail;
    std::optional<std::int64_t> startedAt;  // ms since 1970-01-01 UTC
    std::optional<std::string> completion;
    std::optional<std::string> error;

    bool operator==(const ProgressState&) const = default;
};

// Fields to replace; an absent member leaves the state's field as it is.
struct ProgressChanges {
    std::optional<std::string> operation;
    std::optional<std::int64_t> current;
    std::optional<std::int64_t> total;
    std::optional<std::string> detail;
};

struct ActivityDisplay {
    std::string message;
    std::string detail;
    bool busy = false;
    bool active = false;

    bool operator==(const ActivityDisplay&) const = default;
};

ProgressState idleProgress(ActivityToken token = 0);

ProgressState busyProgress(std::string operation, ActivityToken token, std::optional<std::int64_t> current,
                           std::optional<std::int64_t> total, std::optional<std::string> detail,
                           std::int64_t startedAtMs);

// Applies the changes only while `state` is busy and owned by `token`.
ProgressState mergeProgress(const ProgressState& state, ActivityToken token, const ProgressChanges& changes);

ProgressState completedProgress(const ProgressState& state, std::string completion,
                                const ProgressChanges& changes = {});

ProgressState failedProgress(const ProgressState& state, std::string error);

// The text key that names an activity or completion key on the LCD.
std::string activityTextKey(std::string_view key);

ActivityDisplay activityDisplay(const ProgressState& state, std::string_view language, std::int64_t tick);

// The detail text, else "current / total", else "0 / total", else empty.
std::string activityDetail(const ProgressState& state);

// At most 32 characters (code points, never a split UTF-8 sequence): longer
// texts keep 29 and end in "...".
std::string truncateDetail(std::string_view text);

std::string spinnerFrame(std::string_view operation, std::int64_t tick);

std::string activityForPhase(std::string_view phase);

std::string mockScanMessage(std::int64_t step, std::int64_t total);

// --- UI scale -------------------------------------------------------------

inline constexpr double kStageWidth = 1600;
inline constexpr double kStageHeight = 900;
inline constexpr double kViewportPadding = 32;

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// Scale that fits the stage into a viewport of width × height (padding
// included); never above 1.
double fitScale(double width, double height);

// The scale the stage is drawn at for a UI scale option ("fit", "1", "1.2",
// "1.5"); an unknown option is treated as "fit".
double appliedScale(std::string_view option, double width, double height);

// Main window size for a UI scale option on a screen work area (1600 × 900
// when the work area is unknown).
WindowSize presetWindowSize(std::string_view option, std::optional<WindowSize> workArea = std::nullopt);

}  // namespace halvorn
