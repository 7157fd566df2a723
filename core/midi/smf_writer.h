#pragma once
// The Standard MIDI File writer for every MIDI file the program creates (copied
// files never pass through here). It knows only notes: no tempo, no meta events
// beyond end-of-track, so players assume the default tempo.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/midi/decoded_event.h"

namespace halvorn {

inline constexpr int kDefaultTicksPerQuarter = 96;

struct MidiNoteEvent {
    std::int64_t tick = 0;
    std::string type;  // "noteOn"; anything else is written as a note-off
    int channel = 0;   // 0-based
    int note = 0;
    int velocity = 0;
};

struct SmfCheck {
    bool valid = false;
    std::string reason;
};

// Standard variable-length quantity. Throws std::invalid_argument for a negative
// value or one above 0x0FFFFFFF (four bytes, the largest a MIDI file may hold).
Bytes encodeVariableLength(std::int64_t value);

// Track data (without the "MTrk" header): the events sorted by tick with
// note-offs before note-ons at equal ticks, then 00 FF 2F 00.
Bytes encodeNoteTrack(const std::vector<MidiNoteEvent>& events);

// Format 0, one track. A missing or zero resolution becomes 96. Throws
// std::invalid_argument when an event lies before tick 0.
Bytes writeSingleTrackMidi(std::optional<int> ticksPerQuarter, const std::vector<MidiNoteEvent>& events);

// Format 1, one track chunk per entry of `tracks`, holding the "note" events of
// `notes` whose track matches (velocity at least 1 on the note-on).
Bytes writeMultiTrackMidi(int ticksPerQuarter, const std::vector<int>& tracks, const std::vector<DecodedEvent>& notes);

// Presence of the header, a track chunk and an end-of-track event; no parse.
SmfCheck checkStandardMidiFile(ByteView bytes);

}  // namespace halvorn
