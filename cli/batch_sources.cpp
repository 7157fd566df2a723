/*
 * Builds the disk list of a batch in three passes over shared BatchDisk records. findBatchDisks
 * turns the arguments into paths, describeBatchDisk reads each one for its hash, size and file
 * system, and nameBatchDisks hands out unique names. The description must come before the naming,
 * because diskNameStem prefers the volume label that only describeBatchDisk fills in. A disk that
 * cannot be read stays in the list with its problem text set.
 */
#include "cli/batch_sources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/common/sha256.h"
#include "core/image/fat_volume.h"
#include "core/intake/image_contents.h"
#include "core/package/package_naming.h"
#include "host/file_services.h"
#include "host/package_folders.h"

namespace halvorn::cli {

namespace fs = std::filesystem;

namespace {

// The cast through unsigned char matters: std::tolower is undefined for negative values, which
// plain char can give for bytes above 127.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Streams the file in chunks, so memory use does not grow with its length. The size is counted
// from the bytes hashed and therefore belongs to the same read as the digest.
std::string hashFile(const fs::path& path, std::uint64_t& size) {
    Sha256 digest;
    size = 0;
    host::readFileStreamed(path, [&](ByteView chunk) {
        digest.update(chunk);
        size += chunk.size();
    });
    return digest.finishHex();
}

// Files below a folder in path order; package folders a batch wrote are no part of a disk.
std::vector<fs::path> filesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Recursion has to be switched off while the iterator still stands on this folder; after
        // the increment it would already have entered it.
        if (it->is_directory(error) && it->path().filename() == host::kBackupsFolderName) {
            it.disable_recursion_pending();
            continue;
        }
        // is_regular_file follows links, so the separate link test is what keeps linked files out.
        if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
    }
    // Directory iteration has no fixed order. Sorting makes the folder fingerprint and the
    // numbering of equal names repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Looks at the last ending only, dot included: "A.IMG" gives ".img" and matches. It filters files
// found inside folders; a file named directly as an argument is taken whatever its ending.
bool isDiskImageName(const fs::path& path) {
    static const std::set<std::string> endings = {".img", ".ima", ".dsk", ".hfe", ".scp", ".bin", ".raw"};
    return endings.count(lowered(path.extension().string())) != 0;
}

std::vector<BatchDisk> findBatchDisks(const std::vector<std::string>& arguments) {
    std::vector<BatchDisk> disks;
    for (const auto& argument : arguments) {
        std::error_code error;
        // Absolute, so nothing a thread does to the working directory changes what is read.
        const fs::path path = fs::absolute(argument, error);
        // False for a missing path as well, so that one goes on as a file and fails later, in
        // describeBatchDisk.
        if (!fs::is_directory(path, error)) {
            disks.push_back({path, argument, false});
            continue;
        }
        std::vector<fs::path> images;
        for (const auto& file : filesBelow(path)) {
            if (isDiskImageName(file)) images.push_back(file);
        }
        if (images.empty()) {
            disks.push_back({path, argument, true});
            continue;
        }
        for (const auto& image : images) {
            // Rebuilds the path in the user's own terms: argument "disks" with an image at a/b.img
            // below it is shown as "disks/a/b.img", while path stays absolute.
            disks.push_back({image, (fs::path(argument) / fs::relative(image, path, error)).string(), false});
        }
    }
    return disks;
}

void describeBatchDisk(BatchDisk& disk) {
    try {
        if (disk.folder) {
            // A folder has no bytes of its own: its fingerprint is that of its files and their places.
            Sha256 digest;
            for (const auto& file : filesBelow(disk.path)) {
                std::uint64_t size = 0;
                const std::string hash = hashFile(file, size);
                disk.size += size;
                // The zero byte cannot occur in a path, so path and hash cannot run into each
                // other. generic_string uses forward slashes on every platform, and because the
                // path is hashed too, renaming or moving a file changes the fingerprint.
                const std::string line = fs::relative(file, disk.path).generic_string() + '\0' + hash + "\n";
                digest.update(ByteView(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
            }
            disk.sha256 = digest.finishHex();
            disk.format = "folder";
            return;
        }
        std::error_code error;
        const auto size = fs::file_size(disk.path, error);
        // Thrown to reach the handler below, which turns it into disk.problem.
        if (error) throw std::runtime_error(error.message());
        // Larger files are hashed as a stream and never held in memory, so they get no file
        // system, label or geometry.
        if (size > kMaxFileSystemImageBytes) {
            disk.sha256 = hashFile(disk.path, disk.size);
            disk.format = "image";
            return;
        }
        Bytes bytes;
        bytes.reserve(size);
        host::readFileStreamed(disk.path,
                               [&](ByteView chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
        disk.size = bytes.size();
        disk.sha256 = sha256Hex(bytes);
        const FatReadResult read = readFatVolume(bytes);
        if (!read.volume) {
            disk.format = "image";
            return;
        }
        const FatVolume& volume = *read.volume;
        disk.format = volume.fatType;
        if (volume.label) {
            std::string label = *volume.label;
            while (!label.empty() && label.back() == ' ') label.pop_back();
            // "NO NAME" is what FAT volumes conventionally carry when unlabelled; taking it as a
            // label would hide the file name in diskNameStem.
            if (!label.empty() && label != "NO NAME") disk.label = label;
        }
        const FatGeometry& g = volume.geometry;
        if (g.heads > 0 && g.sectorsPerTrack > 0) {
            // Cylinders come from whole-number division: 1440 sectors with 2 heads and 9 sectors
            // per track give 1440 / 18 = 80, so "80x2x9x512" with 512-byte sectors.
            disk.geometry = std::to_string(g.totalSectors / (g.heads * g.sectorsPerTrack)) + "x" +
                            std::to_string(g.heads) + "x" + std::to_string(g.sectorsPerTrack) + "x" +
                            std::to_string(g.bytesPerSector);
        }
    } catch (const std::exception& error) {
        disk.problem = error.what();
    }
}

std::string diskNameStem(const BatchDisk& disk) {
    std::string stem =
        disk.label ? *disk.label : (disk.folder ? disk.path.filename().string() : disk.path.stem().string());
    // A folder path ending in a separator has an empty filename; its parent path is the same
    // folder without the separator.
    if (disk.folder && stem.empty()) stem = disk.path.parent_path().filename().string();
    std::string safe = sanitizePathSegment(stem);
    // Blanks and dots make names a shell and the package's time part stumble over.
    std::replace_if(
        safe.begin(), safe.end(), [](char c) { return c == ' ' || c == '.'; }, '_');
    return safe.empty() ? std::string("Disk") : safe;
}

void nameBatchDisks(std::vector<BatchDisk>& disks) {
    std::set<std::string> taken;
    for (auto& disk : disks) {
        const std::string stem = diskNameStem(disk);
        std::string name = stem;
        // Candidates are checked against full names already given, not only stems: "Disk", "disk",
        // "DISK_2" become "Disk", "disk_2", "DISK_2_2".
        for (int n = 2; taken.count(lowered(name)) != 0; ++n) name = stem + "_" + std::to_string(n);
        taken.insert(lowered(name));
        disk.name = name;
    }
}

}  // namespace halvorn::cli
