// Fuzzes the experimental Kxx event decoder on one chunk in every mode and
// checks what its callers rely on: counts that agree with the events, events in
// chunk order with their fields in range, the two loose modes decoding alike,
// the strict mode reading a prefix of them, the choice and the track statistics
// agreeing with the attempt, and a MIDI file that reads back with every note.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/midi/kxx_decoder.h"
#include "fuzz/fuzz_smf_strict.h"

namespace {

using halvorn::DecodeAttempt;
using halvorn::DecodedEvent;

// Ties references to the fields, so it is meant for events that stay in their vectors during the
// comparison. An optional field matches only if both sides lack it or both hold the same value.
auto eventKey(const DecodedEvent& e) {
    return std::tie(e.kind, e.offset, e.tick, e.track, e.channel, e.note, e.velocity, e.durationTicks, e.noteOffTick,
                    e.controller, e.program, e.value, e.byte);
}

// These four kinds share one controller count; program changes and pitch bends are also counted on
// their own.
bool isControllerKind(const std::string& kind) {
    return kind == "control-change" || kind == "program-change" || kind == "pitch-bend" || kind == "aftertouch";
}

// Recounts everything from the event list and compares it with the totals stored in the attempt.
// The size is the chunk's length, and the offsets can be held against it directly because the
// chunk is decoded with a base offset of 0.
void checkAttempt(const DecodeAttempt& attempt, std::size_t size) {
    if (attempt.eventCount != static_cast<std::int64_t>(attempt.events.size())) __builtin_trap();
    if (attempt.ticksPerQuarter != 96 || attempt.warnings.size() != 4) __builtin_trap();
    std::int64_t notes = 0, controllers = 0, programs = 0, bends = 0, unknowns = 0;
    std::set<int> noteTracks;
    // Starts at -1 so that an event at offset 0 passes. Offsets must then strictly rise, so no two
    // events start at the same byte.
    std::int64_t previousOffset = -1;
    for (const DecodedEvent& e : attempt.events) {
        if (e.offset <= previousOffset || e.offset >= static_cast<std::int64_t>(size) || e.tick < 0) __builtin_trap();
        previousOffset = e.offset;
        const bool trackless = e.kind == "delta" || e.kind == "unknown";
        // Traps both ways: when a delta or unknown event has a track, and when any other kind
        // lacks one. The note branch below relies on this when it reads the track without testing
        // it.
        if (trackless == e.track.has_value()) __builtin_trap();
        // Tracks count from 1 to 16, channels from 0 to 15.
        if (e.track && (*e.track < 1 || *e.track > 16)) __builtin_trap();
        if (e.channel && (*e.channel < 0 || *e.channel > 15)) __builtin_trap();
        if (e.kind == "note") {
            ++notes;
            noteTracks.insert(*e.track);
            // Presence is checked first because the next two checks read these optional fields.
            if (!e.channel || !e.note || !e.velocity || !e.durationTicks || !e.noteOffTick) __builtin_trap();
            if (*e.note > 127 || *e.velocity > 127 || *e.durationTicks < 0) __builtin_trap();
            // A note at tick 96 lasting 48 ticks must end at tick 144. A duration of 0 is allowed,
            // and then both ticks are equal.
            if (*e.noteOffTick != e.tick + *e.durationTicks) __builtin_trap();
        } else if (isControllerKind(e.kind)) {
            ++controllers;
            if (e.kind == "program-change") ++programs;
            if (e.kind == "pitch-bend") ++bends;
        } else if (e.kind == "unknown") {
            ++unknowns;
            if (!e.byte || *e.byte < 0 || *e.byte > 255) __builtin_trap();
        } else if (e.kind != "delta" && e.kind != "track-start" && e.kind != "track-end") {
            __builtin_trap();
        }
    }
    // The note track count is the number of distinct tracks holding notes: notes on tracks 1, 1
    // and 3 give 2.
    if (notes != attempt.notesDecoded || controllers != attempt.controllersDecoded ||
        programs != attempt.programChangesDecoded || bends != attempt.pitchBendsDecoded ||
        unknowns != attempt.unknownEventCount || static_cast<std::int64_t>(noteTracks.size()) != attempt.noteTrackCount)
        __builtin_trap();
    if (attempt.midiEvents.size() != static_cast<std::size_t>(2 * notes)) __builtin_trap();

    // One parse error per unknown byte, plus at most one cut-off track start, last.
    const auto& errors = attempt.parseErrors;
    const auto truncated =
        std::count_if(errors.begin(), errors.end(), [](const auto& e) { return e.truncatedTrackStart; });
    // The last error is looked at only when one was counted as truncated, so the list cannot be
    // empty there.
    if (truncated > 1 || (truncated == 1 && !errors.back().truncatedTrackStart)) __builtin_trap();
    // Three unknown bytes and a cut-off track start must give four errors.
    if (static_cast<std::int64_t>(errors.size()) != unknowns + truncated) __builtin_trap();
    for (const auto& error : errors) {
        if (error.offset < 0 || error.offset >= static_cast<std::int64_t>(size)) __builtin_trap();
        if (halvorn::describeParseError(error).empty()) __builtin_trap();
    }

    // The negated range also catches a NaN score. The rank needs its own test, since the ordering
    // check at the end of the run would let a NaN pass unnoticed.
    if (!(attempt.score >= 0 && attempt.score <= 0.95) || std::isnan(halvorn::attemptRank(attempt))) __builtin_trap();
    if (attempt.confidence != "high" && attempt.confidence != "medium" && attempt.confidence != "low") __builtin_trap();
    if (attempt.recommendedForListening && notes < 4) __builtin_trap();
    // Only the strict mode has a ceiling on unknown bytes; the loose modes may go on past 25.
    if (attempt.mode == halvorn::kModeStrictReference && unknowns > 25) __builtin_trap();
}

void checkTracksAndMidi(const DecodeAttempt& attempt) {
    const auto stats = halvorn::trackStatistics(attempt);
    std::int64_t notes = 0;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const auto& stat = stats[i];
        // Rows run by strictly rising track number, so a track has one row at most.
        if (i > 0 && stats[i - 1].track >= stat.track) __builtin_trap();
        if (stat.notes == 0 && stat.controllerEvents == 0) __builtin_trap();
        // Unknown events carry no track, so each row repeats the total of the whole attempt
        // instead of a share of it.
        if (stat.channel < 0 || stat.channel > 15 || stat.unknownEvents != attempt.unknownEventCount) __builtin_trap();
        notes += stat.notes;
    }
    if (notes != attempt.notesDecoded) __builtin_trap();

    const halvorn::AttemptMidi midi = halvorn::buildAttemptMidi(attempt);
    // No row or one row gives format 0, two or more give format 1. Controllers may be decoded and
    // counted, but the file must report that it leaves them out.
    if (midi.controllersExported || midi.format != (stats.size() <= 1 ? 0 : 1)) __builtin_trap();
    if (!halvorn::checkStandardMidiFile(midi.bytes).valid) __builtin_trap();
    const auto read = halvorn::fuzz::readStrictMidi(midi.bytes);
    if (!read || read->format != midi.format) __builtin_trap();
    // Format 0 has one track even when there are no rows. Format 1 has exactly one per row, so 3
    // rows mean 3 tracks with no extra one for tempo.
    if (read->trackCount != (midi.format == 0 ? 1 : static_cast<int>(stats.size()))) __builtin_trap();
    if (read->notes.size() != static_cast<std::size_t>(2 * attempt.notesDecoded)) __builtin_trap();
    for (const auto& note : read->notes) {
        // In MIDI a note-on with velocity 0 means a release. The attempt check accepts a decoded
        // velocity of 0, so the file must hold at least 1 for such a note to sound.
        if (note.on && note.velocity < 1) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A chunk is at most a few kilobytes in practice; the decoder is linear.
    if (size > 8192) return 0;
    const halvorn::ByteView bytes(data, size);
    std::vector<DecodeAttempt> attempts;
    // The order matters: the checks below take index 0 as loose resync, 1 as strict and 2 as loose
    // marker.
    for (const char* mode : {halvorn::kModeLooseResync, halvorn::kModeStrictReference, halvorn::kModeLooseMarker}) {
        attempts.push_back(halvorn::decodeChunk(bytes, mode, "FUZZ.K01", "chunk_001", 0));
        checkAttempt(attempts.back(), size);
        if (attempts.back().mode != mode) __builtin_trap();
    }
    // These references are taken only after the last push_back, which could have moved the
    // attempts.
    const auto& loose = attempts[0].events;
    const auto& strict = attempts[1].events;
    const auto& marker = attempts[2].events;
    if (loose.size() != marker.size() || attempts[0].score != attempts[2].score) __builtin_trap();
    for (std::size_t i = 0; i < loose.size(); ++i) {
        if (eventKey(loose[i]) != eventKey(marker[i])) __builtin_trap();
    }
    // The strict list must not be longer than the loose one, or the loop below would index past
    // the loose events.
    if (strict.size() > loose.size()) __builtin_trap();
    for (std::size_t i = 0; i < strict.size(); ++i) {
        if (eventKey(strict[i]) != eventKey(loose[i])) __builtin_trap();
    }

    for (const auto& attempt : attempts) checkTracksAndMidi(attempt);

    const auto choice = halvorn::chooseAttempt(attempts);
    // Three attempts are always passed in, so a choice must come back even for an empty chunk.
    if (!choice) __builtin_trap();
    const std::string& decision = choice->decision;
    if (decision == "exported") {
        if (choice->attempt.notesDecoded == 0 || choice->attempt.score < 0.45) __builtin_trap();
    } else if (decision != "skipped_no_notes" && decision != "skipped_low_score" &&
               decision != "skipped_too_many_unknowns" && decision != "skipped_parser_failed") {
        __builtin_trap();
    }
    // The baseline attempt outranks the identical loose-marker one.
    if (halvorn::attemptRank(attempts[0]) <= halvorn::attemptRank(attempts[2])) __builtin_trap();

    // Releasing the events keeps everything the ranking and judging read.
    DecodeAttempt released = attempts[0];
    // Works on a copy, so the untouched attempt is still there to compare with.
    halvorn::releaseEvents(released);
    if (!released.events.empty() || !released.midiEvents.empty()) __builtin_trap();
    // Rank and judgement must come out the same with both event lists empty, so they have to rest
    // on the stored counts and score.
    if (halvorn::attemptRank(released) != halvorn::attemptRank(attempts[0]) ||
        halvorn::judgeAttempt(released) != halvorn::judgeAttempt(attempts[0]))
        __builtin_trap();
    return 0;
}
