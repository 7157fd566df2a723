#pragma once
// The sectors of one disk, put together from every pass over it: several
// revolutions of one read, and several reads of the same disk. Each place of
// the disk's grid says what became of it and where its bytes came from.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/flux/mfm.h"

namespace halvorn {

enum class SectorStatus {
    good,         // a copy whose data CRC holds, and no good copy that disagrees
    badCrc,       // only copies whose data CRC fails; the bytes of one are kept
    missing,      // no data field was found (perhaps its ID was)
    disagreeing,  // good copies with different bytes: which one is right is unknown
};

// "good", "bad-crc", "missing", "duplicate-disagreeing".
const char* sectorStatusText(SectorStatus status);

struct SectorOrigin {
    int read = 0;  // counted from 0, in the order the reads were given
    int revolution = 0;
    int trackCylinder = 0;
    int trackHead = 0;
};

struct ImageSector {
    int cylinder = 0;
    int head = 0;
    int record = 0;
    SectorStatus status = SectorStatus::missing;
    Bytes data;  // the chosen copy as read; empty when missing
    std::optional<SectorOrigin> origin;
    std::optional<std::uint16_t> crcStored;  // of the chosen copy's data field
    std::optional<std::uint16_t> crcComputed;
    bool deleted = false;
    bool idFound = false;
    int copies = 0;  // data fields found, over all revolutions and reads
    int goodCopies = 0;
    std::vector<SectorOrigin> disagreeing;  // good copies whose bytes differ from the chosen one
};

struct DiskGeometry {
    int cylinders = 0;
    int heads = 0;
    int sectorsPerTrack = 0;
    int firstRecord = 1;
    int sectorBytes = 512;
    std::string name;  // "720 KB", "1.44 MB", "360 KB", … or empty for any other layout
};

struct SectorCounts {
    int good = 0;
    int badCrc = 0;
    int missing = 0;
    int disagreeing = 0;
};

struct SectorImage {
    DiskGeometry geometry;
    std::vector<ImageSector> sectors;  // every place of the grid, cylinder by head by record
    std::vector<ImageSector> extra;    // sectors found outside the grid (other sizes, heads, records)
    int reads = 1;
};

// Merges the sectors every read found (reads[i] from read i) into one image
// on the grid the IDs describe. A good copy wins; equal good copies agree.
SectorImage assembleSectorImage(const std::vector<std::vector<FoundSector>>& reads);

SectorCounts countSectors(const SectorImage& image);

// "80 × 2 × 9 × 512 bytes (720 KB)".
std::string describeGeometry(const DiskGeometry& geometry);

// The grid as a plain sector image, in cylinder, head, record order. A sector
// that is not good is filled with fillPattern instead of any bytes.
Bytes flatSectorImage(const SectorImage& image);

// Lines of 32 bytes naming the place, repeated over the sector:
// "MISSING C079 H1 R018" (or "BAD CRC …", "DISAGREE …"), padded with '.' and ended by a line feed.
Bytes fillPattern(SectorStatus status, int cylinder, int head, int record, std::size_t bytes);

// The grid index of a byte offset in flatSectorImage.
inline std::size_t sectorIndexOfOffset(const SectorImage& image, std::uint64_t offset) {
    return static_cast<std::size_t>(offset / static_cast<std::uint64_t>(image.geometry.sectorBytes));
}

// "C12 H1 R5".
std::string sectorName(const ImageSector& sector);

// Per track side and per sector: status, origin, CRCs; bad sectors' bytes in hex.
Json sectorMapJson(const SectorImage& image, const std::vector<std::string>& readLabels);

}  // namespace halvorn
