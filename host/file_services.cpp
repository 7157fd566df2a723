#include "host/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "host/host_error.h"

namespace halvorn::host {

namespace fs = std::filesystem;

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    // Closes and reports the close's own failure (NFS and full disks report late).
    int close() {
        if (fd_ < 0) return 0;
        const int result = ::close(fd_);
        // Cleared even when the close failed, so the destructor cannot close a number the system
        // may have given to another file by then.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

[[noreturn]] void throwErrno(int errorNumber) {
    throw FileSystemError(systemErrorText(errorNumber));
}

void writeAll(int fd, ByteView bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal arrived before any byte was taken, so the same range is tried again.
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        // A write may take fewer bytes than offered: with 10 left and 4 taken, the next round
        // offers the remaining 6.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// A short fixed-length name, so a target name near the file system's limit
// still leaves room for its temporary sibling.
std::string temporaryName() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = ".halvorn-";
    std::uint64_t value = generator();
    // Takes the lowest hex digit first: a value ending in 2f adds 'f', then '2'. With prefix and
    // suffix the name has 25 characters.
    for (int i = 0; i < 12; ++i, value >>= 4) name += kDigits[value & 0xF];
    return name + ".tmp";
}

void createParentFolders(const fs::path& path) {
    const fs::path parent = path.parent_path();
    // A bare name such as "a.txt" has no parent, and there is nothing to create.
    if (parent.empty()) return;
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) throw FileSystemError(error.message());
}

}  // namespace

void createFolder(const fs::path& path, bool acceptLinkedFolder) {
    if (::mkdir(path.c_str(), 0777) == 0) return;
    // Saved at once, because the stat below may overwrite errno and the caller should hear why
    // mkdir failed.
    const int error = errno;
    struct stat info {};
    // lstat describes the link itself, so a link to a folder fails the S_ISDIR test and ends in
    // EEXIST; stat follows it and passes.
    const int found = acceptLinkedFolder ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (error == EEXIST && found == 0 && S_ISDIR(info.st_mode)) return;
    throwErrno(error);
}

std::string systemErrorText(int errorNumber) {
    return std::generic_category().message(errorNumber);
}

EnvironmentLookup processEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

fs::path defaultOutputFolder(const EnvironmentLookup& environment) {
    std::optional<std::string> home = environment("HOME");
    if (!home) home = environment("USERPROFILE");
    if (!home) throw HostCommandError(kNoHomeDirectory);
    return fs::path(*home) / "Documents" / "Halvorn" / "Exports";
}

TemporaryFile::TemporaryFile(const fs::path& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = (folder / temporaryName()).native();
        // O_EXCL makes the open fail on a name already taken instead of sharing that file. Read
        // access is needed by appendAndReadBack. The folder must already exist.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        // Only a name clash is worth another name; other errors would meet every attempt alike.
        if (errno != EEXIST) throwErrno(errno);
    }
    throwErrno(EEXIST);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(other.fd_),
      size_(other.size_),
      startedWriteBack_(other.startedWriteBack_),
      committed_(other.committed_) {
    // The moved-from object must neither close the descriptor nor unlink the file, and these two
    // values switch off both steps of its destructor.
    other.fd_ = -1;
    other.committed_ = true;
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
}

void TemporaryFile::append(ByteView bytes) {
    writeAll(fd_, bytes);
    size_ += bytes.size();
#if defined(__linux__)
    // A large file (a report, a big source file) goes to the disk while it is
    // still being written, not all at once when it is done. A hint only.
    constexpr std::uint64_t kWriteBackStep = 8 << 20;
    // Counts from the end of the last started range. With 3 MiB appends the sizes 3 and 6 wait, 9
    // starts the range 0 to 9, and the next start comes at 18.
    if (size_ - startedWriteBack_ >= kWriteBackStep) {
        ::sync_file_range(fd_, static_cast<off_t>(startedWriteBack_), static_cast<off_t>(size_ - startedWriteBack_),
                          SYNC_FILE_RANGE_WRITE);
        startedWriteBack_ = size_;
    }
#endif
}

bool TemporaryFile::appendAndReadBack(ByteView bytes) {
    // Taken before append moves size_, so it marks where these bytes begin in the file.
    const std::uint64_t start = size_;
    append(bytes);
    // Compared piece by piece through one small buffer per thread.
    constexpr std::size_t kPiece = 256 << 10;
    static thread_local std::vector<std::uint8_t> readBack;
    readBack.resize(std::min(kPiece, bytes.size()));
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t want = std::min(readBack.size(), bytes.size() - done);
        // pread uses its own offset and leaves the file position at the end, so a later append
        // still continues there. For 600 KiB the full pieces are 256, 256 and 88 KiB.
        const ssize_t got = ::pread(fd_, readBack.data(), want, static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwErrno(errno);
        // Zero bytes means the file ended before all of `bytes` was found, which counts as a
        // mismatch. Empty input never enters the loop and gives true.
        if (got == 0 || std::memcmp(readBack.data(), bytes.data() + done, static_cast<std::size_t>(got)) != 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void TemporaryFile::finishWriting(Durability durability) {
    if (durability == Durability::SyncEachFile) {
        if (const int error = systemSync(fd_, SyncKind::FileData, path_); error != 0) throwErrno(error);
    }
#if defined(__linux__)
    // Starts the disk write of what is left now, so the writer's sync at the
    // end finds little to do; only a hint: that sync reports any write that failed.
    if (durability == Durability::SyncLater && size_ > startedWriteBack_) {
        ::sync_file_range(fd_, static_cast<off_t>(startedWriteBack_), 0, SYNC_FILE_RANGE_WRITE);
    }
#endif
    FileDescriptor file(fd_);
    fd_ = -1;
    if (const int closeError = file.close(); closeError != 0) throwErrno(closeError);
}

void TemporaryFile::moveTo(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) throwErrno(errno);
    // Changed only after the rename succeeded, so the destructor unlinks the name the file really
    // has.
    path_ = target.native();
}

void TemporaryFile::commit(const fs::path& target) {
    if (path_ != target.native()) moveTo(target);
    committed_ = true;
}

std::uint64_t writeFileAtomically(const fs::path& path, const ContentProducer& produce, Durability durability,
                                  const ContentCheck& check) {
    if (path.filename().empty()) throwErrno(EISDIR);
    createParentFolders(path);
    TemporaryFile file(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    produce([&](ByteView chunk) { file.append(chunk); });
    file.finishWriting(durability);
    if (check) check(file.path());
    file.commit(path);
    // The new name is an entry of the folder: durable only once the folder is.
    if (durability == Durability::SyncEachFile)
        syncFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    return file.size();
}

int systemSync(int fd, SyncKind kind, const std::string& /*path*/) {
#if defined(__APPLE__)
    // fsync on macOS leaves the data in the drive's cache; F_FULLFSYNC does
    // not, and is refused only by file systems that cannot do it.
    (void)kind;
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
    return ::fsync(fd) == 0 ? 0 : errno;
#else
    const int result = kind == SyncKind::FileData ? ::fdatasync(fd) : ::fsync(fd);
    return result == 0 ? 0 : errno;
#endif
}

namespace {

// Opens `path` read-only (a sync needs no more) and syncs it; 0 or the errno.
int openAndSync(const std::string& path, SyncKind kind, const SyncFunction& sync) {
    const int flags = O_RDONLY | O_CLOEXEC | (kind == SyncKind::Folder ? O_DIRECTORY : O_NOFOLLOW);
    FileDescriptor file(::open(path.c_str(), flags));
    if (file.get() < 0) return errno;
    const int error = sync(file.get(), kind, path);
    const int closeError = file.close();
    return error != 0 ? error : closeError;
}

// Syncs each of `paths`, `workers` at a time: a sync mostly waits for the
// disk, and the file system gathers syncs that wait together into one journal
// commit. Answers the paths that failed with their errno.
std::vector<std::pair<std::string, int>> syncEach(const std::vector<std::string>& paths, SyncKind kind,
                                                  const SyncFunction& sync, unsigned workers) {
    std::vector<int> errors(paths.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) errors[i] = openAndSync(paths[i], kind, sync);
    };
    const std::size_t threads = std::min<std::size_t>(std::max(workers, 1u), paths.size());
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (auto& helper : helpers) helper.join();
    std::vector<std::pair<std::string, int>> failed;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (errors[i] != 0) failed.emplace_back(paths[i], errors[i]);
    }
    return failed;
}

}  // namespace

UnsyncedWrites::UnsyncedWrites(SyncFunction sync) : sync_(std::move(sync)) {
    using Plain = int (*)(int, SyncKind, const std::string&);
    const Plain* plain = sync_.target<Plain>();
    systemSync_ = plain != nullptr && *plain == &systemSync;
}

namespace {

// The bytes the kernel holds written but not yet sent to any disk, for every
// program; nothing when it cannot tell.
std::optional<std::uint64_t> othersPendingBytes() {
#if defined(__linux__)
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        if (line.rfind("Dirty:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        std::uint64_t kilobytes = 0;
        if (fields >> kilobytes) return kilobytes * 1024;
    }
#endif
    return std::nullopt;
}

}  // namespace

bool UnsyncedWrites::syncWholeFileSystems(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
#if defined(__linux__)
    // Worth it only for many files; a few are synced one by one at once.
    if (!systemSync_ || files.size() + folders.size() < 64 || folders.empty()) return false;
    const auto pending = othersPendingBytes();
    if (!pending || *pending > kOthersPendingAtMost) return false;
    // One sync per file system the folders lie on (the files lie in those folders).
    std::vector<dev_t> synced;
    for (const std::string& folder : folders) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) return false;
        if (std::find(synced.begin(), synced.end(), info.st_dev) != synced.end()) continue;
        FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) return false;
        // syncfs reports a write-back failure of anything on that file system
        // since the last one: that failure is ours to report, not to retry
        // by files whose new descriptors would no longer see it.
        if (::syncfs(fd.get()) != 0) throwErrno(errno);
        synced.push_back(info.st_dev);
    }
    return true;
#else
    (void)files;
    (void)folders;
    return false;
#endif
}

void UnsyncedWrites::addFile(const std::string& path) {
    const std::lock_guard lock(mutex_);
    files_.insert(path);
}

void UnsyncedWrites::forgetFile(const std::string& path) {
    const std::lock_guard lock(mutex_);
    files_.erase(path);
}

void UnsyncedWrites::addFolder(const std::string& path) {
    const std::lock_guard lock(mutex_);
    folders_.insert(path);
}

void UnsyncedWrites::syncAll(unsigned workers) {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    {
        const std::lock_guard lock(mutex_);
        files.assign(files_.begin(), files_.end());
        folders.assign(folders_.begin(), folders_.end());
        files_.clear();
        folders_.clear();
    }
    try {
        if (syncWholeFileSystems(files, folders)) return;
    } catch (...) {
        const std::lock_guard lock(mutex_);
        files_.insert(files.begin(), files.end());
        folders_.insert(folders.begin(), folders.end());
        throw;
    }
    // Data first: a name made durable before its content could show an empty file.
    auto failed = syncEach(files, SyncKind::FileData, sync_, workers);
    auto failedFolders = syncEach(folders, SyncKind::Folder, sync_, workers);
    if (failed.empty() && failedFolders.empty()) return;
    {
        // Kept for a later call, which tries them again.
        const std::lock_guard lock(mutex_);
        for (const auto& entry : failed) files_.insert(entry.first);
        for (const auto& entry : failedFolders) folders_.insert(entry.first);
    }
    throwErrno(!failed.empty() ? failed.front().second : failedFolders.front().second);
}

void syncFolder(const fs::path& path, const SyncFunction& sync) {
    if (const int error = openAndSync(path.native(), SyncKind::Folder, sync); error != 0) throwErrno(error);
}

void writeTextFile(const fs::path& path, const std::string& contents) {
    writeFileAtomically(path, [&](const auto& append) {
        append(ByteView(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    });
}

void writeBinaryFile(const fs::path& path, ByteView bytes) {
    writeFileAtomically(path, [&](const auto& append) { append(bytes); });
}

void readFileStreamed(const fs::path& path, const std::function<void(ByteView)>& sink) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throwErrno(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throwErrno(errno);
    // Opening a folder read-only succeeds, so it is turned away here before reading.
    if (S_ISDIR(info.st_mode)) throwErrno(EISDIR);
    ReadBuffer buffer(info.st_size, 1 << 20);
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        // The end is a read of zero bytes, not the size from fstat. An empty file never calls the
        // sink.
        if (got == 0) break;
        // The view is valid only during this call, since the next read reuses the buffer.
        sink(ByteView(buffer.data(), static_cast<std::size_t>(got)));
    }
}

std::uint64_t copyFileToPackage(const fs::path& sourcePath, const fs::path& destinationPath, Durability durability) {
    // Open the source before anything is created at the destination, so an
    // unreadable source leaves no trace there.
    FileDescriptor probe(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (probe.get() < 0) throwErrno(errno);
    probe.close();
    return writeFileAtomically(
        destinationPath, [&](const auto& append) { readFileStreamed(sourcePath, append); }, durability);
}

}  // namespace halvorn::host
