/*
 * Computes a negated 7-bit sum and compares a trailing byte with it.
 */
#include "core/analysis/yamaha_checksum.h"

namespace halvorn {

std::uint8_t yamahaChecksum(ByteView data) {
    unsigned sum = 0;
    for (std::uint8_t b : data) sum = (sum + (b & 0x7Fu)) & 0x7Fu;
    // A sum of 5 gives 123; a sum of 0 gives 128, which the mask turns into 0.
    return static_cast<std::uint8_t>((128u - sum) & 0x7Fu);
}

bool hasValidYamahaChecksum(ByteView bytes) {
    if (bytes.size() < 2) return false;
    return bytes.back() == yamahaChecksum(bytes.first(bytes.size() - 1));
}

}  // namespace halvorn
