#pragma once
// HFE, the image format of the floppy emulators a Gotek or an HxC board runs:
// bit cells per track side, stored least significant bit first in 256-byte
// blocks that alternate between the two sides. Version 3 adds in-band opcodes.

#include "core/common/bytes.h"
#include "core/flux/tracks.h"

namespace halvorn {

inline constexpr std::size_t kHfeHeaderBytes = 512;

// Whether the bytes begin like an HFE file of either version.
bool looksLikeHfe(ByteView bytes);

// The cell tracks of an HFE v1 or v3 file. The header's encoding byte is not
// trusted (real files say 0xFF over IBM MFM): the tracks are decoded as they are.
TrackImageInfo readHfe(ByteView bytes, const CellTrackSink& sink);

}  // namespace halvorn
