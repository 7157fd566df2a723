// Fuzzes the Standard MIDI File writer with note lists built from the input and
// reads every file back with a strict reader: each written file must pass the
// presence check, parse completely, and hold exactly the notes given (values
// clamped into MIDI range) in tick order with releases before strikes at equal
// ticks. The presence check itself also runs on the raw input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/midi/smf_writer.h"
#include "fuzz/fuzz_smf_strict.h"

namespace {

using halvorn::fuzz::ReadNote;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int64_t tick() {
        // Three bytes reach four-byte delta encodings without taking long runs.
        return (static_cast<std::int64_t>(byte()) << 16) | (static_cast<std::int64_t>(byte()) << 8) | byte();
    }
    // Values outside MIDI range too, to exercise the clamping.
    int wide() { return static_cast<int>(static_cast<std::int8_t>(byte())) * 2; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkWritten(const halvorn::Bytes& file, int format, int trackCount, std::vector<ReadNote> expected) {
    if (!halvorn::checkStandardMidiFile(file).valid) __builtin_trap();
    const auto read = halvorn::fuzz::readStrictMidi(file);
    if (!read || read->format != format || read->trackCount != trackCount || read->division != 96) __builtin_trap();
    for (std::size_t i = 1; i < read->notes.size(); ++i) {
        const ReadNote& a = read->notes[i - 1];
        const ReadNote& b = read->notes[i];
        if (a.track != b.track) continue;
        if (a.tick > b.tick || (a.tick == b.tick && a.on && !b.on)) __builtin_trap();
    }
    std::vector<ReadNote> got = read->notes;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    if (got != expected) __builtin_trap();
}

int clampMidi(int value, int high) {
    return std::clamp(value, 0, high);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    {
        const auto check = halvorn::checkStandardMidiFile(halvorn::ByteView(data, size));
        if (check.valid && (size < 22 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd'))
            __builtin_trap();
        if (check.reason.empty()) __builtin_trap();
    }
    Reader in(data, size);
    const std::uint8_t selector = in.byte();

    if ((selector & 1) == 0) {
        std::vector<halvorn::MidiNoteEvent> events;
        std::vector<ReadNote> expected;
        bool negative = false;
        while (!in.empty() && events.size() < 256) {
            const std::uint8_t flags = in.byte();
            halvorn::MidiNoteEvent event;
            event.tick = in.tick();
            if ((flags & 0x80) != 0 && (selector & 2) != 0) {
                event.tick = -event.tick - 1;
                negative = true;
            }
            event.type = (flags & 1) != 0 ? "noteOn" : ((flags & 2) != 0 ? "noteOff" : "");
            event.channel = in.wide();
            event.note = in.wide();
            event.velocity = in.wide();
            events.push_back(event);
            expected.push_back({event.tick, event.type == "noteOn", clampMidi(event.channel, 15),
                                clampMidi(event.note, 127), clampMidi(event.velocity, 127), 0});
        }
        try {
            const halvorn::Bytes file = halvorn::writeSingleTrackMidi(96, events);
            if (negative) __builtin_trap();
            checkWritten(file, 0, 1, std::move(expected));
        } catch (const std::invalid_argument&) {
            if (!negative) __builtin_trap();
        }
        return 0;
    }

    // Format 1 from decoded notes: the track list may repeat numbers or name
    // tracks without notes; notes may carry tracks that are not listed.
    std::vector<int> tracks(static_cast<std::size_t>((selector >> 1) & 7));
    for (int& track : tracks) track = in.byte() % 18;
    std::vector<halvorn::DecodedEvent> notes;
    while (!in.empty() && notes.size() < 256) {
        const std::uint8_t flags = in.byte();
        halvorn::DecodedEvent event;
        event.kind = (flags & 1) != 0 ? "note" : "control-change";
        event.tick = in.tick();
        event.track = in.byte() % 18;
        if ((flags & 2) != 0) event.channel = in.wide();
        if ((flags & 4) != 0) event.note = in.wide();
        if ((flags & 8) != 0) event.velocity = in.wide();
        const std::int64_t duration = in.byte();
        if ((flags & 16) != 0) event.noteOffTick = event.tick + duration;
        notes.push_back(event);
    }
    std::vector<ReadNote> expected;
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        for (const halvorn::DecodedEvent& note : notes) {
            if (note.kind != "note" || note.track != tracks[index]) continue;
            const int channel = clampMidi(note.channel.value_or(0), 15);
            const int key = clampMidi(note.note.value_or(0), 127);
            const int track = static_cast<int>(index);
            expected.push_back(
                {note.tick, true, channel, key, clampMidi(std::max(1, note.velocity.value_or(0)), 127), track});
            expected.push_back({note.noteOffTick.value_or(note.tick), false, channel, key, 0, track});
        }
    }
    const halvorn::Bytes file = halvorn::writeMultiTrackMidi(96, tracks, notes);
    if (tracks.empty()) {
        // No track chunk at all: the strict reader accepts it, the presence check must not.
        if (halvorn::checkStandardMidiFile(file).valid) __builtin_trap();
        return 0;
    }
    checkWritten(file, 1, static_cast<int>(tracks.size()), std::move(expected));
    return 0;
}
