/*
 * Turns a KSEQ file into a one-track MIDI file, or into a status and reason when something in it
 * is not understood. The marker is checked first, then one pass over the track data collects notes
 * with their start and end ticks, together with a reason for each rejected byte. MIDI is written
 * only when notes were found and no byte was rejected. The pass keeps going after an unknown byte,
 * so the reason can give a count.
 */
#include "core/midi/kseq_converter.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/midi/smf_writer.h"

namespace halvorn {

namespace {

constexpr std::size_t kMarkerLength = 10;
constexpr std::size_t kChannelTableOffset = 0x42C;
constexpr std::size_t kChannelTableEntries = 16;
constexpr std::size_t kTrackDataOffset = 0x1000;

constexpr const char* kNoMarker = "No known KSEQ marker candidate found.";
constexpr const char* kNoEvents = "No KSEQ track events found at the expected Phase 4 track-data offset.";
constexpr const char* kNoNotes = "No note events were found to convert.";
constexpr const char* kOutsideSubset = "Event byte is outside the Phase 4 supported KSEQ subset.";

struct KseqNote {
    std::int64_t tick = 0;
    int channel = 0;
    int note = 0;
    int velocity = 0;
    std::int64_t endTick = 0;
};

struct ParseOutcome {
    std::size_t events = 0;
    std::vector<const char*> unsupported;  // one reason per rejected byte
    std::vector<KseqNote> notes;
};

bool hasKnownMarker(ByteView bytes) {
    if (bytes.size() < kMarkerLength) return false;
    const std::string_view marker(reinterpret_cast<const char*>(bytes.data()), kMarkerLength);
    return marker == "SY1_SEQALL" || marker == "COM-KSEQSY";
}

// The track number counts from 1 and the result from 0. A table entry of 1 to 16 decides;
// otherwise the track's own number serves, limited to 16. For track 3 an entry of 5 gives channel
// 4, while an entry of 0 or a file too short for the table gives channel 2.
int channelForTrack(ByteView bytes, int track) {
    int channel = track;
    if (track >= 1 && static_cast<std::size_t>(track) <= kChannelTableEntries) {
        const std::size_t at = kChannelTableOffset + static_cast<std::size_t>(track) - 1;
        if (at < bytes.size() && bytes[at] >= 1 && bytes[at] <= 16) channel = bytes[at];
    }
    return std::clamp(channel - 1, 0, 15);
}

ParseOutcome parseStream(ByteView file, ByteView stream) {
    ParseOutcome out;
    const std::size_t size = stream.size();
    // Zero bytes at the end are filler, not events. Just the byte at an event's start is tested
    // against this limit, so a last note whose velocity is 0 still reads its data.
    std::size_t fillStart = size;
    while (fillStart > 0 && stream[fillStart - 1] == 0x00) --fillStart;

    std::int64_t tick = 0;
    int channel = 0;
    std::size_t pos = 0;
    // A rejected byte is still an event: a stream of nothing but bad bytes is
    // rejected for its bytes, not reported as empty.
    auto reject = [&](const char* reason) {
        ++out.events;
        out.unsupported.emplace_back(reason);
    };
    while (pos < size) {
        const std::uint8_t b = stream[pos];
        const std::size_t after = size - pos - 1;
        // Position 0 is exempt: a stream of nothing but zeros has its first byte rejected, and so
        // is reported for an unsupported byte and not as holding no events.
        if (b == 0x00 && pos != 0 && pos >= fillStart) break;
        if (b == 0xF0) {
            if (after < 1) {
                reject("Truncated track start marker.");
                break;
            }
            channel = channelForTrack(file, stream[pos + 1] + 1);
            tick = 0;
            ++out.events;
            pos += 2;
        } else if (b == 0xF2) {
            ++out.events;
            pos += 1;
        } else if (b == 0xF1) {
            ++out.events;
            break;
        } else if (b >= 0x80 && b <= 0x9F) {
            tick += b & 0x1F;
            ++out.events;
            pos += 1;
        } else if (b >= 0xA0 && b <= 0xBF) {
            if (after < 1) {
                reject("Truncated long delta.");
                break;
            }
            // The low five bits count 128s: A1 05 adds 133 ticks.
            tick += (b & 0x1F) * 128 + (stream[pos + 1] & 0x7F);
            ++out.events;
            pos += 2;
        } else if (b >= 0xC0 && b <= 0xCF) {
            if (after < 2) {
                reject("Truncated short note.");
                break;
            }
            // Durations are stored in units of four ticks: C6 lasts 24 ticks, and D1 02 in the
            // long form below lasts (128 + 2) * 4 = 520.
            const std::int64_t duration = (b & 0x0F) * 4;
            out.notes.push_back({tick, channel, stream[pos + 1] & 0x7F, stream[pos + 2] & 0x7F, tick + duration});
            ++out.events;
            pos += 3;
        } else if (b >= 0xD0 && b <= 0xDF) {
            if (after < 3) {
                reject("Truncated long note.");
                break;
            }
            const std::int64_t duration = ((b & 0x0F) * 128 + (stream[pos + 1] & 0x7F)) * 4;
            out.notes.push_back({tick, channel, stream[pos + 2] & 0x7F, stream[pos + 3] & 0x7F, tick + duration});
            ++out.events;
            pos += 4;
        } else {
            reject(kOutsideSubset);
            pos += 1;
        }
    }
    return out;
}

KseqConversion rejected(std::string status, std::string reason) {
    return {std::move(status), std::move(reason), {}};
}

}  // namespace

KseqConversion convertOneSongKseq(ByteView bytes) {
    try {
        if (!hasKnownMarker(bytes)) return rejected("unsupported", kNoMarker);
        const ByteView stream = bytes.size() > kTrackDataOffset ? bytes.subspan(kTrackDataOffset) : ByteView();
        const ParseOutcome parsed = parseStream(bytes, stream);
        // The order of these tests picks the reason given. A rejected byte also counts as an
        // event, so a count of zero means that there was no track data to read.
        if (parsed.events == 0) return rejected("unsupported", kNoEvents);
        if (!parsed.unsupported.empty()) {
            return rejected("unsupported", std::to_string(parsed.unsupported.size()) +
                                               " unsupported event byte(s) encountered in the Phase 4 subset parser.");
        }
        if (parsed.notes.empty()) return rejected("unsupported", kNoNotes);
        std::vector<MidiNoteEvent> events;
        events.reserve(parsed.notes.size() * 2);
        for (const KseqNote& note : parsed.notes) {
            events.push_back({note.tick, "noteOn", note.channel, note.note, note.velocity});
            events.push_back({note.endTick, "noteOff", note.channel, note.note, 0});
        }
        return {"success", std::nullopt, writeSingleTrackMidi(kDefaultTicksPerQuarter, events)};
    } catch (const std::exception& error) {
        return rejected("failure", error.what());
    }
}

Json toJson(const KseqConversion& value) {
    Json json = Json::object();
    json["status"] = value.status;
    if (value.reason) json["reason"] = *value.reason;
    return json;
}

}  // namespace halvorn
