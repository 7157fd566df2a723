/*
 * Runs the report command through runCli and judges it by its exit code, printed text, parsed JSON
 * and the files left on disk. The exit code is asserted before output is read, so a failed run
 * shows its error text instead of a parse failure.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "core/common/json.h"

namespace halvorn {
namespace {

using test_support::runCli;
using test_support::TempFolder;

TEST(ReportCommand, MockDiskAsTextAndJson) {
    const auto text = runCli({"report", "--mock"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Searching backwards from position 0 can match only at the very start, so this fixes the
    // opening lines and leaves the time after them open.
    EXPECT_EQ(text.out.rfind("Halvorn Report\n=====================\nGenerated: ", 0), 0u);
    EXPECT_NE(text.out.find("\nSource: Mock SY disk folder (mock)\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("\n\n"), std::string::npos);
    EXPECT_EQ(text.out.find("Backup folder:"), std::string::npos);

    const auto json = runCli({"report", "--mock", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json report = Json::parse(json.out);
    EXPECT_EQ(report["source"]["kind"], "mock");
    EXPECT_EQ(report["files"].size(), 7u);
    ASSERT_EQ(report["backup"].size(), 1u);
    EXPECT_TRUE(report["backup"].contains("sysexExport"));
    EXPECT_FALSE(report["warnings"].empty());
}

TEST(ReportCommand, WritesNothingAndRejectsAMissingSource) {
    TempFolder temp;
    temp.write("Disk/A.T01", "SY80 ALL");
    const auto result = runCli({"report", (temp.path() / "Disk").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The walk counts folders as well as files: Disk and Disk/A.T01 make 2, so one extra file
    // would give 3.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(temp.path()), {}), 2);
    EXPECT_EQ(runCli({"report", (temp.path() / "missing").string()}).exitCode, 2);
}

}  // namespace
}  // namespace halvorn
