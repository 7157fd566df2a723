#pragma once
// Bit reversal of one byte, for containers that store cells least significant bit first.

#include <array>
#include <cstdint>

namespace halvorn {

inline constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b) r |= ((i >> b) & 1u) << (7 - b);
        table[i] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

inline std::uint8_t reverseBits(std::uint8_t byte) {
    return kReversedBits[byte];
}

}  // namespace halvorn
