/*
 * Builds a small disk image, breaks it in one way per case, backs it up through the command line
 * and checks that exit code, stderr, manifest, reports and log agree on which files suffered. A
 * table of cases drives one loop: a damage function edits the image bytes in memory, they are
 * written over the image, and only then does the back-up run. The expected file list decides both
 * what must appear and what must be absent. The cluster numbers in the table hold only for the
 * file sizes and order built here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/image/mtools_image.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::buildImage;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

// A 720 KB mformat image: 512-byte sectors, one reserved, two FATs of three
// sectors, seven root sectors, clusters of two sectors.
constexpr std::size_t kFatOffset = 512;
constexpr std::size_t kFatBytes = 3 * 512;

// Sets the entry in both FAT copies, so the old link does not survive in either. Two 12-bit
// entries share three bytes, hence cluster * 3 / 2: cluster 3 in the first copy starts at 512 + 4
// = 516.
void setFat12(Bytes& image, std::size_t cluster, std::uint16_t value) {
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const std::size_t at = kFatOffset + copy * kFatBytes + cluster * 3 / 2;
        if (cluster % 2 == 0) {
            image[at] = static_cast<std::uint8_t>(value & 0xFF);
            // The high nibble here belongs to the next, odd cluster and must be kept.
            image[at + 1] = static_cast<std::uint8_t>((image[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
        } else {
            // An odd entry starts in the high nibble; the low one holds the top bits of the even
            // cluster before it. Cluster 3 set to 0xFFF fills the high nibble of byte 516 and all
            // of byte 517.
            image[at] = static_cast<std::uint8_t>((image[at] & 0x0F) | ((value & 0x0F) << 4));
            image[at + 1] = static_cast<std::uint8_t>(value >> 4);
        }
    }
}

struct DamageCase {
    std::string name;
    std::function<void(Bytes&)> damage;
    // Empty means the run must count as a full success.
    std::vector<std::string> damaged;  // files named on stderr and marked in the manifest
};

// Files in the order mcopy lays them out: A on clusters 2-4, B on 5-7, then
// SMALL on 8 and BIG from 9 on, to about 70 % of the disk.
TEST(Damage, DamagedFilesAreNamedMarkedAndNeverCalledASuccess) {
    // Linking cluster 6 to 3 makes B run 5, 6, 3, 4 and share 3 and 4 with A, so both are damaged.
    // BIG covers sectors 28 to 1005, so cuts at sector 288 and at 864 hit it alone. Zeroing the
    // second FAT harms no file, as the first still holds the chains.
    const std::vector<DamageCase> cases = {
        {"chain cut short", [](Bytes& b) { setFat12(b, 3, 0xFFF); }, {"A.BIN"}},
        {"cross-link", [](Bytes& b) { setFat12(b, 6, 3); }, {"A.BIN", "B.BIN"}},
        {"loop", [](Bytes& b) { setFat12(b, 3, 2); }, {"A.BIN"}},
        {"truncated at 20 %", [](Bytes& b) { b.resize(b.size() / 5); }, {"BIG.BIN"}},
        {"truncated at 60 %", [](Bytes& b) { b.resize(b.size() * 3 / 5); }, {"BIG.BIN"}},
        {"second FAT zeroed", [](Bytes& b) { std::fill_n(b.begin() + kFatOffset + kFatBytes, kFatBytes, 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path image = buildImage(temp, "D.IMG", "720", "DAMAGE",
                                          {{"A.BIN", test_support::patternBytes(3000, 1)},
                                           {"B.BIN", test_support::patternBytes(3000, 2)},
                                           {"SMALL.BIN", test_support::patternBytes(100, 3)},
                                           {"BIG.BIN", test_support::patternBytes(500000, 4)}});
        Bytes bytes = test_support::slurpBytes(image);
        c.damage(bytes);
        temp.write("D.IMG", bytes);

        const auto result = runCli({"backup", image.string(), "--inside", "--out", (temp.path() / "out").string()});
        const bool anyDamage = !c.damaged.empty();
        ASSERT_EQ(result.exitCode, anyDamage ? 3 : 0) << result.err;
        for (const std::string name : {"A.BIN", "B.BIN", "SMALL.BIN", "BIG.BIN"}) {
            const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), name) != c.damaged.end();
            // Compares two booleans, so an intact file that is reported as damaged fails as well.
            EXPECT_EQ(result.err.find("halvorn-cli: D.IMG/" + name + ": damaged: ") != std::string::npos, damaged)
                << name << "\n"
                << result.err;
        }
        const fs::path package = trimmed(result.out);
        const Json manifest = Json::parse(slurp(package / "manifest.json"));
        EXPECT_EQ(manifest["status"], anyDamage ? "completed with damage" : "complete");
        for (const auto& entry : manifest["files"]) {
            const std::string name = entry["name"];
            const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), name) != c.damaged.end();
            EXPECT_EQ(entry.contains("reason"), damaged) << entry.dump();
            if (!damaged) continue;
            EXPECT_EQ(entry["status"], "Original file damaged; the copy holds only the bytes that could be read");
            EXPECT_TRUE(entry.contains("declaredSize") && entry.contains("bytesRead")) << entry.dump();
            // The copy in the package must be as long as the manifest says was read, not as long
            // as the directory entry declares.
            EXPECT_EQ(fs::file_size(package / entry["packagePath"].get<std::string>()), entry["bytesRead"].get<std::uint64_t>());
        }
        const std::string report = slurp(package / "reports" / "disk_report.txt");
        const std::string json = slurp(package / "reports" / "disk_report.json");
        const std::string log = slurp(package / "logs" / "session_log.txt");
        if (anyDamage) {
            EXPECT_EQ(report.find("read successfully"), std::string::npos);
            EXPECT_NE(report.find("File backup: completed-with-damage"), std::string::npos) << report;
            EXPECT_NE(report.find("- Status: partial"), std::string::npos);
            EXPECT_EQ(Json::parse(json)["backup"]["fullExport"]["status"], "partial");
            EXPECT_TRUE(log.ends_with(" file(s) hold only the bytes that could be read.")) << log;
        } else {
            EXPECT_NE(report.find("This disk/folder was read successfully."), std::string::npos);
            EXPECT_TRUE(log.ends_with("\nBackup-only package complete.")) << log;
        }
        // The image itself is kept whole, whatever its file system says.
        EXPECT_EQ(test_support::slurpBytes(package / "original_files/D.IMG/D.IMG"), bytes);
        // Exit 3 speaks of the source disk; the package itself must still verify, damaged files
        // included.
        EXPECT_EQ(runCli({"verify", package.string()}).exitCode, 0);
    }
}

}  // namespace
}  // namespace halvorn
