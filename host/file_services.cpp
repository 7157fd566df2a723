/*
 * Puts content into a temporary sibling first and gives it its final name last. A write runs
 * through writeFileAtomically: parent folders are made, a TemporaryFile is created beside the
 * target, the producer appends to it, finishWriting closes it, an optional check looks at it, and
 * commit renames it. Text, binary and copying writes are thin callers of that one path. With the
 * two later durabilities the caller still has to run syncFileSystem; BackgroundWriteBack can flush
 * meanwhile from its own thread, sharing two flags with its owner under one mutex.
 */
#include "host/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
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
    // Must come before the close, which gives up the descriptor. If it throws, fd_ is still set
    // and the destructor closes and removes the file.
    if (durability == Durability::SyncEachFile && ::fsync(fd_) != 0) throwErrno(errno);
#if defined(__linux__)
    // Starts the disk write now, so the one sync at the end finds little left
    // to do; only a hint: that sync reports any write that failed.
    if (durability == Durability::SyncLater) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    // Ownership moves out of fd_ before closing, so a failed close is not repeated by the
    // destructor. No append is possible after this.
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
    // An empty path or one ending in a slash names no file, and is refused before any folder is
    // created.
    if (path.filename().empty()) throwErrno(EISDIR);
    createParentFolders(path);
    // The temporary file has to share the target's folder, since rename cannot cross file systems;
    // "." stands in for the empty parent of a bare name.
    TemporaryFile file(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    produce([&](ByteView chunk) { file.append(chunk); });
    // Closed before the check and the rename, so errors reported late by the close stop the file
    // from replacing the target.
    file.finishWriting(durability);
    if (check) check(file.path());
    file.commit(path);
    return file.size();
}

BackgroundWriteBack::BackgroundWriteBack(const fs::path& folder, std::function<std::uint64_t()> written,
                                         std::uint64_t batch) {
#if defined(__linux__)
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    // Without a descriptor no thread starts; the destructor allows for that through joinable.
    if (fd < 0) return;
    thread_ = std::thread([this, fd, written = std::move(written), batch] {
        FileDescriptor handle(fd);
        std::uint64_t flushedFrom = 0;  // the count when the last flush began
        // The writers are not asked to call in: a look at the count every
        // few milliseconds costs nothing beside a flush.
        constexpr auto kLook = std::chrono::milliseconds(10);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait_for(lock, kLook, [this] { return stopping_ || flushNow_; });
            if (stopping_) break;
            const std::uint64_t now = written ? written() : 0;
            // A missing counter reads as 0, so with a nonzero batch only flushNow triggers a
            // flush.
            if (!flushNow_ && now - flushedFrom < batch) continue;
            flushNow_ = false;
            // Bytes written during a flush count towards the next one: if it began at 300 MiB with
            // a 256 MiB batch, the next is due at 556 MiB.
            flushedFrom = now;
            // Released during the slow flush so flushNow and the destructor can set their flags. A
            // request made meanwhile survives, as flushNow_ was cleared earlier.
            lock.unlock();
            ::syncfs(handle.get());
            lock.lock();
        }
    });
#else
    (void)folder;
    (void)written;
    (void)batch;
#endif
}

// Returns without waiting for the flush; several calls before the thread wakes merge into one.
void BackgroundWriteBack::flushNow() {
    {
        const std::lock_guard lock(mutex_);
        flushNow_ = true;
    }
    wake_.notify_all();
}

// Waits for a flush in progress, but drops one only requested, because the loop tests stopping_
// first. The join keeps the thread from using members that are gone.
BackgroundWriteBack::~BackgroundWriteBack() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void syncFileSystem(const fs::path& path) {
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (folder.get() < 0) throwErrno(errno);
#if defined(__linux__)
    if (::syncfs(folder.get()) != 0) throwErrno(errno);
#elif defined(__APPLE__)
    ::sync();
    if (::fcntl(folder.get(), F_FULLFSYNC) != 0 && ::fsync(folder.get()) != 0) throwErrno(errno);
#else
    ::sync();
    if (::fsync(folder.get()) != 0) throwErrno(errno);
#endif
    if (const int closeError = folder.close(); closeError != 0) throwErrno(closeError);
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
