#pragma once
// CRC-16-CCITT as floppy disk controllers compute it: polynomial 0x1021,
// preset 0xFFFF, over the sync bytes, the address mark and the field.

#include <array>
#include <cstddef>
#include <cstdint>

namespace halvorn {

inline constexpr std::array<std::uint16_t, 256> kCrc16Table = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}();

inline std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

inline std::uint16_t crc16(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc = 0xFFFF) {
    for (std::size_t i = 0; i < count; ++i) crc = crc16Update(crc, bytes[i]);
    return crc;
}

}  // namespace halvorn
