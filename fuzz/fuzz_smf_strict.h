#pragma once
// A strict, independent reader of the Standard MIDI Files the writer produces:
// the header, every track chunk's length, each delta's encoding, only note-on and
// note-off events with explicit status, and end-of-track as the last event of
// every chunk. The fuzz targets compare what it reads back with what went in,
// which says far more than the writer's presence check.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::fuzz {

struct ReadNote {
    std::int64_t tick = 0;
    bool on = false;
    int channel = 0;
    int note = 0;
    int velocity = 0;
    int track = 0;  // index of the track chunk

    friend bool operator<(const ReadNote& a, const ReadNote& b) {
        return std::tie(a.track, a.tick, a.on, a.channel, a.note, a.velocity) <
               std::tie(b.track, b.tick, b.on, b.channel, b.note, b.velocity);
    }
    friend bool operator==(const ReadNote& a, const ReadNote& b) = default;
};

struct ReadMidi {
    int format = 0;
    int division = 0;
    int trackCount = 0;
    std::vector<ReadNote> notes;  // in file order
};

inline std::uint32_t readBigEndian(ByteView bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Nothing when the file breaks any rule above.
inline std::optional<ReadMidi> readStrictMidi(ByteView bytes) {
    if (bytes.size() < 14 || bytes[0] != 'M' || bytes[1] != 'T' || bytes[2] != 'h' || bytes[3] != 'd') return {};
    if (readBigEndian(bytes, 4, 4) != 6) return {};
    ReadMidi midi;
    midi.format = static_cast<int>(readBigEndian(bytes, 8, 2));
    midi.trackCount = static_cast<int>(readBigEndian(bytes, 10, 2));
    midi.division = static_cast<int>(readBigEndian(bytes, 12, 2));
    if (midi.division == 0 || (midi.division & 0x8000) != 0) return {};
    if (midi.format == 0 && midi.trackCount != 1) return {};
    std::size_t at = 14;
    for (int track = 0; track < midi.trackCount; ++track) {
        if (bytes.size() - at < 8) return {};
        if (bytes[at] != 'M' || bytes[at + 1] != 'T' || bytes[at + 2] != 'r' || bytes[at + 3] != 'k') return {};
        const std::size_t length = readBigEndian(bytes, at + 4, 4);
        at += 8;
        if (bytes.size() - at < length) return {};
        const std::size_t end = at + length;
        std::int64_t tick = 0;
        bool ended = false;
        while (at < end) {
            if (ended) return {};  // anything after end-of-track
            std::int64_t delta = 0;
            int groups = 0;
            while (true) {
                if (at >= end || ++groups > 4) return {};
                const std::uint8_t b = bytes[at++];
                if (groups == 1 && b == 0x80) return {};  // non-minimal encoding
                delta = (delta << 7) | (b & 0x7F);
                if ((b & 0x80) == 0) break;
            }
            tick += delta;
            if (at >= end) return {};
            const std::uint8_t status = bytes[at++];
            if (status == 0xFF) {
                if (end - at < 2 || bytes[at] != 0x2F || bytes[at + 1] != 0x00) return {};
                at += 2;
                ended = true;
                continue;
            }
            if ((status & 0xE0) != 0x80) return {};  // only 8x and 9x are written
            if (end - at < 2 || bytes[at] > 0x7F || bytes[at + 1] > 0x7F) return {};
            midi.notes.push_back({tick, (status & 0xF0) == 0x90, status & 0x0F, bytes[at], bytes[at + 1], track});
            at += 2;
        }
        if (!ended) return {};
    }
    if (at != bytes.size()) return {};
    return midi;
}

}  // namespace halvorn::fuzz
