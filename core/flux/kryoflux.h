#pragma once
// KryoFlux stream files: one file per track side ("trackCC.H.raw"), holding
// flux counts in one-, two- and three-byte codes with out-of-band blocks for
// the index pulses, stream checks and the hardware's clocks.

#include <optional>
#include <string>

#include "core/common/bytes.h"
#include "core/flux/tracks.h"

namespace halvorn {

// Cylinder and head from a stream file's name ("track07.1.raw" → 7, 1).
std::optional<std::pair<int, int>> kryoFluxTrackOfName(const std::string& fileName);

// The flux of one stream file, revolutions split at its index pulses. The
// sample clock comes from the stream's own information block when it gives one.
TrackImageInfo readKryoFluxStream(ByteView bytes, int cylinder, int head, const FluxTrackSink& sink);

}  // namespace halvorn
