/*
 * Turns the files inside a floppy image's MS-DOS file system into a scanned source. A plain image
 * is loaded whole and read as a FAT volume, and each file's byte ranges go through the scanner. A
 * flux or emulator image is decoded first: one or more reads are merged into a flat sector image,
 * which then takes the place of the loaded bytes. Both paths scan in parallel into slots fixed by
 * index, then emit files and entries in path order. An image without a file system yields a
 * reason, while a failed read throws.
 */
#include "core/intake/image_contents.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>

#include "core/common/errors.h"
#include "core/common/iso_time.h"
#include "core/flux/kryoflux.h"
#include "core/image/sector_damage.h"
#include "core/intake/file_scan.h"
#include "core/intake/source_entry.h"
#include "core/intake/source_paths.h"

namespace halvorn {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProblemsInNote = 3;

// An image file's metadata, with its content when that was asked for and the size allows it.
// Callers must test tooLarge before using bytes, since empty bytes alone do not tell a refused
// image from an empty one.
struct LoadedImage {
    fs::path absolute;
    std::string name;
    std::int64_t modifiedMs = 0;
    Bytes bytes;
    std::string tooLarge;  // set instead of bytes for an image beyond kMaxFileSystemImageBytes
};

LoadedImage loadImage(const fs::path& image, bool readBytes = true) {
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
    // Rounds down to whole milliseconds, also for times before 1970: half a millisecond before the
    // epoch becomes -1, not 0.
    loaded.modifiedMs =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(time)).time_since_epoch().count();
    const auto size = fs::file_size(loaded.absolute, ec);
    if (ec) throw FileSystemError(ec.message());
    // Tested before any content is read, so an oversized image never reaches memory, and before
    // readBytes, so a caller that wants only metadata meets the same limit. An image of exactly
    // the limit still passes.
    if (size > kMaxFileSystemImageBytes) {
        loaded.tooLarge = "No MS-DOS file system: the image holds " + std::to_string(size) +
                          " bytes, more than a floppy disk file system is read from.";
        return loaded;
    }
    if (!readBytes) return loaded;
    SourceEntry whole;
    whole.file = loaded.absolute;
    loaded.bytes = readEntryContent(whole);
    return loaded;
}

// Shared by the plain and the flux path. It counts damage from the volume as it stands, so sector
// damage has to be applied before the call.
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
        // With five problems the loop lists three and this adds "; and 2 more"; with exactly three
        // nothing is added.
        if (volume.problems.size() > kProblemsInNote) {
            note += "; and " + std::to_string(volume.problems.size() - kProblemsInNote) + " more";
        }
        note += ".";
    }
    return note;
}

// The stream files of a KryoFlux folder, in name order; empty when it holds anything else.
std::vector<fs::path> kryoFluxFolderFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden files do not count against the folder; any other entry that is not a stream file,
        // a subfolder included, disqualifies it as a whole.
        if (name.empty() || name.front() == '.') continue;
        if (!it->is_regular_file(ec) || !kryoFluxTrackOfName(name)) return {};
        files.push_back(it->path());
    }
    // An error also ends the loop, so without this test a half-listed folder would pass for a
    // complete set of tracks.
    if (ec) return {};
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    return files;
}

// An SCP file of many revolutions runs to tens of megabytes; beyond this it is
// read a revolution at a time instead of whole.
constexpr std::uintmax_t kStreamedScpBytes = 16 << 20;

// A shared_ptr built with a deleter calls it even for a null pointer, as happens after a failed
// fopen, and fclose must not be given null.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};

// Gives random access to a file without loading it. The callback shares ownership of the handle,
// so the file stays open as long as any copy of the callback lives. All copies share one file
// position, and each call seeks and then reads, so calls must not overlap.
ByteSource fileByteSource(const fs::path& file, std::uint64_t size) {
    std::shared_ptr<std::FILE> handle(std::fopen(file.c_str(), "rb"), FileCloser{});
    if (!handle) throw FileSystemError(std::strerror(errno));
    ByteSource source;
    source.size = size;
    source.read = [handle](std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        // Checked before the cast, which could otherwise turn a huge offset into a negative one.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
        if (fseeko(handle.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        // A short read counts as failure: asking for 100 bytes where 60 remain returns false,
        // though out has been partly written.
        return std::fread(out, 1, count, handle.get()) == count;
    };
    return source;
}

bool isScpFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[3] = {};
    in.read(head, sizeof head);
    return in.gcount() == 3 && std::memcmp(head, "SCP", 3) == 0;
}

// A file shorter than eight bytes is judged on the bytes it has, and one that does not open on an
// empty view, because gcount gives the length.
bool startsWithFluxSignature(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(head), static_cast<std::size_t>(in.gcount()));
    return fluxFormatOf("", bytes) != FluxFormat::none;
}

// A DOS timestamp carries no time zone, so it is taken as local time. 0 stands for no time, as in
// FileFacts.
std::int64_t modifiedMillisOf(const FatFile& file) {
    if (!file.modified) return 0;
    const DosTimestamp& t = *file.modified;
    return millisFromLocalTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

FatReadResult readImageFileSystem(const fs::path& image) {
    if (isFluxImageSource(image)) {
        ImageContentsResult contents = readFluxContentsSource({image});
        return FatReadResult{std::move(contents.volume), std::move(contents.noFileSystemReason)};
    }
    const LoadedImage loaded = loadImage(image);
    // A size refusal is a result with a reason, not an exception, so callers can treat it like an
    // image that holds no file system.
    if (!loaded.tooLarge.empty()) return FatReadResult{std::nullopt, loaded.tooLarge};
    return readFatVolume(loaded.bytes);
}

ImageContentsResult readImageContentsSource(const fs::path& image, const ReadOptions& options) {
    if (isFluxImageSource(image)) return readFluxContentsSource({image}, options);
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

    // The image gets its own record from the bytes already loaded, which saves a second read of
    // the file.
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
        // The image name counts as the first segment, so in a non-recursive read "DISK.IMG/A.MID"
        // stays and "DISK.IMG/SONGS/A.MID" is left out.
        if (!options.recursive && !isTopLevelPath(path)) continue;
        kept.push_back({&file, std::move(path)});
    }

    // The bytes are already in memory for the file system; each file is fed
    // to the scanner range by range, as a file on disk is fed chunk by chunk.
    std::vector<ScannedFile> scanned(kept.size());
    // Each call writes only scanned[i], and the vector already has its full size, so parallel
    // calls never share an element or cause a reallocation.
    scanEachInParallel(kept.size(), options, [&](std::size_t i) {
        const FatFile& file = *kept[i].file;
        FileScanner scanner(
            FileFacts{file.name, kept[i].path, static_cast<std::int64_t>(file.readableSize), modifiedMillisOf(file)});
        // Extents are fed in list order, and their concatenation is the file: ranges of 1024 and
        // 300 bytes at distant offsets are scanned as one content of 1324 bytes.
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
    // The order holds indices into paths, which match those of kept and scanned. The entry copies
    // the record before the next push moves it away, and files and entries stay aligned by
    // position.
    for (std::size_t i : pathCollationOrder(paths)) {
        SourceEntry entry;
        entry.scanned = scanned[i];
        entry.file = loaded.absolute;
        // With the image's path, the extents let an export fetch this file's bytes again, so the
        // entry holds no content.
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
    // volume and the pointers in kept refer into read.volume, so it is moved only after their last
    // use.
    result.volume = std::move(read.volume);
    return result;
}

// A path whose status cannot be read is no flux source; the caller then takes the plain path,
// where loadImage reports the error.
bool isFluxImageSource(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return false;
    if (fs::is_directory(status)) return !kryoFluxFolderFiles(path).empty();
    if (!fs::is_regular_file(status)) return false;
    return kryoFluxTrackOfName(path.filename().string()).has_value() || startsWithFluxSignature(path);
}

// Needs at least one read, as the label starts from the first. All files go into one flat list,
// loaded; firstOfRead marks where each read begins, with a closing entry at the end. A folder of
// 84 streams followed by one SCP file gives 0, 84, 85, so read r owns the indices from
// firstOfRead[r] up to firstOfRead[r + 1].
ImageContentsResult readFluxContentsSource(const std::vector<fs::path>& reads, const ReadOptions& options) {
    ImageContentsResult result;
    FluxContents flux;
    // Every read's files stay loaded until the disk is decoded; a floppy's flux is a few megabytes.
    std::vector<LoadedImage> loaded;
    std::map<std::size_t, ByteSource> streamed;  // by index in loaded
    std::vector<std::size_t> firstOfRead;
    std::vector<std::string> labels;
    for (const fs::path& read : reads) {
        std::error_code ec;
        const bool folder = fs::is_directory(read, ec);
        std::vector<fs::path> files = folder ? kryoFluxFolderFiles(read) : std::vector<fs::path>{read};
        if (folder && files.empty()) throw FileSystemError("The folder holds files other than KryoFlux streams.");
        const fs::path absolute = fs::absolute(read, ec);
        labels.push_back(absolute.filename().string());
        firstOfRead.push_back(loaded.size());
        for (const fs::path& file : files) {
            // On failure file_size returns the largest possible value, which would pass the
            // comparison, hence the test of ec after it. The signature comes last, so only large
            // files are opened for it.
            const bool stream = !folder && fs::file_size(file, ec) > kStreamedScpBytes && !ec && isScpFile(file);
            LoadedImage one = loadImage(file, !stream);
            if (stream) {
                // The key is the index that the push below gives this file, so it must be taken
                // before that push.
                streamed.emplace(loaded.size(), fileByteSource(one.absolute, fs::file_size(file)));
            }
            if (!one.tooLarge.empty()) throw FileSystemError("The file is too large for a floppy disk image.");
            if (folder) one.name = labels.back() + "/" + one.name;
            loaded.push_back(std::move(one));
        }
    }
    firstOfRead.push_back(loaded.size());
    std::vector<FluxReadInput> inputs;
    for (std::size_t r = 0; r < reads.size(); ++r) {
        FluxReadInput input;
        input.label = labels[r];
        for (std::size_t i = firstOfRead[r]; i < firstOfRead[r + 1]; ++i) {
            const auto source = streamed.find(i);
            // The pointer into streamed stays valid: map nodes do not move, and nothing is added
            // after the loading loop.
            input.files.push_back({loaded[i].absolute.filename().string(), loaded[i].bytes,
                                   source == streamed.end() ? nullptr : &source->second});
        }
        inputs.push_back(std::move(input));
    }
    flux.disk = decodeFluxDisk(inputs);
    flux.summary = fluxDiskSummary(flux.disk);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const LoadedImage& one = loaded[i];
        SourceEntry original;
        original.file = one.absolute;
        // A streamed file has no loaded bytes, so it is read again in chunks for its record.
        if (const auto source = streamed.find(i); source != streamed.end()) {
            FileScanner scanner(FileFacts{one.absolute.filename().string(), one.name,
                                          static_cast<std::int64_t>(source->second.size), one.modifiedMs});
            streamEntryContent(original, [&](ByteView chunk) { scanner.update(chunk); });
            original.scanned = scanner.finish();
        } else {
            original.scanned = scanFileContent(FileFacts{one.absolute.filename().string(), one.name,
                                                         static_cast<std::int64_t>(one.bytes.size()), one.modifiedMs},
                                               one.bytes);
        }
        flux.originals.push_back(std::move(original));
    }
    // Only a single file can stand as the image; a stream folder or several reads leave it unset,
    // and their files are found in flux.originals.
    if (flux.originals.size() == 1) result.image = flux.originals.front();
    std::string label = labels.front();
    for (std::size_t r = 1; r < labels.size(); ++r) label += " + " + labels[r];

    if (!flux.disk.image) {
        result.noFileSystemReason = "No MS-DOS file system: " + flux.disk.reason;
        // flux is handed over even without a file system, so the originals and the decoding result
        // still reach the caller. The reason is built first because it reads from flux.
        result.flux = std::move(flux);
        return result;
    }
    flux.sectorImage = flatSectorImage(*flux.disk.image);
    FatReadResult read = readFatVolume(flux.sectorImage);
    if (!read.volume) {
        result.noFileSystemReason = std::move(read.reason);
        result.flux = std::move(flux);
        return result;
    }
    // Must come before the scan and the note, which both take each file's damage from the volume.
    applySectorDamage(*read.volume, *flux.disk.image);
    const FatVolume& volume = *read.volume;
    const ByteView imageBytes(flux.sectorImage);

    std::vector<std::pair<const FatFile*, std::string>> kept;
    for (const FatFile& file : volume.files) {
        std::string path = label + "/" + file.path;
        if (!options.recursive && !isTopLevelPath(path)) continue;
        kept.emplace_back(&file, std::move(path));
    }
    std::vector<SourceEntry> entries(kept.size());
    scanEachInParallel(kept.size(), options, [&](std::size_t i) {
        const FatFile& file = *kept[i].first;
        Bytes content;
        content.reserve(static_cast<std::size_t>(file.readableSize));
        for (const ByteRange& extent : file.extents) {
            const auto from = imageBytes.begin() + static_cast<std::ptrdiff_t>(extent.offset);
            content.insert(content.end(), from, from + static_cast<std::ptrdiff_t>(extent.length));
        }
        entries[i].scanned = scanFileContent(
            FileFacts{file.name, kept[i].second, static_cast<std::int64_t>(content.size()), modifiedMillisOf(file)},
            content);
        entries[i].scanned.damage = file.damage;
        // The sector image is no file on disk to read again, so the entry keeps the content
        // itself. It is moved only once the scan, which reads it, is done.
        entries[i].bytes = std::move(content);
    });
    if (options.scanned) options.scanned();
    std::vector<std::string> paths;
    paths.reserve(kept.size());
    for (const auto& k : kept) paths.push_back(k.second);
    for (std::size_t i : pathCollationOrder(paths)) {
        result.source.files.push_back(entries[i].scanned);
        result.source.entries.push_back(std::move(entries[i]));
    }
    SourceDescriptor& descriptor = result.source.descriptor;
    descriptor.kind = kSourceKindImageContents;
    descriptor.label = label;
    descriptor.fileCount = static_cast<std::int64_t>(volume.files.size());
    descriptor.byteSize = static_cast<std::int64_t>(flux.sectorImage.size());
    descriptor.note = "Decoded " + flux.summary + ". " + imageNote(volume);
    result.volume = std::move(read.volume);
    // Moved last, since the byte size and the note above still read from it.
    result.flux = std::move(flux);
    return result;
}

}  // namespace halvorn
