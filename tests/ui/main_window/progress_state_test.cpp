/*
 * Pins the plain functions behind the window's progress display. States built as busy are merged,
 * completed or failed, and then turned into a title, a detail text and a spinner frame. Further
 * tables check how phases map to activities, which message a mock scan step shows, and how the
 * interface scale and the preset window size are worked out. Ticks, start times and window sizes
 * are all passed in as arguments, so the tests need no clock, event loop or window.
 */
#include "ui/main_window/progress_state.h"

#include <gtest/gtest.h>

namespace halvorn {
namespace {

// Token and start time are fixed at 1 and 0, since the detail tests vary only the counts and the
// detail text.
ProgressState withCounts(std::optional<std::int64_t> current, std::optional<std::int64_t> total,
                         std::optional<std::string> detail = std::nullopt) {
    return busyProgress("readingSource", 1, current, total, std::move(detail), 0);
}

TEST(ActivityDetail, DetailWinsThenCountsThenNothing) {
    // Exactly 32 characters is the longest detail shown whole. With one more, the first 29 are
    // kept and three dots added, so the result is 32 long again.
    const std::string detail32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    ASSERT_EQ(detail32.size(), 32u);
    EXPECT_EQ(activityDetail(withCounts(3, 9, detail32)), detail32);
    EXPECT_EQ(activityDetail(withCounts(std::nullopt, std::nullopt, detail32 + "6")),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ012...");
    EXPECT_EQ(activityDetail(withCounts(12, 40)), "12 / 40");
    EXPECT_EQ(activityDetail(withCounts(0, 7)), "0 / 7");
    // A missing current count reads as 0 when the total is known, but without a total there is
    // nothing to show a count against, so the text is empty.
    EXPECT_EQ(activityDetail(withCounts(std::nullopt, 48)), "0 / 48");
    EXPECT_EQ(activityDetail(withCounts(5, std::nullopt)), "");
    // An empty detail is still a detail: it hides the counts.
    EXPECT_EQ(activityDetail(withCounts(1, 2, "")), "");
}

TEST(ActivityDetail, TruncationCountsCharactersNotBytes) {
    // 32 Cyrillic letters are 64 bytes but fit; 33 are cut after the 29th letter.
    std::string cyrillic;
    // Each letter takes two bytes, so the 64-byte prefix is 32 letters and the 58 bytes kept after
    // the cut are 29 letters.
    for (int i = 0; i < 33; ++i) cyrillic += "\xD0\x96";  // Ж
    EXPECT_EQ(truncateDetail(cyrillic.substr(0, 64)), cyrillic.substr(0, 64));
    EXPECT_EQ(truncateDetail(cyrillic), cyrillic.substr(0, 58) + "...");
    // Invalid bytes count one each and are kept as they are.
    const std::string invalid(40, '\xFF');
    EXPECT_EQ(truncateDetail(invalid), std::string(29, '\xFF') + "...");
}

TEST(SpinnerFrame, FramesByOperationAndTick) {
    EXPECT_EQ(spinnerFrame("decodingKxx", 6), "\u25D1");
    EXPECT_EQ(spinnerFrame("decodingKxx", 0), "\u25D0");
    // The frames repeat every four ticks: tick 3 is the full bar and tick 4 starts again with one
    // filled block, just as tick 6 above shows frame 2.
    EXPECT_EQ(spinnerFrame("writingSysex", 3), "\u2593\u2593\u2593\u2593");
    EXPECT_EQ(spinnerFrame("exportingMidi", 4), "\u2593\u2591\u2591\u2591");
    EXPECT_EQ(spinnerFrame("readingSource", 1), "/");
    EXPECT_EQ(spinnerFrame("anything", 7), "\\");
    // |tick|, so negative ticks run the same frames as positive ones.
    EXPECT_EQ(spinnerFrame("readingSource", -1), "/");
    // The smallest 64-bit value has no positive counterpart in its own type, so a plain negation
    // would overflow. Its magnitude, 2 to the 63rd, divides by four and gives frame 0.
    EXPECT_EQ(spinnerFrame("readingSource", INT64_MIN), "|");
}

TEST(ProgressTransitions, MergeNeedsMatchingTokenAndBusyState) {
    const ProgressState busy = busyProgress("readingSource", 5, 0, 10, std::nullopt, 1000);
    // Only the operation and the current count are set; the fields left out must keep the values
    // of the busy state, as the total of 10 does below.
    const ProgressChanges changes{.operation = "analyzingFiles", .current = 4};

    const ProgressState merged = mergeProgress(busy, 5, changes);
    EXPECT_EQ(merged.operation, "analyzingFiles");
    EXPECT_EQ(merged.current, 4);
    EXPECT_EQ(merged.total, 10);
    EXPECT_EQ(merged.startedAt, 1000);

    // Changes carrying another token belong to other work and leave the state untouched.
    EXPECT_EQ(mergeProgress(busy, 4, changes), busy);
    const ProgressState done = completedProgress(busy, "sourceReady");
    // The token matches here, so it is the ended state alone that turns the changes away.
    EXPECT_EQ(mergeProgress(done, 5, changes), done);
}

TEST(ProgressTransitions, CompletionAndFailureEndTheBusyState) {
    const ProgressState busy = busyProgress("scanningDisk", 2, 0, 48, std::nullopt, 0);
    // The closing changes can carry final counts: the current count goes from 0 to 48 in the same
    // step that ends the work.
    const ProgressState done = completedProgress(busy, "scanComplete", {.current = 48});
    EXPECT_FALSE(done.busy);
    EXPECT_EQ(done.operation, "complete");
    EXPECT_EQ(done.completion, "scanComplete");
    EXPECT_EQ(done.current, 48);
    EXPECT_EQ(done.token, 2);

    const ProgressState failed = failedProgress(busy, "disk gone");
    EXPECT_FALSE(failed.busy);
    EXPECT_EQ(failed.operation, "error");
    EXPECT_EQ(failed.error, "disk gone");
    // A failure keeps the count the work had reached.
    EXPECT_EQ(failed.current, 0);
}

TEST(ActivityDisplay, EachStateShowsItsMessage) {
    EXPECT_EQ(activityDisplay(idleProgress(), "en", 0), ActivityDisplay{});

    const ProgressState decoding = busyProgress("decodingKxx", 1, 3, 9, std::nullopt, 0);
    // The third value is true only while the work is busy; the fourth is true in each state
    // checked here except idle.
    EXPECT_EQ(activityDisplay(decoding, "en", 6), (ActivityDisplay{"DECODING KXX \u25D1", "3 / 9", true, true}));
    EXPECT_EQ(activityDisplay(decoding, "ru", 0).message, "ДЕКОДИРОВАНИЕ KXX \u25D0");

    // The detail given on completion takes the place of the earlier 3 / 9.
    const ProgressState done = completedProgress(decoding, "midiExportComplete", {.detail = "2 FILES"});
    EXPECT_EQ(activityDisplay(done, "en", 3), (ActivityDisplay{"MIDI EXPORT COMPLETE", "2 FILES", false, true}));

    // Only the title follows the language; the error text is shown as it was given.
    EXPECT_EQ(activityDisplay(failedProgress(decoding, "Write failed"), "ru", 0),
              (ActivityDisplay{"ОШИБКА", "Write failed", false, true}));
    EXPECT_EQ(activityDisplay(failedProgress(idleProgress(), ""), "en", 0).detail, "");

    // "complete" without a completion key falls through to the running form.
    ProgressState bare = decoding;
    // Built by hand, because completedProgress takes a completion key. The running form adds a
    // spinner to the title, hence the bar after DONE.
    bare.busy = false;
    bare.operation = "complete";
    EXPECT_EQ(activityDisplay(bare, "en", 0), (ActivityDisplay{"DONE |", "3 / 9", false, true}));
}

TEST(ActivityForPhase, MapsExportPhases) {
    // Even an empty phase gets an activity, so the caller has a name to show.
    const std::pair<const char*, const char*> cases[] = {
        {"report", "writingReport"},     {"export", "exportingMidi"},   {"native-file-backup", "copyingFiles"},
        {"file-backup", "copyingFiles"}, {"backup", "creatingPackage"}, {"scan", "scanningDisk"},
        {"complete", "creatingPackage"}, {"", "creatingPackage"},
    };
    for (const auto& [phase, activity] : cases) EXPECT_EQ(activityForPhase(phase), activity) << phase;
}

TEST(MockScanMessage, LadderOverFortyEightSteps) {
    // Each pair of neighbouring steps sits on both sides of a change: 12 of 48 is a quarter, 24 is
    // half, and the report message starts between 34 and 35. Steps past the total stay complete.
    const std::pair<int, const char*> cases[] = {
        {0, "Scanning mock disk..."},    {11, "Scanning mock disk..."},   {12, "Reading directory..."},
        {23, "Reading directory..."},    {24, "Classifying files..."},    {34, "Classifying files..."},
        {35, "Building report data..."}, {47, "Building report data..."}, {48, "Scan complete."},
        {60, "Scan complete."},
    };
    for (const auto& [step, message] : cases) EXPECT_EQ(mockScanMessage(step, 48), message) << step;
    // With a total of 0 no fraction exists: step 0 still counts as the start and any later step
    // tried here as the end.
    EXPECT_EQ(mockScanMessage(0, 0), "Scanning mock disk...");
    EXPECT_EQ(mockScanMessage(1, 0), "Scan complete.");
}

// The expected values follow from 64 pixels of margin around a 1600 by 900 layout: (864 - 64) /
// 1600 and (514 - 64) / 900 are both 0.5. The smaller ratio wins, it is capped at 1, and the space
// left is taken as at least 1, which gives 1 / 1600 for an empty window.
TEST(UiScale, FitRuleAndAppliedScale) {
    EXPECT_DOUBLE_EQ(fitScale(1664, 964), 1.0);
    EXPECT_DOUBLE_EQ(fitScale(4000, 3000), 1.0);
    EXPECT_DOUBLE_EQ(fitScale(864, 964), 0.5);   // width decides
    EXPECT_DOUBLE_EQ(fitScale(1664, 514), 0.5);  // height decides
    EXPECT_DOUBLE_EQ(fitScale(0, 0), 1.0 / 1600);
    EXPECT_DOUBLE_EQ(appliedScale("fit", 864, 964), 0.5);
    EXPECT_DOUBLE_EQ(appliedScale("1.5", 864, 964), 1.5);
    EXPECT_DOUBLE_EQ(appliedScale("1.2", 10, 10), 1.2);
    // An option that is not among the known scales falls back to the fit rule.
    EXPECT_DOUBLE_EQ(appliedScale("2", 864, 964), 0.5);
}

// The sizes agree with scale times 1600 by 900 plus 64, kept within the area less 72. On 1920x1080
// the height leaves 1008, so the scale is 944 / 900 and the width 1678 + 64 = 1742, the same for
// 1.2 and 1.5. On 1440x900 the width decides instead, at 1368. An 800x600 area gives the minimum
// of 820x560, which is wider than the area itself.
TEST(UiScale, PresetWindowSizes) {
    struct Case {
        const char* option;
        // Empty when no screen area is known; a size is still expected then.
        std::optional<WindowSize> area;
        WindowSize expected;
    };
    const Case cases[] = {
        {"fit", WindowSize{1920, 1080}, {1312, 766}},
        {"1", WindowSize{1920, 1080}, {1664, 964}},
        {"1.2", WindowSize{1920, 1080}, {1742, 1008}},
        {"1.5", WindowSize{1920, 1080}, {1742, 1008}},
        {"fit", WindowSize{1440, 900}, {1312, 766}},
        {"1", WindowSize{1440, 900}, {1368, 798}},
        {"1.2", WindowSize{1440, 900}, {1368, 798}},
        {"1.5", WindowSize{1440, 900}, {1368, 798}},
        {"fit", WindowSize{800, 600}, {820, 560}},
        {"1", WindowSize{800, 600}, {820, 560}},
        {"1.5", WindowSize{800, 600}, {820, 560}},
        {"fit", std::nullopt, {1312, 766}},
        {"1", std::nullopt, {1422, 828}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presetWindowSize(c.option, c.area), c.expected)
            << c.option << " on " << (c.area ? c.area->width : 0) << "x" << (c.area ? c.area->height : 0);
    }
}

}  // namespace
}  // namespace halvorn
