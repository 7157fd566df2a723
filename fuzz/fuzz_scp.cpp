// Fuzzes the SCP reader, the clock that turns its flux into cells, and the
// MFM decoder: the cells stay bounded by the transitions, whatever the counts say.

#include <cstddef>
#include <cstdint>

#include "core/flux/mfm.h"
#include "core/flux/pll.h"
#include "core/flux/scp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView bytes(data, size);
    const halvorn::TrackImageInfo info = halvorn::readScp(bytes, [&](halvorn::FluxTrack&& flux) {
        if (flux.intervals.size() > size / 2) __builtin_trap();
        const halvorn::CellTrack cells = halvorn::fluxToCells(flux, halvorn::estimateCellNanoseconds(flux));
        if (cells.cellCount > flux.intervals.size() * 256 ||
            cells.revolutionStarts.size() != flux.revolutionStarts.size()) {
            __builtin_trap();
        }
        halvorn::decodeMfmTrack(cells);
    });
    if (info.reason.empty() == (info.trackSides == 0)) __builtin_trap();
    return 0;
}
