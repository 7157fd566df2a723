/*
 * Checks the file helpers against real temporary folders: choosing the default output folder,
 * writing files and copying them into a package. The folder choice takes its environment as a
 * lookup function, so the tests supply variables without touching the process's own. The write
 * tests look at the target and also list its folder, because a write must either replace the file
 * completely or leave the old one with no temporary beside it.
 */
#include "host/file_services.h"

#include <gtest/gtest.h>

#include <map>

#include "core/common/errors.h"
#include "host/host_error.h"
#include "temp_folder.h"

namespace halvorn::host {
namespace {

using test::namesIn;
using test::putFile;
using test::readFile;
using test::TempFolder;

// The lambda keeps its own copy of the map, so the lookup stays valid after the argument is gone.
// An unknown name gives nullopt, which differs from a variable set to an empty string.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DefaultOutputFolder, HomeThenUserProfile) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::string expected;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ann"}, {"USERPROFILE", "/other"}}, "/home/ann/Documents/Halvorn/Exports"},
        {{{"USERPROFILE", "/profiles/ann"}}, "/profiles/ann/Documents/Halvorn/Exports"},
        // Set but empty still counts as set: the relative path, no fallback.
        {{{"HOME", ""}, {"USERPROFILE", "/other"}}, "Documents/Halvorn/Exports"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultOutputFolder(fakeEnvironment(c.environment)).string(), c.expected);
    }
    // Caught by hand because the exact message matters. If nothing is thrown, FAIL ends the test.
    try {
        defaultOutputFolder(fakeEnvironment({}));
        FAIL() << "expected an error";
    } catch (const HostCommandError& error) {
        EXPECT_STREQ(error.what(), "Could not determine the home directory for the default output folder.");
    }
}

TEST(DefaultOutputFolder, CreatesNothing) {
    TempFolder home;
    defaultOutputFolder(fakeEnvironment({{"HOME", home.path().string()}}));
    EXPECT_TRUE(namesIn(home.path()).empty());
}

TEST(WriteFiles, NestedWriteCreatesFoldersAndReplacesExistingFile) {
    TempFolder folder;
    // The first text is longer than its replacement, so writing over it without truncating would
    // leave a tail after "v2".
    writeTextFile(folder / "a/b/c.txt", "first version, longer");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b"));
    writeBinaryFile(folder / "a/b/c.txt", bytesOf("v2"));
    EXPECT_EQ(readFile(folder / "a/b/c.txt"), "v2");
    EXPECT_EQ(namesIn(folder / "a/b"), std::vector<std::string>{"c.txt"});  // no temporary file left
}

TEST(WriteFiles, FailureMidWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    putFile(folder / "song.syx", "original");
    // The error comes after some bytes were already accepted, the point at which a write straight
    // into the target would have destroyed the old content.
    EXPECT_THROW(writeFileAtomically(folder / "song.syx",
                                     [](const auto& append) {
                                         append(bytesOf("half of the new cont"));
                                         throw FileSystemError("No space left on device");
                                     }),
                 FileSystemError);
    EXPECT_EQ(readFile(folder / "song.syx"), "original");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"song.syx"});
}

TEST(WriteFiles, ErrorsCarryTheSystemText) {
    TempFolder folder;
    putFile(folder / "plain", "x");
    struct Case {
        std::filesystem::path path;
        std::string text;
    };
    // The first path needs a folder where a regular file stands; the second names an existing
    // folder as the file to write.
    const Case cases[] = {
        {folder / "plain/inside.txt", "Not a directory"},
        {folder.path(), "Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            writeTextFile(c.path, "x");
            // Unlike FAIL, this records the failure and lets the remaining case run.
            ADD_FAILURE() << c.path;
        } catch (const FileSystemError& error) {
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
        }
    }
}

TEST(CopyFileToPackage, CopiesBytesAndLeavesNothingWhenTheSourceIsMissing) {
    TempFolder folder;
    std::string content(3'000'000, '\0');  // several read chunks
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    putFile(folder / "src.bin", content);
    EXPECT_EQ(copyFileToPackage(folder / "src.bin", folder / "pkg/x/y/dst.bin"), content.size());
    EXPECT_EQ(readFile(folder / "pkg/x/y/dst.bin"), content);

    EXPECT_THROW(copyFileToPackage(folder / "missing.bin", folder / "other/dst.bin"), FileSystemError);
    // Even the destination's parent folder must be absent, so a missing source has to be noticed
    // before any folder is created.
    EXPECT_FALSE(std::filesystem::exists(folder / "other"));
}

}  // namespace
}  // namespace halvorn::host
