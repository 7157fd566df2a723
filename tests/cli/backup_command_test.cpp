/*
 * Runs the backup command on temporary folders and images, then reads back what it left on disk.
 * On success the trimmed standard output is taken as the package path, and the copies, manifest,
 * reports and session log are looked up below it. In the folder test the source is hashed before
 * the run, so one map serves to check both the copies and the source afterwards. Exit status tells
 * the failures apart: 2 for refused arguments or a source that does not exist, 1 for a file or
 * destination that fails during the work.
 */
#include <gtest/gtest.h>

#include <map>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::hashesBelow;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

TEST(BackupCommand, FolderBackUpPackageOnDisk) {
    TempFolder temp;
    temp.write("Disk/SONGS/SONG.T01", "SY80 ALL then some sequence bytes");
    // The length is given because the header holds zero bytes; built from the bare literal, the
    // string would end after "MThd" and be 4 bytes long instead of 14.
    temp.write("Disk/TOP.MID", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14));
    const auto before = hashesBelow(temp.path() / "Disk");

    const auto result = runCli({"backup", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");  // progress only on a terminal
    const fs::path package = trimmed(result.out);
    ASSERT_TRUE(fs::is_directory(package)) << result.out;
    // The package sits two levels below the --out folder, inside one folder of its own, hence the
    // double parent_path.
    EXPECT_EQ(package.parent_path().parent_path(), temp.path() / "out");

    // The keys are relative to each root, so equal maps mean the same names with the same bytes
    // and no additional files.
    EXPECT_EQ(hashesBelow(package / "original_files" / "Disk"), before);
    EXPECT_EQ(hashesBelow(temp.path() / "Disk"), before);
    const Json manifest = Json::parse(slurp(package / "manifest.json"));
    EXPECT_EQ(manifest["summary"]["originalFiles"], 2);
    const Json report = Json::parse(slurp(package / "reports" / "disk_report.json"));
    EXPECT_EQ(report["backup"]["fileBackup"]["status"], "completed");
    EXPECT_NE(slurp(package / "reports" / "disk_report.txt").find("File backup: completed (2 copied, 0 failed)"),
              std::string::npos);

    // The log reads like the application's, the action's messages unstamped at the end.
    const std::string log = slurp(package / "logs" / "session_log.txt");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Two opening lines, the six scan messages below and two closing lines make ten.
    ASSERT_EQ(lines.size(), 10u) << log;
    EXPECT_EQ(lines[0], "[00:31:36] Ready. Select a folder, image, or mock disk.");
    EXPECT_EQ(lines[1], "[00:31:36] Read-only mode is active.");
    const std::vector<std::string> messages = {
        "Source selected: folder Disk",
        "Files discovered: 2",
        "SONG.T01 — Yamaha SY All Data container — scanned for embedded sequencer data",
        "TOP.MID — Standard MIDI File — Exportable",
        "Scan complete: 1 sequence candidates, 1 MIDI files, 0 SysEx files, 0 unknown.",
        "Deep .T01 marker scan is not implemented yet. Next step: locate SY80_SEQALL / COM-KSEQ / SY1_SEQ blocks.",
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(lines[2 + i].substr(0, 1), "[");
        // A stamp such as "[00:31:36] " is 11 characters long, space included. The text after it
        // is compared, while the time in these six lines may be anything.
        EXPECT_EQ(lines[2 + i].substr(11), messages[i]);
    }
    EXPECT_EQ(lines[8], "Backup-only package started. MIDI and SysEx export were not run.");
    EXPECT_EQ(lines[9], "Backup-only package complete.");
    // getline yields the same ten lines with or without a final line end, so its absence needs a
    // check of its own.
    EXPECT_NE(log.back(), '\n');
}

TEST(BackupCommand, ImageWithRawModeIsCopiedTwice) {
    TempFolder temp;
    const std::string content(2048, '\x5a');
    const auto image = temp.write("SY DISK.img", content);
    const auto result =
        runCli({"backup", image.string(), "--out", (temp.path() / "out").string(), "--mode", "file-plus-raw"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path package = trimmed(result.out);
    EXPECT_EQ(slurp(package / "original_files" / "SY DISK.img"), content);
    EXPECT_EQ(slurp(package / "image" / "SY DISK.img"), content);
    const Json report = Json::parse(slurp(package / "reports" / "disk_report.json"));
    EXPECT_EQ(report["backup"]["rawImage"]["status"], "not-available");
    // The second copy under image/ is not counted here: the file backup reports one file although
    // the package holds the image twice.
    EXPECT_EQ(report["backup"]["fileBackup"]["copiedFiles"], 1);
    EXPECT_NE(slurp(package / "logs" / "session_log.txt").find("\nImage source copied to image/SY DISK.img.\n"),
              std::string::npos);
}

TEST(BackupCommand, FileThatCouldNotBeReadMakesTheBackUpFail) {
    TempFolder temp;
    temp.write("Disk/A.T01", "SY80 ALL");
    // A link to a target that does not exist is listed by the folder but cannot be opened, which
    // gives a read failure even when the tests run as root.
    fs::create_symlink(temp.path() / "nowhere", temp.path() / "Disk" / "LOST.T01");
    const auto result = runCli({"backup", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    EXPECT_EQ(result.exitCode, 1);
    // The package path is still printed when the exit status is 1, so a caller can find what was
    // saved.
    const fs::path package = trimmed(result.out);
    EXPECT_TRUE(fs::is_regular_file(package / "original_files" / "Disk" / "A.T01"));
    EXPECT_NE(result.err.find("LOST.T01"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("missing from the package"), std::string::npos);
}

TEST(BackupCommand, UsageAndDestinationErrors) {
    TempFolder temp;
    const auto blocker = temp.write("blocker", "a file, not a folder");
    struct Row {
        std::vector<std::string> args;
        int exitCode;
    };
    // In order: no destination, an unknown mode, a source that does not exist, and a destination
    // that is a plain file. Only the last passes the argument and source checks, so only it gives
    // 1.
    const std::vector<Row> rows = {
        {{"backup", "--mock"}, 2},
        {{"backup", "--mock", "--out", temp.path().string(), "--mode", "raw"}, 2},
        {{"backup", (temp.path() / "missing").string(), "--out", temp.path().string()}, 2},
        {{"backup", "--mock", "--out", blocker.string()}, 1},
    };
    for (const auto& row : rows) {
        const auto result = runCli(row.args);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.args.back() << "\n" << result.err;
        // Standard output carries the package path alone, so a run without a package must leave it
        // empty.
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
    // The package made for a source that then could not be read is taken back.
    const fs::path backups = temp.path() / "Halvorn_Backups";
    // The existence test comes first because is_empty throws on a path that does not exist.
    EXPECT_TRUE(!fs::exists(backups) || fs::is_empty(backups));
}

}  // namespace
}  // namespace halvorn
