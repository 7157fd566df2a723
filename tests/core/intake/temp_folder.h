#pragma once
// A temporary folder that removes itself, for tests that need real files.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/common/bytes.h"

namespace halvorn::test_support {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvorn-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file below the folder, creating its parents; returns its path.
    std::filesystem::path write(const std::string& relative, const Bytes& content) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return file;
    }
    std::filesystem::path write(const std::string& relative, std::string_view text) const {
        return write(relative, bytesOf(text));
    }

private:
    std::filesystem::path path_;
};

// Sets a file's modification time to the given milliseconds since the epoch.
inline void setModifiedMillis(const std::filesystem::path& file, std::int64_t millis) {
    const auto system = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(millis));
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(system));
}

}  // namespace halvorn::test_support
