/*
 * Runs the batch command over a box of generated disk images and reads the catalogue back from
 * disk. The first test compares the rows of disks.csv with the BoxDisk records that makeBox
 * returned and follows the package paths in them to the packages. It then goes through files.csv,
 * duplicates.csv and disks.json, which have to agree with those records too. The second test
 * covers the runs that go wrong: bad arguments, and a source that does not exist.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "batch_support.h"
#include "cli_run.h"
#include "core/common/json.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

// A box of 30 images: 24 clean disks (every other one labelled), 3 with a
// FAT chain cut short, 2 byte-for-byte copies of earlier disks and one that
// holds no FAT file system at all.
TEST(BatchCatalogue, ABoxOfDisksGetsOnePackageEachAndACatalogueThatSaysWhatHappened) {
    TempFolder temp;
    const fs::path box = temp.path() / "box";
    // The disks come back in the order clean, damaged, junk, copies: indices 0-23, 24-26, 27 and
    // 28-29. Lines further down depend on it, as the two copies are of disks[0] and disks[2].
    std::vector<test_support::BoxDisk> disks = test_support::makeBox(temp, box, 24, 3, 2);
    const fs::path out = temp.path() / "out";

    const auto result = runCli({"batch", box.string(), "--inside", "--out", out.string(), "--jobs", "4"});
    // The three cut FAT chains make the whole batch end with 3, the code their own rows carry; the
    // other 27 rows have 0.
    ASSERT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(trimmed(result.out), (out / "catalogue").string());

    const auto rows = test_support::readCsv(slurp(out / "catalogue" / "disks.csv"));
    // 30 disks and the header give 31 rows. With the lookup of each source below, that leaves no
    // room for a row that belongs to no disk.
    ASSERT_EQ(rows.size(), disks.size() + 1);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"disk", "source", "sha256", "size", "format", "label", "geometry", "files",
                                        "damaged_files", "songs", "voices", "package", "status", "exit_code"}));
    std::map<std::string, std::vector<std::string>> bySource;
    for (std::size_t r = 1; r < rows.size(); ++r) bySource[rows[r][1]] = rows[r];
    // regex_match has to cover the whole cell, so nothing may follow the time. The group is what
    // stands before it: DISK01 for the package of disk_01.img.
    const std::regex packageName(R"(Halvorn_Backups/(.+)_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)");
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.file);
        const auto it = bySource.find((box / disk.file).string());
        ASSERT_NE(it, bySource.end());
        const auto& row = it->second;
        EXPECT_EQ(row[0], disk.expectedName);
        EXPECT_EQ(row[2], sha256Hex(test_support::slurpBytes(box / disk.file)));
        // junk.img still gets a package, as a plain image: no geometry, status complete and exit
        // code 0.
        EXPECT_EQ(row[4], disk.fat ? "FAT12" : "image");
        EXPECT_EQ(row[5], disk.label);
        // 80 x 2 x 9 x 512 is 737280 bytes, the 720 KB that mformat was asked for.
        EXPECT_EQ(row[6], disk.fat ? "80x2x9x512" : "");
        EXPECT_EQ(row[8], disk.damaged ? "1" : "0");
        EXPECT_EQ(row[12], disk.damaged ? "completed with damage" : "complete");
        EXPECT_EQ(row[13], disk.damaged ? "3" : "0");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row[11], match, packageName)) << row[11];
        // A copy of an earlier disk is rescued once: it names that disk's package.
        EXPECT_EQ(match[1].str(), disk.copyOf.empty() ? disk.expectedName : disk.copyOf);
        EXPECT_EQ(runCli({"verify", (out / row[11]).string()}).exitCode, 0);
        if (disk.damaged) {
            // stem() drops the folder, so sub/bad_01.img is looked for as bad_01.img/LONG.BIN.
            EXPECT_NE(result.err.find(disk.file.stem().string() + ".img/LONG.BIN: damaged: "), std::string::npos)
                << result.err;
        }
    }
    // Packages: one per distinct disk, nothing else.
    std::size_t packages = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out / "Halvorn_Backups")) ++packages;
    // 30 disks less the two byte copies leave 28.
    EXPECT_EQ(packages, disks.size() - 2) << result.err;

    // Every file of every disk, with its hash and where its copy is.
    const auto files = test_support::readCsv(slurp(out / "catalogue" / "files.csv"));
    EXPECT_EQ(files[0], (std::vector<std::string>{"disk", "path", "size", "sha256", "type", "confidence", "status",
                                                  "package_path"}));
    std::set<std::string> seen;
    for (std::size_t r = 1; r < files.size(); ++r) {
        const auto& row = files[r];
        seen.insert(row[0] + ":" + row[1]);
        if (row[1].ends_with("/OWN.TXT")) {
            // The package path is relative to the output folder. Hashing the file found there ties
            // the listed hash to the bytes really in the package.
            EXPECT_EQ(row[3], sha256Hex(test_support::slurpBytes(out / row[7]))) << row[1];
            EXPECT_EQ(row[6], "Original file preserved");
        }
        if (row[1].ends_with("/LONG.BIN")) {
            // The other disks are named DISK, disk_ or junk, so the prefix tells which LONG.BIN
            // was cut. Comparing two bools also catches a whole file reported as damaged.
            const bool damaged = row[0].starts_with("BAD");
            EXPECT_EQ(row[6].starts_with("Original file damaged"), damaged) << row[1] << " " << row[6];
        }
    }
    for (const auto& disk : disks) {
        if (!disk.fat) {
            EXPECT_TRUE(seen.count(disk.expectedName + ":" + disk.file.filename().string())) << disk.file;
            continue;
        }
        // A copy lists the files of the package it shares, under their paths there.
        const auto& image = disk.copyOf.empty() ? disk.file : disks[disk.copyOf == "DISK01" ? 0 : 2].file;
        for (const char* name : {"OWN.TXT", "COMMON.SYX", "LONG.BIN"}) {
            // z_copy_01.img, for example, has to appear as DISK01_2:disk_01.img/OWN.TXT: its own
            // disk name with the path of the original.
            EXPECT_TRUE(seen.count(disk.expectedName + ":" + image.filename().string() + "/" + name))
                << disk.expectedName << " " << name;
        }
    }

    // COMMON.SYX is on every FAT disk; the copies share all their files with their originals.
    const auto duplicates = test_support::readCsv(slurp(out / "catalogue" / "duplicates.csv"));
    EXPECT_EQ(duplicates[0], (std::vector<std::string>{"sha256", "size", "copies", "locations"}));
    const std::string common = sha256Hex(test_support::commonFile());
    bool foundCommon = false;
    for (std::size_t r = 1; r < duplicates.size(); ++r) {
        if (duplicates[r][0] != common) continue;
        foundCommon = true;
        // 29 here: 24 clean disks, 3 damaged ones and 2 copies, with junk.img left out.
        EXPECT_EQ(duplicates[r][2], std::to_string(disks.size() - 1));
        EXPECT_NE(duplicates[r][3].find("DISK01:"), std::string::npos);
        EXPECT_NE(duplicates[r][3].find("DISK01_2:"), std::string::npos);
    }
    EXPECT_TRUE(foundCommon) << slurp(out / "catalogue" / "duplicates.csv");

    const Json json = Json::parse(slurp(out / "catalogue" / "disks.json"));
    ASSERT_EQ(json["disks"].size(), disks.size());
    // The JSON keeps the order of the CSV, so entry 0 pairs with row 1, the first after the
    // header.
    EXPECT_EQ(json["disks"][0]["name"], rows[1][0]);
    EXPECT_EQ(json["disks"][0]["sha256"], rows[1][2]);
}

TEST(BatchCatalogue, BadArgumentsAreUsageErrorsAndAnUnreadableSourceFailsTheBatch) {
    TempFolder temp;
    const std::string out = (temp.path() / "out").string();
    // In turn: no --out, no source, zero jobs, and a list in which one valid action does not
    // excuse an unknown one.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"batch", temp.path().string()},
             {"batch", "--out", out},
             {"batch", temp.path().string(), "--out", out, "--jobs", "0"},
             {"batch", temp.path().string(), "--out", out, "--actions", "backup,format"}}) {
        EXPECT_EQ(runCli(args).exitCode, 2) << args.back();
    }
    const auto missing = runCli({"batch", (temp.path() / "nowhere.img").string(), "--out", out});
    // The batch itself ends with 1 while the row of the failed source carries 2. The catalogue is
    // written all the same, with that one row under its header.
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_NE(missing.err.find("nowhere.img: failed (cannot read source: "), std::string::npos) << missing.err;
    const auto rows = test_support::readCsv(slurp(temp.path() / "out" / "catalogue" / "disks.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][12], "failed");
    EXPECT_EQ(rows[1][13], "2");
}

}  // namespace
}  // namespace halvorn
