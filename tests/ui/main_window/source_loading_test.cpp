/*
 * Drives the controller through whole source loads: mock disk, folder, sector image and flux
 * capture, followed by scans, refreshes and browsing. A folder or image load only queues work, so
 * these tests call settle(), or run single queue entries, before they check the result. The mock
 * disk load and the scan of a real source finish inside the call, while the mock scan moves with
 * the manual clock. Results are read from the log, the LCD status, the activity and the panel.
 * Tests that compare log lines by index take logSize() first, so that start-up lines do not shift
 * them.
 */
#include <QSignalSpy>
#include <regex>

#include "controller_fixture.h"
#include "core/common/sha256.h"
#include "core/intake/source_intake.h"
#include "tests/core/flux/flux_encoders.h"
#include "tests/core/image/mtools_image.h"

namespace halvorn::test {
namespace {

using ::testing::ElementsAre;

TEST_F(ControllerTest, MockDiskLoadLogsSevenClassificationsAndNoSummary) {
    auto& c = make();
    const std::size_t before = logSize();
    c.loadMockDisk();

    const auto lines = messages(before);
    // Two header lines plus one line for each of the seven files.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Source selected: mock disk MOCK_DISK");
    EXPECT_EQ(lines[1], "Files discovered: 7");
    // Starts after the two header lines. Each remaining line has to be a classification,
    // recognised by its dash, and none may be the summary that a folder load writes.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("Scan complete"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" — "), std::string::npos) << lines[i];
    }
    EXPECT_EQ(c.lcdStatus(), "kseqExperimental");
    EXPECT_EQ(c.activity().completion, "sourceReady");
    // The activity counts the 7 files loaded, while the panel total of 48 checked below is the
    // number of steps of the mock scan, which has not run yet.
    EXPECT_EQ(c.activity().current, 7);
    EXPECT_EQ(c.panelMessage(), "Mock disk ready. Click SCAN DISK to test the meter.");
    EXPECT_EQ(c.panelTotal(), 48);
    // The load selects the first file by itself; the test makes no selectNode() call.
    EXPECT_EQ(c.selectedNodeId().toStdString(), nodeIdForFile(c.files().front()));
    EXPECT_GT(c.rowsModel()->rowCount(), 0);
    // Every log line carries a local time stamp.
    for (const auto& line : c.logLines())
        EXPECT_TRUE(std::regex_match(line.substr(0, 11), std::regex(R"(\[\d\d:\d\d:\d\d\] )")));
}

TEST_F(ControllerTest, FolderLoadReadsOnTheWorkerAndLogsTheSummary) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    writeFile(source->path() / "DISK" / "NOTES.BIN", "plain bytes");
    auto& c = make();
    const std::size_t before = logSize();
    c.loadFolder(QString::fromStdString((source->path() / "DISK").string()));

    // Nothing is read before the worker runs; the LCD shows the load.
    EXPECT_TRUE(c.busy());
    EXPECT_EQ(c.activityOperation(), "readingSource");
    EXPECT_EQ(c.lcdStatus(), "scanningFiles");
    EXPECT_EQ(c.fileCount(), 0);
    settle();

    // The files were written in the other order, so this fixes the order of the lines too:
    // NOTES.BIN comes before SONG.MID. The counts in the summary add up to the files discovered, 0
    // + 1 + 0 + 1 = 2.
    EXPECT_THAT(messages(before),
                ElementsAre("Source selected: folder DISK", "Files discovered: 2", "NOTES.BIN — Unknown — Preserve raw",
                            "SONG.MID — Standard MIDI File — Exportable",
                            "Scan complete: 0 sequence candidates, 1 MIDI files, 0 SysEx files, 1 unknown."));
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(c.activity().completion, "sourceReady");
    EXPECT_EQ(c.lcdStatus(), "sourceSelected");
    EXPECT_TRUE(c.canUseSource());
    // One exportable file is enough: the unknown NOTES.BIN beside it does not block the MIDI
    // export.
    EXPECT_TRUE(c.canExportMidi());
}

// The folder is listed on the worker with the window busy; a folder that
// holds nothing to load, or cannot be listed, leaves the loaded source as it
// was, and the LCD and the log say why.
TEST_F(ControllerTest, AFolderWithNothingToLoadKeepsTheSourceAndSaysWhy) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    // EMPTY holds a subfolder but no file, which still counts as nothing to load. The MISSING
    // folder of the second case is never created.
    std::filesystem::create_directories(source->path() / "EMPTY" / "INNER");
    auto& c = make();
    c.loadFolder(QString::fromStdString((source->path() / "DISK").string()));
    settle();
    ASSERT_EQ(c.fileCount(), 1);
    // Kept from the successful load, because a failed load has to bring this status back once its
    // own scanningFiles is over.
    const std::string lcd = c.lcdStatus().toStdString();

    struct Case {
        std::string folder, logged, lcdMessage;
    };
    const std::vector<Case> cases = {
        {"EMPTY", "Source folder has no files to load: ", "FOLDER EMPTY"},
        {"MISSING", "Source folder could not be read: ", "FOLDER UNREADABLE"},
    };
    // Both cases run on the same controller, so the second one also shows that the first failure
    // left the source in place and the controller usable.
    for (const auto& [folder, logged, lcdMessage] : cases) {
        const std::size_t before = logSize();
        c.loadFolder(QString::fromStdString((source->path() / folder).string()));
        EXPECT_TRUE(c.busy()) << folder;
        EXPECT_EQ(c.lcdStatus(), "scanningFiles") << folder;
        EXPECT_EQ(c.fileCount(), 1) << folder;  // the listing has not run yet
        settle();
        EXPECT_FALSE(c.busy()) << folder;
        EXPECT_EQ(c.activityMessage().toStdString(), lcdMessage) << folder;
        EXPECT_EQ(c.activityDetail().toStdString(), folder);
        EXPECT_EQ(c.lcdStatus().toStdString(), lcd) << folder;
        EXPECT_EQ(c.sourceLabel(), "DISK") << folder;
        EXPECT_EQ(c.fileCount(), 1) << folder;
        const auto lines = messages(before);
        ASSERT_EQ(lines.size(), 1u) << folder;
        // rfind() limited to position 0 tests for a prefix. What follows the colon is not
        // compared.
        EXPECT_EQ(lines[0].rfind(logged, 0), 0u) << lines[0];
    }
}

// A file that vanishes between listing and reading: the rest still loads, the
// lost one gets its own line, and the controller is usable again.
TEST_F(ControllerTest, UnreadableFilesAreLoggedAndTheReadableOnesLoad) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    writeFile(source->path() / "DISK" / "GONE.MID", smallMidi());
    std::vector<UnreadableFile> problems;
    // The list is made before the file is removed and then handed to the controller directly.
    // Going through loadFolder() would list the folder after the removal, and GONE.MID would not
    // be in it.
    const auto handed = gatherFolderFiles(source->path() / "DISK", problems);
    std::filesystem::remove(source->path() / "DISK" / "GONE.MID");

    auto& c = make();
    c.loadFolderSource(handed, false);
    settle();

    EXPECT_EQ(c.fileCount(), 1);
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(c.activity().completion, "sourceReady");
    // Taken from the start of the log, start-up lines included, so the wanted line is searched for
    // instead of expected at a fixed index.
    const auto lines = messages();
    const auto unreadable = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Unreadable file skipped: DISK/GONE.MID (", 0) == 0;
    });
    ASSERT_NE(unreadable, lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Unreadable file skipped", 0) == 0; }),
              1);
}

TEST_F(ControllerTest, OnlyTheNewestOfTwoOverlappingLoadsApplies) {
    writeFile(source->path() / "FIRST" / "A.MID", smallMidi());
    writeFile(source->path() / "SECOND" / "B.MID", smallMidi());
    writeFile(source->path() / "SECOND" / "C.MID", smallMidi());
    auto& c = make();
    // Each folder is listed before it is read; both reads then wait together.
    c.loadFolder(QString::fromStdString((source->path() / "FIRST").string()));
    // The queue is stepped by hand, because settle() would finish the first load before the second
    // starts. Running the listing of FIRST queues its read at index 0. SECOND then puts its
    // listing at index 1, and running that leaves the two reads in order, first and second.
    runner.runAt(0);
    QCoreApplication::sendPostedEvents();
    c.loadFolder(QString::fromStdString((source->path() / "SECOND").string()));
    runner.runAt(1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(runner.pending.size(), 2u);

    runner.runAt(1);  // the second load finishes first
    QCoreApplication::sendPostedEvents();
    // A copy to compare with after the late answer, which has to be dropped whole: no log line, no
    // new activity token and no change to the file list.
    const auto afterSecond = c.logLines();
    const auto token = c.activity().token;
    runner.runAt(0);  // the first finishes last
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(c.sourceLabel(), "SECOND");
    ASSERT_EQ(c.fileCount(), 2);
    EXPECT_EQ(c.files()[0].name, "B.MID");
    EXPECT_EQ(c.logLines(), afterSecond);  // the late answer logs nothing
    EXPECT_EQ(c.activity().token, token);
    EXPECT_EQ(c.activity().completion, "sourceReady");
    EXPECT_EQ(c.activity().current, 2);
}

TEST_F(ControllerTest, RefreshReloadsMockAndFolderAndRefusesWithoutHandles) {
    auto& c = make();
    c.refreshSource();
    EXPECT_EQ(lastMessage(), "Please select source first.");
    EXPECT_EQ(c.lcdStatus(), "insertDisk");
    EXPECT_EQ(c.activity().completion, "selectSourceFirst");

    c.loadMockDisk();
    // Refreshing the mock disk is a full new load inside the call: the generation rises by exactly
    // one, and the seven files are there without settle().
    const int generation = c.sourceLoadGeneration();
    c.runAction("readDisk");
    EXPECT_EQ(c.sourceLoadGeneration(), generation + 1);
    EXPECT_EQ(c.fileCount(), 7);
    EXPECT_EQ(c.panelMessage(), "Mock disk ready. Click SCAN DISK to test the meter.");

    // A folder whose only file is junk loads with no files and no handles.
    writeFile(source->path() / "JUNK" / ".DS_Store", "x");
    // A folder whose files are all skipped is still accepted as the source, while one that holds
    // no files at all is refused. hasSource() is then true with a file count of 0, and a refresh
    // has nothing to read from.
    loadFolder(source->path() / "JUNK");
    ASSERT_TRUE(c.hasSource());
    EXPECT_EQ(c.fileCount(), 0);
    c.refreshSource();
    EXPECT_EQ(lastMessage(),
              "Current folder source cannot be refreshed because its file handles are unavailable. Select the source "
              "folder again.");
    EXPECT_EQ(c.activity().completion, "selectSourceFirst");
}

TEST_F(ControllerTest, RefreshReadsOnlyWhatThePreviousLoadKept) {
    writeFile(source->path() / "DISK" / "TOP.MID", smallMidi());
    writeFile(source->path() / "DISK" / "SUB" / "DEEP.MID", smallMidi());
    auto& c = make();
    // With recursion off, SUB/DEEP.MID is left out and TOP.MID is the only file the load keeps.
    c.setRecursiveScan(false);
    loadFolder(source->path() / "DISK");
    ASSERT_EQ(c.fileCount(), 1);

    // Switching recursion on does not widen a refresh. It reads the kept files again and does not
    // list the folder, so the count stays at 1 and DEEP.MID stays out.
    c.setRecursiveScan(true);
    c.runAction("readDisk");
    EXPECT_EQ(c.activityOperation(), "refreshingSource");
    EXPECT_EQ(c.panelMessage(), "Refreshing source folder.");
    settle();
    ASSERT_EQ(c.fileCount(), 1);
    EXPECT_EQ(c.files()[0].name, "TOP.MID");
    EXPECT_EQ(c.panelMessage(), "Source ready: 1 file.");
}

// A refresh is for files that changed: their records take the size they have now.
TEST_F(ControllerTest, RefreshTakesSizesAsTheFilesAreNow) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    writeFile(source->path() / "DISK.IMG", std::string(4096, '\x11'));
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // The old bytes plus 100 more, so a record that kept the size from the first load would be
    // exactly 100 short.
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi() + std::string(100, '\0'));
    c.refreshSource();
    settle();
    ASSERT_EQ(c.fileCount(), 1);
    EXPECT_EQ(c.files()[0].size, static_cast<std::int64_t>(smallMidi().size() + 100));

    // The same rule for an image: 4096 bytes when it is loaded and 8192 when it is refreshed, with
    // one file record both times.
    c.loadImage(QString::fromStdString((source->path() / "DISK.IMG").string()));
    settle();
    writeFile(source->path() / "DISK.IMG", std::string(8192, '\x22'));
    c.refreshSource();
    settle();
    ASSERT_EQ(c.fileCount(), 1);
    EXPECT_EQ(c.files()[0].size, 8192);
}

TEST_F(ControllerTest, ImageLoadLogsSelectionAfterReadingAndRefreshesFromItsHandle) {
    writeFile(source->path() / "DISK.IMG", std::string(4096, '\x11'));
    auto& c = make();
    const std::size_t before = logSize();
    c.loadImage(QString::fromStdString((source->path() / "DISK.IMG").string()));
    EXPECT_EQ(logSize(), before);  // the image line follows the read
    settle();
    const auto lines = messages(before);
    // The two header lines and one line for the image, which counts as a single file.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Source selected: image DISK.IMG");
    EXPECT_EQ(lines[1], "Files discovered: 1");
    EXPECT_EQ(c.sourceKind(), "image");
    // Bytes without a file system offer nothing more.
    EXPECT_FALSE(c.canOpenImageContents());
    // Still three lines: without a file system there is no further line offering to open the
    // contents.
    EXPECT_EQ(logSize(), before + 3);

    c.refreshSource();
    EXPECT_EQ(c.activityOperation(), "refreshingSource");
    settle();
    EXPECT_EQ(c.fileCount(), 1);
    EXPECT_EQ(c.activity().completion, "sourceReady");
}

TEST_F(ControllerTest, ScanOfARealSourceEndsOnTheRightLcdStatus) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* lcd;
    };
    // Both cases hold the same MIDI file. Adding one unsupported file is enough to change the
    // final status.
    const std::vector<Case> cases{
        {"midi only", {{"SONG.MID", smallMidi()}}, "sourceSelected"},
        {"one unsupported", {{"SONG.MID", smallMidi()}, {"ODD.BIN", "zz"}}, "unsupportedFormat"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TempFolder folder;
        for (const auto& [name, bytes] : testCase.files) writeFile(folder.path() / "DISK" / name, bytes);
        // Replaces the controller of the case before, so each case loads its own folder into a new
        // one.
        auto& c = make();
        loadFolder(folder.path() / "DISK");
        const std::size_t before = logSize();
        const auto n = testCase.files.size();
        c.runAction("scanDisk");
        const auto lines = messages(before);
        // Two opening lines, one for each file and the summary. With n = 2 that makes 5, and the
        // summary is at index 4. It is a lower bound, so further lines may follow the summary.
        ASSERT_GE(lines.size(), 2 + n + 1);
        EXPECT_EQ(lines[0], "Scan started.");
        EXPECT_EQ(lines[1], "Scanning " + std::to_string(n) + " files...");
        EXPECT_EQ(lines[2 + n].rfind("Scan complete: ", 0), 0u);
        EXPECT_EQ(c.lcdStatus().toStdString(), testCase.lcd);
        EXPECT_EQ(c.panelPhase(), "complete");
        EXPECT_EQ(c.panelMessage(), "Scan complete.");
        EXPECT_EQ(c.activity().completion, "scanComplete");
    }
}

TEST_F(ControllerTest, ScanWithoutSourceAsksForOne) {
    auto& c = make();
    c.runAction("scanDisk");
    // The wording differs from a refresh without a source, but both leave the LCD at insertDisk.
    EXPECT_EQ(lastMessage(), "No source selected. Use folder, image, or mock mode.");
    EXPECT_EQ(c.lcdStatus(), "insertDisk");
}

TEST_F(ControllerTest, MockScanClimbsTheMessageLadderInFortyEightSteps) {
    auto& c = make();
    c.loadMockDisk();
    c.runAction("scanDisk");
    EXPECT_EQ(lastMessage(), "Mock scan started. Progress meter test sequence is safe and uses synthetic data only.");
    EXPECT_EQ(c.panelMessage(), "Scanning mock disk...");
    EXPECT_EQ(c.lcdStatus(), "scanningFiles");

    // Each pair is a step and the message shown at that step. These are sample points, so a
    // message may already have appeared some steps earlier.
    const std::vector<std::pair<int, std::string>> ladder{{1, "Scanning mock disk..."},
                                                          {12, "Reading directory..."},
                                                          {24, "Classifying files..."},
                                                          {35, "Building report data..."},
                                                          {48, "Scan complete."}};
    int step = 0;
    for (const auto& [target, message] : ladder) {
        // The scan takes one step every 125 ms, and advancing by the difference lands on the
        // target step. From 12 to 24 that is 12 × 125 = 1500 ms; all 48 steps take 6 seconds.
        clock.advance(std::chrono::milliseconds(125) * (target - step));
        step = target;
        SCOPED_TRACE(target);
        EXPECT_EQ(c.panelCompleted(), target);
        EXPECT_EQ(c.panelMessage().toStdString(), message);
    }
    EXPECT_EQ(c.panelPhase(), "complete");
    EXPECT_EQ(c.lcdStatus(), "sourceSelected");
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(c.activity().completion, "scanComplete");
    EXPECT_EQ(lastMessage(), "Mock scan complete: 7 synthetic files classified. Progress meter reached 100%.");
    // Two seconds would be 16 more steps if the timer were still running.
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(c.panelCompleted(), 48);  // the timer is gone
}

TEST_F(ControllerTest, LoadingAnotherSourceStopsTheMockScan) {
    auto& c = make();
    c.loadMockDisk();
    c.runMockScan();
    clock.advance(std::chrono::milliseconds(125 * 5));
    c.loadMockDisk();
    const auto message = c.panelMessage();
    // Seven seconds are 56 steps, more than the 48 of a whole scan. A timer that survived the
    // reload would have finished by now and replaced both the message and the completion.
    clock.advance(std::chrono::seconds(7));
    EXPECT_EQ(c.panelMessage(), message);
    EXPECT_EQ(c.activity().completion, "sourceReady");
}

TEST_F(ControllerTest, BrowserFilterSelectAndToggleDriveTheRows) {
    auto& c = make();
    c.loadMockDisk();
    const int collapsed = c.rowsModel()->rowCount();
    // Created after the load, so only the calls below are counted.
    QSignalSpy browser(&c, &MainWindowController::browserChanged);
    QString container;
    for (int row = 0; row < c.rowsModel()->rowCount(); ++row) {
        const QVariantMap values = c.rowsModel()->rowAt(row);
        // There is no break, so the last row with children is the one used.
        if (values.value("hasChildren").toBool()) container = values.value("id").toString();
    }
    ASSERT_FALSE(container.isEmpty());
    const int last = c.rowsModel()->rowCount() - 1;
    const QString other = c.rowsModel()->rowAt(last).value("id").toString();
    // The signal count below depends on this: selecting the node that is already selected emits
    // nothing.
    ASSERT_NE(other, c.selectedNodeId());
    c.toggleNode(container);
    EXPECT_GT(c.rowsModel()->rowCount(), collapsed);
    c.toggleNode(container);
    EXPECT_EQ(c.rowsModel()->rowCount(), collapsed);
    c.selectNode(other);
    c.selectNode(other);  // no change, no signal
    EXPECT_TRUE(c.rowsModel()->rowAt(last).value("selected").toBool());
    // Two toggles and the first selectNode() make three; the repeated selection adds none.
    EXPECT_EQ(browser.count(), 3);
    c.setFilter("nothing-matches");
    EXPECT_EQ(c.rowsModel()->rowCount(), 0);
    // A new load resets filter, selection and expansion.
    c.toggleNode(container);
    c.loadMockDisk();
    EXPECT_EQ(c.browserFilter(), "all");
    EXPECT_TRUE(c.expandedNodeIds().isEmpty());
}

}  // namespace
}  // namespace halvorn::test

namespace halvorn::test {
namespace {

TEST_F(ControllerTest, ImageWithAFileSystemOffersItsContentsAndOpensThem) {
    const auto files = test_support::fixtureFiles();
    const test_support::TempFolder imageFolder;
    // The image is built from files the test knows, so what the controller reads out of it can be
    // compared with their content.
    const auto image = test_support::buildImage(imageFolder, "DISK.IMG", "720", "SONGS", files);
    auto& c = make();
    c.loadImage(QString::fromStdString(image.string()));
    settle();
    ASSERT_EQ(c.sourceKind(), "image");
    // The number of files has to be known at this point, before the contents are opened.
    EXPECT_EQ(lastMessage(), "Disk image holds an MS-DOS file system: " + std::to_string(files.size()) +
                                 " files. Use Open Image Contents to read them.");
    ASSERT_TRUE(c.canOpenImageContents());

    const std::size_t before = logSize();
    c.openImageContents();
    EXPECT_EQ(c.panelMessage(), "Opening image contents.");
    settle();
    ASSERT_EQ(c.sourceKind(), "image-contents");
    // With the contents open there is nothing left to offer, so this goes from true to false.
    EXPECT_FALSE(c.canOpenImageContents());
    const auto lines = messages(before);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Source selected: files inside image DISK.IMG");
    EXPECT_EQ(c.activity().completion, "sourceReady");
    // Every file read through the image carries the bytes copied in.
    ASSERT_FALSE(c.files().empty());
    for (const auto& file : c.files()) {
        SCOPED_TRACE(file.path);
        ASSERT_EQ(file.path.rfind("DISK.IMG/", 0), 0u);
        // Matched by path and not by position, so the test does not depend on the order in which
        // the image lists its files. The image's own name is the first part of each path.
        const auto match =
            std::find_if(files.begin(), files.end(), [&](const auto& f) { return "DISK.IMG/" + f.path == file.path; });
        ASSERT_NE(match, files.end());
        // A record without a hash turns into an empty string and fails the comparison, instead of
        // throwing on an empty optional.
        EXPECT_EQ(file.sha256.value_or(""), sha256Hex(match->content));
    }
    const std::size_t count = c.files().size();

    // A refresh reads the contents again, not the image whole.
    c.refreshSource();
    EXPECT_EQ(c.activityOperation(), "refreshingSource");
    settle();
    // Loading the image as a whole again would give the kind image and a single file.
    EXPECT_EQ(c.sourceKind(), "image-contents");
    EXPECT_EQ(c.files().size(), count);
}

}  // namespace
}  // namespace halvorn::test

namespace halvorn::test {
namespace {

TEST_F(ControllerTest, FluxImageLogsWhatWasDecodedShowsItsMapAndOpensItsFiles) {
    const auto files = test_support::fixtureFiles();
    const test_support::TempFolder folder;
    const auto plain = test_support::buildImage(folder, "DISK.IMG", "720", "SONGS", files);
    const test_support::EncodeOptions options;
    // Takes the plain sector image, encodes its tracks and stores them as HFE, so decoding has to
    // lead back to the same fixture files.
    const auto hfe = folder.write("DISK.HFE", test_support::encodeHfe(
                                                  test_support::imageTracks(test_support::slurpBytes(plain), options, false), false));
    auto& c = make();
    EXPECT_TRUE(c.diskMapUrl().isEmpty());
    const std::size_t before = logSize();
    c.loadImage(QString::fromStdString(hfe.string()));
    settle();
    ASSERT_EQ(c.sourceKind(), "image");
    const auto lines = messages(before);
    // Searched for, because other lines come before and after it. The numbers fit a 720 KB disk:
    // 80 × 2 = 160 tracks with 9 sectors each make 1,440.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Decoded HFE v1, 80 × 2 tracks, 1,440 of 1,440 sectors good."),
              lines.end());
    EXPECT_EQ(lastMessage(), "Disk image holds an MS-DOS file system: " + std::to_string(files.size()) +
                                 " files. Use Open Image Contents to read them.");
    // The same facts as the log line, without its first word and its full stop.
    EXPECT_EQ(c.diskMapSummary(), "HFE v1, 80 × 2 tracks, 1,440 of 1,440 sectors good");
    // toLocalFile() returns an empty string for a URL that is not a local file, so the assertion
    // below also covers the kind of URL.
    const QString map = QUrl(c.diskMapUrl()).toLocalFile();
    ASSERT_FALSE(map.isEmpty());
    // A lower bound only: it rules out an empty or nearly empty map without fixing its exact size.
    EXPECT_EQ(test_support::slurpBytes(map.toStdString()).size() > 1000, true);

    ASSERT_TRUE(c.canOpenImageContents());
    c.openImageContents();
    settle();
    ASSERT_EQ(c.sourceKind(), "image-contents");
    // Checked before the loop, which only visits files that were read and so would not notice a
    // lost one.
    ASSERT_EQ(c.files().size(), files.size());
    for (const auto& file : c.files()) {
        const auto match =
            std::find_if(files.begin(), files.end(), [&](const auto& f) { return "DISK.HFE/" + f.path == file.path; });
        ASSERT_NE(match, files.end()) << file.path;
        EXPECT_EQ(file.sha256.value_or(""), sha256Hex(match->content));
    }
    EXPECT_FALSE(c.diskMapUrl().isEmpty());  // the map stays with the files read from it
}

TEST_F(ControllerTest, KryoFluxFolderIsDecodedAfterItLoads) {
    auto& c = make();
    const std::size_t before = logSize();
    // The streams come from a fixture folder named by a macro, so the build has to define
    // HALVORN_FLUX_FIXTURES.
    c.loadFolder(QString::fromStdString((std::filesystem::path(HALVORN_FLUX_FIXTURES) / "kryoflux_360k").string()));
    settle();
    // Decoding does not change the kind of source: it stays a folder, and the result appears in
    // the log and the disk map.
    ASSERT_EQ(c.sourceKind(), "folder");
    const auto lines = messages(before);
    // Here 40 × 2 = 80 tracks with 9 sectors each make the 720 sectors.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Decoded KryoFlux stream, 40 × 2 tracks, 3 revolutions, 720 of 720 sectors good."),
              lines.end());
    EXPECT_FALSE(c.diskMapUrl().isEmpty());
    // The good sectors alone reach the total in the log line, which leaves 0 for bad and missing
    // ones.
    EXPECT_EQ(c.diskMapCounts(), "720 good, 0 bad CRC, 0 missing, 0 disagreeing");
}

}  // namespace
}  // namespace halvorn::test
