/*
 * Byte ranges from the file system are divided by the sector size into grid indices, those are
 * filtered down to the sectors whose status is not good, and the remainder is written out as text.
 * The same helpers serve both the extents of each file and the system area at the front of the
 * image. Existing damage is kept and new text appended, so a second call on the same volume would
 * add the reasons again.
 */
#include "core/image/sector_damage.h"

#include <algorithm>
#include <unordered_set>

namespace halvorn {

namespace {

constexpr std::size_t kSectorsNamed = 8;

std::string sectorList(const SectorImage& image, const std::vector<std::size_t>& bad) {
    std::string text;
    for (std::size_t i = 0; i < bad.size() && i < kSectorsNamed; ++i) {
        const ImageSector& s = image.sectors[bad[i]];
        if (i > 0) text += ", ";
        text += sectorName(s) + " (" + sectorStatusText(s.status) + ")";
    }
    // Ten bad sectors give eight names and " and 2 more".
    if (bad.size() > kSectorsNamed) text += " and " + std::to_string(bad.size() - kSectorsNamed) + " more";
    return text;
}

std::vector<std::size_t> notGood(const SectorImage& image, const std::vector<std::size_t>& sectors) {
    std::vector<std::size_t> bad;
    for (std::size_t index : sectors) {
        // An index past the grid is dropped here, which is why sectorList may subscript without a
        // check of its own.
        if (index < image.sectors.size() && image.sectors[index].status != SectorStatus::good) bad.push_back(index);
    }
    return bad;
}

}  // namespace

std::vector<std::size_t> sectorsOfExtents(const std::vector<ByteRange>& extents, std::uint64_t sectorBytes) {
    std::vector<std::size_t> sectors;
    if (sectorBytes == 0) return sectors;
    std::unordered_set<std::size_t> seen;
    for (const ByteRange& extent : extents) {
        if (extent.length == 0) continue;
        const std::uint64_t first = extent.offset / sectorBytes;
        // Counts to the last byte, not the end: with 512-byte sectors, offset 1000 and length 100
        // touch 1 to 1099 / 512 = 2. A length of zero would wrap here, hence the skip above.
        const std::uint64_t last = (extent.offset + extent.length - 1) / sectorBytes;
        for (std::uint64_t s = first; s <= last; ++s) {
            if (seen.insert(static_cast<std::size_t>(s)).second) sectors.push_back(static_cast<std::size_t>(s));
        }
    }
    return sectors;
}

void applySectorDamage(FatVolume& volume, const SectorImage& image) {
    const auto sectorBytes = static_cast<std::uint64_t>(image.geometry.sectorBytes);
    for (FatFile& file : volume.files) {
        const std::vector<std::size_t> bad = notGood(image, sectorsOfExtents(file.extents, sectorBytes));
        if (bad.empty()) continue;
        const std::string reason = "sectors not read good: " + sectorList(image, bad);
        file.damage = file.damage ? *file.damage + "; " + reason : "damaged: " + reason;
    }
    // The boot sector, the FATs and the root folder: what the volume says of every file.
    const FatGeometry& g = volume.geometry;
    std::vector<ByteRange> system = {{0, std::min<std::uint64_t>(g.dataOffset, image.sectors.size() * sectorBytes)}};
    const std::vector<std::size_t> bad = notGood(image, sectorsOfExtents(system, sectorBytes));
    if (!bad.empty()) {
        volume.problems.push_back("the file system's own sectors " + sectorList(image, bad) +
                                  " were not read good: what it says of the files may be wrong");
    }
}

}  // namespace halvorn
