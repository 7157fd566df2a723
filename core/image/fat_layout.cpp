/*
 * Turns the raw fields of a boot sector and of directory entries into checked numbers and UTF-8
 * text. The geometry parser first makes sure a whole boot sector is present, reads its fields
 * through the little-endian helpers, rejects values the later divisions and offsets could not
 * bear, and then derives offsets, cluster count and FAT width from the rest. It reports failure as
 * a finished sentence, so an empty optional means success there, while an empty timestamp means no
 * usable value. Both name decoders pass characters through one filter and one UTF-8 writer. No
 * function keeps state between calls.
 */
#include "core/image/fat_layout.h"

#include <array>
#include <cstdio>

namespace halvorn {

namespace {

// Code page 437 above 0x7F: the characters DOS showed for those bytes.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Clearing the lowest set bit leaves 0 only for a power of two: 512 & 511 is 0, but 768 & 767 is
// 512. Zero would pass that test as well, so `low` must be at least 1.
bool isPowerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// The first byte carries the length marker and the top bits, each following byte six more bits.
// 0xE9 takes the two-byte branch: 0xE9 >> 6 is 3, giving C3, and the low six bits are 0x29, giving
// A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Path separators and control characters cannot stand in a path segment; a
// damaged entry may hold any byte.
char32_t pathSafe(char32_t cp) {
    // Works on a decoded character before it is encoded, so one unsuitable character becomes
    // exactly one underscore.
    return (cp < 0x20 || cp == 0x7F || cp == '/' || cp == '\\') ? U'_' : cp;
}

}  // namespace

std::uint16_t le16(ByteView bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t le32(ByteView bytes, std::size_t offset) {
    // The upper half is widened to 32 unsigned bits before the shift; a plain uint16_t would
    // promote to int, and 0x8000 or more shifted by 16 would not fit there.
    return static_cast<std::uint32_t>(le16(bytes, offset)) |
           (static_cast<std::uint32_t>(le16(bytes, offset + 2)) << 16);
}

std::string noFileSystem(const std::string& why) {
    return "No MS-DOS file system: " + why + ".";
}

std::string hexByte(std::uint8_t value) {
    // Two digits and the terminating zero.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The fields go into `g` before they are checked, so after a failure `g` holds partly filled,
// unchecked values and must not be used. The order of the checks matters: the divisors and the
// table sizes are proved sound before anything is computed from them.
std::optional<std::string> parseFatGeometry(ByteView image, FatGeometry& g, int& fatBits) {
    if (image.size() < kFatBootSectorBytes) return noFileSystem("the image is smaller than one boot sector");
    g.bytesPerSector = le16(image, 11);
    g.sectorsPerCluster = image[13];
    g.reservedSectors = le16(image, 14);
    g.fatCount = image[16];
    g.rootEntries = le16(image, 17);
    g.totalSectors = le16(image, 19);
    // The 16-bit count is zero when the volume is too large for it; the 32-bit field then holds
    // the count.
    if (g.totalSectors == 0) g.totalSectors = le32(image, 32);
    g.mediaByte = image[21];
    g.sectorsPerFat = le16(image, 22);
    g.sectorsPerTrack = le16(image, 24);
    g.heads = le16(image, 26);

    // Sector and cluster sizes are divisors further down, so zero has to be ruled out here. The
    // lower limit of 128 also keeps each sector a whole number of 32-byte directory entries.
    if (!isPowerOfTwoIn(g.bytesPerSector, 128, 4096)) {
        return noFileSystem("bytes per sector is " + std::to_string(g.bytesPerSector) +
                            ", not a power of two from 128 to 4096");
    }
    if (!isPowerOfTwoIn(g.sectorsPerCluster, 1, 128)) {
        return noFileSystem("sectors per cluster is " + std::to_string(g.sectorsPerCluster) +
                            ", not a power of two up to 128");
    }
    if (g.reservedSectors == 0) return noFileSystem("the boot sector reserves no sectors");
    if (g.fatCount == 0 || g.fatCount > 4)
        return noFileSystem("the boot sector gives " + std::to_string(g.fatCount) + " FAT copies");
    if (g.rootEntries == 0) return noFileSystem("the root directory has no entries (FAT32 is not read)");
    if (g.sectorsPerFat == 0) return noFileSystem("sectors per FAT is 0 (FAT32 is not read)");
    if (g.totalSectors == 0) return noFileSystem("the volume has no sectors");
    if (g.mediaByte != 0xF0 && g.mediaByte < 0xF8) {
        return noFileSystem("media byte " + hexByte(g.mediaByte) + " is not a DOS media byte");
    }

    // Rounded up to whole sectors: 112 entries of 32 bytes are 3584 bytes, which fill 7 sectors of
    // 512. With 1 reserved sector and 2 FATs of 3 sectors, the data then begins at sector 1 + 6 +
    // 7 = 14.
    const std::uint64_t rootSectors =
        (std::uint64_t{g.rootEntries} * kFatEntryBytes + g.bytesPerSector - 1) / g.bytesPerSector;
    const std::uint64_t dataSector =
        std::uint64_t{g.reservedSectors} + std::uint64_t{g.fatCount} * g.sectorsPerFat + rootSectors;
    // Also keeps the subtraction for the cluster count from wrapping below zero.
    if (dataSector >= g.totalSectors) return noFileSystem("its tables leave no room for data clusters");
    g.fatOffset = std::uint64_t{g.reservedSectors} * g.bytesPerSector;
    g.rootOffset = g.fatOffset + std::uint64_t{g.fatCount} * g.sectorsPerFat * g.bytesPerSector;
    g.dataOffset = dataSector * g.bytesPerSector;
    g.clusterBytes = g.bytesPerSector * g.sectorsPerCluster;
    // A remainder too small for a whole cluster is dropped: 1440 sectors less 14, at 2 per
    // cluster, give 713 clusters. A volume with fewer spare sectors than one cluster gets 0 and is
    // refused.
    const std::uint64_t clusters = (g.totalSectors - dataSector) / g.sectorsPerCluster;
    if (clusters == 0) return noFileSystem("the volume has no data clusters");
    if (clusters > kMaxFat16Clusters) {
        return noFileSystem(std::to_string(clusters) + " clusters are too many for FAT16 (FAT32 is not read)");
    }
    g.clusterCount = static_cast<std::uint32_t>(clusters);
    // The cluster count alone decides the entry width; no type text in the boot sector is
    // consulted. 4084 clusters still mean 12 bits, 4085 mean 16.
    fatBits = g.clusterCount <= kMaxFat12Clusters ? 12 : 16;
    // Entries 0 and 1 describe no cluster, hence the 2 extra. Three sectors of 512 bytes hold 1024
    // entries of 12 bits, enough for 713 + 2. VolumeReader relies on this to index the FAT without
    // checking each read.
    const std::uint64_t fatEntries = std::uint64_t{g.sectorsPerFat} * g.bytesPerSector * 8 / fatBits;
    if (fatEntries < std::uint64_t{g.clusterCount} + 2) {
        return noFileSystem("a FAT of " + std::to_string(g.sectorsPerFat) + " sectors cannot describe " +
                            std::to_string(g.clusterCount) + " clusters");
    }
    // A truncated data area is accepted, since files before the cut can still be read, but the
    // FATs and the root directory must be there in full.
    if (image.size() < g.dataOffset) {
        return noFileSystem("the image ends inside the file system's tables (" + std::to_string(g.dataOffset) +
                            " bytes needed, " + std::to_string(image.size()) + " present)");
    }
    return std::nullopt;
}

// Padding spaces are kept, so callers trim the result. Lower-casing touches A to Z alone, before
// the table lookup; accented capitals above 0x7F stay as they are.
std::string fromCp437(const std::uint8_t* bytes, std::size_t count, bool lowerCase) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t b = bytes[i];
        if (lowerCase && b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
        appendUtf8(out, pathSafe(b < 0x80 ? char32_t{b} : char32_t{kCp437High[b - 0x80]}));
    }
    return out;
}

std::string fromUtf16(const std::vector<char16_t>& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        // A high surrogate counts only with a low one right behind it, and the pair is consumed
        // together. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            // UTF-8 has no form for a surrogate. Just this one unit is replaced; the next is
            // judged on its own.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, pathSafe(unit));
        }
    }
    return out;
}

std::optional<DosTimestamp> dosTimestamp(std::uint16_t date, std::uint16_t time) {
    if (date == 0) return std::nullopt;
    DosTimestamp stamp;
    // The date packs 7 bits of year, 4 of month and 5 of day, so years run from 1980 to 2107. The
    // time packs hour, minute and half-seconds: 0x645C gives 12, 34 and 28 * 2, that is 12:34:56.
    stamp.year = 1980 + (date >> 9);
    stamp.month = (date >> 5) & 0x0F;
    stamp.day = date & 0x1F;
    stamp.hour = time >> 11;
    stamp.minute = (time >> 5) & 0x3F;
    stamp.second = (time & 0x1F) * 2;
    // The bit fields are wider than the values they hold: a month can come out as 0 or 13 to 15,
    // and stored seconds of 30 or 31 become 60 or 62.
    if (stamp.month < 1 || stamp.month > 12 || stamp.day < 1 || stamp.hour > 23 || stamp.minute > 59 ||
        stamp.second > 59) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace halvorn
