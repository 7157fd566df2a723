#pragma once
// The files inside a disk image's MS-DOS file system as a source of their own.
// The image is opened read-only; each entry reads its bytes from the image
// again when an export needs them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/flux/flux_disk.h"
#include "core/image/fat_volume.h"
#include "core/intake/source_intake.h"

namespace halvorn {

inline constexpr const char* kSourceKindImageContents = "image-contents";

// FAT16 volumes reach 4 GiB, but the reader holds the image in memory; anything
// this large is no floppy disk and is kept whole instead.
inline constexpr std::uint64_t kMaxFileSystemImageBytes = std::uint64_t{512} << 20;

// The file system of the image file. Throws FileSystemError when the image
// cannot be read; an image without one (or too large) gives the reason.
FatReadResult readImageFileSystem(const std::filesystem::path& image);

// A disk decoded from flux or emulator images: what was read, the sectors as
// one plain image (the fill pattern where a sector is not good), and the files
// that were read, scanned whole, which a back-up keeps byte for byte.
struct FluxContents {
    FluxDisk disk;
    Bytes sectorImage;  // empty when no sector could be read
    std::vector<SourceEntry> originals;
    std::string summary;  // fluxDiskSummary
};

struct ImageContentsResult {
    // Descriptor kind "image-contents"; files with paths "{image name}/{folder}/{file}".
    ReadSourceResult source;
    std::optional<SourceEntry> image;  // the image itself, scanned whole: a back-up keeps it
    std::optional<FatVolume> volume;
    std::string noFileSystemReason;  // set, and nothing else, when the image holds no file system
    std::optional<FluxContents> flux;  // for a flux or emulator image, also when it holds no file system
};

// An HFE or SCP file (by its first bytes), a KryoFlux stream file (by its
// name), or a folder that holds nothing but KryoFlux stream files.
bool isFluxImageSource(const std::filesystem::path& path);

// Reads the image once, its file system and every file in it, whatever its
// name (only when not recursive are files in folders left out). Throws
// FileSystemError when the image cannot be read.
// A flux or emulator image goes to readFluxContentsSource.
ImageContentsResult readImageContentsSource(const std::filesystem::path& image, const ReadOptions& options = {});

// The files of one disk decoded from one or more reads of it (each a flux
// source as isFluxImageSource says), merged sector by sector. Each file's
// bytes are held by its entry: they come from the decoded sectors, not from a
// file on disk. Throws FileSystemError when a read cannot be read.
ImageContentsResult readFluxContentsSource(const std::vector<std::filesystem::path>& reads,
                                           const ReadOptions& options = {});

}  // namespace halvorn
