#include "host/host_package_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_entry.h"
#include "core/package/package_naming.h"
#include "host/file_services.h"

namespace halvorn::host {

namespace fs = std::filesystem;

namespace {

std::string fileSha256(const fs::path& path) {
    Sha256 digest;
    readFileStreamed(path, [&](ByteView chunk) { digest.update(chunk); });
    return digest.finishHex();
}

// --- paths longer than one system call can name --------------------------------------
//
// A disk's folders nested deep enough give package paths past PATH_MAX,
// although every name in them is a good one. Such a file is reached folder by
// folder from the package root, each level opened relative to the one above,
// so it fails only where the file system itself refuses it.

class FolderHandle {
public:
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    FolderHandle& operator=(FolderHandle&&) = delete;
    [[nodiscard]] int fd() const { return fd_; }
    void replace(FolderHandle&& other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }

private:
    int fd_;
};

[[noreturn]] void throwErrno(int errorNumber) {
    throw FileSystemError(systemErrorText(errorNumber));
}

bool needsFolderWalk(const std::string& packagePath, const std::string& relativePath) {
    return packageFilePath(packagePath, relativePath).size() >= PATH_MAX;
}

// The folder that holds the file at `segments` (the last one is the file),
// made on the way when `make`; a link in place of a folder is refused.
FolderHandle openParentFolder(const std::string& packagePath, const std::vector<std::string>& segments, bool make) {
    FolderHandle folder(::open(packagePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0) throwErrno(errno);
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        if (make && ::mkdirat(folder.fd(), segments[i].c_str(), 0777) != 0 && errno != EEXIST) throwErrno(errno);
        FolderHandle next(::openat(folder.fd(), segments[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd() < 0) throwErrno(errno);
        folder.replace(std::move(next));
    }
    return folder;
}

std::string hashOpenFile(int fd) {
    Sha256 digest;
    std::vector<std::uint8_t> buffer(256 << 10);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwErrno(errno);
        if (got == 0) break;
        digest.update(ByteView(buffer.data(), static_cast<std::size_t>(got)));
        at += got;
    }
    return digest.finishHex();
}

// Writes the producer's bytes under a temporary name beside the target, hashes
// them as read back, lets `check` refuse that hash, and renames the file over
// the target: the same promise as writeFileAtomically. Returns the hash.
std::string writeByFolderWalk(const std::string& packagePath, const std::string& relativePath,
                              const ContentProducer& produce,
                              const std::function<void(const std::string& sha256)>& check = {}) {
    std::vector<std::string> segments = splitPackagePath(relativePath);
    if (segments.empty()) segments.push_back("unnamed");
    const FolderHandle folder = openParentFolder(packagePath, segments, true);
    static std::atomic<std::uint64_t> written{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = ".halvorn-" + std::to_string(::getpid()) + "-" + std::to_string(written.fetch_add(1)) + ".tmp";
        fd = ::openat(folder.fd(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) throwErrno(errno);
    }
    if (fd < 0) throwErrno(EEXIST);
    try {
        produce([&](ByteView bytes) {
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (written < 0 && errno == EINTR) continue;
                if (written < 0) throwErrno(errno);
                done += static_cast<std::size_t>(written);
            }
        });
        std::string sha256 = hashOpenFile(fd);
        if (check) check(sha256);
        if (::close(fd) != 0) {
            ::unlinkat(folder.fd(), temporary.c_str(), 0);
            throwErrno(errno);
        }
        if (::renameat(folder.fd(), temporary.c_str(), folder.fd(), segments.back().c_str()) != 0) {
            const int error = errno;
            ::unlinkat(folder.fd(), temporary.c_str(), 0);
            throwErrno(error);
        }
        return sha256;
    } catch (...) {
        ::close(fd);
        ::unlinkat(folder.fd(), temporary.c_str(), 0);
        throw;
    }
}

}  // namespace

HostPackageWriter::HostPackageWriter(std::string packagePath) : packagePath_(std::move(packagePath)) {
    if (packagePath_.empty()) throw FileSystemError(systemErrorText(ENOENT));
}

fs::path HostPackageWriter::targetOf(const std::string& relativePath) const {
    return fs::path(packageFilePath(packagePath_, relativePath));
}

fs::path HostPackageWriter::prepare(const std::string& relativePath) const {
    std::vector<std::string> segments = splitPackagePath(relativePath);
    if (segments.empty()) segments.push_back("unnamed");
    // Joined as text: a back-up prepares thousands of paths, and a path object
    // parses itself again at every step.
    std::string folder = packagePath_;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) (folder += '/') += segments[i];
    const auto target = [&] { return fs::path(folder + '/' + segments.back()); };
    {
        // A back-up writes thousands of files into a few folders: each is made once.
        const std::lock_guard lock(foldersMutex_);
        if (madeFolders_.count(folder) != 0) return target();
    }
    std::error_code error;
    if (!fs::is_directory(packagePath_, error)) {
        throw FileSystemError(systemErrorText(error ? error.value() : ENOTDIR));
    }
    // Only the levels below the deepest one already made are made now.
    std::string made = packagePath_;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        (made += '/') += segments[i];
        {
            const std::lock_guard lock(foldersMutex_);
            if (madeFolders_.count(made) != 0) continue;
        }
        createFolder(made);
        const std::lock_guard lock(foldersMutex_);
        madeFolders_.insert(made);
    }
    return target();
}

void HostPackageWriter::writeRelative(const std::string& relativePath, const std::string& text) {
    if (needsFolderWalk(packagePath_, relativePath)) {
        writeByFolderWalk(packagePath_, relativePath, [&](const auto& append) {
            append(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        });
        return;
    }
    writeFileAtomically(
        prepare(relativePath),
        [&](const auto& append) { append(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); },
        Durability::SyncLater);
}

void HostPackageWriter::writeRelative(const std::string& relativePath, ByteView bytes) {
    if (needsFolderWalk(packagePath_, relativePath)) {
        writeByFolderWalk(packagePath_, relativePath, [&](const auto& append) { append(bytes); });
        return;
    }
    writeFileAtomically(
        prepare(relativePath), [&](const auto& append) { append(bytes); }, Durability::SyncLater);
}

void HostPackageWriter::writeStreamed(const std::string& relativePath, const TextProducer& produce) {
    writeFileAtomically(
        prepare(relativePath),
        [&](const auto& append) {
            produce([&](std::string_view piece) {
                append(ByteView(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
            });
        },
        Durability::SyncLater);
}

std::string HostPackageWriter::writeRelative(const std::string& relativePath, const SourceEntry& entry) {
    if (!hasReadableContent(entry)) throw SourceReadError(kNoReadableFileBytes);
    if (needsFolderWalk(packagePath_, relativePath)) {
        return writeByFolderWalk(
            packagePath_, relativePath, [&](const auto& append) { streamEntryContent(entry, append); },
            [&](const std::string& written) {
                if (!entry.scanned.sha256 || *entry.scanned.sha256 == written) return;
                const std::string source = entrySha256(entry);
                if (source != *entry.scanned.sha256) {
                    throw SourceReadError(copyMismatchText(kSourceChanged, source, *entry.scanned.sha256));
                }
                throw FileSystemError(copyMismatchText(kCopyMismatch, written, *entry.scanned.sha256));
            });
    }
    const fs::path target = prepare(relativePath);
    if (entry.file && !entry.extents && entry.scanned.sha256) {
        if (auto staged = takeStaged(*entry.file, target, *entry.scanned.sha256)) {
            staged->file.commit(target);  // a copy named early is there already
            return staged->sha256;
        }
    }
    // The copy is read back and hashed before it takes its name: one hash per
    // copy proves it holds the scanned bytes. Only when it does not is the
    // source read again, to say which side changed.
    std::string written;
    writeFileAtomically(
        target, [&](const auto& append) { streamEntryContent(entry, append); }, Durability::SyncLater,
        [&](const fs::path& temporary) {
            written = fileSha256(temporary);
            if (!entry.scanned.sha256 || *entry.scanned.sha256 == written) return;
            const std::string source = entrySha256(entry);
            if (source != *entry.scanned.sha256) {
                throw SourceReadError(copyMismatchText(kSourceChanged, source, *entry.scanned.sha256));
            }
            throw FileSystemError(copyMismatchText(kCopyMismatch, written, *entry.scanned.sha256));
        });
    return written;
}

std::string HostPackageWriter::writtenSha256(const std::string& relativePath) {
    if (needsFolderWalk(packagePath_, relativePath)) {
        const auto segments = splitPackagePath(relativePath);
        const FolderHandle folder = openParentFolder(packagePath_, segments, false);
        const FolderHandle file(::openat(folder.fd(), segments.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.fd() < 0) throwErrno(errno);
        return hashOpenFile(file.fd());
    }
    return fileSha256(targetOf(relativePath));
}

void HostPackageWriter::removeRelative(const std::string& relativePath) {
    if (needsFolderWalk(packagePath_, relativePath)) {
        const auto segments = splitPackagePath(relativePath);
        try {
            const FolderHandle folder = openParentFolder(packagePath_, segments, false);
            if (::unlinkat(folder.fd(), segments.back().c_str(), 0) != 0 && errno != ENOENT) throwErrno(errno);
        } catch (const FileSystemError&) {
            if (errno != ENOENT) throw;
        }
        return;
    }
    const fs::path target = targetOf(relativePath);
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) throw FileSystemError(systemErrorText(errno));
}

void HostPackageWriter::makeDurable() {
    syncFileSystem(packagePath_);
}

class HostPackageWriter::StagingTap : public ContentTap {
public:
    StagingTap(HostPackageWriter& writer, std::string relativePath, fs::path source)
        : writer_(writer), relativePath_(std::move(relativePath)), source_(std::move(source)) {}

    // Each chunk is read back as soon as it is written and compared with the
    // bytes the scan hashes: a copy that passes holds exactly the scanned
    // bytes, so the scan's hash is the copy's, with no second hash to compute.
    void update(ByteView chunk) override {
        if (failed_) return;
        try {
            open();
            if (!file_->appendAndReadBack(chunk)) {
                drop();
                return;
            }
            writer_.bytesStaged_.fetch_add(chunk.size(), std::memory_order_relaxed);
        } catch (const std::exception&) {
            drop();
        }
    }

    void finish(const ScannedFile& scanned) override {
        if (failed_ || !scanned.sha256) return;
        try {
            open();
            file_->finishWriting(Durability::SyncLaterInBatches);
            StagedCopy copy{std::move(*file_), *scanned.sha256, relativePath_};
            if (writer_.nameEarly_) writer_.giveName(copy);
            const std::lock_guard lock(writer_.stagedMutex_);
            writer_.keepStaged(source_.native(), std::move(copy));
        } catch (const std::exception&) {
            // Left to the copy step, which tries again and names the failure.
        }
        file_.reset();
    }

private:
    void drop() {
        failed_ = true;
        file_.reset();
    }

    void open() {
        if (!file_) file_.emplace(writer_.prepare(relativePath_).parent_path());
    }

    HostPackageWriter& writer_;
    std::string relativePath_;
    fs::path source_;
    std::optional<TemporaryFile> file_;
    bool failed_ = false;
};

std::unique_ptr<ContentTap> HostPackageWriter::stageCopy(const std::string& relativePath, const fs::path& source) {
    return std::make_unique<StagingTap>(*this, relativePath, source);
}

bool HostPackageWriter::hasStagedCopies() {
    const std::lock_guard lock(stagedMutex_);
    return !staged_.empty();
}

void HostPackageWriter::nameStagedCopiesEarly() {
    nameEarly_ = true;
    // Taken out while they are renamed: the scan's threads add their copies
    // meanwhile and do not wait for these renames.
    std::vector<std::pair<std::string, StagedCopy>> waiting;
    {
        const std::lock_guard lock(stagedMutex_);
        for (auto& [source, copy] : staged_) waiting.emplace_back(source, std::move(copy));
        staged_.clear();
    }
    for (auto& [source, copy] : waiting) giveName(copy);
    const std::lock_guard lock(stagedMutex_);
    for (auto& [source, copy] : waiting) {
        // Staged again meanwhile: the newer copy stays.
        if (const auto found = staged_.find(source); found != staged_.end()) {
            dropOlder(copy, found->second);
            continue;
        }
        staged_.emplace(source, std::move(copy));
    }
}

void HostPackageWriter::giveName(StagedCopy& copy) {
    try {
        copy.file.moveTo(prepare(copy.relativePath));
    } catch (const std::exception&) {
        // Keeps its temporary name; the back-up names it, or reports why not.
    }
}

void HostPackageWriter::keepStaged(const std::string& source, StagedCopy copy) {
    // A file staged twice keeps its last copy.
    if (const auto found = staged_.find(source); found != staged_.end()) {
        dropOlder(found->second, copy);
        staged_.erase(found);
    }
    staged_.emplace(source, std::move(copy));
}

void HostPackageWriter::dropOlder(StagedCopy& older, const StagedCopy& newer) {
    // The older copy goes with its file, unless the newer one took over its
    // name: that file is the newer's now, and only the newer's drop removes it.
    if (older.file.path() == newer.file.path()) older.file.commit(older.file.path());
}

std::optional<HostPackageWriter::StagedCopy> HostPackageWriter::takeStaged(const fs::path& source,
                                                                           const fs::path& target,
                                                                           const std::string& sha256) {
    const std::lock_guard lock(stagedMutex_);
    const auto found = staged_.find(source.native());
    if (found == staged_.end()) return std::nullopt;
    std::optional<StagedCopy> staged(std::move(found->second));
    staged_.erase(found);
    const auto folderOf = [](std::string_view path) { return path.substr(0, path.rfind('/') + 1); };
    if (staged->sha256 != sha256 || folderOf(staged->file.path()) != folderOf(target.native())) {
        return std::nullopt;  // not this entry's copy: dropped, wherever its file lies
    }
    return staged;
}

}  // namespace halvorn::host
