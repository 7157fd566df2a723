/*
 * Writes a decoded song as a format 1 Standard MIDI File: a conductor track with the name, time
 * signatures and tempos, then one chunk for each exported track. conductorEvents and trackEvents
 * collect events in any order, and trackChunk sorts them, turns ticks into deltas and closes the
 * chunk. Meta events are held in a store shared by all tracks, which must outlive the events that
 * point into it. Values are clamped to their MIDI range on the way out rather than rejected.
 */
#include "core/midi/kseq_song_midi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/midi/smf_writer.h"

namespace halvorn {

namespace {

// Events at one tick are written in this order: releases first (a note that
// ends where the next on its key starts), then meta events, then controller
// and program settings so the note that follows already hears them, then
// note-ons, and last the releases of notes of no length, which must follow
// their own strike or they would hang.
enum class Rank { NoteOff = 0, Meta = 1, Setting = 2, NoteOn = 3, InstantOff = 4 };

// Channel messages are kept inline: a song may hold a quarter of a million.
struct TimedEvent {
    std::int64_t tick = 0;
    Rank rank = Rank::Meta;
    std::array<std::uint8_t, 3> message{};
    // How many bytes of message are in use: two or three for a channel message, 0 for a meta
    // event.
    std::uint8_t size = 0;
    const Bytes* meta = nullptr;  // the whole event when it is a meta event
};

// The list may hold at most three bytes, the size of the inline array it is copied into; nothing
// checks this here.
TimedEvent channelMessage(std::int64_t tick, Rank rank, std::initializer_list<std::uint8_t> bytes) {
    TimedEvent event;
    event.tick = tick;
    event.rank = rank;
    std::copy(bytes.begin(), bytes.end(), event.message.begin());
    event.size = static_cast<std::uint8_t>(bytes.size());
    return event;
}

// Writes the highest of the wanted bytes first and drops anything above them: 500000 in three
// bytes is 07 A1 20.
void appendBigEndian(Bytes& out, std::uint32_t value, int byteCount) {
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The payload's size is written as a variable-length number before it, so a long name needs no
// special care. A tempo of 500000 becomes FF 51 03 07 A1 20.
Bytes metaEvent(std::uint8_t type, const Bytes& payload) {
    Bytes out{0xFF, type};
    const Bytes length = encodeVariableLength(static_cast<std::int64_t>(payload.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes tempoEvent(double bpm) {
    // Microseconds per quarter note: 120 bpm gives 500000. The field has 24 bits, so tempos below
    // about 3.58 bpm are held at its maximum. The L suffixes match the long that lround returns,
    // as clamp needs a single type.
    const auto micros = static_cast<std::uint32_t>(std::clamp(std::lround(60'000'000.0 / bpm), 1L, 0xFFFFFFL));
    Bytes payload;
    appendBigEndian(payload, micros, 3);
    return metaEvent(0x51, payload);
}

// The file stores the denominator as a power of two, so 6/8 is written as 6, 3, 12, 8. The
// denominator must be a power of two and not zero, or the power would be wrong or the division
// below fail.
Bytes timeSignatureEvent(int numerator, int denominator) {
    int power = 0;
    while ((1 << power) < denominator) ++power;
    // MIDI clocks per metronome click: one click per denominator beat.
    const int clocks = 96 / denominator;
    return metaEvent(0x58, {static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(power),
                            static_cast<std::uint8_t>(clocks), 8});
}

Bytes trackChunk(std::vector<TimedEvent> events, std::int64_t endTick) {
    // The sort must be stable: events equal in tick and rank keep the order they were added in.
    // That keeps the track name first, and a bank controller ahead of the program change it
    // prepares.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return a.rank < b.rank;
    });
    Bytes data;
    std::int64_t previous = 0;
    for (const TimedEvent& event : events) {
        // Sorting guarantees that no delta is negative. Each event carries its own status byte, so
        // none depends on the one before it.
        const Bytes delta = encodeVariableLength(event.tick - previous);
        data.insert(data.end(), delta.begin(), delta.end());
        if (event.meta != nullptr) {
            data.insert(data.end(), event.meta->begin(), event.meta->end());
        } else {
            data.insert(data.end(), event.message.begin(), event.message.begin() + event.size);
        }
        previous = event.tick;
    }
    // Moves the end of the track out to endTick: a last event at 384 and an endTick of 1536 leave
    // 1152. When the events already reach further, the delta is 0 and the track ends with its last
    // event.
    const Bytes delta = encodeVariableLength(std::max<std::int64_t>(0, endTick - previous));
    data.insert(data.end(), delta.begin(), delta.end());
    data.insert(data.end(), {0xFF, 0x2F, 0x00});
    Bytes chunk = bytesOf("MTrk");
    // The length comes before the data and includes the end-of-track event, which is why the data
    // is built first.
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()), 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

// The channel is clamped so that it cannot spill into the message type: 0x90 on channel 9 gives
// 0x99.
std::uint8_t status(int high, int channel) {
    return static_cast<std::uint8_t>(high | std::clamp(channel, 0, 15));
}

// A data byte of 0x80 or more would be read as the start of another message.
std::uint8_t seven(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

// Meta events live here while their track is written; the events point at them.
using MetaStore = std::deque<Bytes>;

// The store is a deque because its push_back leaves existing elements in place; with a vector,
// growth would leave the earlier meta pointers dangling.
TimedEvent metaAt(MetaStore& store, std::int64_t tick, Bytes bytes) {
    store.push_back(std::move(bytes));
    TimedEvent event;
    event.tick = tick;
    event.rank = Rank::Meta;
    event.meta = &store.back();
    return event;
}

std::vector<TimedEvent> conductorEvents(const KseqSong& song, MetaStore& store) {
    std::vector<TimedEvent> events;
    events.push_back(metaAt(store, 0, metaEvent(0x03, bytesOf(song.name.empty() ? "KSEQ song" : song.name))));
    for (const auto& signature : song.timeSignatures) {
        events.push_back(metaAt(store, signature.tick, timeSignatureEvent(signature.numerator, signature.denominator)));
    }
    // Added before the tempo changes, so that a change at tick 0 is written after it and takes
    // effect.
    events.push_back(metaAt(store, 0, tempoEvent(song.tempo)));
    for (const auto& change : song.tempoChanges) events.push_back(metaAt(store, change.tick, tempoEvent(change.bpm)));
    return events;
}

std::vector<TimedEvent> trackEvents(const KseqSongTrack& track, MetaStore& store) {
    std::vector<TimedEvent> events;
    // Two messages for each note, one for each channel event, and the name.
    events.reserve(track.notes.size() * 2 + track.events.size() + 1);
    events.push_back(metaAt(store, 0, metaEvent(0x03, bytesOf(songTrackName(track)))));
    const int ch = track.channel;
    for (const auto& note : track.notes) {
        // A note-on with velocity 0 is a release in MIDI; the quietest audible
        // strike keeps the note.
        events.push_back(channelMessage(note.tick, Rank::NoteOn,
                                        {status(0x90, ch), seven(note.note), seven(std::max(1, note.velocity))}));
        // A note at tick 96 lasting 24 is released at 120. One of no length is released at 96,
        // where its rank puts it after the strike.
        events.push_back(channelMessage(note.tick + note.duration, note.duration > 0 ? Rank::NoteOff : Rank::InstantOff,
                                        {status(0x80, ch), seven(note.note), 0}));
    }
    // The final branch takes every kind not named before it, so a new kind needs a branch of its
    // own or it is written as a pitch bend.
    for (const auto& event : track.events) {
        if (event.kind == "control") {
            events.push_back(
                channelMessage(event.tick, Rank::Setting, {status(0xB0, ch), seven(event.data1), seven(event.data2)}));
        } else if (event.kind == "program") {
            events.push_back(channelMessage(event.tick, Rank::Setting, {status(0xC0, ch), seven(event.data1)}));
        } else if (event.kind == "channelPressure") {
            events.push_back(channelMessage(event.tick, Rank::Setting, {status(0xD0, ch), seven(event.data1)}));
        } else if (event.kind == "polyPressure") {
            events.push_back(
                channelMessage(event.tick, Rank::Setting, {status(0xA0, ch), seven(event.data1), seven(event.data2)}));
        } else {
            // Sent low seven bits first: the centre, 8192, becomes 00 40. The clamp keeps the
            // upper part within seven bits.
            const int bend = std::clamp(event.data1, 0, 0x3FFF);
            events.push_back(channelMessage(
                event.tick, Rank::Setting,
                {status(0xE0, ch), static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)}));
        }
    }
    return events;
}

}  // namespace

// The pattern track is named by its role and its slot number is not shown; other tracks read like
// "Track 3".
std::string songTrackName(const KseqSongTrack& track) {
    return track.pattern ? "Pattern track" : "Track " + std::to_string(track.number);
}

Bytes writeSongMidi(const KseqSong& song) {
    const std::vector<const KseqSongTrack*> tracks = exportedTracks(song);
    Bytes out = bytesOf("MThd");
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 1, 2);
    // One more than the exported tracks, for the conductor: four tracks give 5.
    appendBigEndian(out, static_cast<std::uint32_t>(tracks.size() + 1), 2);
    appendBigEndian(out, kSongTicksPerQuarter, 2);
    // Lives until the file is complete, as each chunk's events point into it while they are
    // written.
    MetaStore store;
    // Only the conductor is stretched to the song's length, which keeps silence at the end of the
    // song in the file. The other tracks pass 0 and stop at their last event.
    const Bytes conductor = trackChunk(conductorEvents(song, store), song.lengthTicks);
    out.insert(out.end(), conductor.begin(), conductor.end());
    for (const KseqSongTrack* track : tracks) {
        const Bytes chunk = trackChunk(trackEvents(*track, store), 0);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace halvorn
