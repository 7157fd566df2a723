/*
 * Runs a back-up export end to end against real folders below a temporary one and judges it by
 * what lands on disk. A test writes a small source folder, scans it with readFolderSource, builds
 * a DiskReport from the result and hands the entries and report to exportPackage. The scan has to
 * come first, because its entries and hashes are what the copies are checked against. Hash maps of
 * the source taken around the export show that it was only read. The failure cases cover sources
 * that differ from their scan and a destination that cannot hold a folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_intake.h"
#include "core/package/report_model.h"
#include "core/package/session_log.h"
#include "host/export_package.h"
#include "temp_folder.h"

namespace halvorn::host {
namespace {

namespace fs = std::filesystem;
using test::putFile;
using test::readFile;
using test::TempFolder;

// Keys are paths relative to root with forward slashes, so the maps of two different roots compare
// equal when they hold the same files with the same bytes. One comparison therefore catches a
// missing, extra, moved or altered file. Folders are skipped, so an empty one goes unnoticed.
std::map<std::string, std::string> hashesBelow(const fs::path& root) {
    std::map<std::string, std::string> hashes;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            hashes[fs::relative(entry.path(), root).generic_string()] = sha256Hex(bytesOf(readFile(entry.path())));
    }
    return hashes;
}

TEST(ExportPackage, BackUpWritesAVerifiedPackageAndLeavesTheSourceUntouched) {
    TempFolder temp;
    const fs::path disk = temp / "SY DISK";
    std::string big(300000, '\0');
    // The values run 3, 10, 17 and so on modulo 256; as 7 is odd, they pass through all 256 byte
    // values, zero and line ends included, before repeating.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    putFile(disk / "SONGS" / "SONG.T01", "SY80 ALL" + big);
    // The explicit length of 10 keeps the zero byte and the two bytes after it; without it the
    // string would end after "SY1 ALL".
    putFile(disk / "VOICES" / "deep" / "BANK.T02", std::string("SY1 ALL\0\x7f\xff", 10));
    putFile(disk / "TOP.MID", "MThd\0\0\0\x06\0\0\0\x01\0\x60");
    const auto before = hashesBelow(disk);

    const ReadSourceResult source = readFolderSource(disk);
    ASSERT_EQ(source.entries.size(), 3u);
    DiskReport report = mainWindowReport(source.descriptor, source.files, std::nullopt);
    std::vector<ProgressEvent> progress;
    ExportPackageArgs args;
    args.action = "backup";
    args.parentDestination = temp / "out";
    args.sourceFiles = source.entries;
    args.mode = "file";
    args.sessionLog = {openingLogLine("Ready. Select a folder, image, or mock disk."),
                       openingLogLine("Read-only mode is active.")};
    args.onProgress = [&](const ProgressEvent& event) { progress.push_back(event); };

    const ExportResult result = exportPackage(args, report);

    // An assertion that stops the test, since the lines below dereference the optional.
    ASSERT_TRUE(result.packageInfo.has_value());
    const fs::path package = result.packageInfo->package_path;
    // The package sits two levels below the chosen destination, with one folder for packages in
    // between.
    EXPECT_EQ(package.parent_path().parent_path(), temp / "out");
    EXPECT_EQ(result.backupFolderName, result.packageInfo->package_name);
    EXPECT_EQ(result.fileBackupStatus, "completed");
    EXPECT_EQ(result.copiedFiles, 3);
    EXPECT_EQ(progress.size(), 3u);

    // Byte-identical copies under the source's own sub-folders.
    EXPECT_EQ(hashesBelow(package / "original_files" / "SY DISK"), before);
    for (const char* closing :
         {"reports/disk_report.txt", "reports/disk_report.json", "logs/session_log.txt", "manifest.json"}) {
        EXPECT_TRUE(fs::is_regular_file(package / closing)) << closing;
    }
    EXPECT_EQ(hashesBelow(disk), before);

    const Json manifest = Json::parse(readFile(package / "manifest.json"));
    EXPECT_EQ(manifest["packageName"], result.packageInfo->package_name);
    EXPECT_EQ(manifest["summary"]["originalFiles"], 3);
    EXPECT_EQ(manifest["files"][0]["sha256"], source.files[0].sha256.value());
    const Json json = Json::parse(readFile(package / "reports" / "disk_report.json"));
    EXPECT_EQ(json["backup"]["backupFolderName"], result.packageInfo->package_name);
    EXPECT_EQ(json["source"]["label"], source.descriptor.label);
    // exportPackage also fills in the report passed to it, so the caller's copy carries the
    // back-up result.
    EXPECT_EQ(report.backup->fileBackup->copiedFiles, 3);
    const std::string log = readFile(package / "logs" / "session_log.txt");
    // rfind with position 0 can match only at the start, so the log has to open with this line.
    EXPECT_EQ(log.rfind("[00:31:36] Ready.", 0), 0u);
    EXPECT_NE(log.find("\nBackup-only package complete."), std::string::npos);
}

// Between the scan and the copy a floppy can be swapped or a file rewritten:
// the copy that is not the scanned file never takes its name.
TEST(ExportPackage, SourceThatVanishesOrChangesAfterTheScanIsNotCopied) {
    TempFolder temp;
    const fs::path disk = temp / "Disk";
    putFile(disk / "GONE.T01", "SY80 ALL gone");
    putFile(disk / "KEPT.T01", "SY80 ALL kept");
    putFile(disk / "RWRT.T01", "SY80 ALL before");
    const ReadSourceResult source = readFolderSource(disk);
    fs::remove(disk / "GONE.T01");
    putFile(disk / "RWRT.T01", "SY80 ALL after, and longer");
    // Taken after the removal and the rewrite, so the last comparison measures the export alone.
    const auto before = hashesBelow(disk);

    DiskReport report = mainWindowReport(source.descriptor, source.files, std::nullopt);
    ExportPackageArgs args;
    args.action = "backup";
    args.parentDestination = temp / "out";
    args.sourceFiles = source.entries;
    const ExportResult result = exportPackage(args, report);

    EXPECT_EQ(result.failedFiles, 2);
    EXPECT_EQ(result.fileBackupStatus, "completed-with-errors");
    EXPECT_EQ(result.fullExport.status, "failed");
    // The whole list is compared, so order and count matter too: one start line, one line per
    // failed file, one closing line. The scan saw 15 bytes in RWRT.T01, 9 for "SY80 ALL " and 6
    // for "before".
    const std::vector<std::string> expected = {
        "Backup-only package started. MIDI and SysEx export were not run.",
        "Could not copy Disk/GONE.T01: No such file or directory",
        "Could not copy Disk/RWRT.T01: The source file changed after it was read (SHA-256 " +
            // The copy reads no more than the scan saw: the first 15 bytes of the new content.
            sha256Hex(bytesOf("SY80 ALL after,")) + " instead of " + sha256Hex(bytesOf("SY80 ALL before")) +
            ").",
        "Backup-only package incomplete: 2 file(s) could not be copied.",
    };
    EXPECT_EQ(result.messages, expected);
    const fs::path package = result.packageInfo->package_path;
    // The rejected copy of RWRT.T01 leaves nothing behind, not even under a temporary name.
    EXPECT_EQ(test::namesIn(package / "original_files" / "Disk"), (std::vector<std::string>{"KEPT.T01"}));
    EXPECT_EQ(hashesBelow(disk), before);
}

TEST(ExportPackage, FailedPackageCreationWritesNothing) {
    TempFolder temp;
    // A regular file stands where the parent folder is expected, so no package folder can be made
    // below it.
    putFile(temp / "blocker", "a file where the output folder should be");
    DiskReport report;
    ExportPackageArgs args;
    args.action = "backup";
    args.parentDestination = temp / "blocker";
    EXPECT_THROW(exportPackage(args, report), FileSystemError);
    EXPECT_EQ(test::namesIn(temp.path()), (std::vector<std::string>{"blocker"}));
    // The report gains no back-up section when the export throws.
    EXPECT_FALSE(report.backup.has_value());
}

}  // namespace
}  // namespace halvorn::host
