/*
 * Reads candidate chunks as event streams under an assumed grammar, then picks one result and
 * turns it into MIDI. A short plan pairs chunks with modes; each pair is decoded byte by byte into
 * events, notes are paired into on and off messages, and the attempt is scored. Ranking adds
 * bonuses to that score to find the best attempt, and a separate verdict says whether it is worth
 * exporting. Counts and score are stored beside the events, so ranking and judging still work once
 * the events are freed, but track statistics and MIDI output need them in place.
 */
#include "core/midi/kxx_decoder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace halvorn {

namespace {

constexpr std::int64_t kStrictUnknownLimit = 25;
// Must match the id format of the chunk ranking, which gives this id to its best chunk.
const char* const kBaselineChunk = "chunk_001";

bool isData(std::uint8_t b) {
    return b <= 0x7F;
}

std::string hexByte(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(b));
    return text;
}

// Names the same kinds that the controller branch of decodeChunk writes; a new kind there must be
// added here to be counted per track.
bool isControllerKind(const std::string& kind) {
    return kind == "control-change" || kind == "program-change" || kind == "pitch-bend" || kind == "aftertouch";
}

std::vector<std::string> attemptWarnings() {
    return {"EXPERIMENTAL", "UNVERIFIED", "MAY BE WRONG",
            "Yamaha native timing, controller, and track/channel semantics are still hypotheses."};
}

// Runs after decoding, as it reads the finished events, errors and unknown count. The note term
// has no cap of its own: 3 sound notes at different ticks score 0.24 + 0.25 + 0.15 = 0.64 without
// errors, and 7 already reach the 0.95 ceiling.
void scoreAttempt(DecodeAttempt& attempt, std::int64_t chunkLength) {
    std::int64_t n = 0, v = 0, c = 0, p = 0;
    std::set<std::int64_t> noteTicks;
    std::set<int> noteTracks;
    for (const DecodedEvent& event : attempt.events) {
        if (event.kind == "note") {
            ++n;
            noteTicks.insert(event.tick);
            if (event.track) noteTracks.insert(*event.track);
            const int velocity = event.velocity.value_or(0);
            // A short note with lead byte 0xC0 has length zero, so it counts as a note but not as
            // a sound one.
            if (velocity >= 1 && velocity <= 127 && event.durationTicks.value_or(0) > 0) ++v;
        } else if (event.kind == "control-change") {
            ++c;
        } else if (event.kind == "program-change") {
            ++p;
        }
    }
    // Must be set before unknownRatio is called below, which divides by it.
    attempt.eventCount = static_cast<std::int64_t>(attempt.events.size());
    attempt.noteTrackCount = static_cast<std::int64_t>(noteTracks.size());
    const double notes = static_cast<double>(n);
    // Share of distinct note ticks: four notes on one tick give 0.25, so data that never moves in
    // time earns less.
    const double spread = n == 0 ? 0.0 : static_cast<double>(noteTicks.size()) / notes;
    const double u = unknownRatio(attempt);
    const double errors = static_cast<double>(attempt.parseErrors.size());
    const double raw = 0.08 * notes + 0.25 * static_cast<double>(v) / std::max(1.0, notes) +
                       0.025 * static_cast<double>(c) + 0.025 * static_cast<double>(p) + 0.15 * spread - 0.35 * u -
                       2 * errors / std::max<double>(1.0, static_cast<double>(chunkLength));
    attempt.score = std::clamp(raw, 0.0, 0.95);
    if (attempt.score >= 0.82 && n >= 8 && u < 0.15) {
        attempt.confidence = "high";
    } else if (attempt.score >= 0.52 && n >= 2) {
        attempt.confidence = "medium";
    } else {
        attempt.confidence = "low";
    }
    attempt.recommendedForListening = n >= 4 && attempt.score >= 0.45 && u < 0.45;
}

}  // namespace

std::string describeParseError(const ParseError& error) {
    if (error.truncatedTrackStart) return "Truncated track start at offset " + std::to_string(error.offset) + ".";
    return "Unknown byte " + hexByte(error.byte) + " at offset " + std::to_string(error.offset) + ".";
}

// Works from stored counts, so it holds after releaseEvents. With no events the divisor is 1 and
// the ratio 0.
double unknownRatio(const DecodeAttempt& attempt) {
    return static_cast<double>(attempt.unknownEventCount) /
           static_cast<double>(std::max<std::int64_t>(1, attempt.eventCount));
}

// Used only to compare attempts; judgeAttempt looks at the plain score. A score of 0.60 with 2
// note tracks, a quarter unknown, on the baseline in loose-resync mode ranks 0.60 + 0.05 + 0.08 -
// 0.02 = 0.71. The track bonus stops growing at five tracks.
double attemptRank(const DecodeAttempt& attempt) {
    const double trackBonus = std::min(0.12, 0.025 * static_cast<double>(attempt.noteTrackCount));
    const double baselineBonus = attempt.chunkId == kBaselineChunk && attempt.mode == kModeLooseResync ? 0.08 : 0.0;
    return attempt.score + trackBonus + baselineBonus - 0.08 * unknownRatio(attempt);
}

// Swapping with empty vectors gives the memory back, which clear() need not do.
void releaseEvents(DecodeAttempt& attempt) {
    std::vector<DecodedEvent>().swap(attempt.events);
    std::vector<MidiNoteEvent>().swap(attempt.midiEvents);
}

// Walks the chunk once, carrying position, tick, track and channel. Each pass either moves forward
// or leaves the loop, so it ends on any input. Event offsets count from the start of the chunk;
// chunkOffset is only stored. The mode matters through the strict flag alone, which stops at the
// first 0xF1 met as an event byte or at the 25th unknown byte.
DecodeAttempt decodeChunk(ByteView bytes, const std::string& mode, const std::string& sourceName,
                          const std::string& chunkId, std::int64_t chunkOffset) {
    DecodeAttempt attempt;
    attempt.sourceFile = sourceName;
    attempt.chunkId = chunkId;
    attempt.chunkOffset = chunkOffset;
    attempt.mode = mode;
    attempt.warnings = attemptWarnings();
    const bool strict = mode == kModeStrictReference;

    const std::size_t size = bytes.size();
    // Everything after the last non-zero byte is fill; found once so the
    // zero-run test stays constant-time.
    std::size_t fillStart = size;
    while (fillStart > 0 && bytes[fillStart - 1] == 0x00) --fillStart;

    std::size_t pos = 0;
    std::int64_t tick = 0;
    int track = 1;
    int channel = 0;
    // Asks whether this many bytes follow the current one. Valid only while pos is below size,
    // otherwise the subtraction would wrap.
    auto remaining = [&](std::size_t more) { return size - pos > more; };
    // Guards each read of data bytes. When it fails, the lead byte falls through to the unknown
    // branch, which consumes just that byte, so reading resumes right after it.
    auto dataFollows = [&](std::size_t count) {
        if (!remaining(count)) return false;
        for (std::size_t k = 1; k <= count; ++k) {
            if (!isData(bytes[pos + k])) return false;
        }
        return true;
    };
    // Stamps the current state, so tick and track must be updated before the call and pos only
    // after it.
    auto event = [&](const char* kind) {
        DecodedEvent e;
        e.kind = kind;
        e.offset = static_cast<std::int64_t>(pos);
        e.tick = tick;
        e.track = track;
        return e;
    };

    while (pos < size) {
        // A pass adds at most one event, so the cap is exact. What was decoded up to here is still
        // scored.
        if (attempt.events.size() >= kMaxDecodedEvents) {
            attempt.warnings.push_back("Decoding stopped after " + std::to_string(kMaxDecodedEvents) +
                                       " events at offset " + std::to_string(pos) +
                                       ": more than any Kxx sequence holds; the rest of the chunk was not read.");
            break;
        }
        const std::uint8_t b = bytes[pos];
        // Zeros before the fill go on to the unknown branch. The first byte is exempt, so a chunk
        // of only zeros yields one unknown event rather than none.
        if (b == 0x00 && pos != 0 && pos >= fillStart) break;
        if (b == 0xF0) {
            if (!remaining(1)) {
                attempt.parseErrors.push_back({static_cast<std::int64_t>(pos), b, true});
                break;
            }
            // Only the low four bits count: 0x02 and 0x12 both select track 3 on channel 2. The
            // tick restarts because each track is timed from its own beginning.
            track = (bytes[pos + 1] & 0x0F) + 1;
            channel = track - 1;
            tick = 0;
            DecodedEvent e = event("track-start");
            e.channel = channel;
            attempt.events.push_back(e);
            pos += 2;
            continue;
        }
        // Track and tick stay as they are, so events before the next 0xF0 still belong to the
        // track just ended.
        if (b == 0xF1 || b == 0xF2) {
            attempt.events.push_back(event("track-end"));
            pos += 1;
            if (strict && b == 0xF1) break;
            continue;
        }
        // The low five bits are the high part of the delta: 0xA2 0x10 adds 2 * 128 + 16 = 272
        // ticks, and the most is 4095. Without a data byte after it, the lead byte becomes unknown
        // and time does not move.
        if (b >= 0xA0 && b <= 0xBF && dataFollows(1)) {
            tick += (b & 0x1F) * 128 + bytes[pos + 1];
            DecodedEvent e = event("delta");
            // Without a track, deltas are left out of the per-track statistics; their tick is the
            // time after the step.
            e.track.reset();
            attempt.events.push_back(e);
            pos += 2;
            continue;
        }
        if (b >= 0x80 && b <= 0x9F) {
            tick += b & 0x1F;
            DecodedEvent e = event("delta");
            e.track.reset();
            attempt.events.push_back(e);
            pos += 1;
            continue;
        }
        // The long form 0xD1 0x20 0x3C 0x64 lasts (128 + 32) * 4 = 640 ticks with key 60 and
        // velocity 100; the short form 0xC6 0x3C 0x64 lasts 24. Notes do not advance the tick, so
        // several in a row sound together until a delta comes.
        const bool longNote = b >= 0xD0 && b <= 0xDF && dataFollows(3);
        const bool shortNote = b >= 0xC0 && b <= 0xCF && dataFollows(2);
        if (longNote || shortNote) {
            DecodedEvent e = event("note");
            e.channel = channel;
            e.durationTicks = longNote ? ((b & 0x0F) * 128 + bytes[pos + 1]) * 4 : (b & 0x0F) * 4;
            e.note = longNote ? bytes[pos + 2] : bytes[pos + 1];
            e.velocity = longNote ? bytes[pos + 3] : bytes[pos + 2];
            e.noteOffTick = tick + *e.durationTicks;
            attempt.events.push_back(e);
            ++attempt.notesDecoded;
            pos += longNote ? 4 : 3;
            continue;
        }
        // Number of data bytes each controller lead needs; zero means that the byte is no
        // controller.
        const std::size_t controllerData = b == 0xFB || b == 0xFE || b == 0xFA ? 2 : (b == 0xFC || b == 0xFD ? 1 : 0);
        if (controllerData > 0 && dataFollows(controllerData)) {
            const std::uint8_t first = bytes[pos + 1];
            DecodedEvent e;
            if (b == 0xFB) {
                e = event("control-change");
                e.controller = first;
                e.value = bytes[pos + 2];
            } else if (b == 0xFC) {
                e = event("program-change");
                e.program = first;
                ++attempt.programChangesDecoded;
            } else if (b == 0xFE) {
                e = event("pitch-bend");
                // Low seven bits come first: 0x00 0x40 gives 8192, the centre of the 14-bit MIDI
                // range.
                e.value = first + bytes[pos + 2] * 128;
                ++attempt.pitchBendsDecoded;
            } else if (b == 0xFD) {
                e = event("aftertouch");
                e.value = first;
            } else {
                e = event("aftertouch");
                e.note = first;
                e.value = bytes[pos + 2];
            }
            e.channel = channel;
            attempt.events.push_back(e);
            // Counts every controller kind, so program changes and pitch bends are also part of
            // this total.
            ++attempt.controllersDecoded;
            pos += 1 + controllerData;
            continue;
        }
        // Skipped without an event or error, so these two bytes do not affect the unknown ratio.
        if (b == 0xF5 || b == 0xF8) {
            pos += 1;
            continue;
        }
        // Recorded twice on purpose of counting: as an event it raises the unknown ratio, as a
        // parse error it counts against the chunk length.
        DecodedEvent unknown = event("unknown");
        unknown.track.reset();
        unknown.byte = b;
        attempt.events.push_back(unknown);
        ++attempt.unknownEventCount;
        attempt.parseErrors.push_back({static_cast<std::int64_t>(pos), b, false});
        pos += 1;
        if (strict && attempt.unknownEventCount >= kStrictUnknownLimit) break;
    }

    // The list follows decoding order, not time: a long note's off message stands before the on
    // message of a note that starts earlier than that off. Velocity is raised to 1 because a MIDI
    // note-on with velocity 0 means note-off; the score still sees the raw value.
    for (const DecodedEvent& e : attempt.events) {
        if (e.kind != "note") continue;
        const int ch = e.channel.value_or(0);
        const int key = e.note.value_or(0);
        attempt.midiEvents.push_back({e.tick, "noteOn", ch, key, std::max(1, e.velocity.value_or(0))});
        attempt.midiEvents.push_back({e.noteOffTick.value_or(e.tick), "noteOff", ch, key, 0});
    }
    scoreAttempt(attempt, static_cast<std::int64_t>(size));
    return attempt;
}

// Entries point into the given vector, which must outlive the plan and stay unchanged. A chunk
// filling two roles is not repeated: if chunk_001 is itself the first pointer chunk, no other
// pointer chunk takes its place and the plan has at most four entries.
std::vector<PlannedAttempt> attemptPlan(const std::vector<CandidateChunk>& chunks) {
    const std::size_t usable = std::min(chunks.size(), kDecodedCandidateChunks);
    auto findChunk = [&](auto&& predicate) -> const CandidateChunk* {
        for (std::size_t i = 0; i < usable; ++i) {
            if (predicate(chunks[i])) return &chunks[i];
        }
        return nullptr;
    };
    const CandidateChunk* baseline = findChunk([](const CandidateChunk& c) { return c.id == kBaselineChunk; });
    const CandidateChunk* pointer =
        findChunk([](const CandidateChunk& c) { return c.hypothesis.find("pointer") != std::string::npos; });
    const CandidateChunk* density =
        findChunk([](const CandidateChunk& c) { return c.hypothesis.find("event-density") != std::string::npos; });

    std::vector<PlannedAttempt> plan;
    if (baseline) plan.push_back({baseline, kModeLooseResync});
    if (pointer && pointer != baseline) plan.push_back({pointer, kModeLooseResync});
    if (density && density != baseline && density != pointer) plan.push_back({density, kModeLooseResync});
    if (baseline) {
        plan.push_back({baseline, kModeStrictReference});
        plan.push_back({baseline, kModeLooseMarker});
    }
    return plan;
}

std::vector<DecodeAttempt> runDecodeAttempts(const std::string& sourceName, const std::vector<CandidateChunk>& chunks) {
    std::vector<DecodeAttempt> attempts;
    for (const PlannedAttempt& planned : attemptPlan(chunks)) {
        const CandidateChunk& chunk = *planned.chunk;
        // The chunk's start is passed on so that event offsets can be related to the whole file.
        attempts.push_back(decodeChunk(chunk.bytes, planned.mode, sourceName, chunk.id, chunk.start));
    }
    return attempts;
}

std::optional<std::size_t> bestAttemptIndex(const std::vector<DecodeAttempt>& attempts) {
    if (attempts.empty()) return std::nullopt;
    std::size_t best = 0;
    double bestRank = attemptRank(attempts[0]);
    for (std::size_t i = 1; i < attempts.size(); ++i) {
        const double rank = attemptRank(attempts[i]);
        // Strictly greater: equal ranks keep plan order.
        if (rank > bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best;
}

// The first failing test names the reason. The note test stands apart from the score because
// controllers score as well: 20 control changes without a note reach 0.5. The error limit is 100
// for short attempts and grows with size, to 750 at 1000 events.
std::string judgeAttempt(const DecodeAttempt& attempt) {
    const double errorLimit = std::max(100.0, 0.75 * static_cast<double>(attempt.eventCount));
    if (attempt.notesDecoded == 0) return "skipped_no_notes";
    if (attempt.score < 0.45) return "skipped_low_score";
    if (unknownRatio(attempt) > 0.72) return "skipped_too_many_unknowns";
    if (static_cast<double>(attempt.parseErrors.size()) > errorLimit) return "skipped_parser_failed";
    return "exported";
}

// Only the best ranked attempt is judged; if it is skipped, the next one is not tried. The result
// holds its own copy, events included.
std::optional<DecodeChoice> chooseAttempt(const std::vector<DecodeAttempt>& attempts) {
    const std::optional<std::size_t> best = bestAttemptIndex(attempts);
    if (!best) return std::nullopt;
    const DecodeAttempt& chosen = attempts[*best];
    return DecodeChoice{chosen.sourceFile, judgeAttempt(chosen), chosen};
}

std::vector<TrackStat> trackStatistics(const DecodeAttempt& attempt) {
    struct Tally {
        std::int64_t notes = 0;
        std::int64_t controllers = 0;
        std::int64_t noteSum = 0;
        std::optional<int> firstNoteChannel;
    };
    // The ordered map makes the statistics, and later the MIDI track numbers, come out in
    // ascending track order.
    std::map<int, Tally> tracks;
    for (const DecodedEvent& event : attempt.events) {
        if (!event.track) continue;
        Tally& tally = tracks[*event.track];
        if (event.kind == "note") {
            ++tally.notes;
            tally.noteSum += event.note.value_or(0);
            if (!tally.firstNoteChannel) tally.firstNoteChannel = event.channel.value_or(0);
        } else if (isControllerKind(event.kind)) {
            ++tally.controllers;
        }
    }
    std::vector<TrackStat> stats;
    for (const auto& [track, tally] : tracks) {
        // Leaves out tracks that have only start or end marks.
        if (tally.notes == 0 && tally.controllers == 0) continue;
        TrackStat stat;
        stat.track = track;
        // A track with controllers but no notes falls back to the channel its number implies,
        // track 3 giving channel 2.
        stat.channel = tally.firstNoteChannel.value_or(std::max(0, track - 1));
        stat.notes = tally.notes;
        stat.controllerEvents = tally.controllers;
        // Unknown events carry no track, so each entry shows the total of the whole attempt.
        stat.unknownEvents = attempt.unknownEventCount;
        // Integer bounds on the sum avoid a floating average at the edges.
        const bool bassRange = tally.noteSum >= 28 * tally.notes && tally.noteSum <= 52 * tally.notes;
        // Track 1 is tested first, so nine low notes there count as drums, not bass. For bass the
        // average key must be 28 to 52: five notes need a sum from 140 to 260.
        if (track == 1 && tally.notes > 8) {
            stat.suspectedRole = "drums";
        } else if (tally.notes > 4 && bassRange) {
            stat.suspectedRole = "bass";
        } else {
            stat.suspectedRole = "unknown";
        }
        stats.push_back(stat);
    }
    return stats;
}

// Must run before releaseEvents. The single-track form is written from the paired note messages,
// the multi-track form from the decoded events and the numbers of tracks holding notes or
// controllers. An attempt with no such track also takes the single-track path.
AttemptMidi buildAttemptMidi(const DecodeAttempt& attempt) {
    AttemptMidi midi;
    midi.trackStats = trackStatistics(attempt);
    if (midi.trackStats.size() <= 1) {
        midi.format = 0;
        midi.bytes = writeSingleTrackMidi(attempt.ticksPerQuarter, attempt.midiEvents);
        return midi;
    }
    midi.format = 1;
    std::vector<int> trackNumbers;
    for (const TrackStat& stat : midi.trackStats) trackNumbers.push_back(stat.track);
    midi.bytes = writeMultiTrackMidi(attempt.ticksPerQuarter, trackNumbers, attempt.events);
    return midi;
}

}  // namespace halvorn
