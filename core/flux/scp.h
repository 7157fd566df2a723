#pragma once
// SCP, the flux image of a SuperCard Pro style reader: per track side the
// times between flux transitions of every revolution read, as big-endian
// 16-bit counts at 25 ns × (resolution + 1).

#include "core/common/bytes.h"
#include "core/flux/tracks.h"

namespace halvorn {

bool looksLikeScp(ByteView bytes);

// Every track side with all its revolutions. The checksum is checked and a
// mismatch is a warning, not a failure.
TrackImageInfo readScp(ByteView bytes, const FluxTrackSink& sink);
// The same, reading one revolution at a time: a file of many revolutions
// never sits in memory whole.
TrackImageInfo readScp(const ByteSource& source, const FluxTrackSink& sink);

}  // namespace halvorn
