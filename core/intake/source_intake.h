#pragma once
// A chosen source (a folder, one disk image file, or the mock disk) turned into
// its descriptor, its scanned files in path order and the entries through which
// exports read each file again. Source files are only ever opened read-only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/intake/file_scan.h"
#include "core/intake/records.h"

namespace halvorn {

// One file as a chooser hands it over.
struct HandedOverFile {
    std::string relativePath;  // segments joined by "/", first the chosen folder; empty for an image
    std::string name;
    std::int64_t size = 0;
    std::int64_t modifiedMs = 0;
    std::filesystem::path file;  // absolute, for reading (now and by later exports)
};

// A file that could not be read (or, during the folder walk, not listed), with
// the system's reason. It is left out of the scan; the others are scanned.
struct UnreadableFile {
    std::string path;
    std::string reason;
};

// Called from the scanning threads, never concurrently, after each file.
using ScanProgress = std::function<void(std::size_t done, std::size_t total)>;

// A tap for one file about to be scanned (its absolute path and its path in the
// source), or null to scan it without one. Called from the scanning threads.
using ContentTapFactory =
    std::function<std::unique_ptr<ContentTap>(const std::filesystem::path& file, const std::string& path)>;

struct ReadOptions {
    bool recursive = true;
    unsigned workers = 2;
    ScanProgress progress;
    ContentTapFactory tap;  // files read from disk one by one; the files inside an image are not tapped
    // A folder's read only: called once the walk has found every file to
    // scan, with their paths, while the scan goes on.
    std::function<void(const std::vector<std::string>& paths)> walked;
    // Called once the last file is scanned, before the records are gathered
    // (a back-up starts its copies' disk write here).
    std::function<void()> scanned;
    // When it answers, the files not read yet are left unread (reason
    // "Stopped before it was read.") and the read ends early.
    StopRequest stopRequested;
};

inline constexpr const char* kStoppedBeforeRead = "Stopped before it was read.";

// Runs scanOne(0 … count-1) on options.workers threads, each index once, and
// reports options.progress after each (never two reports at once).
void scanEachInParallel(std::size_t count, const ReadOptions& options, const std::function<void(std::size_t)>& scanOne);

struct ReadSourceResult {
    SourceDescriptor descriptor;
    std::vector<ScannedFile> files;    // ordered by path, locale collation
    std::vector<SourceEntry> entries;  // entries[i].scanned == files[i]; `file` is an absolute path
    std::vector<UnreadableFile> unreadable;
};

SourceDescriptor describeFolderSource(const std::vector<HandedOverFile>& handedOver);
SourceDescriptor describeImageSource(const HandedOverFile& image);
SourceDescriptor describeMockSource();

// Every file below the folder, as the folder chooser hands it over. Symbolic
// links are followed only to files inside the folder, never into directories,
// so the walk cannot leave the folder or loop. Files or folders that cannot be
// listed go to `problems`. Throws FileSystemError when `folder` itself is not a
// readable folder. `found`, when given, sees each file as the walk finds it.
std::vector<HandedOverFile> gatherFolderFiles(const std::filesystem::path& folder,
                                              std::vector<UnreadableFile>& problems,
                                              const std::function<void(const HandedOverFile&)>& found = {});

// Drops junk and reserved output folders (and, when not recursive, everything
// below the top level), scans the rest in parallel and orders them by path.
ReadSourceResult readSourceFiles(const std::vector<HandedOverFile>& handedOver, const ReadOptions& options = {});

// The whole intake of a folder, of one image file, and of the mock disk. The
// first two throw FileSystemError when the source itself cannot be read.
ReadSourceResult readFolderSource(const std::filesystem::path& folder, const ReadOptions& options = {});
ReadSourceResult readImageSource(const std::filesystem::path& image, const ReadOptions& options = {});
ReadSourceResult readMockSource();

// Orders texts the way the user's locale sorts them (ICU, default locale), with
// byte order between texts the collation holds equal.
void sortByPathCollation(std::vector<std::string>& paths);

// The indices of `paths` in that order.
std::vector<std::size_t> pathCollationOrder(const std::vector<std::string>& paths);

}  // namespace halvorn
