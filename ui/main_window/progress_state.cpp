/*
 * Computes what the LCD shows from a ProgressState, and works out the scale and size of the
 * window. The transitions return a changed copy, so a caller must store the result.
 * activityDisplay turns a state into a message, in most cases with a spinner frame picked by the
 * tick, and activityDetail supplies the text or count beside it. The scaling functions share the
 * stage size and padding constants but touch no activity state.
 */
#include "ui/main_window/progress_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <utility>

#include "ui/main_window/activity_text.h"

namespace halvorn {
namespace {

void applyChanges(ProgressState& state, const ProgressChanges& changes) {
    if (changes.operation) state.operation = *changes.operation;
    if (changes.current) state.current = changes.current;
    if (changes.total) state.total = changes.total;
    if (changes.detail) state.detail = changes.detail;
}

// Length in bytes of the UTF-8 sequence starting at `pos`; a stray or
// truncated byte counts as a sequence of one, so invalid text is never split further.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    // 0xC0, 0xC1, anything above 0xF4 and lone continuation bytes match no range and keep length
    // 1.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // Checked before the loop so text[pos + i] stays inside the view; a result of at least 1 also
    // keeps the loop in truncateDetail moving.
    if (text.size() - pos < length) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

constexpr std::array<std::string_view, 4> kQuarterCircles = {"\u25D0", "\u25D3", "\u25D1", "\u25D2"};
constexpr std::array<std::string_view, 4> kFillingBar = {"\u2593\u2591\u2591\u2591", "\u2593\u2593\u2591\u2591",
                                                         "\u2593\u2593\u2593\u2591", "\u2593\u2593\u2593\u2593"};
constexpr std::array<std::string_view, 4> kLineSpinner = {"|", "/", "-", "\\"};

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

ProgressState idleProgress(ActivityToken token) {
    ProgressState state;
    state.token = token;
    return state;
}

ProgressState busyProgress(std::string operation, ActivityToken token, std::optional<std::int64_t> current,
                           std::optional<std::int64_t> total, std::optional<std::string> detail,
                           std::int64_t startedAtMs) {
    ProgressState state;
    state.operation = std::move(operation);
    state.busy = true;
    state.token = token;
    state.current = current;
    state.total = total;
    state.detail = std::move(detail);
    state.startedAt = startedAtMs;
    return state;
}

ProgressState mergeProgress(const ProgressState& state, ActivityToken token, const ProgressChanges& changes) {
    // A late report with another activity's token, or one arriving after completion or failure has
    // cleared busy, gets the state back unchanged.
    if (state.token != token || !state.busy) return state;
    ProgressState next = state;
    applyChanges(next, changes);
    return next;
}

ProgressState completedProgress(const ProgressState& state, std::string completion, const ProgressChanges& changes) {
    ProgressState next = state;
    // Applied before operation is set, so an operation in the changes cannot displace "complete".
    // The token and start time carry over from the copy.
    applyChanges(next, changes);
    next.busy = false;
    next.operation = "complete";
    next.completion = std::move(completion);
    return next;
}

ProgressState failedProgress(const ProgressState& state, std::string error) {
    ProgressState next = state;
    next.busy = false;
    next.operation = "error";
    next.error = std::move(error);
    return next;
}

std::string activityTextKey(std::string_view key) {
    if (key == "idle" || key == "complete") return "lcd.activity.done";
    return "lcd.activity." + std::string(key);
}

ActivityDisplay activityDisplay(const ProgressState& state, std::string_view language, std::int64_t tick) {
    if (state.operation == "idle") return {};
    if (state.operation == "error") {
        // The error text goes out in full, without the shortening that activityDetail applies.
        return {activityText(language, "lcd.activity.error"), state.error.value_or(""), false, true};
    }
    // The completion key names the message here and no spinner is added; a complete state without
    // one falls through to the general case.
    if (!state.busy && state.operation == "complete" && state.completion) {
        return {activityText(language, activityTextKey(*state.completion)), activityDetail(state), false, true};
    }
    const std::string message =
        activityText(language, activityTextKey(state.operation)) + " " + spinnerFrame(state.operation, tick);
    return {std::string(trimBlanks(message)), activityDetail(state), state.busy, true};
}

std::string activityDetail(const ProgressState& state) {
    // A detail that is present but empty still wins over the count. A current without a total
    // shows nothing.
    if (state.detail) return truncateDetail(*state.detail);
    if (state.total) return std::to_string(state.current.value_or(0)) + " / " + std::to_string(*state.total);
    return {};
}

std::string truncateDetail(std::string_view text) {
    constexpr std::size_t kLimit = 32;
    constexpr std::size_t kKept = 29;
    std::size_t keptBytes = 0;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += sequenceLength(text, pos)) {
        // Reached at the start of the 30th character, so keptBytes covers exactly the first 29.
        // With 33 two-byte characters it is 58, and the result is those 58 bytes plus the dots, 32
        // characters in all.
        if (count == kKept) keptBytes = pos;
        ++count;
    }
    if (count <= kLimit) return std::string(text);
    return std::string(text.substr(0, keptBytes)) + "...";
}

std::string spinnerFrame(std::string_view operation, std::int64_t tick) {
    std::span<const std::string_view> frames = kLineSpinner;
    if (operation == "decodingKxx") {
        frames = kQuarterCircles;
    } else if (operation == "exportingMidi" || operation == "exportingSysex" || operation == "writingSysex") {
        frames = kFillingBar;
    }
    // |tick| mod n taken as |tick mod n|, which cannot overflow on the most negative tick.
    const auto index = static_cast<std::size_t>(std::llabs(tick % static_cast<std::int64_t>(frames.size())));
    // Each frame set has four entries, so the index runs from 0 to 3: tick 6 picks frame 2, tick
    // -1 picks frame 1.
    return std::string(frames[index]);
}

std::string activityForPhase(std::string_view phase) {
    if (phase == "report") return "writingReport";
    if (phase == "export") return "exportingMidi";
    if (phase == "native-file-backup" || phase == "file-backup") return "copyingFiles";
    if (phase == "backup") return "creatingPackage";
    if (phase == "scan") return "scanningDisk";
    return "creatingPackage";
}

std::string mockScanMessage(std::int64_t step, std::int64_t total) {
    double fraction = 0;
    if (total == 0) {
        // Follows the floating-point quotient: any step past an empty scan is complete.
        fraction = step > 0 ? 1 : 0;
    } else {
        fraction = static_cast<double>(step) / static_cast<double>(total);
    }
    // Tested from the highest threshold down, so the first match wins: step 5 of 10 gives 0.5,
    // which is "Classifying files...".
    if (fraction >= 1) return "Scan complete.";
    if (fraction >= 0.72) return "Building report data...";
    if (fraction >= 0.48) return "Classifying files...";
    if (fraction >= 0.24) return "Reading directory...";
    return "Scanning mock disk...";
}

double fitScale(double width, double height) {
    // The floor of 1 keeps the scale above zero when the viewport is smaller than its padding. At
    // 1304 × 900, across is 1240 / 1600 = 0.775 and down about 0.929, so 0.775 is returned.
    const double across = std::max(1.0, width - 2 * kViewportPadding) / kStageWidth;
    const double down = std::max(1.0, height - 2 * kViewportPadding) / kStageHeight;
    return std::min({across, down, 1.0});
}

namespace {

std::optional<double> optionFactor(std::string_view option) {
    if (option == "1") return 1.0;
    if (option == "1.2") return 1.2;
    if (option == "1.5") return 1.5;
    return std::nullopt;
}

// Halves go up. The factor is a quotient, so 900 × (1304 / 1600) may land a hair
// under 733.5; the small allowance keeps such exact halves rounding up.
int roundHalfUp(double value) {
    return static_cast<int>(std::floor(value + 0.5 + 1e-9));
}

}  // namespace

double appliedScale(std::string_view option, double width, double height) {
    // A fixed option ignores the viewport, so the stage can come out larger than it.
    return optionFactor(option).value_or(fitScale(width, height));
}

WindowSize presetWindowSize(std::string_view option, std::optional<WindowSize> workArea) {
    constexpr int kMinWidth = 820;
    constexpr int kMinHeight = 560;
    constexpr int kScreenMargin = 72;
    const WindowSize area = workArea.value_or(WindowSize{1600, 900});
    // The minimum wins over the work area, so a small screen can get a window larger than itself.
    // It also keeps the upper bound of the clamps below from dropping under the lower one, which
    // std::clamp requires.
    const int availableWidth = std::max(kMinWidth, area.width - kScreenMargin);
    const int availableHeight = std::max(kMinHeight, area.height - kScreenMargin);
    const double wanted = optionFactor(option).value_or(0.78);
    // On the default 1600 × 900 area, 1528 × 828 is available. Option "1" is cut to 764 / 900,
    // about 0.849, giving 1422 × 828; "fit" wants 0.78, which fits, giving 1312 × 766.
    const double factor = std::min({wanted, std::max(0.1, (availableWidth - 2 * kViewportPadding) / kStageWidth),
                                    std::max(0.1, (availableHeight - 2 * kViewportPadding) / kStageHeight)});
    const int width = std::clamp(roundHalfUp(kStageWidth * factor + 2 * kViewportPadding), kMinWidth, availableWidth);
    const int height =
        std::clamp(roundHalfUp(kStageHeight * factor + 2 * kViewportPadding), kMinHeight, availableHeight);
    return {width, height};
}

}  // namespace halvorn
