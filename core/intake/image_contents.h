#pragma once
// The files inside a disk image's MS-DOS file system as a source of their own.
// The image is opened read-only; each entry reads its bytes from the image
// again when an export needs them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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

struct ImageContentsResult {
    // Descriptor kind "image-contents"; files with paths "{image name}/{folder}/{file}".
    ReadSourceResult source;
    std::optional<SourceEntry> image;  // the image itself, scanned whole: a back-up keeps it
    std::optional<FatVolume> volume;
    std::string noFileSystemReason;  // set, and nothing else, when the image holds no file system
};

// Reads the image once, its file system and every file in it, whatever its
// name (only when not recursive are files in folders left out). Throws
// FileSystemError when the image cannot be read.
ImageContentsResult readImageContentsSource(const std::filesystem::path& image, const ReadOptions& options = {});

}  // namespace halvorn
