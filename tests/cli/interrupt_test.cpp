#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "cli_run.h"
#include "terminal_run.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::TerminalRun;

constexpr std::size_t kFiles = 800;

std::vector<fs::path> temporariesBelow(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".halvorn-", 0) == 0 && name.ends_with(".tmp")) found.push_back(entry.path());
    }
    return found;
}

fs::path onlyPackage(const fs::path& out) {
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(out / "Halvorn_Backups")) packages.push_back(entry.path());
    return packages.size() == 1 ? packages.front() : fs::path();
}

class InterruptTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kFiles; ++i) {
            source_.write("Disk/F" + std::to_string(i) + ".SYX", std::string(8 << 10, static_cast<char>('a' + i % 26)));
        }
    }
    [[nodiscard]] std::string disk() const { return (source_.path() / "Disk").string(); }
    TempFolder source_;
};

// Stopped by a signal at several points: the package stays marked
// incomplete and says why, no temporary file of ours is left, the exit status
// is the signal's, and the next run into the same folder names the package.
TEST_F(InterruptTest, ASignalStopsTheBackUpAndLeavesAnIncompletePackageThatSaysSo) {
    const std::vector<std::pair<std::size_t, int>> moments = {{5, SIGINT}, {kFiles / 3, SIGINT}, {kFiles * 2 / 3, SIGTERM}};
    for (const auto& [count, signal] : moments) {
        SCOPED_TRACE(std::to_string(count) + " " + strsignal(signal));
        TempFolder out;
        TerminalRun run({"backup", disk(), "--out", out.path().string()});
        ASSERT_TRUE(run.waitForCount(count)) << run.shown();
        EXPECT_EQ(run.stop(signal), 128 + signal) << run.shown();
        const std::string said = signal == SIGINT ? "Interrupted by SIGINT." : "Stopped by SIGTERM.";
        EXPECT_NE(run.shown().find("backup: " + said + " The package is incomplete: "), std::string::npos)
            << run.shown();

        const fs::path package = onlyPackage(out.path());
        ASSERT_FALSE(package.empty());
        EXPECT_TRUE(fs::exists(package / "INCOMPLETE.txt"));
        EXPECT_FALSE(fs::exists(package / "manifest.json"));
        EXPECT_TRUE(temporariesBelow(out.path()).empty());
        EXPECT_NE(slurp(package / "logs" / "session_log.txt").find("the backup action stopped: " + said),
                  std::string::npos);
        EXPECT_EQ(runCli({"verify", package.string()}).exitCode, 1);

        const auto next = runCli({"backup", disk(), "--out", out.path().string()});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_NE(next.err.find("1 incomplete package(s) from runs that did not finish in "), std::string::npos)
            << next.err;
        EXPECT_NE(next.err.find(package.filename().string()), std::string::npos) << next.err;
    }
}

// Killed outright nothing runs at all, but the marker was there from the
// start: the package cannot pass for a finished one, and the next run names
// it and clears what the killed run left half written.
TEST_F(InterruptTest, AKilledBackUpIsMarkedIncompleteAndTheNextRunSaysSo) {
    TempFolder out;
    TerminalRun run({"backup", disk(), "--out", out.path().string()});
    ASSERT_TRUE(run.waitForCount(kFiles / 2)) << run.shown();
    EXPECT_EQ(run.stop(SIGKILL), -1);
    const fs::path package = onlyPackage(out.path());
    ASSERT_FALSE(package.empty());
    EXPECT_TRUE(fs::exists(package / "INCOMPLETE.txt"));

    const auto next = runCli({"backup", disk(), "--out", out.path().string()});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.err.find(package.filename().string()), std::string::npos) << next.err;
    EXPECT_TRUE(temporariesBelow(package).empty());
    EXPECT_TRUE(fs::exists(package / "INCOMPLETE.txt"));  // told, never removed: it is the person's to judge
}

}  // namespace
}  // namespace halvorn
