// Fuzzes the files inside a disk image as a source: the image (the input, as a
// file on disk) read through its FAT file system into entries, each entry read
// again through its extents, and a back-up of them all into a package held in
// memory. Checks what a back-up of a damaged floppy rests on: the entries are
// exactly the files the FAT reader found (whatever their names), each reads back as
// the bytes of its extents with the digest and size its record states, the
// damage the reader saw stays on the record, and the back-up copies every
// entry (counting the damaged ones) and the image whole, each under a package path that stays inside the
// package.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/sha256.h"
#include "core/intake/image_contents.h"
#include "core/intake/source_entry.h"
#include "core/intake/source_paths.h"
#include "core/package/export_records.h"
#include "core/package/memory_package_writer.h"
#include "core/package/package_naming.h"

namespace {

namespace fs = std::filesystem;

// One image file per process, in a folder of its own, so the entries' paths
// ("DISK.IMG/...") do not depend on a random name.
const fs::path& imagePath() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "halvorn-fuzz-image-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        static const std::string folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        });
        return fs::path(pattern) / "DISK.IMG";
    }();
    return path;
}

void writeImage(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(imagePath().c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    if (std::fclose(file) != 0) std::abort();
}

halvorn::Bytes extentBytes(const std::uint8_t* data, std::size_t size, const halvorn::FatFile& file) {
    halvorn::Bytes bytes;
    for (const auto& extent : file.extents) {
        if (extent.offset > size || extent.length > size - extent.offset) __builtin_trap();
        bytes.insert(bytes.end(), data + extent.offset, data + extent.offset + extent.length);
    }
    return bytes;
}

bool sameExtents(const std::vector<halvorn::ByteRange>& a, const std::vector<halvorn::ByteRange>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.offset == y.offset && x.length == y.length; });
}

bool staysInside(const std::string& relativePath) {
    const auto segments = halvorn::splitPackagePath(relativePath);
    if (segments.empty()) return false;
    for (const auto& segment : segments) {
        if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos ||
            segment.find('\\') != std::string::npos || segment.find('\0') != std::string::npos)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeImage(data, size);
    // The input's length picks the options, so its bytes stay the image.
    halvorn::ReadOptions options;
    options.recursive = size % 2 == 0;
    options.workers = 1 + static_cast<unsigned>(size / 2 % 2);
    const halvorn::ImageContentsResult result = halvorn::readImageContentsSource(imagePath(), options);
    const halvorn::FatReadResult direct = halvorn::readFatVolume(halvorn::ByteView(data, size));
    if (!direct.volume) {
        if (result.noFileSystemReason != direct.reason || result.image || result.volume ||
            !result.source.entries.empty())
            __builtin_trap();
        return 0;
    }
    if (!result.noFileSystemReason.empty() || !result.image || !result.volume) __builtin_trap();
    if (result.image->scanned.sha256 != halvorn::sha256Hex(halvorn::ByteView(data, size))) __builtin_trap();

    // The files an entry must come from, by path; two files may share a path.
    std::multimap<std::string, const halvorn::FatFile*> expected;
    for (const auto& file : direct.volume->files) {
        const std::string path = "DISK.IMG/" + file.path;
        if (!options.recursive && !halvorn::isTopLevelPath(path)) continue;
        expected.emplace(path, &file);
    }
    const auto& entries = result.source.entries;
    if (entries.size() != expected.size() || result.source.files.size() != entries.size()) __builtin_trap();

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const halvorn::SourceEntry& entry = entries[i];
        if (halvorn::toJson(entry.scanned) != halvorn::toJson(result.source.files[i])) __builtin_trap();
        if (!entry.extents || entry.bytes || entry.file != fs::absolute(imagePath())) __builtin_trap();
        const halvorn::Bytes content = halvorn::readEntryContent(entry);
        bool matched = false;
        const auto [from, to] = expected.equal_range(entry.scanned.path);
        for (auto it = from; it != to && !matched; ++it) {
            const halvorn::FatFile& file = *it->second;
            matched = sameExtents(*entry.extents, file.extents) && entry.scanned.damage == file.damage &&
                      entry.scanned.size == static_cast<std::int64_t>(file.readableSize) &&
                      entry.scanned.declaredSize ==
                          (file.damage ? std::optional<std::int64_t>(file.declaredSize) : std::nullopt) &&
                      content == extentBytes(data, size, file);
            if (matched) expected.erase(it);
        }
        if (!matched) __builtin_trap();
        const std::string digest = halvorn::sha256Hex(content);
        if (entry.scanned.sha256 != digest || halvorn::entrySha256(entry) != digest) __builtin_trap();
    }

    halvorn::MemoryPackageWriter writer;
    halvorn::ExportRequest request;
    request.action = halvorn::kActionBackup;
    request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
    request.sourceFiles = entries;
    request.containingImage = result.image;
    request.mode = halvorn::kModeFile;
    request.writer = &writer;
    request.workers = options.workers;
    const halvorn::ExportResult backup = halvorn::runExportAction(request);
    // A file the FAT reader could read only in part is copied as read, and
    // the package counts it damaged: never whole, never missing.
    const auto damaged = std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.scanned.damage; });
    if (backup.failedFiles != 0 || backup.copiedFiles != static_cast<std::int64_t>(entries.size()) + 1 ||
        backup.damagedFiles != damaged || !backup.missingFiles.empty())
        __builtin_trap();
    std::multiset<halvorn::Bytes> copies;
    for (const auto& [path, bytes] : writer.files) {
        if (!staysInside(path)) __builtin_trap();
        if (path.rfind("original_files/", 0) == 0) copies.insert(bytes);
    }
    if (copies.size() != entries.size() + 1) __builtin_trap();
    for (const auto& entry : entries) {
        const auto it = copies.find(halvorn::readEntryContent(entry));
        if (it == copies.end()) __builtin_trap();
        copies.erase(it);
    }
    if (*copies.begin() != halvorn::Bytes(data, data + size)) __builtin_trap();
    return 0;
}
