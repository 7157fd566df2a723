#pragma once
// The fixed layout of a FAT12/FAT16 volume: little-endian fields, the boot
// sector's BPB checked into a geometry, and the text of DOS names and times.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/image/fat_volume.h"

namespace halvorn {

inline constexpr std::size_t kFatBootSectorBytes = 512;
inline constexpr std::size_t kFatEntryBytes = 32;
inline constexpr std::uint32_t kMaxFat12Clusters = 4084;
inline constexpr std::uint32_t kMaxFat16Clusters = 65524;

// Callers check that offset + 2 (or + 4) lies inside bytes.
std::uint16_t le16(ByteView bytes, std::size_t offset);
std::uint32_t le32(ByteView bytes, std::size_t offset);

// "No MS-DOS file system: WHY."
std::string noFileSystem(const std::string& why);
// "0F": a byte as DOS tools print it.
std::string hexByte(std::uint8_t value);

// Why a BPB cannot describe a FAT12/FAT16 volume in these bytes, or nothing;
// on success `g` holds the geometry and `fatBits` is 12 or 16.
std::optional<std::string> parseFatGeometry(ByteView image, FatGeometry& g, int& fatBits);

// A short name's bytes (code page 437) as UTF-8, lower-cased where the entry
// asks; path separators and control characters become "_".
std::string fromCp437(const std::uint8_t* bytes, std::size_t count, bool lowerCase);
// A long name's UTF-16 units as UTF-8; a lone surrogate becomes U+FFFD.
std::string fromUtf16(const std::vector<char16_t>& units);
// A directory entry's date and time; nothing for a zero or impossible stamp.
std::optional<DosTimestamp> dosTimestamp(std::uint16_t date, std::uint16_t time);

}  // namespace halvorn
