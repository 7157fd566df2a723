/*
 * Checks the small text helpers of the intake: which paths are ignored, what counts as top level,
 * how extensions and signatures are formed, and how milliseconds become ISO times. Most tests are
 * tables of input and expected result, with the input printed on failure where it is a path or
 * name.
 */
#include "core/intake/source_paths.h"

#include <gtest/gtest.h>

#include "core/common/iso_time.h"
#include "core/intake/file_scan.h"

namespace halvorn {
namespace {

TEST(SourcePaths, IgnoredPaths) {
    // Backslashes separate like slashes, and repeated separators count as one. Reserved folder
    // names apply only between the first and the last part of a path, while __MACOSX is ignored in
    // any position.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Disk/.DS_Store", true},
        {"Disk/._SONG.T01", true},
        {"._SONG.T01", true},
        {"Disk/__MACOSX/SONG.T01", true},
        {"__MACOSX", true},
        {"Disk/exports/midi/A.mid", true},
        {"Disk\\sub\\logs\\A.T01", true},
        {"Disk//raw///A.T01", true},
        {"Disk/SONG.T01", false},
        {"Disk/Exports/A.mid", false},  // case-sensitive
        {"exports/A.T01", false},       // the chosen folder itself may have any name
        {"Disk/midi", false},           // so may the file
        {"Disk/.hidden/A.T01", false},
        {"Disk/a._b", false},
        {"", false},
    };
    for (const auto& [path, ignored] : cases) EXPECT_EQ(isIgnoredSourcePath(path), ignored) << path;
}

// At most two parts, the chosen folder and the file, count as top level; empty parts from extra
// slashes do not add to them.
TEST(SourcePaths, TopLevel) {
    EXPECT_TRUE(isTopLevelPath("Disk/A.T01"));
    EXPECT_TRUE(isTopLevelPath("A.IMG"));
    EXPECT_TRUE(isTopLevelPath("/Disk//A.T01/"));
    EXPECT_FALSE(isTopLevelPath("Disk/SUB/B.T01"));
    EXPECT_FALSE(isTopLevelPath("Disk\\SUB\\B.T01"));
}

TEST(SourcePaths, Extension) {
    // The text after the last dot, in upper case, including letters beyond ASCII. A leading dot
    // counts as well; no dot, or nothing after it, gives an empty text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"song.t01", "T01"}, {"A.B.mid", "MID"}, {"NODOT", ""}, {"ENDS.", ""}, {".hidden", "HIDDEN"}, {"x.é", "É"},
    };
    for (const auto& [name, extension] : cases) EXPECT_EQ(fileExtensionOf(name), extension) << name;
}

TEST(SourcePaths, Signature) {
    // Known markers are named, and other content shows up to eight bytes in hex. "SY1 AL" is one
    // letter short of its marker, so it falls back to hex.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, "empty"},
        {bytesOf("MThd"), "MThd"},
        {{0x4D, 0x54, 0x68}, "4D 54 68"},
        {{0xF0}, "SysEx F0"},
        {bytesOf("SY1 SYNALL voices"), "SY1 SYNALL"},
        {bytesOf("SY1 ALL"), "SY1 ALL"},
        {bytesOf("SY1 AL"), "53 59 31 20 41 4C"},
        {bytesOf("0123456789"), "30 31 32 33 34 35 36 37"},
    };
    for (const auto& [content, signature] : cases) EXPECT_EQ(signatureText(content), signature);
}

TEST(SourcePaths, IsoTimes) {
    EXPECT_EQ(isoUtcFromMillis(0), "1970-01-01T00:00:00.000Z");
    // Times before 1970 round down: -1 ms belongs to second -1 with 999 ms, not to second 0.
    EXPECT_EQ(isoUtcFromMillis(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(isoUtcFromMillis(1778970600000), "2026-05-16T22:30:00.000Z");
    EXPECT_EQ(isoUtcFromMillis(951782400123), "2000-02-29T00:00:00.123Z");
}

}  // namespace
}  // namespace halvorn
