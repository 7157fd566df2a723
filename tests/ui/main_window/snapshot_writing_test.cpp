#include "controller_fixture.h"
#include "ui/main_window/browser_state.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn::test {
namespace {

class SnapshotWritingTest : public ControllerTest {
protected:
    // A folder of `count` small MIDI files.
    std::filesystem::path bigDisk(std::size_t count) {
        const std::filesystem::path disk = source->path() / "BIG";
        for (std::size_t i = 0; i < count; ++i) writeFile(disk / ("SONG" + std::to_string(i) + ".MID"), smallMidi());
        return disk;
    }
    // Runs the pending work one piece at a time, oldest first, delivering what each posts back.
    void runOldestWork() {
        runner.runAt(0);
        QCoreApplication::sendPostedEvents();
    }
    [[nodiscard]] Json stored() const { return Json::parse(*settings.readText(kBrowserSnapshotKey)); }
};

TEST_F(SnapshotWritingTest, LargeFileListIsWrittenOnceItsTextIsReadyWithTheChoicesMadeMeanwhile) {
    auto& c = make();
    const std::filesystem::path disk = bigDisk(kSnapshotFilesOnWorkerFrom);
    c.loadFolder(QString::fromStdString(disk.string()));
    runOldestWork();  // the read
    ASSERT_EQ(c.fileCount(), static_cast<int>(kSnapshotFilesOnWorkerFrom));
    ASSERT_EQ(runner.pending.size(), 1u);  // the snapshot's file text
    // What the store holds is still from before the read: the source without files.
    EXPECT_EQ(stored()["files"].size(), 0u);

    const QString chosen = QString::fromStdString(c.itemTree().back().id);
    c.selectNode(chosen);
    EXPECT_EQ(stored()["files"].size(), 0u);

    runOldestWork();
    const Json snapshot = stored();
    EXPECT_EQ(snapshot["files"].size(), kSnapshotFilesOnWorkerFrom);
    EXPECT_EQ(snapshot["selectedId"], chosen.toStdString());
    EXPECT_EQ(snapshot["source"]["kind"], "folder");
}

TEST_F(SnapshotWritingTest, TextOfAListReplacedMeanwhileIsDropped) {
    auto& c = make();
    c.loadFolder(QString::fromStdString(bigDisk(kSnapshotFilesOnWorkerFrom).string()));
    runOldestWork();
    ASSERT_EQ(runner.pending.size(), 1u);
    // A small source is written at once; the large list's text, when it comes, is stale.
    c.loadMockDisk();
    EXPECT_EQ(stored()["files"].size(), 7u);
    runOldestWork();
    EXPECT_EQ(stored()["files"].size(), 7u);
    EXPECT_EQ(stored()["source"]["kind"], "mock");
}

}  // namespace
}  // namespace halvorn::test
