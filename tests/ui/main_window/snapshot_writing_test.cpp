#include "controller_fixture.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn::test {
namespace {

// The main window writing its snapshot on a runner of its own, held by the test.
class SnapshotWritingTest : public ControllerTest {
protected:
    // The controller waits for its writes, so it goes before their runner.
    ~SnapshotWritingTest() override { controller.reset(); }
    MainWindowController& makeWithWriter() {
        MainWindowServices services = fixtureServices();
        services.snapshotRunner = &writes;
        controller = std::make_unique<MainWindowController>(services);
        controller->start();
        finishWrites();
        return *controller;
    }
    // A folder of `count` small MIDI files.
    std::filesystem::path bigDisk(std::size_t count) {
        const std::filesystem::path disk = source->path() / "BIG";
        for (std::size_t i = 0; i < count; ++i) writeFile(disk / ("SONG" + std::to_string(i) + ".MID"), smallMidi());
        return disk;
    }
    // Runs the oldest read, delivering what it posts back.
    void runOldestRead() {
        runner.runAt(0);
        QCoreApplication::sendPostedEvents();
    }
    // Picks a folder of `files` files and runs its listing and its read.
    void loadBigFolder(MainWindowController& c, std::size_t files) {
        c.loadFolder(QString::fromStdString(bigDisk(files).string()));
        runOldestRead();
        runOldestRead();
    }
    void runOldestWrite() {
        writes.runAt(0);
        QCoreApplication::sendPostedEvents();
    }
    void finishWrites() {
        while (!writes.pending.empty()) runOldestWrite();
    }
    [[nodiscard]] Json stored() const { return Json::parse(*settings.readText(kBrowserSnapshotKey)); }

    ManualRunner writes;
};

TEST_F(SnapshotWritingTest, ALargeListIsWrittenOffTheWindowThenTheChoicesMadeMeanwhile) {
    auto& c = makeWithWriter();
    loadBigFolder(c, 300);
    ASSERT_EQ(c.fileCount(), 300);
    // The files are turned into text and stored on the writer's runner, not here.
    ASSERT_EQ(writes.pending.size(), 1u);
    EXPECT_EQ(stored()["files"].size(), 0u);

    const QString chosen = QString::fromStdString(c.itemTree().back().id);
    c.selectNode(chosen);
    EXPECT_EQ(writes.pending.size(), 1u);  // folded into the one write waiting

    finishWrites();
    const Json snapshot = stored();
    EXPECT_EQ(snapshot["files"].size(), 300u);
    EXPECT_EQ(snapshot["selectedId"], chosen.toStdString());
    EXPECT_EQ(snapshot["source"]["kind"], "folder");
}

TEST_F(SnapshotWritingTest, AListReplacedMeanwhileEndsWithTheNewOne) {
    auto& c = makeWithWriter();
    loadBigFolder(c, 300);
    ASSERT_EQ(writes.pending.size(), 1u);
    c.loadMockDisk();
    finishWrites();
    EXPECT_EQ(stored()["files"].size(), 7u);
    EXPECT_EQ(stored()["source"]["kind"], "mock");
}

}  // namespace
}  // namespace halvorn::test
