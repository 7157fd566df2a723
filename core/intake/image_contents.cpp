#include "core/intake/image_contents.h"

#include <chrono>

#include "core/common/errors.h"
#include "core/common/iso_time.h"
#include "core/intake/file_scan.h"
#include "core/intake/source_entry.h"
#include "core/intake/source_paths.h"

namespace halvorn {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProblemsInNote = 3;

struct LoadedImage {
    fs::path absolute;
    std::string name;
    std::int64_t modifiedMs = 0;
    Bytes bytes;
    std::string tooLarge;  // set instead of bytes for an image beyond kMaxFileSystemImageBytes
};

LoadedImage loadImage(const fs::path& image) {
    std::error_code ec;
    const fs::file_status status = fs::status(image, ec);
    if (ec) throw FileSystemError(ec.message());
    if (!fs::is_regular_file(status)) throw FileSystemError("Not a regular file.");
    LoadedImage loaded;
    loaded.absolute = fs::absolute(image, ec);
    if (ec) throw FileSystemError(ec.message());
    loaded.name = loaded.absolute.filename().string();
    const auto time = fs::last_write_time(loaded.absolute, ec);
    if (ec) throw FileSystemError(ec.message());
    loaded.modifiedMs =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(time)).time_since_epoch().count();
    const auto size = fs::file_size(loaded.absolute, ec);
    if (ec) throw FileSystemError(ec.message());
    if (size > kMaxFileSystemImageBytes) {
        loaded.tooLarge = "No MS-DOS file system: the image holds " + std::to_string(size) +
                          " bytes, more than a floppy disk file system is read from.";
        return loaded;
    }
    SourceEntry whole;
    whole.file = loaded.absolute;
    loaded.bytes = readEntryContent(whole);
    return loaded;
}

std::string imageNote(const FatVolume& volume) {
    std::string note = "Files read from the " + volume.fatType + " file system inside the disk image";
    if (volume.label) note += " (label " + *volume.label + ")";
    note += "; the image is only read, and a back-up keeps it whole beside its files.";
    if (const std::size_t damaged = damagedFileCount(volume); damaged > 0) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string&&.
        note += " ";
        note += std::to_string(damaged);
        note += " damaged file(s) hold only what could be read.";
    }
    if (!volume.problems.empty()) {
        note += " File system problems: ";
        for (std::size_t i = 0; i < volume.problems.size() && i < kProblemsInNote; ++i) {
            if (i > 0) note += "; ";
            note += volume.problems[i];
        }
        if (volume.problems.size() > kProblemsInNote) {
            note += "; and " + std::to_string(volume.problems.size() - kProblemsInNote) + " more";
        }
        note += ".";
    }
    return note;
}

std::int64_t modifiedMillisOf(const FatFile& file) {
    if (!file.modified) return 0;
    const DosTimestamp& t = *file.modified;
    return millisFromLocalTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

FatReadResult readImageFileSystem(const fs::path& image) {
    const LoadedImage loaded = loadImage(image);
    if (!loaded.tooLarge.empty()) return FatReadResult{std::nullopt, loaded.tooLarge};
    return readFatVolume(loaded.bytes);
}

ImageContentsResult readImageContentsSource(const fs::path& image, const ReadOptions& options) {
    const LoadedImage loaded = loadImage(image);
    ImageContentsResult result;
    if (!loaded.tooLarge.empty()) {
        result.noFileSystemReason = loaded.tooLarge;
        return result;
    }
    FatReadResult read = readFatVolume(loaded.bytes);
    if (!read.volume) {
        result.noFileSystemReason = std::move(read.reason);
        return result;
    }
    const FatVolume& volume = *read.volume;
    const ByteView imageBytes(loaded.bytes);

    SourceEntry imageEntry;
    imageEntry.scanned = scanFileContent(
        FileFacts{loaded.name, loaded.name, static_cast<std::int64_t>(loaded.bytes.size()), loaded.modifiedMs},
        imageBytes);
    imageEntry.file = loaded.absolute;
    result.image = std::move(imageEntry);

    struct Kept {
        const FatFile* file;
        std::string path;
    };
    std::vector<Kept> kept;
    // Every file of the disk's own file system is the disk's data, whatever
    // its name: the junk and package-folder filters are for a folder a person
    // picked, which may hold our own packages, not for a floppy's contents.
    for (const FatFile& file : volume.files) {
        std::string path = loaded.name + "/" + file.path;
        if (!options.recursive && !isTopLevelPath(path)) continue;
        kept.push_back({&file, std::move(path)});
    }

    // The bytes are already in memory for the file system; each file is fed
    // to the scanner range by range, as a file on disk is fed chunk by chunk.
    std::vector<ScannedFile> scanned(kept.size());
    scanEachInParallel(kept.size(), options, [&](std::size_t i) {
        const FatFile& file = *kept[i].file;
        FileScanner scanner(
            FileFacts{file.name, kept[i].path, static_cast<std::int64_t>(file.readableSize), modifiedMillisOf(file)});
        for (const ByteRange& extent : file.extents) {
            scanner.update(
                imageBytes.subspan(static_cast<std::size_t>(extent.offset), static_cast<std::size_t>(extent.length)));
        }
        scanned[i] = scanner.finish();
        scanned[i].damage = file.damage;
        if (file.damage) scanned[i].declaredSize = static_cast<std::int64_t>(file.declaredSize);
    });
    if (options.scanned) options.scanned();

    std::vector<std::string> paths;
    paths.reserve(kept.size());
    for (const auto& k : kept) paths.push_back(k.path);
    for (std::size_t i : pathCollationOrder(paths)) {
        SourceEntry entry;
        entry.scanned = scanned[i];
        entry.file = loaded.absolute;
        entry.extents = kept[i].file->extents;
        result.source.files.push_back(std::move(scanned[i]));
        result.source.entries.push_back(std::move(entry));
    }

    SourceDescriptor& descriptor = result.source.descriptor;
    descriptor.kind = kSourceKindImageContents;
    descriptor.label = loaded.name;
    descriptor.fileCount = static_cast<std::int64_t>(volume.files.size());
    descriptor.byteSize = static_cast<std::int64_t>(loaded.bytes.size());
    descriptor.note = imageNote(volume);
    result.volume = std::move(read.volume);
    return result;
}

}  // namespace halvorn
