/*
 * Checks that a package name is the cleaned stem, the time to the second and, from the second
 * package on, a number, and that cleaning the finished name again changes nothing.
 */
#include <gtest/gtest.h>

#include "core/package/package_naming.h"

namespace halvorn {
namespace {

TEST(StemmedPackageName, TheDisksNameThenTheTimeThenANumberForLaterOnesInTheSameSecond) {
    const auto time = std::chrono::sys_days{std::chrono::year{2026} / 5 / 17} + std::chrono::hours{0} +
                      std::chrono::minutes{30} + std::chrono::seconds{5};
    const std::vector<std::tuple<std::string, std::int64_t, std::string>> cases = {
        {"SY77 DEMO", 1, "SY77 DEMO_2026-05-17_00-30-05"},
        {"SY77 DEMO", 2, "SY77 DEMO_2026-05-17_00-30-05_2"},
        {"disk.v2", 1, "disk_v2_2026-05-17_00-30-05"},
        {"../up", 1, "up_2026-05-17_00-30-05"},
        {std::string(300, 'x'), 12, std::string(255 - 23, 'x') + "_2026-05-17_00-30-05_12"},
    };
    for (const auto& [stem, index, name] : cases) {
        EXPECT_EQ(stemmedPackageName(stem, index, time), name) << stem;
        EXPECT_EQ(sanitizePathSegment(name), name);
    }
}

}  // namespace
}  // namespace halvorn
