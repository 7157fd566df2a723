/*
 * Makes a package folder with a marker file in it, fills it with a copied tree, reports and a log,
 * and removes the marker once the package is finished. createExportPackage claims the folder and
 * marks it, the copy and write functions then work on its path, and markPackageFinished has to
 * come last, since a missing marker is what says the package is complete. sweepIncompletePackages
 * finds markers left behind and reads the run line that writeIncompleteMarker wrote. The functions
 * share no state in memory; the folder on disk carries it.
 */
#include "host/package_folders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/common/errors.h"
#include "core/package/package_naming.h"
#include "host/file_services.h"
#include "host/path_text.h"

namespace halvorn::host {

namespace fs = std::filesystem;

namespace {

// These names are spelled out again in describePackage and in the functions that fill the package,
// so a folder renamed here must be renamed there too.
constexpr std::array<const char*, 9> kStandardSubfolders = {
    "original_files", "image", "exports", "midi", "sysex", "raw", "debug", "reports", "logs"};

// No disk will ever be backed up this often in one second; the bound only keeps a
// pathological folder (say, a read-only one reporting EEXIST) from spinning.
constexpr std::int64_t kMaxPackagesPerSecond = 100000;

[[noreturn]] void throwErrorCode(const std::error_code& error) {
    throw FileSystemError(error.message());
}

void requireFolder(const fs::path& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error) throwErrorCode(error);
    if (!fs::is_directory(status)) throw FileSystemError(systemErrorText(ENOTDIR));
}

DiskPackageInfo describePackage(const fs::path& parentDestination, const fs::path& backupsRoot,
                                const fs::path& packagePath, std::chrono::system_clock::time_point now) {
    DiskPackageInfo info;
    info.parent_destination = pathToString(parentDestination);
    info.backups_root = pathToString(backupsRoot);
    info.package_path = pathToString(packagePath);
    info.package_name = pathToString(packagePath.filename());
    info.original_files_path = pathToString(packagePath / "original_files");
    info.image_path = pathToString(packagePath / "image");
    info.exports_path = pathToString(packagePath / "exports");
    info.midi_path = pathToString(packagePath / "midi");
    info.sysex_path = pathToString(packagePath / "sysex");
    info.raw_path = pathToString(packagePath / "raw");
    info.debug_path = pathToString(packagePath / "debug");
    info.reports_path = pathToString(packagePath / "reports");
    info.logs_path = pathToString(packagePath / "logs");
    info.created_at = isoUtcMillis(now);
    return info;
}

// State of one copy run. copyFolder and copyEntry call each other down the tree and add to the one
// summary; a failure is recorded under the path relative to the source, and the walk goes on with
// the next entry.
struct TreeCopy {
    fs::path packageRoot;
    fs::path targetRoot;
    CopySummary summary;

    void recordFailure(const fs::path& relative, const std::string& reason) {
        summary.errors.push_back(pathToString(relative) + ": " + reason);
    }

    bool isPackageFolder(const fs::path& folder) const {
        std::error_code error;
        // A package saved inside its own source must not be copied into itself.
        if (fs::equivalent(folder, packageRoot, error) && !error) return true;
        // When the source is the package itself, the walk begins below packageRoot and the first
        // test cannot match; this one then keeps original_files from being copied into itself.
        return fs::equivalent(folder, targetRoot, error) && !error;
    }

    void copyFolder(const fs::path& source, const fs::path& target, const fs::path& relative) {
        std::error_code error;
        fs::directory_iterator it(source, fs::directory_options::none, error);
        if (error) {
            recordFailure(relative.empty() ? fs::path(".") : relative, error.message());
            return;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            copyEntry(it->path(), target / it->path().filename(), relative / it->path().filename());
        }
        // A failed increment turns the iterator into the end iterator, so the loop ends by its own
        // condition and the error is picked up here.
        if (error) recordFailure(relative.empty() ? fs::path(".") : relative, error.message());
    }

    void copyEntry(const fs::path& source, const fs::path& target, const fs::path& relative) {
        std::error_code error;
        // Looks at a link itself, not at its target, so a link is neither folder nor regular file
        // below and is skipped. Links that form a cycle therefore cannot make the walk endless.
        const fs::file_status status = fs::symlink_status(source, error);
        if (error) {
            recordFailure(relative, error.message());
            return;
        }
        if (fs::is_directory(status)) {
            if (isPackageFolder(source)) {
                ++summary.skipped;
                return;
            }
            // Looked up before createFolder, because afterwards a new folder could not be told
            // from an old one.
            const bool existed = fs::is_directory(fs::symlink_status(target, error));
            try {
                createFolder(target);
            } catch (const FileSystemError& failure) {
                // Giving up here leaves out the whole subtree, with one error for the folder and
                // none for its contents.
                recordFailure(relative, failure.what());
                return;
            }
            if (!existed) ++summary.folders_created;
            copyFolder(source, target, relative);
            return;
        }
        if (!fs::is_regular_file(status)) {
            ++summary.skipped;
            return;
        }
        try {
            // A tree is made durable once, after its last file (see copyDirectoryToOriginalFiles).
            summary.bytes_copied += copyFileToPackage(source, target, Durability::SyncLater);
            // Reached after the copy has returned, so a file that throws adds neither bytes nor a
            // count.
            ++summary.files_copied;
        } catch (const std::exception& failure) {
            recordFailure(relative, failure.what());
        }
    }
};

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileSystemError(systemErrorText(errno));
    const int result = ::fsync(fd);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result != 0) throw FileSystemError(systemErrorText(error));
}

// Shared by writeIncompleteMarker and runStillAlive; a marker without such a line counts as left
// by a stopped run.
constexpr const char* kRunLine = "Run: ";

void writeIncompleteMarker(const fs::path& package, std::chrono::system_clock::time_point now);

}  // namespace

std::string isoUtcMillis(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps the clock fields positive before 1970: one
    // millisecond before the epoch is -1 ms, which falls on day -1 with 86399999 ms left over and
    // prints as 1969-12-31T23:59:59.999Z.
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss clock{millis - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()), static_cast<long long>(clock.subseconds().count()));
    return buffer;
}

DiskPackageInfo createExportPackage(const fs::path& parentDestination, std::chrono::system_clock::time_point now,
                                    const std::string& nameStem) {
    if (parentDestination.empty()) throw FileSystemError(systemErrorText(ENOENT));
    // The default output folder is proposed before it exists; the first export
    // into it makes it. A relative or unreachable folder is not guessed at.
    if (parentDestination.is_absolute()) {
        std::error_code error;
        fs::create_directories(parentDestination, error);
        if (error) throwErrorCode(error);
    }
    requireFolder(parentDestination);
    const fs::path parent = fs::absolute(parentDestination);
    const fs::path backupsRoot = parent / kBackupsFolderName;
    createFolder(backupsRoot, /*acceptLinkedFolder=*/true);

    for (std::int64_t index = 1; index <= kMaxPackagesPerSecond; ++index) {
        const fs::path candidate =
            backupsRoot / (nameStem.empty() ? defaultPackageName(index, now) : stemmedPackageName(nameStem, index, now));
        // Success means that this call made the folder, so it may delete it again below. A taken
        // name gives EEXIST and the next index is tried; any other error ends the search, since
        // another name would not help.
        if (::mkdir(candidate.c_str(), 0777) == 0) {
            try {
                ensurePackageStructure(candidate);
                writeIncompleteMarker(candidate, now);
            } catch (...) {
                // A folder left behind without its marker would look finished, so it is removed. A
                // failure of the removal is dropped in favour of the original exception.
                std::error_code ignored;
                fs::remove_all(candidate, ignored);
                throw;
            }
            return describePackage(parentDestination, backupsRoot, candidate, now);
        }
        if (errno != EEXIST) throw FileSystemError(systemErrorText(errno));
    }
    throw FileSystemError(systemErrorText(EEXIST));
}

DiskPackageInfo createDiskPackage(const fs::path& parentDestination, std::chrono::system_clock::time_point now) {
    return createExportPackage(parentDestination, now);
}

namespace {

void writeIncompleteMarker(const fs::path& package, std::chrono::system_clock::time_point now) {
    const std::string text =
        "This rescue package is incomplete: the run that made it has not finished, or was stopped before it did.\n"
        "Do not rely on it as a back-up; make a new package from the disk.\n"
        "Started: " + isoUtcMillis(now) + "\n" + kRunLine + std::to_string(::getpid()) + "@" + hostName() + "\n";
    writeTextFile(package / kIncompleteMarkerName, text);  // synced before it returns
    // Syncing a file does not have to cover its entry in the folder, so the folder is synced too;
    // otherwise a power cut could lose the marker's name.
    syncFolder(package);
}

// The marker's run is alive when it names a process of this machine that
// still exists: a package being written right now, by another run.
bool runStillAlive(const fs::path& marker) {
    std::ifstream in(marker);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kRunLine, 0) != 0) continue;
        // "Run: 4711@studio" leaves "4711@studio": the "@" is at index 4, with the process number
        // before it and the host after it. A process number means nothing on another machine, so a
        // different host counts as not alive.
        const std::string run = line.substr(std::string(kRunLine).size());
        const std::size_t at = run.find('@');
        if (at == std::string::npos || run.substr(at + 1) != hostName()) return false;
        const long pid = std::strtol(run.substr(0, at).c_str(), nullptr, 10);
        // Signal 0 delivers nothing and tests whether the process exists; EPERM means it does but
        // belongs to another user. Zero and negative numbers are ruled out first because kill
        // takes them as process groups, and text without digits gives 0. This process's own number
        // counts as not alive.
        return pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    }
    return false;
}

}  // namespace

void markPackageFinished(const fs::path& packagePath) {
    // A marker already gone is no failure, so the call can be repeated, for instance after the
    // sync below has thrown.
    if (::unlink((packagePath / kIncompleteMarkerName).c_str()) != 0 && errno != ENOENT) {
        throw FileSystemError(systemErrorText(errno));
    }
    syncFolder(packagePath);
}

std::vector<IncompletePackage> sweepIncompletePackages(const fs::path& parentDestination,
                                                       std::chrono::system_clock::time_point runStart) {
    std::vector<IncompletePackage> found;
    std::error_code error;
    const fs::path root = parentDestination / kBackupsFolderName;
    // A missing backups folder sets error at once, so the loop is skipped and the result is empty.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::path marker = it->path() / kIncompleteMarkerName;
        if (!it->is_directory(error) || it->is_symlink(error) || !fs::is_regular_file(fs::symlink_status(marker, error))) {
            continue;
        }
        if (runStillAlive(marker)) continue;
        IncompletePackage package{it->path().filename().string(), it->path(), 0};
        // File times have a clock of their own, so the run's age is measured on the system clock
        // and taken off the file clock: a run begun 90 seconds ago gives the file clock's now
        // minus 90 seconds.
        const auto started = fs::file_time_type::clock::now() -
                             (std::chrono::system_clock::now() - runStart);
        for (fs::recursive_directory_iterator file(it->path(), error), last; !error && file != last;
             file.increment(error)) {
            const std::string name = file->path().filename().string();
            if (name.rfind(".halvorn-", 0) != 0 || !name.ends_with(".tmp") || !file->is_regular_file(error) ||
                file->is_symlink(error)) {
                continue;
            }
            // On failure last_write_time returns the smallest time there is, which would pass as
            // old; testing error next keeps such a file from being removed.
            if (fs::last_write_time(file->path(), error) < started && !error && fs::remove(file->path(), error)) {
                ++package.temporariesRemoved;
            }
        }
        error.clear();
        found.push_back(std::move(package));
    }
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return found;
}

void ensurePackageStructure(const fs::path& packagePath) {
    std::error_code error;
    fs::create_directories(packagePath, error);
    if (error) throwErrorCode(error);
    for (const char* name : kStandardSubfolders) createFolder(packagePath / name);
}

CopySummary copyDirectoryToOriginalFiles(const fs::path& sourcePath, const fs::path& packagePath) {
    requireFolder(sourcePath);
    requireFolder(packagePath);
    const fs::path target = packagePath / "original_files";
    createFolder(target);
    TreeCopy copy{packagePath, target, {}};
    // Failed entries end up in summary.errors without an exception, so the caller has to read the
    // summary. A failed sync is thrown instead, and the summary is then lost.
    copy.copyFolder(sourcePath, target, fs::path());
    // One sync for the whole tree instead of one per file; a write-back
    // failure of any of it fails the copy.
    syncFileSystem(target);
    return copy.summary;
}

void writeReportFiles(const fs::path& packagePath, const std::string& reportTxt, const std::string& reportJson) {
    writeTextFile(packagePath / "reports" / "disk_report.txt", reportTxt);
    writeTextFile(packagePath / "reports" / "disk_report.json", reportJson);
}

void writeSessionLog(const fs::path& packagePath, const std::string& logTxt) {
    writeTextFile(packagePath / "logs" / "session_log.txt", logTxt);
}

}  // namespace halvorn::host
