#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/package/backup_action.h"
#include "core/package/memory_package_writer.h"
#include "core/package/package_faults.h"
#include "core/package/session_log.h"

namespace halvorn {
namespace {

constexpr const char* kStarted = "Backup-only package started. MIDI and SysEx export were not run.";
constexpr const char* kComplete = "Backup-only package complete.";
// The order counts here: the empty backup compares its whole write order with this list, and the
// failed-write test picks its cases by index.
const std::vector<std::string> kClosingFiles = {"reports/disk_report.txt", "reports/disk_report.json",
                                                "logs/session_log.txt", "manifest.json"};

SourceEntry entryWithBytes(const std::string& path, const std::string& content) {
    SourceEntry entry;
    entry.scanned.id = path;
    entry.scanned.path = path;
    // A path without a slash keeps its whole text as the name, because npos + 1 wraps round to 0.
    entry.scanned.name = path.substr(path.rfind('/') + 1);
    entry.scanned.size = static_cast<std::int64_t>(content.size());
    entry.scanned.detection = {"unknown", "Unknown file", "unknown", {}, true, {}, {}};
    entry.bytes = bytesOf(content);
    return entry;
}

// Sets up a request but does not start it, so a test can still change the mode, the worker count
// or the writer. Both the callback and the writer pointer refer to this object, so it must stay in
// place until the action has returned.
struct BackupRun {
    MemoryPackageWriter writer;
    ExportRequest request;
    std::vector<ProgressEvent> progress;

    explicit BackupRun(std::vector<SourceEntry> files) {
        request.action = "backup";
        request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
        request.sourceFiles = std::move(files);
        request.sessionLog = {openingLogLine("Ready."), "[10:00:00] Files discovered: 3"};
        // The vector is filled without a lock, so with several workers this relies on the action
        // making one call at a time.
        request.onProgress = [this](const ProgressEvent& event) { progress.push_back(event); };
        request.writer = &writer;
    }
};

TEST(BackUpFiles, UnreadableFileIsCountedAndTheOthersAreCopied) {
    auto unreadable = entryWithBytes("DISK/SONGS/B.T01", "");
    // No bytes at all is the unreadable case; an empty content would be a readable file of size 0.
    unreadable.bytes.reset();
    BackupRun run({entryWithBytes("DISK/A.K01", "alpha"), unreadable, entryWithBytes("DISK/C.X01", "gamma")});

    const ExportResult result = backUpFiles(run.request);

    EXPECT_EQ(run.writer.text("original_files/DISK/A.K01"), "alpha");
    EXPECT_EQ(run.writer.text("original_files/DISK/C.X01"), "gamma");
    EXPECT_FALSE(run.writer.has("original_files/DISK/SONGS/B.T01"));
    // The failed file sends no event but still moves the counter, so the two events carry 1 and 3
    // of 3, and a progress display reaches its end despite the failure.
    ASSERT_EQ(run.progress.size(), 2u);
    EXPECT_EQ(toJson(run.progress[0]).dump(),
              R"({"phase":"file-backup","completed":1,"total":3,"message":"Copied DISK/A.K01"})");
    EXPECT_EQ(run.progress[1].completed, 3);
    // Plain copies add no message, which leaves the start line, the failure and the closing line.
    EXPECT_EQ(result.messages, (std::vector<std::string>{
                                   kStarted,
                                   "Could not copy DISK/SONGS/B.T01: No readable file bytes are available.",
                                   "Backup-only package incomplete: 1 file(s) could not be copied.",
                               }));
    EXPECT_EQ(result.fileBackupStatus, "completed-with-errors");
    EXPECT_EQ(result.copiedFiles, 2);
    EXPECT_EQ(result.failedFiles, 1);

    // The manifest says which file is not in the package; the summary does not say "success".
    const Json manifest = Json::parse(run.writer.text("manifest.json"));
    EXPECT_EQ(manifest["summary"]["failedFiles"], 1);
    EXPECT_EQ(manifest["summary"]["originalFiles"], 2);
    std::vector<std::string> statuses;
    for (const auto& file : manifest["files"]) statuses.push_back(file["status"]);
    // The manifest has a row for each source file in source order, the one that was not copied
    // included, so its place in the middle must be kept.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Original file preserved", "Original file not copied; see the session log",
                                        "Original file preserved"}));
    // One missing original is enough to fail the summary, although the file backup itself counts
    // as completed with errors.
    EXPECT_EQ(result.fullExport.status, "failed");
}

TEST(BackUpFiles, NamesThatLandOnTheSamePackagePathAreAllKept) {
    // "A?.T01" and "A*.T01" both sanitise to "A_.T01"; "a_.t01" matches them on a
    // case-insensitive disk. Every one must survive in the package.
    BackupRun run({entryWithBytes("DISK/A?.T01", "first"), entryWithBytes("DISK/A*.T01", "second"),
                   entryWithBytes("DISK/a_.t01", "third"), entryWithBytes("DISK/README", "fourth")});

    const ExportResult result = backUpFiles(run.request);

    EXPECT_EQ(result.copiedFiles, 4);
    EXPECT_EQ(result.failedFiles, 0);
    // Names are decided before the copies, as they land: the writer is given
    // the sanitised, numbered path, and the log names that path.
    EXPECT_EQ(run.writer.text("original_files/DISK/A_.T01"), "first");
    EXPECT_EQ(run.writer.text("original_files/DISK/A_ (2).T01"), "second");
    EXPECT_EQ(run.writer.text("original_files/DISK/a_ (3).t01"), "third");
    EXPECT_EQ(run.writer.text("original_files/DISK/README"), "fourth");
    const auto said = [&](const std::string& message) {
        return std::find(result.messages.begin(), result.messages.end(), message) != result.messages.end();
    };
    EXPECT_TRUE(said("Copied DISK/A?.T01 to original_files/DISK/A_.T01 because its name cannot be used in the "
                     "package as it is."));
    EXPECT_TRUE(said("Copied DISK/A*.T01 to original_files/DISK/A_ (2).T01 because another source file lands on "
                     "the same package name."));
}

// A copy may take its name during the scan only when the back-up is sure to
// give it that name: one shared landing anywhere means no early names at all,
// since the "(2)" a clash hands out can be another file's own name.
TEST(BackUpFiles, EveryFileLandsOnItsOwnNameOnlyWithoutAnyClash) {
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{}, true},
        {{"DISK/A.T01", "DISK/B.T01", "DISK2/A.T01", "A.T01"}, true},
        {{"DISK/A.T01", "DISK/a.t01"}, false},                         // case only
        {{"DISK/A?.T01", "DISK/A_.T01"}, false},                       // sanitise alike
        {{"DISK/A?.T01", "DISK/A*.T01", "DISK/A_ (2).T01"}, false},  // the clash's "(2)" is a third file's name
        {{"DISK/X.T01", "disk/X.T01"}, false},                         // folders fold too
    };
    for (const auto& [paths, expected] : cases) {
        // The leading colons pick GoogleTest's namespace: halvorn has a testing namespace of its
        // own, which would be found first from here wherever it is declared.
        EXPECT_EQ(everyFileLandsOnItsOwnName(paths), expected) << ::testing::PrintToString(paths);
    }
    EXPECT_EQ(backupTarget("DISK/A.T01"), "original_files/DISK/A.T01");
}

TEST(BackUpFiles, ImageSourceInBothModes) {
    const std::string longReason =
        "No readable raw/block device is exposed to the Phase 2 browser workflow. "
        "Native raw imaging is experimental future work and is not performed by this version.";
    struct Row {
        std::optional<std::string> mode;
        bool imageCopy;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"file-plus-raw", true, longReason},
        {"file", false, "Raw image backup was not requested."},
        {std::nullopt, false, "Raw image backup was not requested."},
    };
    for (const auto& row : rows) {
        const auto image = entryWithBytes("DISK 1?.img", "image bytes");
        BackupRun run({image});
        run.request.imageFile = image;
        run.request.mode = row.mode;

        const ExportResult result = backUpFiles(run.request);

        EXPECT_EQ(run.writer.text("original_files/DISK 1_.img"), "image bytes");
        EXPECT_EQ(run.writer.has("image/DISK 1_.img"), row.imageCopy);
        EXPECT_EQ(result.rawImageStatus, "not-available");
        EXPECT_EQ(result.rawImageFailureReason, row.reason);
        EXPECT_EQ(result.copiedFiles, 1);
        ASSERT_EQ(run.progress.size(), 1u);
        EXPECT_EQ(run.progress[0].total, 2);
        const bool said = std::find(result.messages.begin(), result.messages.end(),
                                    "Image source copied to image/DISK 1_.img.") != result.messages.end();
        EXPECT_EQ(said, row.imageCopy);
        EXPECT_EQ(run.writer.writeOrder.size(), (row.imageCopy ? 2u : 1u) + kClosingFiles.size());
    }
}

TEST(BackUpFiles, FailedImageCopyIsCountedWithItsOwnName) {
    const auto image = entryWithBytes("a:b.img", "x");
    BackupRun run({image});
    run.request.imageFile = image;
    run.request.mode = "file-plus-raw";
    run.writer.failingPaths = {"image/a_b.img"};
    const ExportResult result = backUpFiles(run.request);
    EXPECT_EQ(result.failedFiles, 1);
    EXPECT_EQ(result.copiedFiles, 1);
    EXPECT_NE(std::find(result.messages.begin(), result.messages.end(),
                        "Could not copy image a:b.img: Simulated write failure."),
              result.messages.end());
}

TEST(BackUpFiles, EmptySourceWritesOnlyTheClosingFiles) {
    BackupRun run({});
    const ExportResult result = backUpFiles(run.request);
    EXPECT_EQ(run.writer.writeOrder, kClosingFiles);
    // With nothing to copy the status stays at not-started, yet the run still ends with the normal
    // closing message.
    EXPECT_EQ(result.fileBackupStatus, "not-started");
    EXPECT_EQ(result.messages, (std::vector<std::string>{kStarted, kComplete}));
    EXPECT_TRUE(run.progress.empty());
}

TEST(BackUpFiles, SessionLogKeepsTheWindowLinesThenTheUnstampedMessages) {
    BackupRun run({entryWithBytes("DISK/A.K01", "alpha")});
    backUpFiles(run.request);
    // The closing message is already in the log, so it has to be added before the log is written.
    // Lines are joined by line breaks with none after the last.
    EXPECT_EQ(run.writer.text("logs/session_log.txt"),
              "[00:31:36] Ready.\n[10:00:00] Files discovered: 3\n" + std::string(kStarted) + "\n" + kComplete);
}

TEST(BackUpFiles, FullExportSummaryOfABackUp) {
    BackupRun run({entryWithBytes("DISK/A.K01", "alpha")});
    const ExportResult result = backUpFiles(run.request);
    EXPECT_EQ(result.fullExport.status, "success");
    EXPECT_EQ(result.fullExport.warnings,
              (std::vector<std::string>{
                  "Single-purpose backup action; unrelated export families were not run.",
                  "No converted MIDI/SysEx output was produced. Raw preservation remains available.",
              }));
    // The caller's report now carries the completed section, and so do both reports.
    ASSERT_TRUE(run.request.report.backup && run.request.report.backup->fileBackup);
    EXPECT_EQ(run.request.report.backup->fileBackup->status, "completed");
    const std::string text = run.writer.text("reports/disk_report.txt");
    // Searching for one block that spans several lines also fixes their order and the absence of
    // anything between them.
    EXPECT_NE(text.find("\nBackup folder: Disk_001_2026-05-17_00-30-00\nFile backup: completed (1 copied, 0 failed)\n"
                        "Raw image: not-available - Raw image backup was not requested.\n"
                        "Exports: 0 MIDI, 0 SysEx, 0 raw\nSysEx Export:\n"),
              std::string::npos)
        << text;
    const Json json = Json::parse(run.writer.text("reports/disk_report.json"));
    std::vector<std::string> keys;
    for (const auto& item : json["backup"].items()) keys.push_back(item.key());
    // The keys are compared as a list, so a section that moves or is renamed fails here even when
    // its content is right.
    EXPECT_EQ(keys, (std::vector<std::string>{"backupFolderName", "fileBackup", "rawImage", "exports", "sysexExport",
                                              "fullExport", "kseq", "midiDecode"}));
}

// Copies on several threads land, name and report exactly as on one: the
// messages, the "(2)" names and the package's files do not depend on which
// thread is faster, and progress counts each copy once.
TEST(BackUpFiles, CopiesOnSeveralThreadsGiveTheSamePackage) {
    std::vector<SourceEntry> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(entryWithBytes("DISK/F" + std::to_string(i) + ".K01", "bytes " + std::to_string(i)));
    }
    files.push_back(entryWithBytes("DISK/A?.T01", "first"));
    files.push_back(entryWithBytes("DISK/A*.T01", "second"));
    auto unreadable = entryWithBytes("DISK/GONE.T01", "");
    unreadable.bytes.reset();
    files.insert(files.begin() + 7, unreadable);

    BackupRun one(files);
    const ExportResult alone = backUpFiles(one.request);
    BackupRun four(files);
    four.request.workers = 4;
    const ExportResult together = backUpFiles(four.request);

    EXPECT_EQ(together.messages, alone.messages);
    EXPECT_EQ(together.copiedFiles, 42);
    EXPECT_EQ(together.failedFiles, 1);
    const auto copies = [](const MemoryPackageWriter& writer) {
        std::map<std::string, Bytes> copied;
        for (const auto& [path, bytes] : writer.files) {
            if (path.rfind("original_files/", 0) == 0) copied.emplace(path, bytes);
        }
        return copied;
    };
    EXPECT_EQ(copies(four.writer), copies(one.writer));
    EXPECT_EQ(four.writer.text("original_files/DISK/A_ (2).T01"), "second");
    std::vector<std::int64_t> counted;
    for (const auto& event : four.progress) counted.push_back(event.completed);
    std::sort(counted.begin(), counted.end());
    EXPECT_EQ(counted.size(), 42u);
    EXPECT_EQ(std::adjacent_find(counted.begin(), counted.end()), counted.end());  // no count twice
}

// A writer whose sync takes a while and is recorded among the writes, to show
// what was written before the copies were durable.
class SlowSyncWriter : public MemoryPackageWriter {
public:
    void makeDurable() override {
        // The wait comes before the marker is recorded, so a report that did not hold back for the
        // sync would have time to slip in ahead of it and fail the order check.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeRelative("<durable>", std::string());
    }
};

// With the copies made before the action (the CLI copies while it scans), the
// JSON report is written while they are named. It must come out as it would
// after them, backup section included, and take its name only once the copies
// are durable.
TEST(BackUpFiles, JsonReportBegunInAdvanceIsTheSameAndWaitsForTheCopies) {
    auto unreadable = entryWithBytes("DISK/GONE.T01", "");
    unreadable.bytes.reset();
    // The same path appears twice to force a (2) name, and the missing file forces the status
    // completed-with-errors. Both are results of the copying that a report begun early has to pick
    // up.
    const std::vector<SourceEntry> files = {entryWithBytes("DISK/A.K01", "alpha"), unreadable,
                                            entryWithBytes("DISK/A.K01", "again")};
    BackupRun after(files);
    const ExportResult plain = backUpFiles(after.request);
    BackupRun beside(files);
    SlowSyncWriter writer;
    // Replaces the writer BackupRun set up, so everything from this run must be read from the
    // local one.
    beside.request.writer = &writer;
    beside.request.workers = 2;
    // Together with more than one worker, this is the setting under which these tests have the
    // JSON report begun in advance.
    beside.request.copiesStaged = true;
    const ExportResult early = backUpFiles(beside.request);

    EXPECT_EQ(early.messages, plain.messages);
    for (const auto& path : {"reports/disk_report.json", "reports/disk_report.txt", "logs/session_log.txt"}) {
        EXPECT_EQ(writer.text(path), after.writer.text(path)) << path;
    }
    EXPECT_NE(writer.text("reports/disk_report.json").find(R"("status": "completed-with-errors")"), std::string::npos);
    // A path that was not written yields the size of the list, which is larger than any real
    // index, so a missing left-hand path fails its comparison.
    const auto at = [&](const std::string& path) {
        return std::find(writer.writeOrder.begin(), writer.writeOrder.end(), path) - writer.writeOrder.begin();
    };
    EXPECT_LT(at("<durable>"), at("reports/disk_report.json"));
    EXPECT_LT(at("original_files/DISK/A (2).K01"), at("<durable>"));
}

// An action that stops before its closing step drops the report it began: no
// file, and no failed write in the ledger (the report is simply not written).
TEST(BackUpFiles, JsonReportBegunInAdvanceAndDroppedLeavesNothing) {
    BackupRun run({entryWithBytes("DISK/A.K01", "alpha")});
    WriteLedger ledger(run.writer);
    // The ledger sits between the request and the memory writer, so the test can tell a file that
    // is absent from a write that was tried and failed.
    run.request.writer = &ledger;
    { const JsonReportInAdvance dropped(run.request); }
    EXPECT_FALSE(run.writer.has("reports/disk_report.json"));
    EXPECT_TRUE(ledger.failures().empty());
    EXPECT_FALSE(ledger.wrote("reports/disk_report.json"));
}

// A writer whose stored copy differs from what it was given: the back-up must
// notice through the read-back digest, not trust the write.
class CorruptingWriter : public MemoryPackageWriter {
public:
    // The base class stores the entry, then the lowest bit of the last stored byte is flipped,
    // which needs a non-empty file: the final letter of alpha goes from 0x61 to 0x60. The digest
    // is taken after the change, as a real read-back would see it. The using line keeps the other
    // overloads visible, which this override would otherwise hide.
    std::string writeRelative(const std::string& path, const SourceEntry& entry) override {
        MemoryPackageWriter::writeRelative(path, entry);
        files[path].back() ^= 0x01;
        return writtenSha256(path);
    }
    using MemoryPackageWriter::writeRelative;
};

TEST(BackUpFiles, CopyWhoseReadBackDigestDiffersCountsAsFailed) {
    BackupRun run({entryWithBytes("DISK/A.K01", "alpha")});
    CorruptingWriter writer;
    run.request.writer = &writer;
    const ExportResult result = backUpFiles(run.request);
    EXPECT_EQ(result.copiedFiles, 0);
    EXPECT_EQ(result.failedFiles, 1);
    EXPECT_EQ(result.fileBackupStatus, "completed-with-errors");
    const std::string expected = sha256Hex(bytesOf("alpha"));
    EXPECT_NE(result.messages[1].find("Could not copy DISK/A.K01: The written copy does not match the source"),
              std::string::npos)
        << result.messages[1];
    // The message also has to carry the digest of the source, so that the log shows which content
    // was expected.
    EXPECT_NE(result.messages[1].find(expected), std::string::npos);
    EXPECT_TRUE(run.progress.empty());
    EXPECT_FALSE(writer.has("original_files/DISK/A.K01"));  // the altered copy is taken back
}

TEST(BackUpFiles, SourceThatChangedSinceTheScanIsNotCopied) {
    auto changed = entryWithBytes("DISK/A.K01", "alpha, rewritten");
    // Stands for the digest taken during the scan, while the bytes now hold the newer content. The
    // message gives the current digest first and the scanned one second.
    changed.scanned.sha256 = sha256Hex(bytesOf("alpha"));
    BackupRun run({changed, entryWithBytes("DISK/B.K01", "beta")});
    const ExportResult result = backUpFiles(run.request);
    EXPECT_EQ(result.failedFiles, 1);
    EXPECT_FALSE(run.writer.has("original_files/DISK/A.K01"));
    EXPECT_EQ(result.messages[1], "Could not copy DISK/A.K01: The source file changed after it was read (SHA-256 " +
                                      sha256Hex(bytesOf("alpha, rewritten")) + " instead of " +
                                      sha256Hex(bytesOf("alpha")) + ").");
}

// A closing file that cannot be written leaves an incomplete package: the
// closing files already written are taken back (they describe a finished
// package) and a short log names what is missing, when the disk takes it.
TEST(BackUpFiles, FailedClosingWriteLeavesAnIncompletePackageThatSaysSo) {
    // Each closing file fails once in the plain order. The two extra rows repeat the JSON report
    // and the manifest with the report begun early, where the failure arises on a different path
    // through the action.
    for (const auto& [failing, inAdvance] : std::vector<std::pair<std::string, bool>>{{kClosingFiles[0], false},
                                                                                      {kClosingFiles[1], false},
                                                                                      {kClosingFiles[2], false},
                                                                                      {kClosingFiles[3], false},
                                                                                      {kClosingFiles[1], true},
                                                                                      {kClosingFiles[3], true}}) {
        SCOPED_TRACE(failing + (inAdvance ? ", JSON report begun in advance" : ""));
        BackupRun run({entryWithBytes("DISK/A.K01", "alpha")});
        run.writer.failingPaths = {failing};
        if (inAdvance) {
            run.request.workers = 2;
            run.request.copiesStaged = true;
        }
        try {
            runExportAction(run.request);
            // Does not leave the function, unlike FAIL, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const PackageIncompleteError& error) {
            std::vector<std::string> unwritten;
            for (const auto& file : error.unwritten()) unwritten.push_back(describeUnwritten(file));
            // The log comes last: it is the one written after the others were taken back.
            const bool logFails = failing == "logs/session_log.txt";
            // The failed file leads with its reason, and the others follow without one in closing
            // order. If the manifest fails, the list is the manifest, then the text report, then
            // the JSON report. The log is left out because a short one does get written, except in
            // the row where the log itself fails; there it comes last.
            std::vector<std::string> expected;
            if (!logFails) expected.push_back(failing + " (Simulated write failure.)");
            for (const auto& path : kClosingFiles) {
                if (path != failing && path != "logs/session_log.txt") expected.push_back(path);
            }
            if (logFails) expected.push_back(failing + " (Simulated write failure.)");
            EXPECT_EQ(unwritten, expected);
            // Only the start of the text is compared, up to the first unwritten file, which in the
            // log's row is the text report without a reason.
            EXPECT_EQ(std::string(error.what())
                          .rfind("Package incomplete: the backup action stopped: Simulated "
                                 "write failure. Not written: " +
                                     expected[0],
                                 0),
                      0u)
                << error.what();
        }
        // Taking back the closing files must not touch the copies, which are the part of the
        // package still worth having.
        EXPECT_EQ(run.writer.text("original_files/DISK/A.K01"), "alpha");
        for (const auto& path : {"reports/disk_report.txt", "reports/disk_report.json", "manifest.json"}) {
            EXPECT_FALSE(run.writer.has(path)) << path;
        }
        if (failing == "logs/session_log.txt") {
            EXPECT_FALSE(run.writer.has(failing));
            // Without a log there is no text left to check for this row.
            continue;
        }
        const std::string log = run.writer.text("logs/session_log.txt");
        EXPECT_EQ(log.rfind(openingLogLine("Ready.") +
                                "\n[10:00:00] Files discovered: 3\n"
                                "Package incomplete: the backup action stopped: Simulated write "
                                "failure.\nNot written: " +
                                failing + " (Simulated write failure.)",
                            0),
                  0u)
            << log;
        // The normal closing line ends in this word and full stop. The word incomplete in the new
        // text is followed by a colon, so it does not match.
        EXPECT_EQ(log.find("complete."), std::string::npos);
    }
}

// The disk fills up while the copies are made: every later write fails too.
TEST(BackUpFiles, DiskThatFillsUpNamesEveryFileNotWritten) {
    BackupRun run({entryWithBytes("DISK/A.K01", "alpha"), entryWithBytes("DISK/B.K01", "beta")});
    // The single write that fits is used by A.K01, so B.K01 is the first to fail.
    run.writer.writesBeforeFull = 1;
    try {
        runExportAction(run.request);
        ADD_FAILURE() << "no error";
    } catch (const PackageIncompleteError& error) {
        std::vector<std::string> unwritten;
        for (const auto& file : error.unwritten()) unwritten.push_back(describeUnwritten(file));
        // A reason in brackets marks a write that failed. The copy comes first and the log last,
        // because the log is still attempted after the other closing files have been given up.
        EXPECT_EQ(unwritten, (std::vector<std::string>{
                                 "original_files/DISK/B.K01 (No space left on device)",
                                 "reports/disk_report.txt (No space left on device)",
                                 "reports/disk_report.json",
                                 "manifest.json",
                                 "logs/session_log.txt (No space left on device)",
                             }));
    }
    // The copy that fitted stays in the package, and no partial file is left beside it.
    EXPECT_EQ(run.writer.files.size(), 1u);
}

}  // namespace
}  // namespace halvorn

namespace halvorn {
namespace {

// The files read from a disk image, and the image kept whole beside them: the
// progress reaches its end, the image counted once though it is given both as
// the image file and as the containing image.
TEST(BackUpFiles, ProgressOfImageContentsReachesItsEnd) {
    const auto image = entryWithBytes("D.IMG", "image bytes");
    BackupRun run({entryWithBytes("D.IMG/A.T01", "a"), entryWithBytes("D.IMG/B.T01", "b")});
    run.request.containingImage = image;
    run.request.imageFile = image;
    backUpFiles(run.request);
    ASSERT_FALSE(run.progress.empty());
    EXPECT_EQ(run.progress.back().total, 3);
    EXPECT_EQ(run.progress.back().completed, 3);
}

// A source file that could not be read at all is missing from the package,
// named, and makes it incomplete: never a "complete" back-up without it.
TEST(BackUpFiles, UnreadableSourceFilesAreMissingFromThePackage) {
    BackupRun run({entryWithBytes("DISK/A.T01", "a")});
    run.request.unreadableFiles = {{"DISK/PIPE", "Not a regular file."}};
    const ExportResult result = backUpFiles(run.request);
    EXPECT_EQ(result.verdict, PackageVerdict::Incomplete);
    EXPECT_EQ(result.failedFiles, 1);
    ASSERT_EQ(result.missingFiles.size(), 1u);
    EXPECT_EQ(result.missingFiles[0].path, "DISK/PIPE");
    const Json manifest = Json::parse(run.writer.text("manifest.json"));
    EXPECT_EQ(manifest["status"], "incomplete");
    EXPECT_EQ(manifest["files"][1]["path"], "DISK/PIPE");
    EXPECT_EQ(manifest["files"][1]["status"], "Original file not copied; see the session log");
    EXPECT_EQ(manifest["files"][1]["reason"], "Not a regular file.");
}

}  // namespace
}  // namespace halvorn
