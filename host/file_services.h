#pragma once
// Writing and copying files for the host commands. Every write goes through a
// temporary file in the target's own folder that is flushed to disk and then
// renamed over the final name, so a crash or a full disk never leaves a
// half-written file under that name. Failures throw FileSystemError carrying the
// system's text.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
// the user chose) or only once the caller syncs the whole file system (a
// package of many files, made durable once by syncFileSystem). SyncLater
// starts the file's disk write as it is closed; SyncLaterInBatches leaves that
// to a BackgroundWriteBack the caller keeps running, which costs the writing
// thread nothing and gives the disk larger, ordered writes.
enum class Durability { SyncEachFile, SyncLater, SyncLaterInBatches };

// While it lives, a thread of its own flushes the file system holding `folder`
// (syncfs on Linux; elsewhere it does nothing) each time `batch` more bytes
// have been written since its last flush began, as `written` counts them, so
// a long run of writes goes to the disk as it is made and the final sync
// finds at most about a batch left. Each flush also slows the writing down a
// little, which is why batches are large. A hint only: what it meets is left
// to that final sync, which reports it.
class BackgroundWriteBack {
public:
    static constexpr std::uint64_t kDefaultBatch = std::uint64_t{256} << 20;

    BackgroundWriteBack(const std::filesystem::path& folder, std::function<std::uint64_t()> written,
                        std::uint64_t batch = kDefaultBatch);
    ~BackgroundWriteBack();
    BackgroundWriteBack(const BackgroundWriteBack&) = delete;
    // Flushes now rather than at the next batch: for the moment a burst of
    // writes is over and other work follows.
    void flushNow();
    BackgroundWriteBack& operator=(const BackgroundWriteBack&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool flushNow_ = false;
    std::thread thread_;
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
    // Closes the file after its last byte (fsync first for SyncEachFile) and
    // reports the close's own failure.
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
// file beside `path`, runs `check` on it, syncs it (SyncEachFile) and renames it
// over `path`. On any failure the temporary file is removed and an existing
// file at `path` is left untouched. Returns the number of bytes written.
std::uint64_t writeFileAtomically(const std::filesystem::path& path, const ContentProducer& produce,
                                  Durability durability = Durability::SyncEachFile, const ContentCheck& check = {});

// Puts everything written so far on the file system holding `path` onto stable
// storage, and reports a write-back failure of any of it (syncfs on Linux,
// F_FULLFSYNC of the folder on macOS, fsync of the folder elsewhere).
void syncFileSystem(const std::filesystem::path& path);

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
