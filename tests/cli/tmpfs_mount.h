#pragma once
// A small tmpfs mounted on a folder for the length of a test, so faults of a
// real file system (a full disk, a read-only mount) happen for real. Mounting
// needs root (as in CI); elsewhere the test is skipped, never passed.

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace halvorn::test_support {

inline constexpr const char* kNeedsRoot = "skipped: needs root to mount a file system";

class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        const std::string options = "size=" + size;
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::filesystem::path& path() const { return folder_; }

    bool remountReadOnly() { return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    [[nodiscard]] std::uint64_t blockSize() const {
        struct statvfs info {};
        ::statvfs(folder_.c_str(), &info);
        return info.f_frsize;
    }
    [[nodiscard]] std::uint64_t freeBlocks() const {
        struct statvfs info {};
        ::statvfs(folder_.c_str(), &info);
        return info.f_bavail;
    }

    // Fills the file system with a file outside any package until exactly
    // `blocks` blocks stay free.
    void leaveFree(std::uint64_t blocks) const {
        const std::uint64_t free = freeBlocks();
        if (free <= blocks) return;
        std::ofstream out(folder_ / "ballast", std::ios::binary);
        const std::string block(blockSize(), '\0');
        for (std::uint64_t i = 0; i < free - blocks; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

}  // namespace halvorn::test_support
