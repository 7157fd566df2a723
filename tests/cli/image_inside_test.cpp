/*
 * Backs up, reports on, inspects and lists disk images with --inside, which treats the files
 * within an image as the source. Images are built with known files, and hashes of those files,
 * taken without the program under test, are the reference for what it copies. Paths put the
 * image's name in front, so the image itself appears as DISK.IMG/DISK.IMG beside its own files.
 * One test then alters a directory entry to get damage of a known size, and another uses an image
 * without a file system.
 */
#include <gtest/gtest.h>

#include <map>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
#include "core/image/mtools_image.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::buildImage;
using test_support::fixtureFiles;
using test_support::hashesBelow;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

TEST(ImageInside, BackUpKeepsTheImageWholeAndEveryFileInsideIt) {
    TempFolder temp;
    const auto files = fixtureFiles();
    const fs::path image = buildImage(temp, "DISK.IMG", "1440", "SY77DISK", files);
    // Taken before the back-up, so the later comparison also shows that the source was left
    // unchanged.
    const std::string imageSha = sha256Hex(test_support::slurpBytes(image));

    const auto result = runCli({"backup", image.string(), "--inside", "--out", (temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path package = trimmed(result.out);
    ASSERT_TRUE(fs::is_directory(package)) << result.out;

    // Maps each path below original_files to its hash. Comparing whole maps catches an extra file
    // as well as a missing or altered one.
    std::map<std::string, std::string> expected;
    for (const auto& file : files) expected["DISK.IMG/" + file.path] = sha256Hex(file.content);
    expected["DISK.IMG/DISK.IMG"] = imageSha;
    EXPECT_EQ(hashesBelow(package / "original_files"), expected);
    EXPECT_EQ(sha256Hex(test_support::slurpBytes(image)), imageSha);

    const Json manifest = Json::parse(slurp(package / "manifest.json"));
    // One more than the files inside, for the image kept whole.
    EXPECT_EQ(manifest["summary"]["originalFiles"], files.size() + 1);
    std::map<std::string, std::string> listed;
    for (const auto& entry : manifest["files"]) listed[entry["path"]] = entry["sha256"];
    // The manifest must name the same paths and hashes as were found on disk, so neither can drift
    // from the other.
    EXPECT_EQ(listed, expected);

    const std::string report = slurp(package / "reports" / "disk_report.txt");
    EXPECT_NE(report.find("Source: DISK.IMG (image-contents)"), std::string::npos);
    EXPECT_NE(report.find("Raw image: created - Disk image kept whole as original_files/DISK.IMG/DISK.IMG."),
              std::string::npos);
    EXPECT_NE(report.find("File backup: completed (" + std::to_string(files.size() + 1) + " copied, 0 failed)"),
              std::string::npos);
    for (const auto& file : files) {
        EXPECT_NE(report.find("DISK.IMG/" + file.path + " | " + std::to_string(file.content.size()) + " bytes"),
                  std::string::npos)
            << file.path;
    }
    EXPECT_NE(slurp(package / "logs" / "session_log.txt").find("Source selected: files inside image DISK.IMG"),
              std::string::npos);
}

TEST(ImageInside, DamagedFilesAreNamedOnStderrAndInTheReport) {
    TempFolder temp;
    const fs::path image =
        buildImage(temp, "D.IMG", "720", "DAMAGE", {{"SONG.K01", test_support::patternBytes(5120, 4)}});
    Bytes bytes = test_support::slurpBytes(image);
    // Root entry size field: 8000 bytes where the chain holds 5 clusters of 1024.
    const std::size_t root = 512 * (1 + 2 * 3);
    // Steps through the 32-byte entries to the first that is neither part of a long name
    // (attribute 0x0F) nor a volume label (bit 0x08). The loop has no end of its own and relies on
    // the one file written above.
    for (std::size_t at = root;; at += 32) {
        if (bytes[at + 11] != 0x0F && (bytes[at + 11] & 0x08) == 0) {
            // The size is stored low byte first: 8000 is 0x1F40, so 0x40 goes here and 0x1F after
            // it. The two upper bytes are zero already, as the real size is 5120.
            bytes[at + 28] = 8000 & 0xFF;
            bytes[at + 29] = 8000 >> 8;
            break;
        }
    }
    temp.write("D.IMG", bytes);

    // It finished, but what it read was damaged: exit 3, never plain success.
    const auto result = runCli({"report", image.string(), "--inside"});
    ASSERT_EQ(result.exitCode, 3) << result.err;
    // Compared in full, so a second warning would fail. 8000 bytes need 8 clusters of 1024, and
    // the chain supplies 5.
    EXPECT_EQ(result.err, "halvorn-cli: D.IMG/SONG.K01: damaged: chain ends after 5 of 8 clusters\n");
    EXPECT_NE(result.out.find("Warnings\n--------\nD.IMG/SONG.K01: damaged: chain ends after 5 of 8 clusters\n"),
              std::string::npos)
        << result.out;

    const auto inspect = runCli({"inspect", image.string(), "--inside"});
    ASSERT_EQ(inspect.exitCode, 3) << inspect.err;
    EXPECT_NE(inspect.out.find("File system: FAT12, label DAMAGE"), std::string::npos) << inspect.out;
    EXPECT_NE(inspect.out.find("Files:       1 (1 damaged)"), std::string::npos) << inspect.out;
    EXPECT_NE(inspect.out.find("SONG.K01  8000 bytes  1993-04-01 12:30:00  damaged: chain ends after 5 of 8 clusters "
                               "(5120 bytes readable)"),
              std::string::npos)
        << inspect.out;
    const auto json = runCli({"inspect", image.string(), "--inside", "--json"});
    ASSERT_EQ(json.exitCode, 3) << json.err;
    const Json parsed = Json::parse(json.out);
    // The declared size stays 8000 in the listing, while the readable size is what the chain
    // covers: 5 * 1024 = 5120.
    EXPECT_EQ(parsed["fileSystem"]["files"][0]["readableSize"], 5120);
    EXPECT_EQ(parsed["fileSystem"]["geometry"]["totalSectors"], 1440);
}

TEST(ImageInside, FilesListsTheInsideAndFallsBackToTheWholeImage) {
    TempFolder temp;
    const fs::path image = buildImage(temp, "DISK.IMG", "720", "SY77DISK", fixtureFiles());
    // With --top-level the files in the image's subfolders are left out, which the check for
    // "SONGS/" confirms.
    const auto inside = runCli({"files", image.string(), "--inside", "--top-level"});
    ASSERT_EQ(inside.exitCode, 0) << inside.err;
    EXPECT_NE(inside.out.find("DISK.IMG/PERFORM1.X01\tStandard MIDI File\tconfirmed\n"), std::string::npos)
        << inside.out;
    EXPECT_EQ(inside.out.find("SONGS/"), std::string::npos) << inside.out;

    // As long as a 720 KB disk, 1440 * 512 bytes, but with one value throughout. The two bytes of
    // the sector-size field then read 0xF6F6, the 63222 in the message below.
    const fs::path blank = temp.write("BLANK.IMG", Bytes(737280, 0xF6));
    const auto whole = runCli({"files", blank.string(), "--inside"});
    // The fallback is not an error: the reason goes to stderr and the image is listed as a single
    // file with exit 0.
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err, "halvorn-cli: " + blank.string() +
                             ": No MS-DOS file system: bytes per sector is 63222, not a power of two from 128 to "
                             "4096. The image is read as one file.\n");
    EXPECT_EQ(whole.out, "BLANK.IMG\tDisk Image\tunsupported\n");

    // An ordinary folder has no inside to read, even when there are images in it, so this is a
    // usage error.
    const auto folder = runCli({"files", temp.path().string(), "--inside"});
    EXPECT_EQ(folder.exitCode, 2);
}

}  // namespace
}  // namespace halvorn
