/*
 * Runs the command line program on small disk images and folders and checks that its back-ups lose
 * no file and that its verify command notices damage. Each test builds its sources in its own
 * temporary folder, and those that get a package take its path from what backup prints. The shared
 * check then reads the package's manifest, hashes the stored copies independently and finally lets
 * verify judge the same package. In these tests exit code 0 means success, 1 a failed run or a
 * package that differs, and 2 an input that cannot be used.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
#include "core/image/mtools_image.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using test_support::buildImage;
using test_support::ImageFile;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

// Turns two digits into one byte: "2F41" becomes "/A". An odd last digit is ignored, an empty
// string stays empty, and std::stoi throws when a pair does not start with a hex digit.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A file below the package, read relative to the package folder: its whole
// path may be longer than one system call takes.
std::string sha256Below(const fs::path& package, const std::string& relative) {
    // The length limit applies to the path passed in one call, so the package folder is opened
    // first and the file then relative to it. If the folder cannot be opened, openat() fails as
    // well and the check below reports it.
    const int folder = ::open(package.c_str(), O_RDONLY | O_DIRECTORY);
    const int fd = ::openat(folder, relative.c_str(), O_RDONLY);
    ::close(folder);
    // Returned as text that can never equal a digest, so the caller's comparison fails and shows
    // the reason.
    if (fd < 0) return "(cannot open " + relative + ")";
    Sha256 digest;
    std::uint8_t buffer[65536];
    // read() may return fewer bytes than the buffer holds, so only the bytes received are hashed
    // on each round.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) digest.update(ByteView(buffer, static_cast<std::size_t>(got)));
    ::close(fd);
    return digest.finishHex();
}

// What a back-up's manifest claims for each source file, checked against the
// package itself: every file listed, each packagePath holding the bytes the
// entry's SHA-256 names, no two entries on one path, and verify content.
void expectEveryFileAccountedFor(const fs::path& package, const std::set<std::string>& sourcePaths) {
    const Json manifest = Json::parse(slurp(package / "manifest.json"));
    std::set<std::string> listed;
    std::set<std::string> packagePaths;
    for (const auto& entry : manifest["files"]) {
        // JSON text must be valid Unicode but a file name can be any bytes, so the hex form wins
        // wherever an entry has one. The same goes for packagePath below.
        const std::string path = entry.contains("pathBytes") ? fromHex(entry["pathBytes"]) : entry["path"].get<std::string>();
        listed.insert(path);
        // Ends this helper at the first entry without a copy; the checks below and the verify run
        // are then skipped, but the calling test continues.
        ASSERT_TRUE(entry.contains("packagePath")) << entry.dump();
        const std::string packagePath = entry.contains("packagePathBytes") ? fromHex(entry["packagePathBytes"])
                                                                           : entry["packagePath"].get<std::string>();
        // insert() reports false when the path is already in the set, which would mean that one
        // copy had overwritten another.
        EXPECT_TRUE(packagePaths.insert(packagePath).second) << "shared package path " << packagePath;
        EXPECT_EQ(sha256Below(package, packagePath), entry["sha256"]) << packagePath;
    }
    // Checks one direction only: each expected path must be listed, while additional manifest
    // entries are not reported here.
    for (const auto& path : sourcePaths) EXPECT_EQ(listed.count(path), 1u) << "not in the manifest: " << path;
    const auto verified = runCli({"verify", package.string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
}

TEST(Accounting, EveryFileOfAnImageIsListedAndBackedUpWhateverItsName) {
    TempFolder temp;
    // Names that a back-up might skip or merge: hidden files, a folder called debug, long names
    // and near twins. A__B.SYX is stored as A_B.SYX, so the real A_B.SYX has to move to "A_B
    // (2).SYX".
    const std::vector<ImageFile> files = {
        {"midi/SONG.MID", bytesOf("MThd\0\0\0\6\0\0\0\1\0\x60"sv)},
        {"sysex/BANK.SYX", bytesOf("\xF0\x43\x10\x7E\x00\xF7"sv)},
        {"debug/NOTES.TXT", bytesOf("debug folder of the disk")},
        {"._SONG.T01", bytesOf("apple double")},
        {".DS_Store", bytesOf("finder")},
        {"A long name for an SY77 voice bank.SYX", bytesOf("long")},
        {"SUB/VOICE.T01", bytesOf("voice")},
        {"A__B.SYX", bytesOf("double underscore")},
        {"A_B.SYX", bytesOf("single underscore")},
        {"SYNTH___.SYX", bytesOf("synth")},
        {"-NEW-.syx", bytesOf("new")},
    };
    const fs::path image = buildImage(temp, "IMG", "720", "NAMES", files);
    std::set<std::string> expected;
    // Paths inside an image are reported below the image's own name, so midi/SONG.MID becomes
    // IMG/midi/SONG.MID.
    for (const auto& file : files) expected.insert("IMG/" + file.path);

    const auto listedByFiles = runCli({"files", image.string(), "--inside"});
    ASSERT_EQ(listedByFiles.exitCode, 0) << listedByFiles.err;
    std::set<std::string> listed;
    std::istringstream lines(listedByFiles.out);
    // The path is the part before the first tab; a line without a tab is taken whole. Comparing
    // complete sets finds invented files as well as lost ones.
    for (std::string line; std::getline(lines, line);) listed.insert(line.substr(0, line.find('\t')));
    EXPECT_EQ(listed, expected);

    const auto backup = runCli({"backup", image.string(), "--inside", "--out", (temp.path() / "out").string()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    const fs::path package = trimmed(backup.out);
    expectEveryFileAccountedFor(package, expected);

    // Renamed copies are said where a person reads: the session log.
    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(log.find("Copied IMG/A_B.SYX to original_files/IMG/A_B (2).SYX because another source file lands on "
                       "the same package name."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Copied IMG/SYNTH___.SYX to original_files/IMG/SYNTH_.SYX because its name cannot be used"),
              std::string::npos);
    // And in the report, beside the source path.
    const std::string report = slurp(package / "reports" / "disk_report.txt");
    EXPECT_NE(report.find("Copied under another name: IMG/A_B.SYX -> original_files/IMG/A_B (2).SYX\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(Json::parse(slurp(package / "reports" / "disk_report.json"))["backup"]["renamedCopies"].size(), 6u);  // A__B, A_B, SYNTH___, -NEW-, ._SONG, .DS_Store
}

TEST(Accounting, FolderNamesOfAnyBytesAndNamesAtTheLengthLimit) {
    TempFolder temp;
    std::set<std::string> expected;
    for (int byte = 1; byte <= 0xFF; ++byte) {
        // A slash separates folders and a zero byte ends a name, so neither can be part of one.
        // That leaves 254 names, many of them not valid UTF-8.
        if (byte == '/') continue;
        const std::string name = std::string("X") + static_cast<char>(byte) + ".BIN";
        temp.write("Disk/" + name, bytesOf("byte " + std::to_string(byte)));
        expected.insert("Disk/" + name);
    }
    // Two names of 255 bytes that sanitise alike: the second's " (2)" must fit.
    const std::string stem(250, 'L');
    // 250 letters, one sign and ".BIN" make 255 bytes. Adding " (2)" would give 259, so the stem
    // must be shortened for the second copy.
    temp.write("Disk/" + stem + "?.BIN", bytesOf("question"));
    temp.write("Disk/" + stem + "*.BIN", bytesOf("star"));
    expected.insert("Disk/" + stem + "?.BIN");
    expected.insert("Disk/" + stem + "*.BIN");
    // A path of about 4,000 bytes: below the package folder it runs past PATH_MAX.
    std::string deep = "Disk";
    while (deep.size() < 3900) deep += "/" + std::string(200, 'D');
    // Each round adds 201 bytes to the first 4, so the loop stops at 4,024 and the file name
    // brings the path to 4,033. That still fits in one call when relative, but not behind the
    // package folder's path.
    temp.write(deep + "/SONG.MID", bytesOf("deep"));
    expected.insert(deep + "/SONG.MID");

    const auto backup = runCli({"backup", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    expectEveryFileAccountedFor(trimmed(backup.out), expected);
}

TEST(Accounting, VerifyNamesEveryFileThatDiffersIsMissingOrWasAdded) {
    TempFolder temp;
    temp.write("Disk/A.SYX", bytesOf("first file"));
    temp.write("Disk/B.MID", bytesOf("second file"));
    const auto backup = runCli({"backup", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    const fs::path package = trimmed(backup.out);
    // The untouched package has to pass first, so that the findings below can only come from the
    // three changes made here.
    ASSERT_EQ(runCli({"verify", package.string()}).exitCode, 0);

    Bytes flipped = test_support::slurpBytes(package / "original_files/Disk/A.SYX");
    // Flips one bit, turning "f" into "g". The size stays the same, so only a comparison of
    // content can notice it.
    flipped[0] ^= 0x01;
    // temp.write() is given paths relative to the temporary folder, hence the conversion.
    temp.write(fs::relative(package / "original_files/Disk/A.SYX", temp.path()).string(), flipped);
    // Removes a report and not a source copy, which shows that verify also covers the files the
    // program wrote itself.
    fs::remove(package / "reports/disk_report.txt");
    temp.write(fs::relative(package / "original_files/Disk/EXTRA.BIN", temp.path()).string(), bytesOf("added"));

    const auto result = runCli({"verify", package.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("differs: original_files/Disk/A.SYX ("), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("missing: reports/disk_report.txt\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("added: original_files/Disk/EXTRA.BIN\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("1 differ, 1 missing, 1 added"), std::string::npos) << result.out;

    EXPECT_EQ(runCli({"verify", (temp.path() / "Disk").string()}).exitCode, 2);  // no manifest: not a package
}

// Errors name the path they are about, and a run that wrote nothing leaves
// nothing behind.
TEST(Accounting, ErrorsNameTheirPathAndAFailedRunLeavesNoFolder) {
    TempFolder temp;
    temp.write("Disk/A.SYX", bytesOf("a"));
    temp.write("blocker", bytesOf("a file where a folder is wanted"));
    // "blocker" is a regular file, so no folder can be created below it, whatever rights the user
    // has.
    const std::string out = (temp.path() / "blocker" / "out").string();
    // Both commands create a package, so both have to fail with the same message and exit code.
    for (const std::string command : {"backup", "export-midi"}) {
        const auto result = runCli({command, (temp.path() / "Disk").string(), "--out", out});
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_NE(result.err.find("cannot make a package in " + out + ": "), std::string::npos) << result.err;
    }

    const auto missing =
        runCli({"backup", (temp.path() / "NO.IMG").string(), "--inside", "--out", (temp.path() / "out").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find((temp.path() / "NO.IMG").string()), std::string::npos) << missing.err;
    // The output place itself was usable this time, so a folder found here would have been created
    // before the input was checked.
    EXPECT_FALSE(fs::exists(temp.path() / "out" / "Halvorn_Backups"));
}

}  // namespace
}  // namespace halvorn
