/*
 * Turns a short list of notes into the bytes of a complete MIDI file, so a test can state a file
 * as values and vary one of them. buildSmf writes the header, then hands each track's finished
 * data to chunk, which needs the full size to put the length in front; variable encodes the gaps
 * between events. Values are written as given, so they must fit their fields.
 */
#pragma once
// Small Standard MIDI Files written by hand for the comparison tests: one
// conductor track with tempo and meter, one track of notes, at any resolution.

#include <cstdint>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::testing {

struct SmfNoteSpec {
    int channel = 0;  // 0-based
    int key = 60;
    std::int64_t tick = 0;
    std::int64_t length = 96;
    int velocity = 100;
};

struct SmfSpec {
    int ticksPerQuarter = 96;
    std::int64_t microsPerQuarter = 500'000;
    int numerator = 4;
    int denominator = 4;
    std::vector<SmfNoteSpec> notes;
};

namespace smf_detail {

// Writes seven bits a byte, highest group first, with the top bit set on all bytes but the last.
// The groups are split off lowest first, hence the stack: 192 is stacked as 0x40, 0x01 and written
// as 0x81 0x40. Zero still gives one byte. The value must not be negative and must fit five
// groups.
inline void variable(Bytes& out, std::int64_t value) {
    std::uint8_t stack[5];
    int n = 0;
    do {
        stack[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value > 0);
    while (n > 1) out.push_back(static_cast<std::uint8_t>(stack[--n] | 0x80));
    out.push_back(stack[0]);
}

inline void chunk(Bytes& file, const Bytes& data) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    file.insert(file.end(), data.begin(), data.end());
}

}  // namespace smf_detail

inline Bytes buildSmf(const SmfSpec& spec) {
    using namespace smf_detail;
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2};
    // The resolution must stay below 0x8000, since a set top bit means SMPTE time.
    file.push_back(static_cast<std::uint8_t>(spec.ticksPerQuarter >> 8));
    file.push_back(static_cast<std::uint8_t>(spec.ticksPerQuarter & 0xFF));
    // The meter event stores the denominator as an exponent of two: 4 is written as 2, 8 as 3.
    int power = 0;
    while ((1 << power) < spec.denominator) ++power;
    const auto us = spec.microsPerQuarter;
    Bytes conductor = {0x00,
                       0xFF,
                       0x58,
                       0x04,
                       static_cast<std::uint8_t>(spec.numerator),
                       static_cast<std::uint8_t>(power),
                       24,
                       8,
                       0x00,
                       0xFF,
                       0x51,
                       0x03,
                       static_cast<std::uint8_t>(us >> 16),
                       static_cast<std::uint8_t>(us >> 8),
                       static_cast<std::uint8_t>(us),
                       0x00,
                       0xFF,
                       0x2F,
                       0x00};
    chunk(file, conductor);
    struct Event {
        std::int64_t tick;
        int order;
        Bytes bytes;
    };
    std::vector<Event> events;
    for (const auto& n : spec.notes) {
        events.push_back({n.tick,
                          1,
                          {static_cast<std::uint8_t>(0x90 | n.channel), static_cast<std::uint8_t>(n.key),
                           static_cast<std::uint8_t>(n.velocity)}});
        events.push_back(
            {n.tick + n.length, 0, {static_cast<std::uint8_t>(0x80 | n.channel), static_cast<std::uint8_t>(n.key), 0}});
    }
    // At equal ticks releases (0) go before strikes (1), so a key struck again on the tick where
    // it ended is not silenced by the earlier note's release. This also means a note needs a
    // length of at least 1 to be released after its strike.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    Bytes track;
    std::int64_t previous = 0;
    for (const auto& e : events) {
        variable(track, e.tick - previous);
        previous = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    chunk(file, track);
    return file;
}

}  // namespace halvorn::testing
