// An action's progress reaches the window at most once a frame: only the
// latest report is shown, and nothing once the action's result is in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "ui/main_window/manual_scheduler.h"
#include "ui/main_window/progress_pacer.h"

namespace halvorn {
namespace {

using ::testing::ElementsAre;

TEST(ProgressPacer, ShowsTheLatestReportOnceAFrameAndNothingAfterFinish) {
    ManualScheduler clock(1000);
    QObject context;
    std::vector<std::int64_t> shown;
    auto pacer = std::make_shared<ProgressPacer>(
        context, clock, clock, [&shown](const ProgressEvent& event) { shown.push_back(event.completed); });
    const auto report = [&pacer](std::int64_t completed) { pacer->report({"file-backup", completed, 9, ""}); };

    report(1);
    report(2);
    report(3);
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(shown, ElementsAre(3));

    // Within the frame the next report waits for its end, and only the latest is shown then.
    report(4);
    report(5);
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(shown, ElementsAre(3));
    clock.advance(kProgressFrame);
    EXPECT_THAT(shown, ElementsAre(3, 5));

    // A report still waiting when the action ends is dropped.
    report(6);
    QCoreApplication::sendPostedEvents();
    pacer->finish();
    clock.advance(kProgressFrame);
    report(7);
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(shown, ElementsAre(3, 5));
    EXPECT_EQ(clock.activeTimers(), 0u);
}

}  // namespace
}  // namespace halvorn
