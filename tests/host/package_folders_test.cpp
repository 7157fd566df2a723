/*
 * Checks how package folders are named, created, filled and copied into, by making the calls on
 * real temporary folders and comparing names, contents and error texts. Tests that compare whole
 * package names pass in one set moment instead of reading the clock. The two tests that depend on
 * permissions run their body through a helper that gives up superuser rights in a child process,
 * so those bodies answer with a bool and print their details, because an assertion failing in the
 * child would not reach the parent's results.
 */
#include "host/package_folders.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <regex>

#include "core/common/errors.h"
#include "temp_folder.h"

namespace halvorn::host {
namespace {

namespace fs = std::filesystem;
using test::namesIn;
using test::putFile;
using test::readFile;
using test::TempFolder;

// Keeps the order in which the JSON object yields its keys. The lists expected below are not
// alphabetical, so comparing with them also pins the order of the fields.
std::vector<std::string> keysOf(const Json& record) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    return keys;
}

// Permissions do not bind the superuser: then the body runs in a child process
// as "nobody", owning the given folders. Returns whether the body succeeded.
bool withoutPrivileges(const std::vector<fs::path>& owned, const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    // Ownership has to change before the fork, while the process still has the right to do it. The
    // body then owns the folders, so a refusal comes from the mode bits the test has set and not
    // from a foreign owner.
    for (const auto& folder : owned) {
        // lchown changes a link itself and not its target, so a link in the tree cannot hand over
        // a file outside it.
        if (::lchown(folder.c_str(), kNobody, kNobody) != 0) return false;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
        }
    }
    // The child leaves through _exit and does not return from here. Otherwise the callers'
    // TempFolder destructors would run in it too and delete folders the parent still has to check.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so it counts as a failed body.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 2026-05-17 00:30:00.042 UTC
const auto kMoment =
    std::chrono::sys_days{std::chrono::year{2026} / 5 / 17} + std::chrono::minutes{30} + std::chrono::milliseconds{42};

TEST(CreateExportPackage, DescribesAFreshPackageWithItsStandardFolders) {
    TempFolder out;
    const DiskPackageInfo info = createExportPackage(out.path(), kMoment);
    // The name carries whole seconds, so the 42 ms of the moment are cut here and show up in
    // created_at alone.
    const std::string root = (out / "Halvorn_Backups/Disk_001_2026-05-17_00-30-00").string();

    EXPECT_EQ(info.parent_destination, out.path().string());
    EXPECT_EQ(info.backups_root, (out / "Halvorn_Backups").string());
    EXPECT_EQ(info.package_path, root);
    EXPECT_EQ(info.package_name, "Disk_001_2026-05-17_00-30-00");
    EXPECT_EQ(info.midi_path, root + "/midi");
    EXPECT_EQ(info.logs_path, root + "/logs");
    EXPECT_EQ(info.created_at, "2026-05-17T00:30:00.042Z");
    // A fresh package says it is incomplete until its closing step is done.
    EXPECT_EQ(namesIn(root), (std::vector<std::string>{"INCOMPLETE.txt", "debug", "exports", "image", "logs", "midi",
                                                       "original_files", "raw", "reports", "sysex"}));

    EXPECT_EQ(keysOf(toJson(info)),
              (std::vector<std::string>{"parent_destination", "backups_root", "package_path", "package_name",
                                        "original_files_path", "image_path", "exports_path", "midi_path", "sysex_path",
                                        "raw_path", "debug_path", "reports_path", "logs_path", "created_at"}));
}

TEST(CreateExportPackage, PackagesInTheSameSecondGetTheNextFreeNumber) {
    // The first call takes 001. The second finds 001 and 002 in use and takes 003, and the third
    // takes 004, so a gap is filled first and a number in use is passed over.
    TempFolder out;
    fs::create_directories(out / "Halvorn_Backups/Disk_002_2026-05-17_00-30-00");  // left by another run
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(createDiskPackage(out.path(), kMoment).package_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Disk_001_2026-05-17_00-30-00", "Disk_003_2026-05-17_00-30-00",
                                               "Disk_004_2026-05-17_00-30-00"}));
}

TEST(CreateExportPackage, RealClockGivesUtcNameAndMillisecondTime) {
    TempFolder out;
    const DiskPackageInfo info = createExportPackage(out.path());
    // With the real clock just the shape can be checked. regex_match compares the whole text, so
    // extra characters at either end fail as well.
    EXPECT_TRUE(std::regex_match(info.package_name, std::regex(R"(Disk_001_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)")));
    EXPECT_TRUE(std::regex_match(info.created_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

TEST(CreateExportPackage, MakesAMissingAbsoluteOutputFolder) {
    TempFolder out;
    const DiskPackageInfo info = createExportPackage(out / "Documents/Halvorn/Exports", kMoment);
    EXPECT_TRUE(fs::is_directory(info.package_path));
}

TEST(CreateExportPackage, UnusableParentFailsWithTheSystemTextAndNoPackage) {
    TempFolder out;
    putFile(out / "a-file", "x");
    struct Case {
        fs::path parent;
        std::string text;
    };
    // A missing absolute folder is created, as the test above shows, but a relative or empty one
    // is refused. The first two cases run into an ordinary file, once as the parent itself and
    // once on the way to it.
    const Case cases[] = {
        {out / "a-file", "Not a directory"},
        {out / "a-file/below", "Not a directory"},
        {"relative-folder-that-does-not-exist", "No such file or directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            createExportPackage(c.parent, kMoment);
            // Reached when the call did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.parent;
        } catch (const FileSystemError& error) {
            EXPECT_EQ(std::string(error.what()), c.text) << c.parent;
        }
    }
    EXPECT_FALSE(fs::exists("relative-folder-that-does-not-exist"));
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"a-file"});
}

TEST(CreateExportPackage, ReadOnlyParentFails) {
    TempFolder out;
    // Without the write bit the folder can still be listed and entered, but nothing can be added
    // to it.
    fs::permissions(out.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(withoutPrivileges({out.path()}, [&] {
        try {
            createExportPackage(out.path(), kMoment);
        } catch (const FileSystemError& error) {
            if (std::string(error.what()) == "Permission denied") return true;
            std::cerr << error.what() << "\n";
        }
        return false;
    }));
    // The write bit comes back so that TempFolder could also remove an entry the call had left
    // behind.
    fs::permissions(out.path(), fs::perms::owner_all);
    EXPECT_TRUE(namesIn(out.path()).empty());
}

TEST(EnsurePackageStructure, AddsOnlyWhatIsMissing) {
    TempFolder pkg;
    putFile(pkg / "midi/song.mid", "MThd");
    ensurePackageStructure(pkg.path());
    // Nine folders, with the existing midi folder counted once. The note INCOMPLETE.txt, the tenth
    // name in a package from createExportPackage, is not written here.
    EXPECT_EQ(namesIn(pkg.path()).size(), 9u);
    EXPECT_EQ(readFile(pkg / "midi/song.mid"), "MThd");
}

TEST(CopyDirectoryToOriginalFiles, CountsCopiesSkipsLinksAndSpecialFilesAndGoesOnAfterAFailure) {
    TempFolder source;
    TempFolder outside;
    TempFolder pkg;
    putFile(source / "SY DISK/SONG.T01", "abc");
    putFile(source / "SY DISK/VOICES/VOICE.T02", "12345");
    putFile(source / "TOP.X01", "zz");
    putFile(outside / "secret.txt", "must not be copied");
    fs::create_symlink(outside / "secret.txt", source / "SY DISK/link-to-file");
    fs::create_directory_symlink(outside.path(), source / "link-to-folder");
    ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0600), 0);  // would block a reader forever
    // A folder in the target where a file must go makes that one copy fail.
    fs::create_directories(pkg / "original_files/TOP.X01");

    const CopySummary summary = copyDirectoryToOriginalFiles(source.path(), pkg.path());

    EXPECT_EQ(summary.files_copied, 2u);
    EXPECT_EQ(summary.folders_created, 2u);  // SY DISK, SY DISK/VOICES
    // SONG.T01 gives 3 bytes and VOICE.T02 gives 5. The two bytes of TOP.X01 are left out because
    // its copy failed.
    EXPECT_EQ(summary.bytes_copied, 8u);
    EXPECT_EQ(summary.skipped, 3u);  // two links, one pipe
    ASSERT_EQ(summary.errors.size(), 1u);
    EXPECT_EQ(summary.errors[0], "TOP.X01: Is a directory");
    EXPECT_EQ(readFile(pkg / "original_files/SY DISK/VOICES/VOICE.T02"), "12345");
    EXPECT_FALSE(fs::exists(pkg / "original_files/SY DISK/link-to-file"));
    EXPECT_FALSE(fs::exists(pkg / "original_files/link-to-folder"));

    EXPECT_EQ(keysOf(toJson(summary)),
              (std::vector<std::string>{"files_copied", "folders_created", "bytes_copied", "skipped", "errors"}));
}

TEST(CopyDirectoryToOriginalFiles, UnreadableFileIsRecordedAndTheRestCopied) {
    TempFolder source;
    TempFolder pkg;
    putFile(source / "a.T01", "a");
    putFile(source / "b.T01", "b");
    fs::create_symlink("a.T01", source / "link.T01");
    // With no mode bits set, even the owner cannot open the file, while the superuser could. That
    // is why the copy runs through withoutPrivileges.
    fs::permissions(source / "a.T01", fs::perms::none);
    EXPECT_TRUE(withoutPrivileges({source.path(), pkg.path()}, [&] {
        const CopySummary summary = copyDirectoryToOriginalFiles(source.path(), pkg.path());
        const bool ok = summary.files_copied == 1 && summary.bytes_copied == 1 && summary.skipped == 1 &&
                        summary.errors == std::vector<std::string>{"a.T01: Permission denied"} &&
                        !fs::exists(pkg / "original_files/a.T01") && readFile(pkg / "original_files/b.T01") == "b";
        if (!ok) std::cerr << dumpJson(toJson(summary)) << "\n";
        return ok;
    }));
}

TEST(CopyDirectoryToOriginalFiles, APackageInsideItsSourceIsNotCopiedIntoItself) {
    TempFolder source;
    putFile(source / "SONG.T01", "abc");
    const DiskPackageInfo info = createExportPackage(source.path(), kMoment);
    const CopySummary summary = copyDirectoryToOriginalFiles(source.path(), info.package_path);
    EXPECT_EQ(summary.files_copied, 1u);
    EXPECT_EQ(summary.skipped, 1u);
    // The folder above the package is still copied, but empty. The one skipped entry is the
    // package itself, whose original_files folder is the target of this very copy.
    EXPECT_TRUE(fs::is_directory(fs::path(info.package_path) / "original_files/Halvorn_Backups"));
    EXPECT_FALSE(fs::exists(fs::path(info.package_path) / "original_files/Halvorn_Backups" / info.package_name));
}

TEST(ReportAndLogFiles, LandInTheirFolders) {
    // The package starts as a bare folder, so the two writers have to make reports and logs
    // themselves.
    TempFolder pkg;
    writeReportFiles(pkg.path(), "report text", "{}");
    writeSessionLog(pkg.path(), "[00:31:36] Ready");
    EXPECT_EQ(readFile(pkg / "reports/disk_report.txt"), "report text");
    EXPECT_EQ(readFile(pkg / "reports/disk_report.json"), "{}");
    EXPECT_EQ(readFile(pkg / "logs/session_log.txt"), "[00:31:36] Ready");
}

}  // namespace
}  // namespace halvorn::host
