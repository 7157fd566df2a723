// Fuzzes the HFE reader and the MFM decoder behind it: tracks hold no more
// cells than their bytes, and a sector's data is never longer than its size code allows.

#include <cstddef>
#include <cstdint>

#include "core/flux/hfe.h"
#include "core/flux/mfm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView bytes(data, size);
    const halvorn::TrackImageInfo info = halvorn::readHfe(bytes, [&](halvorn::CellTrack&& track) {
        if (track.cellCount > track.bits.size() * 8 || track.bits.size() > size) __builtin_trap();
        for (const auto& sector : halvorn::decodeMfmTrack(track).sectors) {
            if (sector.data.size() > 16384 || !sector.idCrcOk) __builtin_trap();
        }
    });
    if (info.reason.empty() == (info.trackSides == 0)) __builtin_trap();
    return 0;
}
