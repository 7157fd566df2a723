/*
 * Checks that a batch can be run again over the same output folder without repeating finished
 * work. One test stops a run with SIGINT, resumes it and compares the result with an uninterrupted
 * run in another folder; the other changes a file inside a finished package and expects a new
 * rescue. Package names carry the time they were made, so the two helpers strip it before anything
 * is compared or counted.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "batch_support.h"
#include "cli_run.h"
#include "terminal_run.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::TerminalRun;

// The catalogue's files with the packages' times (and the number a second
// package of the same disk in the same second gets) taken out.
std::map<std::string, std::string> catalogueWithoutTimes(const fs::path& out) {
    // Only a number after the time is taken out. The _2 of a disk name such as DISK01_2 stands
    // before the time and stays, so copies remain distinct from their originals.
    static const std::regex time(R"(_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(_\d+)?)");
    std::map<std::string, std::string> files;
    for (const char* name : {"disks.csv", "disks.json", "files.csv", "duplicates.csv", "songs.csv", "voices.csv"}) {
        files[name] = std::regex_replace(slurp(out / "catalogue" / name), time, "");
    }
    return files;
}

// Finished packages by disk name: a disk done twice would have two.
std::map<std::string, int> finishedPackages(const fs::path& out) {
    // Anchored to the end, as the input is a bare folder name: DISK01 followed by a time and _2 is
    // counted as DISK01.
    static const std::regex time(R"(_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(_\d+)?$)");
    std::map<std::string, int> packages;
    for (const auto& entry : fs::directory_iterator(out / "Halvorn_Backups")) {
        // A package that still holds this file was not finished, such as one cut off by the
        // signal, and must not count as done.
        if (fs::exists(entry.path() / "INCOMPLETE.txt")) continue;
        ++packages[std::regex_replace(entry.path().filename().string(), time, "")];
    }
    return packages;
}

TEST(BatchResume, AStoppedBatchRunAgainEndsAsAnUninterruptedOneWithNoDiskDoneTwice) {
    TempFolder temp;
    const fs::path box = temp.path() / "box";
    // 44 disks: 40 clean, 2 damaged, the junk image and one copy. The copy gets no package of its
    // own, so a full run leaves 43.
    const auto disks = test_support::makeBox(temp, box, 40, 2, 1);
    const std::string total = std::to_string(disks.size());

    const fs::path whole = temp.path() / "whole";
    const auto uninterrupted = runCli({"batch", box.string(), "--inside", "--out", whole.string(), "--jobs", "2"});
    ASSERT_EQ(uninterrupted.exitCode, 3) << uninterrupted.err;

    const fs::path out = temp.path() / "out";
    TerminalRun run({"batch", box.string(), "--inside", "--out", out.string(), "--jobs", "2"});
    ASSERT_TRUE(run.waitForCount(10)) << run.shown();
    // 130 is 128 plus 2, the number of SIGINT.
    ASSERT_EQ(run.stop(SIGINT), 130) << run.shown();
    EXPECT_NE(run.shown().find("batch: Interrupted by SIGINT. "), std::string::npos) << run.shown();
    const std::size_t doneBefore = finishedPackages(out).size();
    // Fewer than 43 finished packages means there is work left. Without that the second run would
    // have nothing to resume and would prove nothing.
    ASSERT_LT(doneBefore, disks.size() - 1) << run.shown();

    const auto resumed = runCli({"batch", box.string(), "--inside", "--out", out.string(), "--jobs", "2"});
    ASSERT_EQ(resumed.exitCode, 3) << resumed.err;
    std::size_t skipped = 0;
    // Stepping one past each match makes the next find go on to a later message instead of
    // returning the same one.
    for (std::size_t at = 0;
         (at = resumed.err.find("skipped: already rescued in Halvorn_Backups/", at)) != std::string::npos; ++at) {
        ++skipped;
    }
    // The finished disks of the first run, and the copy of a disk, are not rescued again.
    EXPECT_GE(skipped, doneBefore) << resumed.err;

    const auto packages = finishedPackages(out);
    EXPECT_EQ(packages, finishedPackages(whole));
    for (const auto& [name, count] : packages) EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(catalogueWithoutTimes(out), catalogueWithoutTimes(whole));

    // --force rescues them all again.
    const auto forced = runCli({"batch", box.string(), "--inside", "--out", out.string(), "--force"});
    EXPECT_EQ(forced.exitCode, 3) << forced.err;
    EXPECT_EQ(forced.err.find("disk_01.img: skipped"), std::string::npos) << forced.err;
    // One package from the earlier runs and one from the forced run.
    EXPECT_EQ(finishedPackages(out)["DISK01"], 2);
}

// A package that no longer verifies does not count as a rescue.
TEST(BatchResume, ADiskWhosePackageWasAlteredIsRescuedAgain) {
    TempFolder temp;
    const fs::path box = temp.path() / "box";
    test_support::makeBoxImage(temp, box / "one.img", "ONE", "one", false);
    const fs::path out = temp.path() / "out";
    ASSERT_EQ(runCli({"batch", box.string(), "--inside", "--out", out.string()}).exitCode, 0);
    const auto again = runCli({"batch", box.string(), "--inside", "--out", out.string()});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_NE(again.err.find("one.img: skipped: already rescued in Halvorn_Backups/ONE_"), std::string::npos)
        << again.err;

    // There is just one package here, since the second run skipped the disk. temp.write takes a
    // path relative to the temporary folder, hence fs::relative.
    for (const auto& entry : fs::directory_iterator(out / "Halvorn_Backups")) {
        temp.write(fs::relative(entry.path() / "original_files" / "one.img" / "OWN.TXT", temp.path()).string(),
                   "changed");
    }
    const auto redone = runCli({"batch", box.string(), "--inside", "--out", out.string()});
    ASSERT_EQ(redone.exitCode, 0) << redone.err;
    EXPECT_EQ(redone.err.find("skipped"), std::string::npos) << redone.err;
    // The altered package stays beside the new one and still counts, as it has no INCOMPLETE.txt.
    EXPECT_EQ(finishedPackages(out)["ONE"], 2);
}

}  // namespace
}  // namespace halvorn
