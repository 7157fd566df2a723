/*
 * Parses a whole MIDI file held in memory into notes, tempos and meters. The header is checked
 * first; then each track chunk gets a Cursor bounded to its own bytes, and readTrack appends what
 * it finds to one shared SmfContent. Any malformed byte raises a ReadFault, which the outer
 * function turns into an error result, so callers see a reason and not an exception. Sorting comes
 * last, because tracks are read one after another though their ticks overlap.
 */
#include "core/midi/smf_reader.h"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

namespace halvorn {

namespace {

// Thrown only inside this file and caught in readStandardMidiFile; the reason is a clause without
// a full stop, since the catch adds the opening words and the stop.
struct ReadFault {
    std::string reason;
};

// Bounds are checked by subtraction before every read.
class Cursor {
public:
    // Needs from <= to <= bytes.size(). The reads keep pos_ <= end_, so end_ - pos_ cannot wrap
    // below zero.
    Cursor(ByteView bytes, std::size_t from, std::size_t to) : bytes_(bytes), pos_(from), end_(to) {}

    [[nodiscard]] bool done() const { return pos_ >= end_; }
    [[nodiscard]] std::size_t position() const { return pos_; }

    std::uint8_t byte() {
        if (end_ - pos_ < 1) throw ReadFault{"an event runs past the end of its track"};
        return bytes_[pos_++];
    }
    [[nodiscard]] std::uint8_t peek() const {
        if (end_ - pos_ < 1) throw ReadFault{"an event runs past the end of its track"};
        return bytes_[pos_];
    }

    std::uint32_t big(int count) {
        if (end_ - pos_ < static_cast<std::size_t>(count)) throw ReadFault{"the file ends inside a field"};
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | bytes_[pos_++];
        return value;
    }

    // Seven bits per byte, high bit meaning more follow: 81 48 gives (1 << 7) | 0x48 = 200. Four
    // bytes fill 28 bits, so value cannot overflow.
    std::uint32_t variable() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte();
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0) return value;
        }
        throw ReadFault{"a variable-length number is longer than four bytes"};
    }

    void skip(std::uint32_t count) {
        if (end_ - pos_ < count) throw ReadFault{"an event runs past the end of its track"};
        pos_ += count;
    }

private:
    ByteView bytes_;
    std::size_t pos_;
    std::size_t end_;
};

// Ticks, running status and sounding notes start afresh for each track, so a release in one track
// never ends a note struck in another.
void readTrack(Cursor cursor, int track, SmfContent& out) {
    std::int64_t tick = 0;
    std::uint8_t running = 0;
    // Sounding notes by channel and key, oldest first: a release ends the
    // earliest strike, as most instruments do.
    std::map<std::pair<int, int>, std::deque<std::size_t>> sounding;
    auto release = [&](int channel, int key) {
        auto& open = sounding[{channel, key}];
        if (open.empty()) {
            ++out.strayReleases;
            return;
        }
        SmfNote& note = out.notes[open.front()];
        note.length = tick - note.tick;
        open.pop_front();
    };
    while (!cursor.done()) {
        tick += cursor.variable();
        // Only peeked at: without a status bit this is already the first data byte of an event
        // under running status, and must stay unread for data1.
        std::uint8_t status = cursor.peek();
        if (status & 0x80) {
            cursor.byte();
        } else if (running == 0) {
            throw ReadFault{"a data byte with no running status in track " + std::to_string(track + 1)};
        } else {
            status = running;
        }
        if (status == 0xFF) {
            const std::uint8_t type = cursor.byte();
            const std::uint32_t length = cursor.variable();
            if (type == 0x51 && length == 3) {
                out.tempos.push_back({tick, static_cast<std::int64_t>(cursor.big(3))});
            } else if (type == 0x58 && length >= 2) {
                const int numerator = cursor.byte();
                const int power = cursor.byte();
                // The denominator is stored as a power of two: 6 and 3 mean 6/8. A power of 31 or
                // more would overflow the int shift and gives 0.
                out.meters.push_back({tick, numerator, power < 31 ? 1 << power : 0});
                cursor.skip(length - 2);
            } else {
                cursor.skip(length);
            }
            if (type == 0x2F) break;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            cursor.skip(cursor.variable());
            continue;
        }
        if (status >= 0xF0) throw ReadFault{"a system message inside track " + std::to_string(track + 1)};
        // Set only by channel messages, so meta and SysEx events leave the earlier running status
        // in force.
        running = status;
        const int channel = status & 0x0F;
        const int high = status & 0xF0;
        const int data1 = cursor.byte() & 0x7F;
        // Program change and channel pressure carry one data byte; reading a second would swallow
        // the next delta time.
        const int data2 = (high == 0xC0 || high == 0xD0) ? 0 : cursor.byte() & 0x7F;
        if (high == 0x90 && data2 > 0) {
            if (out.notes.size() >= kSmfMaxNotes) throw ReadFault{"the file holds more notes than can be compared"};
            // The index is taken before the push below, so it names the note about to be added.
            sounding[{channel, data1}].push_back(out.notes.size());
            out.notes.push_back({track, channel, data1, data2, tick, 0});
        } else if (high == 0x80 || high == 0x90) {
            // A note-on with velocity 0 counts as a release. Other channel messages have been read
            // past and are dropped.
            release(channel, data1);
        }
    }
    for (auto& [lane, open] : sounding) {
        for (const std::size_t index : open) {
            out.notes[index].length = tick - out.notes[index].tick;
            ++out.unendedNotes;
        }
    }
}

}  // namespace

SmfContent readStandardMidiFile(ByteView bytes) {
    SmfContent out;
    try {
        Cursor header(bytes, 0, bytes.size());
        if (bytes.size() < 14 || header.big(4) != 0x4D546864) throw ReadFault{"it does not start with MThd"};
        const std::uint32_t headerLength = header.big(4);
        if (headerLength < 6) throw ReadFault{"its header is shorter than six bytes"};
        out.format = static_cast<int>(header.big(2));
        const std::uint32_t tracks = header.big(2);
        const std::uint32_t division = header.big(2);
        if (division & 0x8000) throw ReadFault{"it counts time in SMPTE frames, not in ticks per quarter note"};
        if (division == 0) throw ReadFault{"its resolution is 0 ticks per quarter note"};
        out.ticksPerQuarter = static_cast<int>(division);
        header.skip(headerLength - 6);
        std::size_t pos = header.position();
        int track = 0;
        // Chunks of other types are passed over, as the format allows.
        while (bytes.size() - pos >= 8 && track < static_cast<int>(tracks)) {
            Cursor chunk(bytes, pos, bytes.size());
            const std::uint32_t type = chunk.big(4);
            const std::uint32_t length = chunk.big(4);
            const std::size_t data = chunk.position();
            // Compared by subtraction, since data + length could wrap where size_t is 32 bits
            // wide.
            if (bytes.size() - data < length) throw ReadFault{"track " + std::to_string(track + 1) + " is cut short"};
            if (type == 0x4D54726B) readTrack(Cursor(bytes, data, data + length), track++, out);
            pos = data + length;
        }
        if (track == 0) throw ReadFault{"it holds no track"};
    } catch (const ReadFault& fault) {
        // A fresh result drops the notes and counts gathered before the fault.
        SmfContent failed;
        failed.error = "Not a readable Standard MIDI File: " + fault.reason + ".";
        return failed;
    }
    // Stable, so notes equal in tick, channel and key keep the order in which their tracks were
    // read.
    std::stable_sort(out.notes.begin(), out.notes.end(), [](const SmfNote& a, const SmfNote& b) {
        return std::tie(a.tick, a.channel, a.key) < std::tie(b.tick, b.channel, b.key);
    });
    auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    std::stable_sort(out.tempos.begin(), out.tempos.end(), byTick);
    std::stable_sort(out.meters.begin(), out.meters.end(), byTick);
    return out;
}

}  // namespace halvorn
