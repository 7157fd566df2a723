#pragma once
// The 7-bit checksum of Yamaha bulk-dump SysEx frames.

#include <cstdint>

#include "core/common/bytes.h"

namespace halvorn {

// The value that makes the low 7 bits of (sum of the data bytes' low 7 bits +
// checksum) zero.
std::uint8_t yamahaChecksum(ByteView data);

// The covered data followed by its checksum byte (a frame without its header and
// final F7). False for fewer than 2 bytes.
bool hasValidYamahaChecksum(ByteView bytes);

}  // namespace halvorn
