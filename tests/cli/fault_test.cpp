// Faults of a real file system: a destination that fills up (a small tmpfs) or
// is mounted read-only. Whatever fails, the command exits 1, names each file
// that did not land and says the package is incomplete; nothing in the package
// claims completion, no temporary file is left and the source is untouched.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
#include "core/voice/voice_fixtures.h"
#include "tmpfs_mount.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::hashesBelow;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::TmpfsMount;

// The one package below out/, or an empty path.
fs::path packageBelow(const fs::path& out) {
    // The directory iterator throws on a folder that does not exist, and a failed run may not have
    // created it.
    if (!fs::exists(out)) return {};
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        // The prefix comes from the source folder, which is named Disk throughout these tests.
        // rfind from position 0 can match at the start of the name only.
        if (entry.is_directory() && entry.path().filename().string().rfind("Disk_", 0) == 0) return entry.path();
    }
    return {};
}

// Whole blocks needed for a file, rounded up: with blocks of 4096, 4096 bytes take 1 and 4097 take
// 2. An empty file takes 0, and blockSize must not be zero.
std::uint64_t blocksOf(std::uint64_t bytes, std::uint64_t blockSize) {
    return (bytes + blockSize - 1) / blockSize;
}

// Nothing under `root` is a temporary file, and nothing the package says of
// itself claims it is complete or succeeded.
void expectNoClaimOfCompletion(const fs::path& root) {
    // "package incomplete" does not match because "complete" must follow a space, and
    // "completed-with-errors" does not because the closing quote must follow the word. The status
    // part expects key and value on one line with one space after the colon.
    const std::regex completion(R"re((package|export) complete|"status": "(success|completed)")re");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        // This check stands before the folder filter so that it covers every regular file, the
        // copied originals included.
        EXPECT_FALSE(name.rfind(".halvorn-", 0) == 0) << "temporary file left: " << entry.path();
        // The package's own account: reports, log and manifest (a bank's debug
        // record may well say its own conversion succeeded).
        const std::string folder = entry.path().parent_path().filename().string();
        if (folder != "reports" && folder != "logs" && name != "manifest.json") continue;
        std::istringstream lines(slurp(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_FALSE(std::regex_search(line, completion)) << entry.path() << ": " << line;
        }
    }
}

// Gives each test a 600 KiB file system as destination, while the source stays outside it in the
// temporary folder. A test writes its files below Disk/, limits the space if it has to, and calls
// run, which makes the checks common to all failures; the test then looks at what is particular to
// its own case.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        mount_ = std::make_unique<TmpfsMount>(temp_.path() / "dest", "600k");
        if (!mount_->mounted()) {
            std::cout << test_support::kNeedsRoot << "\n";
            // GTEST_SKIP returns from SetUp and keeps the test body from running, so out_ is never
            // used without a mount.
            GTEST_SKIP() << test_support::kNeedsRoot;
        }
        out_ = mount_->path() / "out";
    }

    fs::path source() const { return temp_.path() / "Disk"; }

    // For runs that must fail only, since it expects exit status 1. The source files have to be in
    // place before the call, because their hashes are taken at its start and compared at its end.
    test_support::CliResult run(const std::string& command) {
        before_ = hashesBelow(source());
        auto result = runCli({command, source().string(), "--out", out_.string()});
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        EXPECT_EQ(hashesBelow(source()), before_) << "the source changed";
        expectNoClaimOfCompletion(mount_->path());
        return result;
    }

    TempFolder temp_;
    std::unique_ptr<TmpfsMount> mount_;  // unmounted before the folder goes
    fs::path out_;
    // Source hashes by path relative to Disk, renewed by each run; tests also compare them with
    // the copies in the package.
    std::map<std::string, std::string> before_;
};

TEST_F(FaultTest, BackUpFillsTheDiskDuringACopy) {
    temp_.write("Disk/A.BIN", std::string(64 * 1024, 'a'));
    // B.BIN alone is larger than the 600 KiB disk, so it fails wherever it comes in the order.
    // A.BIN and C.BIN need 80 KiB together, which leaves ample room for the reports, the log and
    // the manifest.
    temp_.write("Disk/B.BIN", std::string(800 * 1024, 'b'));
    temp_.write("Disk/C.BIN", std::string(16 * 1024, 'c'));

    const auto result = run("backup");
    EXPECT_NE(result.err.find("halvorn-cli: backup: Could not copy Disk/B.BIN: No space left on device\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("package incomplete: 1 file(s) missing from the package"), std::string::npos);

    const fs::path package = packageBelow(out_);
    ASSERT_FALSE(package.empty());
    const auto copies = hashesBelow(package / "original_files" / "Disk");
    // C.BIN arrives after B.BIN has filled the disk, which shows that the partial copy was removed
    // and that one failure does not stop the rest. B.BIN must not appear at all, not even
    // shortened.
    EXPECT_EQ(copies, (std::map<std::string, std::string>{{"A.BIN", before_["A.BIN"]}, {"C.BIN", before_["C.BIN"]}}));
    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(log.find("\nCould not copy Disk/B.BIN: No space left on device\n"), std::string::npos) << log;
    // ends_with also pins that this is the last line and has no line end after it.
    EXPECT_TRUE(log.ends_with("\nBackup-only package incomplete: 1 file(s) could not be copied.")) << log;
    const Json report = Json::parse(slurp(package / "reports" / "disk_report.json"));
    EXPECT_EQ(report["backup"]["fullExport"]["status"], "failed");
    EXPECT_EQ(report["backup"]["fileBackup"]["status"], "completed-with-errors");
    const Json manifest = Json::parse(slurp(package / "manifest.json"));
    // The entries follow path order, so index 1 is B.BIN and index 0 is A.BIN.
    EXPECT_EQ(manifest["files"][1]["status"], "Original file not copied; see the session log");
    EXPECT_EQ(manifest["files"][0]["status"], "Original file preserved");
}

TEST_F(FaultTest, BackUpFillsTheDiskDuringTheClosingFiles) {
    temp_.write("Disk/A.BIN", std::string(64 * 1024, 'a'));
    temp_.write("Disk/SONG.T01", "SY80 ALL then some sequence bytes");
    // The same back-up on an ample disk tells how large the closing files are.
    const auto sizing = runCli({"backup", source().string(), "--out", (temp_.path() / "ample").string()});
    ASSERT_EQ(sizing.exitCode, 0) << sizing.err;
    const fs::path ample = packageBelow(temp_.path() / "ample");
    const std::uint64_t block = mount_->blockSize();
    // The extra block is for SONG.T01, whose few bytes fit in one. With blocks of 4096 this gives
    // 16 + 1 = 17.
    const std::uint64_t copies = blocksOf(64 * 1024, block) + 1;
    const std::uint64_t text = blocksOf(fs::file_size(ample / "reports" / "disk_report.txt"), block);
    const std::uint64_t json = blocksOf(fs::file_size(ample / "reports" / "disk_report.json"), block);
    // Room for the copies and the text report, one block short of the JSON
    // report. The two reports are written side by side, so either may be the
    // one the disk refuses.
    mount_->leaveFree(copies + text + json - 1);

    const auto result = run("backup");
    EXPECT_EQ(result.exitCode, 1);
    // The two report lines stop before any reason, since only the refused one carries it. The
    // manifest line ends at once: it was given up because the action stopped, not refused by the
    // disk itself.
    for (const char* line : {"not written: reports/disk_report.json", "not written: reports/disk_report.txt",
                             "not written: manifest.json\n",
                             "package incomplete (the backup action stopped: No space left on device): "}) {
        EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
    }
    const bool jsonRefused =
        result.err.find("not written: reports/disk_report.json (No space left on device)\n") != std::string::npos;
    const bool textRefused =
        result.err.find("not written: reports/disk_report.txt (No space left on device)\n") != std::string::npos;
    // One refusal is enough, and both reports may be refused in the same run.
    EXPECT_TRUE(jsonRefused || textRefused) << result.err;
    const fs::path package = packageBelow(out_);
    ASSERT_FALSE(package.empty());
    // The originals are all in place before the closing files are written, so a failure there
    // costs none of them.
    EXPECT_EQ(hashesBelow(package / "original_files" / "Disk"), before_);
    // Both reports must be gone, including one that may have fitted.
    EXPECT_FALSE(fs::exists(package / "reports" / "disk_report.txt"));
    EXPECT_FALSE(fs::exists(package / "reports" / "disk_report.json"));
    EXPECT_FALSE(fs::exists(package / "manifest.json"));
    // The report taken back made room for a log that says what is missing:
    // the refused report first, with its reason, then the others.
    const std::string log = slurp(package / "logs" / "session_log.txt");
    std::string refused;
    // If only the JSON report was refused, the text report is listed after it, so it is left out
    // of this block and looked for separately below.
    if (textRefused) refused += "Not written: reports/disk_report.txt (No space left on device)\n";
    refused += jsonRefused ? "Not written: reports/disk_report.json (No space left on device)\n"
                           : "Not written: reports/disk_report.json\n";
    EXPECT_NE(log.find("\nPackage incomplete: the backup action stopped: No space left on device.\n" + refused),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Not written: reports/disk_report.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("Not written: manifest.json"), std::string::npos) << log;
}

TEST_F(FaultTest, ExportsStopWhenTheDiskFills) {
    struct Row {
        const char* command;
        std::map<std::string, std::string> files;
        std::uint64_t freeBlocks;  // 0: leave the whole tmpfs
        const char* unwritten;
    };
    const std::string smfHeader("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14);
    const Bytes bank = testing::makeVoiceBank(testing::convertibleModes());
    // The MIDI row needs no limit, as B.MID is larger than the whole disk while A.MID fits. The
    // SysEx row has one small source and therefore leaves a single free block.
    const std::vector<Row> rows = {
        {"export-midi",
         {{"A.MID", smfHeader + std::string(8 * 1024, 'a')}, {"B.MID", smfHeader + std::string(800 * 1024, 'b')}},
         0,
         "not written: midi/B.MID (No space left on device)\n"},
        {"export-sysex", {{"BANK.J01", std::string(bank.begin(), bank.end())}}, 1, "(No space left on device)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        fs::remove_all(source());
        fs::remove_all(out_);
        // The rows share one mount, so the source, package and ballast of the row before have to
        // go first. Removing something that does not exist is no error here, which lets the first
        // row pass through the same lines.
        fs::remove(mount_->path() / "ballast");
        for (const auto& [name, content] : row.files) temp_.write("Disk/" + name, content);
        if (row.freeBlocks > 0) mount_->leaveFree(row.freeBlocks);

        const auto result = run(row.command);
        EXPECT_NE(result.err.find(row.unwritten), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("not written: manifest.json\n"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("package incomplete (the "), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        const fs::path package = packageBelow(out_);
        ASSERT_FALSE(package.empty());
        EXPECT_FALSE(fs::exists(package / "reports" / "disk_report.json"));
        const fs::path log = package / "logs" / "session_log.txt";
        // With so little space even the log may not fit. Either it exists and says that the
        // package is incomplete, or standard error names it as not written.
        if (fs::exists(log)) {
            EXPECT_NE(slurp(log).find("\nPackage incomplete: the "), std::string::npos);
        } else {
            EXPECT_NE(result.err.find("not written: logs/session_log.txt"), std::string::npos) << result.err;
        }
    }
}

TEST_F(FaultTest, ReadOnlyDestinationWritesNothing) {
    temp_.write("Disk/A.BIN", "a");
    // The folder has to be made while the mount can still be written to; without it is_empty below
    // would throw.
    fs::create_directories(out_);
    ASSERT_TRUE(mount_->remountReadOnly());
    for (const char* command : {"backup", "export-midi", "export-sysex"}) {
        const auto result = run(command);
        EXPECT_NE(result.err.find("Read-only file system"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(fs::is_empty(out_));
    }
}

}  // namespace
}  // namespace halvorn
