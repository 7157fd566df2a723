// The command line on disks decoded from HFE, SCP and KryoFlux images: files
// and their damage, merged reads, and the back-up package that keeps the
// images whole beside the decoded sector image, the sector map and the disk map.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
#include "core/image/mtools_image.h"
#include "tests/core/flux/flux_encoders.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// One disk in three forms: a plain sector image, a spoiled SCP read and an intact HFE read. The
// folder is declared first, so it exists before the constructor writes into it and is removed
// last.
struct FluxDisk {
    TempFolder temp;
    std::vector<ImageFile> files = fixtureFiles();
    fs::path image;
    fs::path bad;   // SCP, the song's first sector spoiled in both revolutions
    fs::path good;  // HFE v3 of the same disk, intact
    std::string badSector;

    FluxDisk() {
        files.push_back({"SONGS/BIG_SONG.K02", patternBytes(23000, 4)});
        image = buildImage(temp, "DISK.IMG", "720", "SY77DISK", files);
        const Bytes bytes = slurpBytes(image);
        // BIG_SONG.K02 is the last file written: its data starts after the others' clusters.
        std::size_t lba = 0;
        // Must match the content pushed into files above, because the search below finds the song
        // by its bytes.
        const Bytes song = patternBytes(23000, 4);
        const Bytes start(song.begin(), song.begin() + 512);
        // Compares the song's first 512 bytes with each of the 1440 sectors and keeps the number
        // of the last match.
        for (std::size_t s = 0; s < 1440; ++s) {
            if (std::equal(start.begin(), start.end(), bytes.begin() + static_cast<std::ptrdiff_t>(s * 512))) lba = s;
        }
        EncodeOptions options;
        // Turns the linear sector number into cylinder, head and sector, with 9 sectors a side, 18
        // a cylinder and sector numbers from 1. Sector 100 gives 100 / 18 = 5, 100 / 9 % 2 = 1 and
        // 100 % 9 + 1 = 2.
        options.damaged = {static_cast<int>(lba / 18), static_cast<int>(lba / 9 % 2), static_cast<int>(lba % 9 + 1)};
        // Spelled the way the program prints it, for instance "C5 H1 R2", since the tests look for
        // this text in stderr, the log and the disk map.
        badSector = "C" + std::to_string(options.damaged[0]) + " H" + std::to_string(options.damaged[1]) + " R" +
                    std::to_string(options.damaged[2]);
        bad = temp.write("reads/bad.scp", imageToScp(bytes, options, 2, true));
        good = temp.write("reads/good.hfe", encodeHfe(imageTracks(bytes, options, false), true));
    }
};

// Runs the spoiled read alone, then merged with the good one, then two command lines that must be
// refused. The same spoiled image goes from exit 3 to exit 0 once the second read supplies the
// lost sector.
TEST(FluxCli, DamagedReadNamesItsFileAndAMergedReadGivesEveryFileIntact) {
    FluxDisk disk;
    const auto damaged = runCli({"files", disk.bad.string(), "--inside"});
    EXPECT_EQ(damaged.exitCode, 3) << damaged.err;
    // 80 × 2 tracks of 9 sectors make 1,440; the one spoiled in both revolutions is missing from
    // the good count.
    EXPECT_NE(damaged.err.find("decoded SCP, 80 × 2 tracks, 2 revolutions, 1,439 of 1,440 sectors good"),
              std::string::npos)
        << damaged.err;
    EXPECT_NE(damaged.err.find("bad.scp/SONGS/BIG_SONG.K02: damaged: sectors not read good: " + disk.badSector +
                               " (bad-crc)"),
              std::string::npos)
        << damaged.err;
    EXPECT_EQ(std::count(damaged.err.begin(), damaged.err.end(), '\n'), 2) << damaged.err;  // the summary, the one file

    const auto merged = runCli({"files", disk.bad.string(), disk.good.string(), "--inside", "--merge", "--json"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    const Json out = Json::parse(merged.out);
    std::map<std::string, std::string> hashes;
    for (const auto& file : out["files"]) hashes[file["path"]] = file["sha256"];
    // The map is keyed by path, so a file listed twice or left out would show up as a wrong size.
    ASSERT_EQ(hashes.size(), disk.files.size());
    for (const ImageFile& file : disk.files) {
        const fs::path extracted = disk.temp.path() / "mcopy-out";
        // Clears the copy from the previous pass, so that its bytes cannot be hashed in place of
        // this file's.
        fs::remove(extracted);
        // mcopy reads the files from the sector image on its own, which gives a reference that
        // does not depend on the program's FAT reader.
        runMtools({"mcopy", "-n", "-i", disk.image.string(), "::/" + file.path, extracted.string()});
        // A merged source is named after both of its reads, joined by " + ".
        EXPECT_EQ(hashes["bad.scp + good.hfe/" + file.path], sha256Hex(slurpBytes(extracted))) << file.path;
    }

    // Merging without --inside is a usage error, even with two good flux images.
    const auto usage = runCli({"files", disk.bad.string(), disk.good.string(), "--merge"});
    EXPECT_EQ(usage.exitCode, 2);
    // A plain sector image cannot take part in a merge, although it holds the same disk.
    const auto notFlux = runCli({"files", disk.bad.string(), disk.image.string(), "--inside", "--merge"});
    EXPECT_EQ(notFlux.exitCode, 2);
    EXPECT_NE(notFlux.err.find("merges HFE, SCP and KryoFlux reads of one disk"), std::string::npos);
}

TEST(FluxCli, BackUpKeepsTheImageAndWritesTheDecodedDiskAndItsMaps) {
    FluxDisk disk;
    const auto result = runCli({"backup", disk.bad.string(), "--inside", "--out", (disk.temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 3) << result.err;
    const fs::path package = trimmed(result.out);
    EXPECT_EQ(slurpBytes(package / "original_files/bad.scp/bad.scp"), slurpBytes(disk.bad));
    const Bytes decoded = slurpBytes(package / "decoded/bad.img");
    const Bytes original = slurpBytes(disk.image);
    // Has to stop the test on failure, because the loop below indexes both buffers by the same
    // offsets.
    ASSERT_EQ(decoded.size(), original.size());
    std::size_t differing = 0;
    for (std::size_t s = 0; s < 1440; ++s) {
        // Adds one for each sector that differs, so the sum counts sectors and not bytes.
        differing += !std::equal(decoded.begin() + static_cast<std::ptrdiff_t>(s * 512),
                                 decoded.begin() + static_cast<std::ptrdiff_t>(s * 512 + 512),
                                 original.begin() + static_cast<std::ptrdiff_t>(s * 512));
    }
    EXPECT_EQ(differing, 1u);  // the bad sector, filled with the pattern that names it

    const Json map = Json::parse(slurp(package / "reports/sector_map.json"));
    // The one spoiled sector must be told the same way in the sector map, the disk map and the
    // session log, each time tied to its place or to the song it belongs to.
    EXPECT_EQ(map["counts"]["badCrc"], 1);
    EXPECT_EQ(map["damagedFiles"].size(), 1u);
    EXPECT_EQ(map["damagedFiles"][0]["path"], "SONGS/BIG_SONG.K02");
    const std::string svg = slurp(package / "reports/disk_map.svg");
    EXPECT_NE(
        svg.find(
            "<title>" + disk.badSector +
            ": bad CRC (bytes kept in the sector map); from bad.scp, revolution 1; files: SONGS/BIG_SONG.K02</title>"),
        std::string::npos);

    const Json manifest = Json::parse(slurp(package / "manifest.json"));
    EXPECT_EQ(manifest["status"], "completed with damage");
    std::set<std::string> listed;
    for (const auto& entry : manifest["files"]) listed.insert(entry["path"].get<std::string>());
    // The flux image is listed as a file of its own, next to what was found inside it.
    EXPECT_TRUE(listed.count("bad.scp/bad.scp")) << manifest.dump();
    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(
        log.find("sector image written as decoded/bad.img, 1 sector(s) not read good filled with the fill pattern: " +
                 disk.badSector + " (bad-crc)."),
        std::string::npos)
        << log;
    // A filled sector does not make the package invalid: verify passes although the back-up ended
    // with exit 3.
    EXPECT_EQ(runCli({"verify", package.string()}).exitCode, 0);
}

TEST(FluxCli, InspectTellsWhatWasDecodedAndAKryoFluxFolderIsASource) {
    const fs::path fixtures = HALVORN_FLUX_FIXTURES;
    // Unread sectors and a missing file system do not change the exit status of inspect here; it
    // stays 0 as no file is reported damaged.
    const auto inspect = runCli({"inspect", (fixtures / "W30_Blank.hfe").string(), "--inside"});
    EXPECT_EQ(inspect.exitCode, 0) << inspect.err;
    EXPECT_NE(inspect.out.find("W30_Blank.hfe: decoded HFE v1, 82 × 2 tracks, 1,414 of 1,440 sectors good\n"),
              std::string::npos)
        << inspect.out;
    // The four counts cover the whole disk: 1414 + 1 + 25 + 0 = 1440. The two extra cylinders of
    // the 82 add nothing to that total.
    EXPECT_NE(inspect.out.find("  sectors: 1414 good, 1 bad CRC, 25 missing, 0 disagreeing\n"), std::string::npos);
    EXPECT_NE(inspect.out.find("  No MS-DOS file system: "), std::string::npos);
    const auto json = runCli({"inspect", (fixtures / "sector_test_360k.hfe").string(), "--inside", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    // A 360 KB disk has 360 * 1024 / 512 = 720 sectors, so all of them were read good.
    EXPECT_EQ(Json::parse(json.out)["sectorMap"]["counts"]["good"], 720);

    TempFolder temp;
    const auto backup =
        runCli({"backup", (fixtures / "kryoflux_360k").string(), "--inside", "--out", temp.path().string()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    const fs::path package = trimmed(backup.out);
    // The decoded image takes the folder's name with .img added, and must equal the reference
    // image byte for byte.
    EXPECT_EQ(slurpBytes(package / "decoded/kryoflux_360k.img"), slurpBytes(fixtures / "sector_test_360k.img"));
    // One track file stands as a sample for the raw stream files, which are kept under the
    // folder's name.
    EXPECT_EQ(slurpBytes(package / "original_files/kryoflux_360k/track17.1.raw"),
              slurpBytes(fixtures / "kryoflux_360k/track17.1.raw"));
}

}  // namespace
}  // namespace halvorn
