#pragma once
// A file system read from a decoded disk knows which of its sectors were not
// read good; each file that lies on one is damaged, with the sectors named.

#include <cstddef>
#include <vector>

#include "core/common/bytes.h"
#include "core/flux/sector_image.h"
#include "core/image/fat_volume.h"

namespace halvorn {

// Grid indices of the sectors the byte ranges touch, each once, in order of first touch.
std::vector<std::size_t> sectorsOfExtents(const std::vector<ByteRange>& extents, std::uint64_t sectorBytes);

// Marks every file on a sector that is not good as damaged ("damaged: sectors
// not read good: C12 H1 R5 (bad-crc)"), after any damage it had, and adds a
// volume problem when the boot sector, a FAT or the root folder lies on one.
// The volume was read from flatSectorImage(image).
void applySectorDamage(FatVolume& volume, const SectorImage& image);

}  // namespace halvorn
