#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "cli_run.h"
#include "core/common/json.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

// Another program appends to a file for as long as the back-up runs: the
// back-up reads no more than the size it listed, copies what it read, and
// says the file changed: exit 3, never "preserved".
TEST(ChangingSource, AFileAppendedToDuringTheBackUpIsCopiedAsReadAndMarked) {
    TempFolder temp;
    temp.write("Disk/STILL.SYX", "unchanged");
    const fs::path growing = temp.write("Disk/GROWING.BIN", std::string(8 << 20, 'g'));
    std::atomic<bool> stop{false};
    std::thread appender([&] {
        std::ofstream out(growing, std::ios::binary | std::ios::app);
        const std::string block(64 << 10, 'a');
        for (std::size_t written = 0; !stop && written < (std::size_t{512} << 20); written += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            out.flush();
        }
    });
    const auto result = runCli({"backup", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    stop = true;
    appender.join();

    ASSERT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("halvorn-cli: Disk/GROWING.BIN: changed while being read: grew past the "),
              std::string::npos)
        << result.err;
    const fs::path package = trimmed(result.out);
    const Json manifest = Json::parse(slurp(package / "manifest.json"));
    bool seen = false;
    for (const auto& entry : manifest["files"]) {
        if (entry["name"] != "GROWING.BIN") {
            EXPECT_EQ(entry["status"], "Original file preserved");
            continue;
        }
        seen = true;
        EXPECT_EQ(entry["status"], "Original file changed while being read; the copy holds the bytes as they were read");
        // Bounded: the copy holds exactly the size the file had when listed.
        EXPECT_EQ(entry["bytesRead"], entry["declaredSize"]);
        EXPECT_EQ(fs::file_size(package / entry["packagePath"].get<std::string>()),
                  entry["bytesRead"].get<std::uint64_t>());
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(slurp(package / "logs" / "session_log.txt").find("Backup-only package completed with damage"),
              std::string::npos);
}

}  // namespace
}  // namespace halvorn
