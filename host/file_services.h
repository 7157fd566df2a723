#pragma once
// Writing and copying files for the host commands. Every write goes through a
// temporary file in the target's own folder that is flushed to disk and then
// renamed over the final name, so a crash or a full disk never leaves a
// half-written file under that name. Failures throw FileSystemError carrying the
// system's text.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/common/bytes.h"

namespace halvorn::host {

// Reads an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup processEnvironment();

inline constexpr const char* kNoHomeDirectory = "Could not determine the home directory for the default output folder.";

// HOME (else USERPROFILE) joined with Documents/Halvorn/Exports. A set but empty
// HOME gives the relative path. Creates nothing.
std::filesystem::path defaultOutputFolder(const EnvironmentLookup& environment = processEnvironment());

// Called with a function that appends bytes to the file being written.
using ContentProducer = std::function<void(const std::function<void(ByteView)>& append)>;

// Called with the finished temporary file before it takes its final name; a
// throw keeps it from ever appearing under that name.
using ContentCheck = std::function<void(const std::filesystem::path& temporary)>;

// Whether a write is on stable storage before it returns (one file saved where
// the user chose: the file and its folder are synced) or only once its writer
// makes it durable with the rest of what it wrote (a package of many files,
// see UnsyncedWrites). SyncLater starts the file's disk write as it is closed,
// so that final sync finds little left to do.
enum class Durability { SyncEachFile, SyncLater };

// What a sync is asked to put on stable storage: a file's data (and the size
// and blocks that reach it) or a folder's entries.
enum class SyncKind { FileData, Folder };

// Syncs the open file or folder `fd` (at `path`, for the caller's records);
// answers 0 or the errno the storage reported. Injectable so tests can see
// what is synced and make a sync fail.
using SyncFunction = std::function<int(int fd, SyncKind kind, const std::string& path)>;

// fdatasync for data and fsync for folders; F_FULLFSYNC on macOS, where fsync
// stops at the drive's cache.
int systemSync(int fd, SyncKind kind, const std::string& path);

// The files and folders one writer has written and not yet made durable. Its
// cost depends only on what was recorded: unlike a sync of the whole file
// system it never waits for other programs' pending writes. Safe to use from
// several threads.
class UnsyncedWrites {
public:
    explicit UnsyncedWrites(SyncFunction sync = systemSync);

    // A file whose data was written (by its final name).
    void addFile(const std::string& path);
    // A file taken back: it needs no sync, its folder's entries do.
    void forgetFile(const std::string& path);
    // A folder whose entries changed: a file renamed or removed in it, a
    // folder made in it.
    void addFolder(const std::string& path);

    // Syncs the data of every recorded file, `workers` at a time, then every
    // recorded folder (the files' names are entries of their folders); throws
    // FileSystemError with the system's text when any sync, or an open before
    // it, failed. What was synced is forgotten, what failed stays recorded.
    void syncAll(unsigned workers = kDefaultWorkers);

    // Syncs mostly wait: many at once let the disk and the journal take them
    // in batches (on this kind of machine 64 took half the time 8 did).
    static constexpr unsigned kDefaultWorkers = 64;

    // With the system's own sync, and when the machine holds almost no
    // unwritten data of other programs (Linux: Dirty in /proc/meminfo at most
    // this), one sync of each file system written to costs what our own data
    // costs and far less than thousands of flushes: it is taken instead.
    static constexpr std::uint64_t kOthersPendingAtMost = std::uint64_t{64} << 20;

private:
    bool syncWholeFileSystems(const std::vector<std::string>& files, const std::vector<std::string>& folders);

    SyncFunction sync_;
    bool systemSync_ = false;  // sync_ is systemSync: the file-system-wide shortcut may be taken
    std::mutex mutex_;
    std::unordered_set<std::string> files_;
    std::unordered_set<std::string> folders_;
};

// A file written under a short temporary name in `folder`, taking its final
// name only on commit; removed when dropped before that. For a target in the
// same folder this is what makes a write atomic.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& folder);
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void append(ByteView bytes);
    // Appends `bytes`, then reads them back from the file and compares them
    // byte for byte; false when what the file holds is not what was written.
    [[nodiscard]] bool appendAndReadBack(ByteView bytes);
    // Closes the file after its last byte (fsync first for SyncEachFile,
    // its disk write started for SyncLater) and reports the close's own failure.
    void finishWriting(Durability durability);
    // Renames it to `target` ahead of its commit: it is still removed when
    // dropped, now under that name.
    void moveTo(const std::filesystem::path& target);
    // Renames it over `target` (nothing to rename when it is there already);
    // from then on it is the target's and stays.
    void commit(const std::filesystem::path& target);

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::uint64_t size() const { return size_; }

private:
    std::string path_;  // a plain string: a package keeps thousands of these while a back-up runs
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t startedWriteBack_ = 0;
    bool committed_ = false;
};

// Creates missing parent folders, writes the producer's bytes to a temporary
// file beside `path`, runs `check` on it and renames it over `path` (for
// SyncEachFile the file is synced before and its folder after the rename).
// On any failure the temporary file is removed and an existing file at `path`
// is left untouched. Returns the number of bytes written.
std::uint64_t writeFileAtomically(const std::filesystem::path& path, const ContentProducer& produce,
                                  Durability durability = Durability::SyncEachFile, const ContentCheck& check = {});

// Puts the entries of the folder at `path` on stable storage: a file renamed
// into it, a folder made in it. Throws FileSystemError when that fails.
void syncFolder(const std::filesystem::path& path, const SyncFunction& sync = systemSync);

void writeTextFile(const std::filesystem::path& path, const std::string& contents);
void writeBinaryFile(const std::filesystem::path& path, ByteView bytes);

// Copies one file byte for byte (source opened read-only, streamed), creating
// missing parents of the destination. Returns the number of bytes copied.
std::uint64_t copyFileToPackage(const std::filesystem::path& sourcePath, const std::filesystem::path& destinationPath,
                                Durability durability = Durability::SyncEachFile);

// Streams `path` (opened read-only) in chunks to `sink`.
void readFileStreamed(const std::filesystem::path& path, const std::function<void(ByteView)>& sink);

// mkdir that also succeeds when a folder is already there. By default a link
// in its place is refused, so inside a package nothing written below it can end
// up elsewhere; acceptLinkedFolder allows a link to a folder.
void createFolder(const std::filesystem::path& path, bool acceptLinkedFolder = false);

// The system's display text for an errno value.
std::string systemErrorText(int errorNumber);

}  // namespace halvorn::host
