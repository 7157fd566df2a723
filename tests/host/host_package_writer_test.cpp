#include "host/host_package_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/file_scan.h"
#include "core/intake/source_entry.h"
#include "temp_folder.h"

namespace halvorn::host {
namespace {

namespace fs = std::filesystem;
using test::putFile;
using test::readFile;
using test::TempFolder;

SourceEntry fileEntry(const fs::path& path) {
    SourceEntry entry;
    entry.scanned.path = path.filename().string();
    entry.file = path;
    return entry;
}

// Bytes no pattern can fake, more than one read chunk of them.
std::string randomContent(std::size_t size, unsigned seed) {
    std::string content(size, '\0');
    std::mt19937 random(seed);
    for (char& c : content) c = static_cast<char>(random());
    return content;
}

SourceEntry bytesEntry(const std::string& content) {
    SourceEntry entry;
    entry.bytes = bytesOf(content);
    return entry;
}

TEST(HostPackageWriter, WritesTextBytesAndEntriesBelowThePackage) {
    TempFolder pkg;
    HostPackageWriter writer(pkg.path().string());
    writer.writeRelative("original_files/SY DISK/SONGS/SONG.T01", bytesEntry("song"));
    writer.writeRelative("reports\\disk_report.txt", std::string("first"));
    writer.writeRelative("reports/disk_report.txt", std::string("second"));
    writer.writeRelative("debug/sy2tg77-safe/a<b>.syx", ByteView(bytesOf("\xF0\xF7")));

    EXPECT_EQ(readFile(pkg / "original_files/SY DISK/SONGS/SONG.T01"), "song");
    EXPECT_EQ(readFile(pkg / "reports/disk_report.txt"), "second");
    EXPECT_EQ(readFile(pkg / "debug/sy2tg77-safe/a_b_.syx"), "\xF0\xF7");
    EXPECT_EQ(test::namesIn(pkg / "reports"), std::vector<std::string>{"disk_report.txt"});
}

TEST(HostPackageWriter, StreamsAFileEntryAndProvesTheCopyByItsHash) {
    TempFolder folder;
    const std::string content = randomContent(5'000'000, 7);
    putFile(folder / "source/IMAGE.IMG", content);

    HostPackageWriter writer((folder / "pkg").string());
    fs::create_directories(folder / "pkg");
    writer.writeRelative("image/IMAGE.IMG", fileEntry(folder / "source/IMAGE.IMG"));
    EXPECT_EQ(writer.writtenSha256("image/IMAGE.IMG"), sha256Hex(bytesOf(content)));
    EXPECT_EQ(readFile(folder / "source/IMAGE.IMG"), content);  // source untouched
}

TEST(HostPackageWriter, EntryWithoutContentFailsAndCreatesNothing) {
    TempFolder pkg;
    HostPackageWriter writer(pkg.path().string());
    try {
        writer.writeRelative("original_files/DISK/A.T01", SourceEntry{});
        FAIL();
    } catch (const FileSystemError& error) {
        EXPECT_STREQ(error.what(), "No readable file bytes are available.");
    }
    EXPECT_THROW(writer.writeRelative("original_files/B.T01", fileEntry(pkg / "../missing")), FileSystemError);
    EXPECT_FALSE(fs::exists(pkg / "original_files/DISK"));
    EXPECT_TRUE(test::namesIn(pkg / "original_files").empty());  // no temporary file either
}

// Scans folder/Disk/name as a back-up does, staging its copy for
// original_files/Disk/name.
SourceEntry scanWithTap(HostPackageWriter& writer, const fs::path& folder, const std::string& name) {
    const auto tap = writer.stageCopy("original_files/Disk/" + name, folder / "Disk" / name);
    SourceEntry entry;
    // The file's true size, so a large file is read in the scan's full-size chunks, each read back in pieces.
    const auto size = static_cast<std::int64_t>(fs::file_size(folder / "Disk" / name));
    entry.scanned = scanFileOnDisk(FileFacts{name, "Disk/" + name, size, 0}, folder / "Disk" / name, tap.get());
    entry.file = folder / "Disk" / name;
    return entry;
}

// A back-up that copies while it scans: the copy written during the scan takes
// its name, and holds the scanned bytes even when the source changed since;
// a copy the back-up does not take, or one cut short, leaves no file behind.
TEST(HostPackageWriter, ACopyStagedDuringTheScanTakesItsNameAndNothingElseStays) {
    TempFolder folder;
    const std::string content = randomContent(3'000'000, 11);
    putFile(folder / "Disk/A.T01", content);
    putFile(folder / "Disk/B.T01", "SY80 ALL");
    putFile(folder / "Disk/C.T01", "never taken");
    fs::create_directories(folder / "pkg");
    {
        HostPackageWriter writer((folder / "pkg").string());
        const SourceEntry a = scanWithTap(writer, folder.path(), "A.T01");
        const SourceEntry b = scanWithTap(writer, folder.path(), "B.T01");
        scanWithTap(writer, folder.path(), "C.T01");
        {
            auto cut = writer.stageCopy("original_files/Disk/D.T01", folder / "Disk/D.T01");
            cut->update(ByteView(bytesOf("half a file")));  // the read failed: no finish
        }
        putFile(folder / "Disk/A.T01", "changed after the scan");

        EXPECT_EQ(writer.writeRelative("original_files/Disk/A.T01", a), *a.scanned.sha256);
        EXPECT_EQ(readFile(folder / "pkg/original_files/Disk/A.T01"), content);
        // Landing in another folder than it was staged for: copied from the source as usual.
        EXPECT_EQ(writer.writeRelative("original_files/Other/B.T01", b), *b.scanned.sha256);
        EXPECT_EQ(readFile(folder / "pkg/original_files/Other/B.T01"), "SY80 ALL");
        // Beside A only C's staged copy, under its temporary name until the writer goes.
        const auto names = test::namesIn(folder / "pkg/original_files/Disk");
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".halvorn-", 0), 0u) << names[0];
        EXPECT_EQ(names[1], "A.T01");
    }
    EXPECT_EQ(test::namesIn(folder / "pkg/original_files/Disk"), std::vector<std::string>{"A.T01"});
}

// Named early: a staged copy is under its final name as soon as it is complete
// (or at once, for those staged before), taking it is then only a look-up, and
// whatever the back-up does not take is gone with the writer.
TEST(HostPackageWriter, CopiesNamedEarlyAreTakenAsTheyAreAndTheRestGoes) {
    TempFolder folder;
    for (const char* name : {"A.T01", "B.T01", "C.T01"})
        putFile(folder / "Disk" / name, std::string("bytes of ") + name);
    fs::create_directories(folder / "pkg");
    const fs::path disk = folder / "pkg/original_files/Disk";
    {
        HostPackageWriter writer((folder / "pkg").string());
        const SourceEntry a = scanWithTap(writer, folder.path(), "A.T01");
        EXPECT_FALSE(fs::exists(disk / "A.T01"));
        writer.nameStagedCopiesEarly();
        EXPECT_EQ(readFile(disk / "A.T01"), "bytes of A.T01");
        const SourceEntry b = scanWithTap(writer, folder.path(), "B.T01");
        scanWithTap(writer, folder.path(), "C.T01");
        EXPECT_EQ(test::namesIn(disk), (std::vector<std::string>{"A.T01", "B.T01", "C.T01"}));

        EXPECT_EQ(writer.writeRelative("original_files/Disk/A.T01", a), *a.scanned.sha256);
        EXPECT_EQ(readFile(disk / "A.T01"), "bytes of A.T01");
        // Wanted in another folder after all: copied there, and its early name freed.
        EXPECT_EQ(writer.writeRelative("original_files/Other/B.T01", b), *b.scanned.sha256);
        EXPECT_EQ(readFile(folder / "pkg/original_files/Other/B.T01"), "bytes of B.T01");
        EXPECT_EQ(test::namesIn(disk), (std::vector<std::string>{"A.T01", "C.T01"}));
    }
    EXPECT_EQ(test::namesIn(disk), std::vector<std::string>{"A.T01"});
}

// What a sync was asked to reach, by the file or folder behind its handle: a
// path past PATH_MAX is synced through a handle opened folder by folder.
struct SyncLog {
    std::mutex mutex;
    std::set<std::pair<SyncKind, ino_t>> synced;
    std::optional<ino_t> failing;  // the one whose sync fails with EIO

    SyncFunction function() {
        return [this](int fd, SyncKind kind, const std::string&) {
            struct stat info {};
            if (::fstat(fd, &info) != 0) return errno;
            const std::lock_guard lock(mutex);
            synced.insert({kind, info.st_ino});
            return failing == info.st_ino ? EIO : 0;
        };
    }
    bool reached(SyncKind kind, const fs::path& path) {
        const std::lock_guard lock(mutex);
        return synced.count({kind, inodeOf(path)}) != 0;
    }
    static ino_t inodeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_ino;
    }
};

// Every file the writer wrote, whichever way, has its data synced and every
// folder on the way its entries, up to the output folder that holds the
// folder of packages; a second call reaches only what was written since, and
// a storage failure is reported, not passed over.
TEST(HostPackageWriter, MakeDurableSyncsEveryFileAndFolderItWroteAndOnlyThose) {
    TempFolder folder;
    const fs::path output = folder / "out";
    const fs::path pkg = output / "Halvorn_Backups/Disk_001";
    fs::create_directories(pkg / "reports");
    putFile(folder / "Disk/A.T01", randomContent(100'000, 3));
    putFile(folder / "Disk/B.T01", "named early");
    SyncLog log;
    HostPackageWriter writer(pkg.string(), log.function());

    const SourceEntry a = scanWithTap(writer, folder.path(), "A.T01");
    writer.nameStagedCopiesEarly();
    const SourceEntry b = scanWithTap(writer, folder.path(), "B.T01");
    writer.writeRelative("original_files/Disk/A.T01", a);
    writer.writeRelative("original_files/Disk/B.T01", b);
    writer.writeRelative("midi/song/SONG.MID", bytesEntry("MThd"));
    writer.writeRelative("reports/disk_report.txt", std::string("report"));
    writer.writeRelative("debug/x/y/z.syx", ByteView(bytesOf("\xF0\xF7")));
    writer.writeStreamed("logs/session_log.txt", [](const auto& append) { append("log"); });
    writer.writeRelative("debug/gone.txt", std::string("taken back"));
    writer.removeRelative("debug/gone.txt");
    std::string deep = "original_files/Disk";
    while (deep.size() < PATH_MAX) deep += "/" + std::string(200, 'D');
    writer.writeRelative(deep + "/DEEP.MID", bytesEntry("deep"));
    writer.makeDurable();

    const std::vector<std::string> files = {"original_files/Disk/A.T01", "original_files/Disk/B.T01",
                                            "midi/song/SONG.MID",        "reports/disk_report.txt",
                                            "debug/x/y/z.syx",           "logs/session_log.txt"};
    for (const auto& file : files) EXPECT_TRUE(log.reached(SyncKind::FileData, pkg / file)) << file;
    for (const fs::path& made :
         {pkg / "original_files/Disk", pkg / "original_files", pkg / "midi/song", pkg / "midi", pkg / "reports",
          pkg / "debug/x/y", pkg / "debug/x", pkg / "debug", pkg / "logs", pkg, pkg.parent_path(), output}) {
        EXPECT_TRUE(log.reached(SyncKind::Folder, made)) << made;
    }
    // The deep file and each folder above it, reached by their handles.
    std::size_t deepFolders = 0;
    for (const auto& [kind, inode] : log.synced) deepFolders += kind == SyncKind::Folder ? 1 : 0;
    EXPECT_GE(deepFolders, 12u + (deep.size() / 201));
    std::size_t dataSyncs = 0;
    for (const auto& [kind, inode] : log.synced) dataSyncs += kind == SyncKind::FileData ? 1 : 0;
    EXPECT_EQ(dataSyncs, files.size() + 1);  // nothing for the file taken back

    log.synced.clear();
    writer.writeRelative("reports/disk_report.json", std::string("{}"));
    writer.makeDurable();
    for (const auto& [kind, inode] : log.synced) {
        if (kind == SyncKind::FileData) {
            EXPECT_EQ(inode, SyncLog::inodeOf(pkg / "reports/disk_report.json"));
        }
    }
    EXPECT_TRUE(log.reached(SyncKind::FileData, pkg / "reports/disk_report.json"));
    EXPECT_TRUE(log.reached(SyncKind::Folder, pkg / "reports"));

    writer.writeRelative("manifest.json", std::string("{}"));
    log.failing = SyncLog::inodeOf(pkg / "manifest.json");
    try {
        writer.makeDurable();
        FAIL() << "a failed sync passed";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.what(), systemErrorText(EIO));
    }
    log.failing.reset();
    log.synced.clear();
    writer.makeDurable();  // tried again
    EXPECT_TRUE(log.reached(SyncKind::FileData, pkg / "manifest.json"));
}

TEST(HostPackageWriter, RefusesALinkedFolderInsideThePackage) {
    TempFolder pkg;
    TempFolder outside;
    fs::create_directory_symlink(outside.path(), pkg / "midi");
    HostPackageWriter writer(pkg.path().string());
    EXPECT_THROW(writer.writeRelative("midi/song.mid", std::string("MThd")), FileSystemError);
    EXPECT_TRUE(test::namesIn(outside.path()).empty());
}

// Generated hostile names and paths: whatever the writer is given, a file lands
// inside the package or the write fails with a file-system error; nothing
// outside the package changes and no temporary file is left behind.
TEST(HostPackageWriter, TenThousandHostilePathsStayInsideThePackage) {
    TempFolder base(test::memoryBackedTemp());
    putFile(base / "outside/keep.txt", "keep");
    putFile(base / "a/keep.txt", "keep");
    const fs::path root = base / "a/b/pkg";
    fs::create_directories(root);
    const std::string rootText = root.string();

    const std::vector<std::string> pieces = {"..",
                                             ".",
                                             "...",
                                             "",
                                             " ",
                                             "/",
                                             "\\",
                                             "//",
                                             "\\\\",
                                             "../..",
                                             "..\\..",
                                             "/etc/passwd",
                                             "C:\\Windows\\x",
                                             std::string("a\0b", 3),
                                             std::string(1, '\0'),
                                             "\x01\x1F\x7F",
                                             "\t\n\r",
                                             std::string(300, 'n'),
                                             std::string(255, 'm'),
                                             "\xFF\xFE",
                                             "\xC0\xAF",
                                             "\xE2\x80",
                                             "\xC3\xA9t\xC3\xA9",
                                             "CON",
                                             "NUL",
                                             "COM1",
                                             "LPT1.txt",
                                             "aux",
                                             "~",
                                             "$HOME",
                                             "-rf",
                                             "%2e%2e",
                                             "\xEF\xBC\x8E\xEF\xBC\x8E",
                                             "\xE2\x88\x95",
                                             "a:b",
                                             "<>|?*\"",
                                             "SONG.T01",
                                             "SY DISK",
                                             "original_files",
                                             "  . _-",
                                             "x.",
                                             ".x"};
    const std::vector<std::string> separators = {"/", "\\", "//", "/./", "/../", ""};

    std::mt19937 random(20260517);
    auto pick = [&](const auto& list) { return list[random() % list.size()]; };

    std::map<fs::path, std::string> expected;  // final content per landed file
    int written = 0;
    for (int i = 0; i < 10'000; ++i) {
        std::string path = random() % 4 == 0 ? "/" : "";
        const int parts = 1 + static_cast<int>(random() % 5);
        for (int p = 0; p < parts; ++p) path += (p == 0 ? "" : pick(separators)) + pick(pieces);
        const std::string content = "content " + std::to_string(i);

        HostPackageWriter writer(rootText);
        const fs::path target = writer.targetOf(path);
        const std::string lexical = target.lexically_normal().string();
        ASSERT_EQ(lexical.rfind(rootText + "/", 0), 0u) << "escaped: " << path;
        for (const auto& part : target.lexically_relative(root)) {
            ASSERT_TRUE(part != ".." && part != "." && !part.empty()) << path;
        }
        try {
            switch (i % 3) {
                case 0:
                    writer.writeRelative(path, content);
                    break;
                case 1:
                    writer.writeRelative(path, ByteView(bytesOf(content)));
                    break;
                default:
                    writer.writeRelative(path, bytesEntry(content));
                    break;
            }
            expected[target] = content;
            ++written;
        } catch (const FileSystemError&) {
            // Too long a name, or a file where a folder must go: refused, not misplaced.
        }
    }
    // Many are refused on purpose (names too long, a file where a folder must
    // go); this only guards against a writer that refuses everything.
    EXPECT_GT(written, 2'500);

    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base.path())) {
        const fs::path relative = entry.path().lexically_relative(root);
        if (!relative.empty() && *relative.begin() != "..") {
            EXPECT_FALSE(entry.is_symlink()) << entry.path();
            EXPECT_EQ(entry.path().filename().string().rfind(".halvorn-", 0), std::string::npos) << entry.path();
            if (entry.is_regular_file()) {
                ++files;
                auto it = expected.find(entry.path());
                ASSERT_NE(it, expected.end()) << entry.path();
                EXPECT_EQ(readFile(entry.path()), it->second);
            }
        } else if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().filename(), "keep.txt") << "written outside: " << entry.path();
            EXPECT_EQ(readFile(entry.path()), "keep");
        } else {
            const std::string p = entry.path().string();
            EXPECT_TRUE(p == (base / "outside").string() || p == (base / "a").string() ||
                        p == (base / "a/b").string() || p == rootText)
                << "created outside: " << p;
        }
    }
    EXPECT_EQ(files, expected.size());
}

}  // namespace
}  // namespace halvorn::host
