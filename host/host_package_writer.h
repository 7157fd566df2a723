#pragma once
// The package writer every export action uses in the application and the CLI:
// each relative path is sanitised segment by segment and placed below the
// package folder; folders are created on the way (a link found in their place
// is refused); files are written atomically and replaced when they exist.
// Each file's disk write starts as it is closed; makeDurable then syncs the
// files and folders written since its last call, several at a time, so its
// cost follows what this writer wrote and never another program's writes.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/intake/file_scan.h"
#include "core/package/package_writer.h"
#include "host/file_services.h"

namespace halvorn::host {

class HostPackageWriter : public PackageWriter {
public:
    // packagePath must name an existing folder (the package_path of a package).
    // `sync` puts one file or folder on stable storage (replaced in tests).
    explicit HostPackageWriter(std::string packagePath, SyncFunction sync = systemSync);

    void writeRelative(const std::string& relativePath, const std::string& text) override;
    void writeRelative(const std::string& relativePath, ByteView bytes) override;
    void writeStreamed(const std::string& relativePath, const TextProducer& produce) override;
    std::string writeRelative(const std::string& relativePath, const SourceEntry& entry) override;
    std::string writtenSha256(const std::string& relativePath) override;
    void removeRelative(const std::string& relativePath) override;
    void makeDurable() override;

    // Where relativePath lands; creates nothing.
    [[nodiscard]] std::filesystem::path targetOf(const std::string& relativePath) const;

    // For a back-up that copies while it scans. The tap writes the bytes of
    // `source` as the scan reads them to a temporary file in relativePath's
    // folder, reading each piece back and comparing it with what the scan saw.
    // A later writeRelative of an entry for `source` landing in that folder
    // gives the staged copy its name when the entry's hash is the scan's,
    // instead of reading the source again. Anything else (a failed write, a
    // different hash) drops the staged copy, and the copy is made the usual
    // way; copies never taken are removed with the writer. Each copy's disk
    // write starts as it is complete.
    std::unique_ptr<ContentTap> stageCopy(const std::string& relativePath, const std::filesystem::path& source);
    // Whether any staged copy waits to be taken.
    [[nodiscard]] bool hasStagedCopies();
    // For a back-up in which every file lands on the relativePath it was
    // staged for (everyFileLandsOnItsOwnName): the copies staged so far take
    // that name now, and each later one as soon as it is complete, instead of
    // all of them at the end. A copy not taken is still removed with the
    // writer; one that cannot be named keeps its temporary name.
    void nameStagedCopiesEarly();

private:
    // Owns its file, under a temporary name or already under its own, until
    // a writeRelative takes it: dropped, it takes the file with it.
    struct StagedCopy {
        TemporaryFile file;
        std::string sha256;  // the scan's: the copy was read back and matched its bytes
        std::string relativePath;
    };
    class StagingTap;

    std::filesystem::path prepare(const std::string& relativePath);
    // A file that took its final name at `target`, for makeDurable.
    void recordWritten(const std::filesystem::path& target);
    void giveName(StagedCopy& copy);
    void keepStaged(const std::string& source, StagedCopy copy);  // with stagedMutex_ held
    static void dropOlder(StagedCopy& older, const StagedCopy& newer);
    std::optional<StagedCopy> takeStaged(const std::filesystem::path& source, const std::filesystem::path& target,
                                         const std::string& sha256);

    std::string packagePath_;
    mutable std::mutex foldersMutex_;
    mutable std::unordered_set<std::string> madeFolders_;
    std::mutex stagedMutex_;
    std::unordered_map<std::string, StagedCopy> staged_;  // by the source's path
    std::atomic<bool> nameEarly_{false};
    SyncFunction sync_;
    UnsyncedWrites unsynced_;
};

}  // namespace halvorn::host
