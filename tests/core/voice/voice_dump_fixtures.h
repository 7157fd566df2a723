#pragma once
// Voice dumps laid out byte by byte as an SY77 sends them, without the code
// under test: F0 43 0n 7A, two count bytes, "LM  8101VC", 14 zero bytes, memory
// type, memory number, then the voice data (element mode, ten name characters,
// the rest), the checksum and F7.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/bytes.h"

namespace halvorn::testing {

inline std::uint8_t dumpChecksum(ByteView body) {
    unsigned sum = 0;
    for (auto b : body) sum += b & 0x7F;
    return static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

inline Bytes instrumentVoiceFrame(std::uint8_t slot, std::string_view name, std::uint8_t mode = 1,
                                  std::size_t bodyLength = 824, std::uint8_t device = 0x00) {
    Bytes body;
    for (char c : std::string_view("LM  8101VC")) body.push_back(static_cast<std::uint8_t>(c));
    body.insert(body.end(), 14, 0x00);
    body.push_back(0x00);  // memory type: internal
    body.push_back(slot);
    body.push_back(mode);
    for (std::size_t i = 0; i < 10; ++i) body.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0x20);
    for (std::size_t i = body.size(); i < bodyLength; ++i)
        body.push_back(static_cast<std::uint8_t>((i * 7 + slot) & 0x7F));
    Bytes frame = {0xF0,
                   0x43,
                   device,
                   0x7A,
                   static_cast<std::uint8_t>(bodyLength >> 7),
                   static_cast<std::uint8_t>(bodyLength & 0x7F)};
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(dumpChecksum(body));
    frame.push_back(0xF7);
    return frame;
}

// `count` voices named "Voice 00", "Voice 01", ... in slots 0, 1, ...
inline Bytes instrumentVoiceBank(int count, std::string_view prefix = "Voice ") {
    Bytes bank;
    for (int slot = 0; slot < count; ++slot) {
        std::string name(prefix);
        name += static_cast<char>('0' + slot / 10);
        name += static_cast<char>('0' + slot % 10);
        const Bytes frame = instrumentVoiceFrame(static_cast<std::uint8_t>(slot), name);
        bank.insert(bank.end(), frame.begin(), frame.end());
    }
    return bank;
}

inline void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace halvorn::testing
