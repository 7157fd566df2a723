/*
 * Builds Standard MIDI Files in memory from lists of notes. Both writers check the resolution,
 * write the file header and then append one chunk per track, whose data encodeNoteTrack makes by
 * sorting the events and turning their absolute ticks into variable-length deltas. A resolution,
 * track count or delta that does not fit its field throws, while channels, keys and velocities are
 * clamped into range. checkStandardMidiFile stands apart and only searches given bytes for
 * markers.
 */
#include "core/midi/smf_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace halvorn {

namespace {

constexpr std::int64_t kLargestQuantity = 0x0FFFFFFF;

// Writes the highest byte first: 96 in two bytes gives 00 60. Bits above byteCount bytes are
// dropped silently, so a range check has to come before the call.
void appendBigEndian(Bytes& out, std::uint32_t value, int byteCount) {
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

int clampTo(int value, int low, int high) {
    return std::clamp(value, low, high);
}

std::uint16_t checkedDivision(std::optional<int> ticksPerQuarter) {
    // A missing value and zero both select the default; a negative value passes through and fails
    // the range check.
    const int ticks = ticksPerQuarter.value_or(0) == 0 ? kDefaultTicksPerQuarter : *ticksPerQuarter;
    // Bit 15 of the division would switch readers to SMPTE time.
    if (ticks < 1 || ticks > 0x7FFF) throw std::invalid_argument("Ticks per quarter note must be between 1 and 32767.");
    return static_cast<std::uint16_t>(ticks);
}

Bytes fileHeader(int format, std::size_t trackCount, std::uint16_t division) {
    if (trackCount > 0xFFFF) throw std::invalid_argument("A MIDI file holds at most 65535 tracks.");
    Bytes out = bytesOf("MThd");
    // The length of the header data that follows: three fields of two bytes each.
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, static_cast<std::uint32_t>(format), 2);
    appendBigEndian(out, static_cast<std::uint32_t>(trackCount), 2);
    appendBigEndian(out, division, 2);
    return out;
}

void appendTrackChunk(Bytes& out, const Bytes& trackData) {
    const Bytes tag = bytesOf("MTrk");
    out.insert(out.end(), tag.begin(), tag.end());
    // The length covers the track data alone, not the tag or this field; readers use it to find
    // the next chunk.
    appendBigEndian(out, static_cast<std::uint32_t>(trackData.size()), 4);
    out.insert(out.end(), trackData.begin(), trackData.end());
}

std::vector<MidiNoteEvent> sortedForTrack(const std::vector<MidiNoteEvent>& events) {
    std::vector<MidiNoteEvent> sorted = events;
    // A note that ends where the next one on the same key starts must be
    // released before it is struck again.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MidiNoteEvent& a, const MidiNoteEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        // Any type other than "noteOn" ranks as a release, the same rule encodeNoteTrack uses to
        // choose the status byte.
        const bool aOff = a.type != "noteOn";
        const bool bOff = b.type != "noteOn";
        return aOff && !bOff;
    });
    return sorted;
}

// The pattern's characters are converted to unsigned first: where char is signed, 0xFF would
// otherwise compare as -1 and match no byte.
bool contains(ByteView bytes, std::string_view pattern) {
    return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end(), [](std::uint8_t byte, char wanted) {
               return byte == static_cast<std::uint8_t>(wanted);
           }) != bytes.end();
}

}  // namespace

Bytes encodeVariableLength(std::int64_t value) {
    if (value < 0) throw std::invalid_argument("Variable length quantity must be a non-negative integer.");
    if (value > kLargestQuantity)
        throw std::invalid_argument("Variable length quantity exceeds the four-byte MIDI limit (0x0FFFFFFF).");
    // Groups of seven bits are collected lowest first and reversed at the end. The lowest is
    // written last, so it alone lacks the continuation bit 0x80. For 200 the groups are 48 and 81,
    // giving 81 48; zero gives the single byte 00.
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    for (value >>= 7; value > 0; value >>= 7) groups.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return Bytes(groups.rbegin(), groups.rend());
}

Bytes encodeNoteTrack(const std::vector<MidiNoteEvent>& events) {
    Bytes out;
    std::int64_t previousTick = 0;
    for (const MidiNoteEvent& event : sortedForTrack(events)) {
        // Each delta counts from the event before it: ticks 0, 96, 96 become 0, 96, 0. The first
        // counts from tick 0, so a negative first tick throws here.
        const Bytes delta = encodeVariableLength(event.tick - previousTick);
        out.insert(out.end(), delta.begin(), delta.end());
        previousTick = event.tick;
        const std::uint8_t status = event.type == "noteOn" ? 0x90 : 0x80;
        // The channel shares this byte with the event kind, so a value above 15 would spill into
        // the kind. The two data bytes stop at 127 because a set top bit marks a status byte.
        out.push_back(static_cast<std::uint8_t>(status | clampTo(event.channel, 0, 15)));
        out.push_back(static_cast<std::uint8_t>(clampTo(event.note, 0, 127)));
        out.push_back(static_cast<std::uint8_t>(clampTo(event.velocity, 0, 127)));
    }
    // An empty event list yields just these four bytes, still a complete track.
    out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
    return out;
}

Bytes writeSingleTrackMidi(std::optional<int> ticksPerQuarter, const std::vector<MidiNoteEvent>& events) {
    const std::uint16_t division = checkedDivision(ticksPerQuarter);
    // After sorting only a negative first tick can give a negative delta.
    for (const MidiNoteEvent& event : events) {
        if (event.tick < 0) throw std::invalid_argument("MIDI events must be sorted by non-decreasing tick.");
    }
    Bytes out = fileHeader(0, 1, division);
    appendTrackChunk(out, encodeNoteTrack(events));
    return out;
}

Bytes writeMultiTrackMidi(int ticksPerQuarter, const std::vector<int>& tracks, const std::vector<DecodedEvent>& notes) {
    Bytes out = fileHeader(1, tracks.size(), checkedDivision(ticksPerQuarter));
    // A listed track without notes still gets a chunk, because the header has already announced
    // tracks.size() chunks.
    for (const int track : tracks) {
        std::vector<MidiNoteEvent> events;
        for (const DecodedEvent& note : notes) {
            if (note.kind != "note" || note.track != track) continue;
            const int channel = note.channel.value_or(0);
            const int key = note.note.value_or(0);
            // MIDI readers take a note-on with velocity 0 as a note-off, so the velocity is raised
            // to at least 1.
            events.push_back({note.tick, "noteOn", channel, key, std::max(1, note.velocity.value_or(0))});
            events.push_back({note.noteOffTick.value_or(note.tick), "noteOff", channel, key, 0});
        }
        appendTrackChunk(out, encodeNoteTrack(events));
    }
    return out;
}

SmfCheck checkStandardMidiFile(ByteView bytes) {
    // The 14-byte file header plus the 8-byte header of one track chunk. This also guarantees the
    // four bytes read next.
    if (bytes.size() < 22) return {false, "too short for SMF"};
    if (!contains(bytes.first(4), "MThd")) return {false, "missing MThd"};
    if (!contains(bytes, "MTrk")) return {false, "missing MTrk"};
    // The length is given because the pattern ends in a zero byte, where a view made from the
    // literal alone would stop.
    if (!contains(bytes, std::string_view("\xFF\x2F\x00", 3))) return {false, "missing end-of-track"};
    return {true, "MThd/MTrk/end-of-track present"};
}

}  // namespace halvorn
