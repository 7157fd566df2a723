/*
 * Pins down how arbitrary disk names become names and paths inside an export package. Single
 * segments are cleaned first, package paths are split into such segments, and full paths are
 * joined from them below the package folder. Output stems and base names follow looser rules of
 * their own and fall back to "source" instead of "unnamed". The default package name is checked
 * against fixed moments, so the results don't depend on the clock or the local time zone.
 */
#include "core/package/package_naming.h"

#include <gtest/gtest.h>

namespace halvorn {
namespace {

using namespace std::chrono;

TEST(SanitizePathSegment, Table) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // The rows show an order of steps: forbidden and control characters turn into underscores,
    // then runs of underscores or spaces shrink to one, then dots, dashes, underscores and spaces
    // are trimmed from the ends. So "a/_\b" becomes "a___b" and then "a_b", and "../../etc" ends
    // as "etc". The row with a NUL byte passes its length of 3, since a plain literal would stop
    // at the NUL.
    const Case cases[] = {
        {"SONG.T01", "SONG.T01"},
        {"a<b>c?.T01", "a_b_c_.T01"},
        {"..", "unnamed"},
        {".", "unnamed"},
        {"", "unnamed"},
        {"     ", "unnamed"},
        {"  x   y  ", "x y"},
        {"a/b\\c", "a_b_c"},
        {"a//\\\\b", "a_b"},
        {"a<>:\"|?*b", "a_b"},
        {"a\tb\nc", "a_b_c"},
        {std::string("a\0b", 3), "a_b"},
        {"a__ _b", "a_ _b"},
        {"a/_\\b", "a_b"},
        {"-_. .hidden name._- ", "hidden name"},
        {"../../etc", "etc"},
        {"..\\..\\x", "x"},
        {"x\xC2\xA0\xE3\x80\x80y", "x y"},         // no-break and ideographic spaces
        {"\xFF\xFE\x80.T01", "\xFF\xFE\x80.T01"},  // invalid UTF-8 bytes are kept, not mistaken for spaces
        {"\xC3\xA9t\xC3\xA9.T01", "\xC3\xA9t\xC3\xA9.T01"},
        {"CON", "CON"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizePathSegment(c.input), c.expected) << "input: " << c.input;
}

TEST(SplitPackagePath, SplitsAtEverySeparatorRunAndSanitisesEachPart) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(splitPackagePath("SY DISK/SONGS/SONG.T01"), (Parts{"SY DISK", "SONGS", "SONG.T01"}));
    // Both separators must give equal parts, so a path written with backslashes lands in the same
    // place.
    EXPECT_EQ(splitPackagePath("reports\\disk_report.txt"), splitPackagePath("reports/disk_report.txt"));
    EXPECT_EQ(splitPackagePath("//abs\\/x//"), (Parts{"abs", "x"}));
    // Dot segments become real names instead of being resolved, so they can't climb out of the
    // package.
    EXPECT_EQ(splitPackagePath("../a/./b"), (Parts{"unnamed", "a", "unnamed", "b"}));
    // An empty path gives no parts at all, not one "unnamed" part; the join has to supply that
    // fallback itself.
    EXPECT_EQ(splitPackagePath(""), Parts{});
}

TEST(PackageFilePath, JoinsSanitisedPartsBelowThePackage) {
    EXPECT_EQ(packageFilePath("/out/pkg", "original_files/SY DISK/SONG.T01"),
              "/out/pkg/original_files/SY DISK/SONG.T01");
    EXPECT_EQ(packageFilePath("/out/pkg//", "reports\\disk_report.txt"), "/out/pkg/reports/disk_report.txt");
    // A leading slash doesn't make the result absolute: the path still starts at the package
    // folder.
    EXPECT_EQ(packageFilePath("/out/pkg", "/etc/../passwd"), "/out/pkg/etc/unnamed/passwd");
    EXPECT_EQ(packageFilePath("/out/pkg", "//"), "/out/pkg/unnamed");
}

TEST(SanitizeOutputStem, Table) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::string eighty(80, 'a');
    // Replacement is one for one here, and "<" and ">" are kept, unlike in path segments. In the
    // last row 79 letters and one two-byte character make 80 characters in 81 bytes, and the
    // trailing "zz" is dropped.
    const Case cases[] = {
        {"A:B", "A_B"},
        {"a\\b/c", "a_b_c"},
        {"a//b", "a__b"},  // one for one, runs kept
        {std::string("a\x01\x7F", 3), "a__"},
        {"...", "source"},
        {".", "source"},
        {"", "source"},
        {"a<b>", "a<b>"},
        {eighty, eighty},
        {eighty + "b", eighty},
        // Cut at 80 characters, not 80 bytes, and never inside a character.
        {std::string(79, 'x') + "\xC3\xA9" + "zz", std::string(79, 'x') + "\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeOutputStem(c.input), c.expected) << "input: " << c.input;
}

TEST(BaseName, Table) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Trailing separators are skipped before the last part is taken, so "a/b//" gives "b" and a
    // string of separators alone falls back to "source".
    const Case cases[] = {
        {"FOLDER\\SUB\\VOICE.T01", "VOICE.T01"},
        {"SY DISK/SONGS/SONG.T01", "SONG.T01"},
        {"a/b//", "b"},
        {"NAME", "NAME"},
        {"", "source"},
        {"//\\", "source"},
    };
    for (const auto& c : cases) EXPECT_EQ(baseName(c.input), c.expected) << "input: " << c.input;
}

TEST(DefaultPackageName, PadsTheIndexAndUsesUtc) {
    const auto moment = sys_days{year{2026} / 5 / 17} + minutes{30};
    EXPECT_EQ(defaultPackageName(7, moment), "Disk_007_2026-05-17_00-30-00");
    EXPECT_EQ(defaultPackageName(1000, moment), "Disk_1000_2026-05-17_00-30-00");
    // The 999 milliseconds are cut off, not rounded; rounding up would move this name into the
    // year 2000.
    EXPECT_EQ(defaultPackageName(
                  12, sys_days{year{1999} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + milliseconds{999}),
              "Disk_012_1999-12-31_23-59-59");
}

}  // namespace
}  // namespace halvorn
