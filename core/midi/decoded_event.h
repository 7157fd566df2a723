#pragma once
// One event read from a native Kxx event stream by the experimental decoder.
// The SMF writer consumes the "note" ones when it builds a multi-track file.

#include <cstdint>
#include <optional>
#include <string>

namespace halvorn {

struct DecodedEvent {
    // "track-start", "track-end", "delta", "note", "control-change",
    // "program-change", "pitch-bend", "aftertouch", "unknown"
    std::string kind;
    std::int64_t offset = 0;     // position in the chunk
    std::int64_t tick = 0;       // for a delta: the time after it
    std::optional<int> track;    // 1-16; absent on "delta" and "unknown"
    std::optional<int> channel;  // 0-15; notes, controller events, track starts
    // notes
    std::optional<int> note;
    std::optional<int> velocity;
    std::optional<std::int64_t> durationTicks;
    std::optional<std::int64_t> noteOffTick;
    // controller events
    std::optional<int> controller;
    std::optional<int> program;
    std::optional<int> value;
    // "unknown": the byte that was not understood
    std::optional<int> byte;
};

}  // namespace halvorn
