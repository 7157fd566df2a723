/*
 * Drives an ActivityTracker through hand-moved time and checks that updates, failures and
 * completions count only for the newest token, that the spinner turns once per 280 ms of busy
 * time, and that a flashed completion replaces running work. The fixture gives one ManualScheduler
 * to the tracker twice, so start times and timers follow the same time. Each test gets a new
 * fixture, so tokens and ticks begin afresh.
 */
#include "ui/main_window/activity_tracker.h"

#include <gtest/gtest.h>

#include "ui/main_window/manual_scheduler.h"

namespace halvorn {
namespace {

using std::chrono::milliseconds;

class ActivityTrackerTest : public ::testing::Test {
protected:
    ManualScheduler time{1'700'000'000'000};
    int changes = 0;
    // Must stay below time and changes: members are built in order and destroyed in reverse, so
    // the tracker never outlives the scheduler it was given or the counter its callback raises.
    ActivityTracker tracker{time, time, [this] { ++changes; }};
};

TEST_F(ActivityTrackerTest, OnlyTheNewestTokenChangesTheActivity) {
    for (int i = 0; i < 4; ++i) tracker.nextActivityToken();
    const ActivityToken token = tracker.startActivity("readingSource", 0, 10, "DISK");
    // The four calls above used up tokens 1 to 4, so this start gets 5. Token 4 below is therefore
    // one that was really handed out but is no longer the newest.
    ASSERT_EQ(token, 5);
    EXPECT_EQ(tracker.activity().startedAt, 1'700'000'000'000);

    tracker.updateActivity(4, {.current = 9});
    tracker.completeActivity(4, "sourceReady");
    tracker.failActivity(4, "stale");
    EXPECT_EQ(tracker.activity(), busyProgress("readingSource", 5, 0, 10, "DISK", 1'700'000'000'000));

    // A completion needs only the matching token, even after a failure.
    tracker.failActivity(5, "read error");
    // The token still matches, but the failure has ended the activity, so the update is dropped
    // and current stays 0.
    tracker.updateActivity(5, {.current = 3});
    EXPECT_EQ(tracker.activity().current, 0);
    tracker.completeActivity(5, "sourceReady", {.current = 10});
    EXPECT_EQ(tracker.activity().operation, "complete");
    EXPECT_EQ(tracker.activity().completion, "sourceReady");
    EXPECT_EQ(tracker.activity().current, 10);

    // A slow load that finishes after a newer one started changes nothing.
    const ActivityToken older = tracker.startActivity("readingSource");
    const ActivityToken newer = tracker.startActivity("refreshingSource");
    tracker.completeActivity(older, "sourceReady");
    EXPECT_TRUE(tracker.activity().busy);
    EXPECT_EQ(tracker.activity().token, newer);
}

TEST_F(ActivityTrackerTest, SpinnerTurnsEvery280MsOnlyWhileBusy) {
    const ActivityToken token = tracker.startActivity("decodingKxx", 0, 4);
    // One millisecond short of the interval, so the next 1 ms must bring the first tick.
    time.advance(milliseconds(279));
    EXPECT_EQ(tracker.spinnerTick(), 0);
    time.advance(milliseconds(1));
    EXPECT_EQ(tracker.spinnerTick(), 1);
    // A single jump over five intervals must count all five: 1 + 5 = 6.
    time.advance(milliseconds(280 * 5));
    EXPECT_EQ(tracker.spinnerTick(), 6);
    EXPECT_EQ(tracker.display("en").message, "DECODING KXX \u25D1");

    // Updates under the same token keep the rhythm.
    tracker.updateActivity(token, {.current = 2});
    time.advance(milliseconds(280));
    EXPECT_EQ(tracker.spinnerTick(), 7);

    tracker.completeActivity(token, "midiExportComplete");
    // Completion has to cancel the timer. Were it still running, the next 2000 ms would add seven
    // ticks (7 x 280 = 1960).
    EXPECT_EQ(time.activeTimers(), 0u);
    time.advance(milliseconds(2000));
    EXPECT_EQ(tracker.spinnerTick(), 7);

    // A new activity starts from tick 0 and a full interval.
    tracker.startActivity("scanningDisk");
    EXPECT_EQ(tracker.spinnerTick(), 0);
    // The second start comes halfway through the first interval. After 140 ms more, 280 ms have
    // passed since the first start but only 140 since the second, so no tick is due, and the old
    // timer must be gone rather than run beside the new one.
    time.advance(milliseconds(140));
    tracker.startActivity("readingSource");
    time.advance(milliseconds(140));
    EXPECT_EQ(tracker.spinnerTick(), 0);
    EXPECT_EQ(time.activeTimers(), 1u);
}

TEST_F(ActivityTrackerTest, FlashShowsTheCompletionAtOnce) {
    const ActivityToken running = tracker.startActivity("creatingPackage");
    const int before = changes;
    const ActivityToken flash = tracker.flashCompletion("noValidSysex", "RAW DATA PRESERVED");
    // The flash takes a token of its own, which makes the running work's token stale. That is why
    // the late failure below cannot overwrite the completion.
    EXPECT_EQ(flash, running + 1);
    EXPECT_GT(changes, before);
    EXPECT_EQ(time.activeTimers(), 0u);
    EXPECT_EQ(tracker.display("en"), (ActivityDisplay{"NO VALID SYSEX", "RAW DATA PRESERVED", false, true}));

    tracker.failActivity(running, "late failure");
    EXPECT_EQ(tracker.activity().completion, "noValidSysex");
}

}  // namespace
}  // namespace halvorn
