/*
 * Exercises the files and inspect commands as a caller sees them, through exit status, standard
 * output and standard error. In text form files prints one line per file with tabs between the
 * fields; with --json both commands print one object, which the tests parse and check by key.
 * Entries that cannot be read are named on standard error and leave the exit status at 0, while
 * wrong arguments and sources that do not exist give 2 and print nothing on standard output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli_run.h"
#include "core/common/json.h"

namespace halvorn {
namespace {

using test_support::runCli;
using test_support::TempFolder;

// Keys in the order the object yields them. The expected lists are not alphabetical, with "source"
// before "files", so comparing them also pins the order of the output.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

TEST(FilesCommand, MockDiskAsJsonAndText) {
    const auto json = runCli({"files", "--mock", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json out = Json::parse(json.out);
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"source", "files"}));
    EXPECT_EQ(keysOf(out["source"]), (std::vector<std::string>{"kind", "label", "fileCount", "note"}));
    ASSERT_EQ(out["files"].size(), 7u);
    EXPECT_EQ(keysOf(out["files"][0]), (std::vector<std::string>{"id", "name", "path", "extension", "size", "modified",
                                                                 "signature", "detection", "hexPreview"}));
    EXPECT_EQ(out["files"][3]["containerAnalysis"]["blocks"].size(), 6u);

    const auto text = runCli({"files", "--mock"});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "MOCK_DISK/PERFORM1.X01\tStandard MIDI File\tconfirmed");
    // Counting line ends, not lines, also shows that the last line is terminated. Seven agrees
    // with the JSON list above.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 7);
}

TEST(FilesCommand, FolderWithOddNamesAndUnreadableFiles) {
    TempFolder temp;
    temp.write("Disk/SONG.T01", "SY80 ALL");
    temp.write("Disk/SUB/B.SYX", "x");
    temp.write(std::string("Disk/BAD\xff\xfe.K01"), "KSEQ");  // not UTF-8, as old disks may have
    // The broken link is listed by the folder but cannot be opened.
    std::filesystem::create_symlink(temp.path() / "nowhere", temp.path() / "Disk" / "LOST.T01");

    const auto all = runCli({"files", (temp.path() / "Disk").string(), "--json"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const Json out = Json::parse(all.out);
    EXPECT_EQ(out["source"]["label"], "Disk");
    // Four entries were made, but the broken link is left out of the list and reported on standard
    // error.
    ASSERT_EQ(out["files"].size(), 3u);
    // Each of the two invalid bytes becomes one U+FFFD, which is EF BF BD in UTF-8. JSON text has
    // to be valid UTF-8, so the raw name could not be written as it is.
    EXPECT_EQ(out["files"][0]["name"], "BAD\xEF\xBF\xBD\xEF\xBF\xBD.K01");
    EXPECT_NE(all.err.find("LOST.T01"), std::string::npos);

    const auto top = runCli({"files", "--top-level", (temp.path() / "Disk").string()});
    ASSERT_EQ(top.exitCode, 0);
    EXPECT_EQ(top.out.find("SUB/B.SYX"), std::string::npos);
    EXPECT_NE(top.out.find("Disk/SONG.T01\tYamaha SY All Data container\tlikely\n"), std::string::npos);
}

// Names that would break the one-line-per-file format are escaped as `ls -b`
// does; a linked folder is reported once with its reason.
TEST(FilesCommand, HostileNamesKeepOneLinePerFile) {
    TempFolder temp;
    temp.write("Disk/TWO\nLINES.T01", "a");
    temp.write("Disk/TAB\tBACK\\SLASH\x01.T02", "b");
    temp.write("Disk/SUB/C.T03", "c");
    // The link leads to Disk/SUB, so entering it would list C.T03 a second time.
    std::filesystem::create_symlink("SUB", temp.path() / "Disk" / "LINKED");

    const auto result = runCli({"files", (temp.path() / "Disk").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> paths;
    std::istringstream lines(result.out);
    // The path ends at the first tab. A raw tab in a name would cut it short here, and a raw line
    // feed would add a fourth entry.
    for (std::string line; std::getline(lines, line);) paths.push_back(line.substr(0, line.find('\t')));
    // The tab and the line feed become \t and \n, a backslash is doubled, and the byte 01 becomes
    // three octal digits, \001.
    EXPECT_EQ(paths, (std::vector<std::string>{"Disk/SUB/C.T03", "Disk/TAB\\tBACK\\\\SLASH\\001.T02",
                                               "Disk/TWO\\nLINES.T01"}));
    EXPECT_EQ(result.err, "halvorn-cli: cannot read Disk/LINKED: Linked folder not entered.\n");

    // The JSON form needs no such escapes, because JSON quoting already carries the line feed; the
    // parsed path is the real name.
    const Json json = Json::parse(runCli({"files", (temp.path() / "Disk").string(), "--json"}).out);
    EXPECT_EQ(json["files"][2]["path"], "Disk/TWO\nLINES.T01");
}

TEST(FilesCommand, ImageSource) {
    TempFolder temp;
    // 1474560 bytes are 2880 sectors of 512, the size of a 1.44 MB floppy disk.
    const auto image = temp.write("DISK.IMG", std::string(1474560, '\0'));
    const auto result = runCli({"files", image.string(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Json out = Json::parse(result.out);
    EXPECT_EQ(out["source"]["kind"], "image");
    EXPECT_EQ(out["files"][0]["path"], "DISK.IMG");
}

TEST(FilesCommand, UsageAndSourceErrors) {
    TempFolder temp;
    // In order: no source at all, an option without a source, two sources, the mock disk together
    // with a path, an unknown option, and a path that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {"files"},
        {"files", "--json"},
        {"files", "a", "b"},
        {"files", "--mock", "extra"},
        {"files", "--mock", "--bogus"},
        {"files", (temp.path() / "missing").string()},
    };
    for (const auto& args : cases) {
        const auto result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(result.out.empty());
    }
}

TEST(InspectCommand, OneFile) {
    TempFolder temp;
    Bytes demo = bytesOf("SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ");
    // A short SysEx message, opened by F0 and closed by F7, follows the text markers. It contains
    // a zero byte, so it is appended as bytes and not as part of the literal.
    demo.insert(demo.end(), {0xF0, 0x43, 0x10, 0x7E, 0x00, 0xF7});
    const auto file = temp.write("DEMO_ALL.T01", demo);

    const auto json = runCli({"inspect", file.string(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json out = Json::parse(json.out);
    EXPECT_EQ(keysOf(out).front(), "file");
    EXPECT_EQ(out["file"]["path"], "DEMO_ALL.T01");
    EXPECT_EQ(out["file"]["detection"]["type"], "all-data");
    EXPECT_EQ(out["file"]["containerAnalysis"]["blocks"].size(), 6u);
    // A SHA-256 digest is 32 bytes, or 64 hexadecimal digits.
    EXPECT_EQ(out["file"]["sha256"].get<std::string>().size(), 64u);

    const auto text = runCli({"inspect", file.string()});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("Yamaha SY All Data container"), std::string::npos);
    EXPECT_NE(text.out.find("sequence suspected, parser incomplete"), std::string::npos);

    EXPECT_EQ(runCli({"inspect", (temp.path() / "missing").string()}).exitCode, 2);
    // A folder is refused just like a path that does not exist, as inspect takes a single file.
    EXPECT_EQ(runCli({"inspect", temp.path().string()}).exitCode, 2);
    EXPECT_EQ(runCli({"inspect"}).exitCode, 2);
}

}  // namespace
}  // namespace halvorn
