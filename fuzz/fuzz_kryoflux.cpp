// Fuzzes the KryoFlux stream reader with the clock and the MFM decoder behind
// it: every revolution start lies inside the flux, in order.

#include <cstddef>
#include <cstdint>

#include "core/flux/kryoflux.h"
#include "core/flux/mfm.h"
#include "core/flux/pll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView bytes(data, size);
    halvorn::readKryoFluxStream(bytes, 0, 0, [&](halvorn::FluxTrack&& flux) {
        if (flux.intervals.size() > size || !(flux.tickNanoseconds > 0)) __builtin_trap();
        for (std::size_t i = 0; i < flux.revolutionStarts.size(); ++i) {
            if (flux.revolutionStarts[i] == 0 || flux.revolutionStarts[i] >= flux.intervals.size()) __builtin_trap();
            if (i > 0 && flux.revolutionStarts[i] <= flux.revolutionStarts[i - 1]) __builtin_trap();
        }
        halvorn::decodeMfmTrack(halvorn::fluxToCells(flux, halvorn::estimateCellNanoseconds(flux)));
    });
    return 0;
}
