#pragma once
// Inputs that cost the experimental Kxx decoder the most per byte: every byte
// or few bytes an event, kept whole, five attempts over one long chunk. Used
// by the worst-case benchmark and written out (short) as fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::bench {

struct KxxPattern {
    const char* name;
    Bytes unit;  // repeated after a 32-byte header
};

inline std::vector<KxxPattern> kxxWorstPatterns() {
    return {
        {"dense-notes", {0xC2, 0x3C, 0x64}},              // a note every 3 bytes, all at tick 0
        {"notes-and-deltas", {0x81, 0xC2, 0x3C, 0x64}},   // a note on every tick
        {"long-notes", {0xDF, 0x7F, 0x3C, 0x64}},         // the longest notes
        {"deltas", {0x81}},                               // an event per byte
        {"unknown-bytes", {0x01}},                        // an unknown event and a parse error per byte
        {"track-starts", {0xF0, 0x05}},                   // a track start every 2 bytes
        {"controllers", {0xFB, 0x07, 0x64, 0xFC, 0x01}},  // controller and program events
    };
}

inline Bytes kxxPatternInput(const KxxPattern& pattern, std::size_t size) {
    Bytes bytes(32, 0x00);
    const char* header = "KSEQ-LIKE HEADER";
    for (std::size_t i = 0; header[i] != '\0'; ++i) bytes[i] = static_cast<std::uint8_t>(header[i]);
    while (bytes.size() < size) bytes.push_back(pattern.unit[(bytes.size() - 32) % pattern.unit.size()]);
    return bytes;
}

}  // namespace halvorn::bench
