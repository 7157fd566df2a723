// The container browser snapshot written on a worker: one write at a time,
// changes made meanwhile folded into one later write, the files turned into
// text once per file list, and the other windows told only of stored texts.
#include "ui/main_window/snapshot_writer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <deque>
#include <functional>

#include "core/common/json.h"
#include "ui/main_window/controller_services.h"
#include "ui/main_window/manual_scheduler.h"
#include "ui/settings/remembered_settings.h"
#include "ui/text/text_store.h"

namespace halvorn {
namespace {

class HeldRunner final : public WorkRunner {
public:
    std::deque<std::function<void()>> pending;
    void run(std::function<void()> work) override { pending.push_back(std::move(work)); }
    void waitForDone() override {
        while (!pending.empty()) runNext();
    }
    // Runs the oldest work, then lets its answer arrive.
    void runNext() {
        auto work = std::move(pending.front());
        pending.pop_front();
        work();
        QCoreApplication::processEvents();
    }
};

// Counts writes and announcements; may refuse writes.
class CountingStore final : public MemoryTextStore {
public:
    std::vector<std::string> announced;
    bool refuse = false;
    QuietWriter quietWriter(std::string_view key) override {
        return [this, key = std::string(key)](std::string_view value) {
            if (refuse) return false;
            writeText(key, value);
            return true;
        };
    }
    void announce(std::string_view key) override { announced.emplace_back(key); }
    [[nodiscard]] Json snapshot() const { return Json::parse(*readText(kBrowserSnapshotKey)); }
};

ScannedFile file(const std::string& id) {
    ScannedFile f;
    f.id = id;
    f.name = id;
    f.path = "DISK/" + id;
    f.size = 1;
    return f;
}

ContainerBrowserSnapshot selecting(const char* id) {
    ContainerBrowserSnapshot snapshot;
    snapshot.selectedId = id;
    return snapshot;
}

TEST(SnapshotWriter, OneWriteAtATimeAndTheLatestStateLast) {
    CountingStore store;
    ManualScheduler clock(1000);
    HeldRunner runner;
    SnapshotWriter writer(store, clock, &runner);
    const std::vector<ScannedFile> files{file("A.T01"), file("B.MID")};

    writer.update(selecting("a"), files);
    EXPECT_TRUE(writer.writing());
    EXPECT_EQ(store.writeCount(), 0);  // nothing on the calling thread
    // Two changes while the first write runs: only the last one is written.
    writer.update(selecting("b"), files);
    writer.update(selecting("c"), files);
    ASSERT_EQ(runner.pending.size(), 1u);
    runner.runNext();
    EXPECT_EQ(store.snapshot()["selectedId"], "a");
    EXPECT_EQ(store.announced.size(), 1u);
    ASSERT_EQ(runner.pending.size(), 1u);
    runner.runNext();
    EXPECT_FALSE(writer.writing());
    EXPECT_EQ(store.writeCount(), 2);
    EXPECT_EQ(store.snapshot()["selectedId"], "c");
    EXPECT_EQ(store.snapshot()["files"].size(), 2u);
    EXPECT_EQ(store.snapshot()["savedAt"], "1970-01-01T00:00:01.000Z");

    // The same state again writes nothing; a new file list or a forced write does.
    writer.update(selecting("c"), files);
    EXPECT_TRUE(runner.pending.empty());
    writer.update(selecting("c"), {file("C.SYX")});
    runner.runNext();
    EXPECT_EQ(store.snapshot()["files"][0]["id"], "C.SYX");
    writer.update(selecting("c"), {file("C.SYX")}, true);
    runner.runNext();
    EXPECT_EQ(store.writeCount(), 4);
    EXPECT_EQ(store.announced.size(), 4u);
}

TEST(SnapshotWriter, ARefusedWriteIsToldToNobodyAndTheNextChangeStillWrites) {
    CountingStore store;
    ManualScheduler clock;
    HeldRunner runner;
    SnapshotWriter writer(store, clock, &runner);
    store.refuse = true;
    writer.update(selecting("a"), {file("A.T01")});
    runner.runNext();
    EXPECT_FALSE(writer.writing());
    EXPECT_TRUE(store.announced.empty());
    store.refuse = false;
    writer.update(selecting("b"), {file("A.T01")});
    runner.runNext();
    EXPECT_EQ(store.snapshot()["selectedId"], "b");
    EXPECT_EQ(store.announced.size(), 1u);
}

}  // namespace
}  // namespace halvorn
