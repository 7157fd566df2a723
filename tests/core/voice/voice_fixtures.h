#pragma once
// Synthetic SY1 voice banks: a header, a native pattern that includes bytes with
// the top bit set (F7 among them), and a chosen mode byte at each slot start.

#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/voice/voice_slots.h"

namespace halvorn::testing {

inline std::vector<std::uint8_t> allModes(std::uint8_t mode) {
    return std::vector<std::uint8_t>(64, mode);
}

// Modes 1 and 3..10 in turn: every slot converts.
inline std::vector<std::uint8_t> convertibleModes() {
    static constexpr std::uint8_t kCycle[] = {1, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<std::uint8_t> modes(64);
    for (std::size_t i = 0; i < modes.size(); ++i) modes[i] = kCycle[i % std::size(kCycle)];
    return modes;
}

inline std::uint64_t slotOffset(int slotIndex) {
    std::uint64_t offset = kVoiceDataStartOffset;
    for (int i = 0; i < slotIndex; ++i) offset += voiceSlotSize(i);
    return offset;
}

inline Bytes makeVoiceBank(const std::vector<std::uint8_t>& modes, std::string_view header = "SY1 SYNALL",
                           std::size_t length = kVoiceAreaEnd) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
    for (std::size_t i = 0; i < header.size() && i < length; ++i) bytes[i] = static_cast<std::uint8_t>(header[i]);
    for (int slot = 0; slot < static_cast<int>(modes.size()); ++slot) {
        const std::uint64_t offset = slotOffset(slot);
        if (offset < length) bytes[offset] = modes[static_cast<std::size_t>(slot)];
    }
    return bytes;
}

// Sum of the low 7 bits, written out here so tests do not lean on the code under test.
inline std::uint8_t referenceChecksum(ByteView data) {
    unsigned sum = 0;
    for (auto b : data) sum += b & 0x7F;
    return static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

// A voice bulk frame as an instrument sends it: any device byte, either marker spelling.
inline Bytes handMadeFrame(std::uint8_t device, std::string_view marker, std::size_t bodyLength) {
    Bytes body(bodyLength, 0x01);
    for (std::size_t i = 0; i < marker.size(); ++i) body[i] = static_cast<std::uint8_t>(marker[i]);
    Bytes frame = {0xF0,
                   0x43,
                   device,
                   0x7A,
                   static_cast<std::uint8_t>(bodyLength >> 7),
                   static_cast<std::uint8_t>(bodyLength & 0x7F)};
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(referenceChecksum(body));
    frame.push_back(0xF7);
    return frame;
}

}  // namespace halvorn::testing
