/*
 * Checks that folders, lists of handed-over files, disk images and a synthetic disk turn into scan
 * records with the right paths, order, hashes and reasons. Most tests write real files into a
 * TempFolder, read them through one of the source readers and compare the descriptor, the files,
 * the entries that run parallel to them and the list of unreadable paths. Callbacks in ReadOptions
 * report the walk, the progress and the end of a scan. The mock disk needs no real files but
 * depends on the process time zone, which is set for that test and then restored.
 */
#include "core/intake/source_intake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/mock_disk.h"
#include "core/intake/source_entry.h"
#include "temp_folder.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::setModifiedMillis;
using test_support::TempFolder;

// Keeps the order of the records, so comparing the result with a list checks the sorting as well
// as the selection.
std::vector<std::string> pathsOf(const std::vector<ScannedFile>& files) {
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.path);
    return paths;
}

// Nine files go in and five come out. A file in exports/midi is dropped while one directly in
// Exports stays, and the empty B.T01 is kept like the others.
TEST(SourceIntake, FolderSkipsJunkAndReservedFoldersAndSortsByLocale) {
    TempFolder temp;
    for (const char* junk :
         {"Disk/.DS_Store", "Disk/._SONG.T01", "Disk/__MACOSX/SONG.T01", "Disk/exports/midi/A.mid"}) {
        temp.write(junk, "junk");
    }
    temp.write("Disk/SONG.T01", "SY80 ALL");
    temp.write("Disk/Exports/A.mid", "MThd");
    temp.write("Disk/b.syx", "x");
    temp.write("Disk/C.MID", "MThd");
    temp.write("Disk/SUB/B.T01", "");

    // The walk hands over the paths of the files it keeps, once, before the
    // records come; the end of the scan is told once, after the last file.
    std::vector<std::vector<std::string>> walked;
    // Holds the latest done count. The scanned callback copies it into the list below, whose
    // length then tells how often the end was reported and whose value tells how many files were
    // done by then.
    std::size_t progressed = 0;
    std::vector<std::size_t> progressedWhenScanned;
    ReadOptions options;
    options.walked = [&](const std::vector<std::string>& paths) { walked.push_back(paths); };
    options.progress = [&](std::size_t done, std::size_t) { progressed = done; };
    options.scanned = [&] { progressedWhenScanned.push_back(progressed); };
    const ReadSourceResult all = readFolderSource(temp.path() / "Disk", options);
    EXPECT_TRUE(all.unreadable.empty());
    EXPECT_EQ(progressedWhenScanned, std::vector<std::size_t>{all.files.size()});
    ASSERT_EQ(walked.size(), 1u);
    // The walk need not hand over its paths in the order of the result, so both sides are sorted
    // before they are compared.
    std::sort(walked[0].begin(), walked[0].end());
    std::vector<std::string> scanned = pathsOf(all.files);
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(walked[0], scanned);
    // Locale order, not byte order: "b.syx" sorts before "C.MID".
    EXPECT_EQ(pathsOf(all.files), (std::vector<std::string>{"Disk/b.syx", "Disk/C.MID", "Disk/Exports/A.mid",
                                                            "Disk/SONG.T01", "Disk/SUB/B.T01"}));
    EXPECT_EQ(all.descriptor.kind, "folder");
    EXPECT_EQ(all.descriptor.label, "Disk");
    EXPECT_EQ(all.descriptor.fileCount, 9);  // counted before filtering
    // Four junk files of 4 bytes, then SONG.T01, Exports/A.mid, b.syx, C.MID and the empty B.T01:
    // 33 bytes. As with fileCount, this is not the sum over all.files.
    EXPECT_EQ(all.descriptor.byteSize, 4 * 4 + 8 + 4 + 1 + 4 + 0);
    ASSERT_EQ(all.entries.size(), all.files.size());
    for (std::size_t i = 0; i < all.files.size(); ++i) {
        // entries[i] must describe the same file as files[i]. For a file on disk the entry carries
        // an absolute path and no bytes, so the content has to be read later.
        EXPECT_EQ(toJson(all.entries[i].scanned), toJson(all.files[i]));
        ASSERT_TRUE(all.entries[i].file);
        EXPECT_TRUE(all.entries[i].file->is_absolute());
        EXPECT_FALSE(all.entries[i].bytes);
    }
    // Index 3 is Disk/SONG.T01 in the sorted order above.
    EXPECT_EQ(readEntryContent(all.entries[3]), bytesOf("SY80 ALL"));

    ReadOptions topLevel;
    topLevel.recursive = false;
    EXPECT_EQ(pathsOf(readFolderSource(temp.path() / "Disk", topLevel).files),
              (std::vector<std::string>{"Disk/b.syx", "Disk/C.MID", "Disk/SONG.T01"}));
}

TEST(SourceIntake, ScannedRecordOfAFileOnDisk) {
    TempFolder temp;
    // Longer than 64 bytes, so the hex preview has to be cut off.
    const Bytes content = bytesOf("SY80 ALL  KSEQ and more bytes to pass sixty-four bytes of hex preview ......");
    const auto file = temp.write("Disk/SONG.T01", content);
    // The 123 milliseconds must survive both in the id and in the ISO text.
    setModifiedMillis(file, 1778970600123);
    const auto empty = temp.write("Disk/EMPTY.T02", "");
    // A time of 0 counts as unknown: the id still ends in -0, but modified stays unset.
    setModifiedMillis(empty, 0);

    const ReadSourceResult result = readFolderSource(temp.path() / "Disk");
    ASSERT_EQ(result.files.size(), 2u);
    const ScannedFile& emptyFile = result.files[0];
    EXPECT_EQ(emptyFile.id, "EMPTY.T02-0-0");
    EXPECT_FALSE(emptyFile.modified);
    EXPECT_EQ(emptyFile.signature, "empty");
    EXPECT_EQ(emptyFile.hexPreview, "");
    EXPECT_EQ(emptyFile.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // With no content to go by, the type has to come from the name.
    EXPECT_EQ(emptyFile.detection.type, "all-data");
    ASSERT_TRUE(emptyFile.containerAnalysis);
    EXPECT_EQ(emptyFile.containerAnalysis->conversionStatus, "no song/sequence data found");

    const ScannedFile& song = result.files[1];
    EXPECT_EQ(song.id, "SONG.T01-" + std::to_string(content.size()) + "-1778970600123");
    EXPECT_EQ(song.name, "SONG.T01");
    EXPECT_EQ(song.path, "Disk/SONG.T01");
    EXPECT_EQ(song.extension, "T01");
    EXPECT_EQ(song.modified, "2026-05-16T22:30:00.123Z");
    EXPECT_EQ(song.signature, "53 59 38 30 20 41 4C 4C");
    // 64 bytes at two digits and a separator each, less the last separator: 191 characters.
    EXPECT_EQ(song.hexPreview.size(), 64u * 3 - 1);
    EXPECT_EQ(song.sha256, sha256Hex(content));
    ASSERT_TRUE(song.containerAnalysis);
    EXPECT_EQ(song.containerAnalysis->fileSize, static_cast<std::int64_t>(content.size()));

    const Json json = toJson(song);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    // The keys are compared in order, so a JSON type that sorts its keys would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "path", "extension", "size", "modified", "signature",
                                              "detection", "hexPreview", "sha256", "containerAnalysis"}));
}

// A link to a file is followed when its target lies inside the chosen folder. A link to a folder
// is reported and not entered, even if its target is inside, and that is what stops the loops:
// LOOP and SELF both lead back to a folder that contains them.
TEST(SourceIntake, SymbolicLinksStayInsideTheFolderAndCannotLoop) {
    TempFolder temp;
    const auto outside = temp.write("outside/SECRET.T01", "outside");
    temp.write("Disk/REAL.T01", "inside");
    fs::create_symlink(outside, temp.path() / "Disk" / "OUT.T01");
    fs::create_symlink(temp.path() / "Disk" / "REAL.T01", temp.path() / "Disk" / "ALIAS.T01");
    fs::create_symlink(temp.path() / "Disk", temp.path() / "Disk" / "LOOP");
    fs::create_symlink(temp.path() / "outside", temp.path() / "Disk" / "OUTDIR");
    fs::create_symlink(temp.path() / "missing", temp.path() / "Disk" / "DANGLING.T01");
    temp.write("Disk/SUB/IN.T01", "below");
    // Relative targets resolve from the folder that holds the link: this one means Disk/SUB, and
    // ../SUB inside SUB means SUB itself.
    fs::create_symlink("SUB", temp.path() / "Disk" / "RELDIR");
    fs::create_symlink("../SUB", temp.path() / "Disk" / "SUB" / "SELF");

    const ReadSourceResult result = readFolderSource(temp.path() / "Disk");
    // ALIAS.T01 gets a record of its own beside REAL.T01, while IN.T01 appears once although
    // RELDIR and SELF lead to it too.
    EXPECT_EQ(pathsOf(result.files), (std::vector<std::string>{"Disk/ALIAS.T01", "Disk/REAL.T01", "Disk/SUB/IN.T01"}));
    std::vector<std::string> skipped;
    for (const auto& u : result.unreadable) skipped.push_back(u.path + ": " + u.reason);
    // Every linked folder once, with its true reason, wherever it points.
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "Disk/DANGLING.T01: No such file or directory", "Disk/LOOP: Linked folder not entered.",
                           "Disk/OUT.T01: Symbolic link leads outside the chosen folder; not followed.",
                           "Disk/OUTDIR: Linked folder not entered.", "Disk/RELDIR: Linked folder not entered.",
                           "Disk/SUB/SELF: Linked folder not entered."}));
}

TEST(SourceIntake, UnreadableFileIsReportedAndTheOthersAreScanned) {
    TempFolder temp;
    const auto good = temp.write("Disk/GOOD.MID", "MThd");
    // GONE.T01 is listed with a size but was never written, like a file that vanishes between
    // listing and scan. It must be reported under its handed-over path and must not stop GOOD.MID
    // behind it.
    std::vector<HandedOverFile> handedOver = {
        {"Disk/GONE.T01", "GONE.T01", 10, 0, temp.path() / "Disk" / "GONE.T01"},
        {"Disk/GOOD.MID", "GOOD.MID", 4, 0, good},
    };
    const ReadSourceResult result = readSourceFiles(handedOver);
    EXPECT_EQ(pathsOf(result.files), std::vector<std::string>{"Disk/GOOD.MID"});
    ASSERT_EQ(result.unreadable.size(), 1u);
    EXPECT_EQ(result.unreadable[0].path, "Disk/GONE.T01");
    EXPECT_EQ(result.unreadable[0].reason, "No such file or directory");
}

TEST(SourceIntake, ManyFilesOnTwoWorkersKeepTheirOwnRecords) {
    TempFolder temp;
    // Each file has its own length, 1 to 60 bytes, and so its own hash. A record that took another
    // file's data would not match its own name.
    for (int i = 0; i < 60; ++i) temp.write("Disk/F" + std::to_string(i) + ".SYX", std::string(i + 1, 'a'));
    std::size_t lastDone = 0;
    ReadOptions options;
    // done must rise by exactly one from call to call, so a skipped, repeated or out-of-order
    // report fails.
    options.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(done, lastDone + 1);
        EXPECT_EQ(total, 60u);
        lastDone = done;
    };
    const ReadSourceResult result = readFolderSource(temp.path() / "Disk", options);
    ASSERT_EQ(result.files.size(), 60u);
    EXPECT_EQ(lastDone, 60u);
    for (const auto& f : result.files) {
        // The number is read back from the name: "F12.SYX" leaves "12.SYX", stoi stops at the dot,
        // and the file must have 13 bytes.
        const int i = std::stoi(f.name.substr(1));
        EXPECT_EQ(f.size, i + 1);
        EXPECT_EQ(f.sha256, sha256Hex(bytesOf(std::string(i + 1, 'a'))));
    }
}

TEST(SourceIntake, SourceErrors) {
    TempFolder temp;
    const auto file = temp.write("A.T01", "x");
    // A path of the wrong kind throws just as a missing one does: a file is no folder source and a
    // folder is no image.
    EXPECT_THROW(readFolderSource(temp.path() / "missing"), FileSystemError);
    EXPECT_THROW(readFolderSource(file), FileSystemError);
    EXPECT_THROW(readImageSource(temp.path() / "missing.img"), FileSystemError);
    EXPECT_THROW(readImageSource(temp.path()), FileSystemError);

    // The path takes a detour through "..". A.T01 from above is still there, hence one file.
    const ReadSourceResult emptyFolder = readFolderSource(temp.path() / ".." / temp.path().filename());
    EXPECT_EQ(emptyFolder.files.size(), 1u);
    EXPECT_EQ(emptyFolder.descriptor.label, temp.path().filename().string());
    // With no files there is no path to take a name from, so the label falls back to a fixed text.
    EXPECT_EQ(describeFolderSource({}).label, "Selected folder");
}

TEST(SourceIntake, ImageSourceIsOneWholeFile) {
    TempFolder temp;
    const auto image = temp.write("disks/DISK1.IMG", std::string(2000, '\0'));
    const ReadSourceResult result = readImageSource(image);
    EXPECT_EQ(toJson(result.descriptor).dump(),
              R"({"kind":"image","label":"DISK1.IMG","fileCount":1,"byteSize":2000,"note":"Disk image filesystem )"
              R"(parsing is not implemented yet; file is preserved as a raw source."})");
    ASSERT_EQ(result.files.size(), 1u);
    // The path is the bare file name, without the disks folder; the entry keeps the absolute path
    // to read from.
    EXPECT_EQ(result.files[0].path, "DISK1.IMG");
    EXPECT_EQ(result.files[0].detection.type, "disk-image");
    EXPECT_EQ(*result.entries[0].file, fs::absolute(image));

    // A name starting with ._ is junk here as in a folder: the descriptor counts it, but no record
    // is made.
    const ReadSourceResult companion = readImageSource(temp.write("._DISK1.IMG", "x"));
    EXPECT_EQ(companion.descriptor.fileCount, 1);
    EXPECT_TRUE(companion.files.empty());
}

// Sets TZ for the life of the object and then puts the former state back, also when a failed
// ASSERT leaves the test early. TZ belongs to the whole process, so a value left behind would
// shift local times in later tests.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // from getenv. tzset then makes the C library take up the new zone.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        // A TZ that was not set before is unset again, since an empty value is not the same as
        // none.
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(SourceIntake, MockDisk) {
    // Must come before readMockSource: the mock's times are local ones, and the UTC texts checked
    // below hold for Berlin.
    const ScopedTimeZone zone("Europe/Berlin");
    const ReadSourceResult mock = readMockSource();
    EXPECT_EQ(toJson(mock.descriptor).dump(),
              R"({"kind":"mock","label":"Mock SY disk folder","fileCount":6,"note":"Synthetic files for scanner )"
              R"(testing; no proprietary Yamaha data included."})");

    struct Row {
        std::string name, type, label, confidence, signature;
        std::int64_t size;
    };
    const std::vector<Row> table = {
        {"PERFORM1.X01", "midi", "Standard MIDI File", "confirmed", "MThd", 34816},
        {"BULK_DUMP.SYX", "sysex", "Raw SysEx Data", "likely", "SysEx F0", 262144},
        {"SY_SYNTH.J01", "voice-bank", "Likely Yamaha Synthesizer All", "unsupported", "59 41 4D 41 48 41 2D 53",
         131072},
        {"DEMO_ALL.T01", "all-data", "Yamaha SY All Data container", "likely", "53 59 38 30 20 41 4C 4C", 131072},
        {"SONG_ALL.K01", "sequence", "Yamaha Kxx Sequence Candidate", "likely", "4B 53 45 51 2D 55 4E 4B", 65536},
        {"ONE_SONG.M01", "kseq-candidate", "Yamaha KSEQ Candidate", "likely", "4D 53 45 51 2D 55 4E 4B", 32768},
        {"NOTES.TXT", "unknown", "Unknown", "unknown", "6E 6F 74 20 61 20 73 79", 2048},
    };
    ASSERT_EQ(mock.files.size(), table.size());
    // The index is also the id number and the last digit of the minute: row 0 gives 22:30 and row
    // 6 gives 22:36. That works for at most ten rows.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ScannedFile& f = mock.files[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.id, "mock-" + std::to_string(i));
        EXPECT_EQ(f.name, table[i].name);
        EXPECT_EQ(f.path, "MOCK_DISK/" + table[i].name);
        EXPECT_EQ(f.size, table[i].size);
        EXPECT_EQ(f.detection.type, table[i].type);
        EXPECT_EQ(f.detection.label, table[i].label);
        EXPECT_EQ(f.detection.confidence, table[i].confidence);
        EXPECT_EQ(f.signature, table[i].signature);
        EXPECT_FALSE(f.sha256);
        // Index 3 is DEMO_ALL.T01, the one mock record with a container analysis.
        EXPECT_EQ(f.containerAnalysis.has_value(), i == 3);
        // Local 00:30 in Berlin summer time is 22:30 UTC the day before.
        EXPECT_EQ(f.modified, "2026-05-16T22:3" + std::to_string(i) + ":00.000Z");
    }
    EXPECT_EQ(mock.files[0].hexPreview, "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 4D 54 72 6B");
    EXPECT_EQ(mock.files[3].hexPreview,
              "53 59 38 30 20 41 4C 4C 20 20 53 59 38 30 5F 53 45 51 41 4C 4C 43 4F 4D 2D 4B 53 45 51 4B 53 45 51 "
              "53 59 31 5F 53 45 51 F0 43 10 7E 00 F7");
    EXPECT_EQ(mock.files[3].containerAnalysis->blocks.size(), 6u);

    ASSERT_EQ(mock.entries.size(), 7u);
    // With no file behind it, the entry's content must come from elsewhere. The text is far
    // shorter than the 262144 bytes in the record, so size and content do not agree for a mock
    // entry.
    EXPECT_FALSE(mock.entries[1].file);
    EXPECT_EQ(readEntryContent(mock.entries[1]),
              bytesOf("Synthetic mock content for BULK_DUMP.SYX F0 43 10 7E 00 01 F7"));
}

}  // namespace
}  // namespace halvorn
