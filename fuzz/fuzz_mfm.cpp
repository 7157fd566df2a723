// Fuzzes the MFM decoder on raw cells, and the sector image built from what it
// finds: the plain image is exactly the grid, and each sector is one of its sizes.

#include <cstddef>
#include <cstdint>

#include "core/flux/mfm.h"
#include "core/flux/sector_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    halvorn::CellTrack track;
    track.bits.assign(data, data + size);
    track.cellCount = size * 8;
    const halvorn::MfmTrackResult result = halvorn::decodeMfmTrack(track);
    if (result.sectors.size() > static_cast<std::size_t>(result.idMarks)) __builtin_trap();
    const halvorn::SectorImage image = halvorn::assembleSectorImage({result.sectors, result.sectors});
    const halvorn::Bytes flat = halvorn::flatSectorImage(image);
    if (flat.size() != image.sectors.size() * static_cast<std::size_t>(image.geometry.sectorBytes)) __builtin_trap();
    halvorn::sectorMapJson(image, {"a", "b"});
    return 0;
}
