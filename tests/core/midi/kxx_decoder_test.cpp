/*
 * Runs the Kxx decoder over hand-made streams and follows an attempt through its later stages. A
 * chunk is decoded in one of three modes into events, counters and a score; from there it can be
 * summed up per track, written as MIDI and read back through midicsv. Other tests fix which chunk
 * and mode pairs are tried, how one attempt is chosen, and when the chosen one is skipped instead
 * of exported. Choice tests overwrite fields of a real attempt, so each decision can be provoked
 * on its own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/midi/kxx_decoder.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_test_support.h"

namespace halvorn {
namespace {

using testing::CsvNote;

std::vector<std::string> kinds(const DecodeAttempt& attempt) {
    std::vector<std::string> out;
    for (const DecodedEvent& e : attempt.events) out.push_back(e.kind);
    return out;
}

// Decodes from offset 0 in the loose mode unless told otherwise, so tests that do not care about
// the mode need only give bytes.
DecodeAttempt decode(const Bytes& bytes, const std::string& mode = kModeLooseResync) {
    return decodeChunk(bytes, mode, "SONG.K01", "chunk_001", 0);
}

// A well-formed stream leaves the modes nothing to disagree about, so all three must give the same
// events and the same score.
TEST(DecodeChunk, TwentyNotesScoreHighInEveryMode) {
    const Bytes stream = testing::twentyNoteStream();
    for (const char* mode : {kModeLooseResync, kModeStrictReference, kModeLooseMarker}) {
        const DecodeAttempt attempt = decode(stream, mode);
        std::vector<std::string> expectedKinds{"track-start"};
        // Each note is preceded by its own delta, which gives 1 + 20 x 2 + 1 = 42 events in all.
        for (int i = 0; i < 20; ++i) expectedKinds.insert(expectedKinds.end(), {"delta", "note"});
        expectedKinds.push_back("track-end");
        EXPECT_EQ(kinds(attempt), expectedKinds) << mode;
        ASSERT_EQ(attempt.notesDecoded, 20);
        int n = 0;
        for (const DecodedEvent& e : attempt.events) {
            if (e.kind != "note") continue;
            ++n;
            // Every delta is 8 ticks and comes before its note, so the first note is at 8 and not
            // at 0. A note also lasts 8 ticks and thus ends exactly where the next begins.
            EXPECT_EQ(e.tick, 8 * n);
            EXPECT_EQ(e.note, 60);
            EXPECT_EQ(e.velocity, 100);
            EXPECT_EQ(e.durationTicks, 8);
            EXPECT_EQ(e.noteOffTick, 8 * n + 8);
            EXPECT_EQ(e.track, 1);
            EXPECT_EQ(e.channel, 0);
        }
        EXPECT_TRUE(attempt.parseErrors.empty());
        EXPECT_DOUBLE_EQ(attempt.score, 0.95);
        EXPECT_EQ(attempt.confidence, "high");
        EXPECT_TRUE(attempt.recommendedForListening);
        EXPECT_EQ(attempt.warnings,
                  (std::vector<std::string>{"EXPERIMENTAL", "UNVERIFIED", "MAY BE WRONG",
                                            "Yamaha native timing, controller, and track/channel semantics are still "
                                            "hypotheses."}));
    }

    const AttemptMidi midi = buildAttemptMidi(decode(stream));
    // Notes on a single track give a format 0 file.
    EXPECT_EQ(midi.format, 0);
    EXPECT_FALSE(midi.controllersExported);
    EXPECT_EQ(midi.controllerStatus, "candidate/unverified");
    const auto reading = testing::readWithMidicsv(midi.bytes);
    EXPECT_EQ(reading.exitStatus, 0) << reading.output;
    std::vector<CsvNote> expected;
    // Lists the events in file order, as the comparison below does not sort. At a shared tick the
    // release must come before the new start, since both use key 60 and a later release would cut
    // off the note just begun. The last note starts at 160 and ends at 168.
    for (int n = 1; n <= 20; ++n) {
        // the previous note ends where this one starts: released first
        if (n > 1) expected.emplace_back(1, 8 * n, false, 0, 60, 0);
        expected.emplace_back(1, 8 * n, true, 0, 60, 100);
    }
    expected.emplace_back(1, 168, false, 0, 60, 0);
    EXPECT_EQ(reading.notes, expected);
}

// Unknown bytes are events too, and each also adds a parse error, so the three counts often move
// together. A marker cut off at the end of the data is the exception: it adds an error but no
// event.
TEST(DecodeChunk, StoppingAndUnknownBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* mode;
        std::size_t events;
        std::size_t unknown;
        std::size_t parseErrors;
    };
    // When a data byte has its high bit set, the status byte is given up and reading resumes at
    // the next byte. So 0xC2 0x3C 0x80 gives two unknown bytes and then a delta, three events in
    // all, and 0xA1 0x90 gives one unknown byte and a delta. Strict mode ends at 25 unknown bytes
    // or at 0xF1, while the loose mode reads on past both.
    const std::vector<Case> cases = {
        {"F0 as last byte", {0xC2, 0x3C, 0x64, 0xF0}, kModeLooseResync, 1, 0, 1},
        {"strict stops at 25 unknowns", Bytes(30, 0x01), kModeStrictReference, 25, 25, 25},
        {"loose reads every unknown", Bytes(30, 0x01), kModeLooseResync, 30, 30, 30},
        {"leading zero is unknown, then fill", Bytes(8, 0x00), kModeLooseMarker, 1, 1, 1},
        {"strict stops at F1", {0xF1, 0xC2, 0x3C, 0x64}, kModeStrictReference, 1, 0, 0},
        {"loose goes past F1", {0xF1, 0xC2, 0x3C, 0x64}, kModeLooseResync, 2, 0, 0},
        {"short note with a high data byte", {0xC2, 0x3C, 0x80}, kModeLooseResync, 3, 2, 2},
        {"long delta needs a data byte", {0xA1, 0x90}, kModeLooseResync, 2, 1, 1},
        {"F5 and F8 are skipped", {0xF5, 0xF8, 0x81}, kModeLooseResync, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const DecodeAttempt attempt = decode(c.bytes, c.mode);
        EXPECT_EQ(attempt.events.size(), c.events) << c.name;
        EXPECT_EQ(attempt.unknownEventCount, static_cast<std::int64_t>(c.unknown)) << c.name;
        EXPECT_EQ(attempt.parseErrors.size(), c.parseErrors) << c.name;
    }
}

// Hostile input, an event in every byte or few: decoding stops at the cap and
// says where.
TEST(DecodeChunk, StopsAtTheEventCapWithAReason) {
    // The units are a delta, an unknown byte and a three-byte note, so the cap is shown to count
    // events and not bytes.
    for (const Bytes& unit : {Bytes{0x81}, Bytes{0x01}, Bytes{0xC2, 0x3C, 0x64}}) {
        Bytes chunk;
        // Ten units more than the cap allows, so that data is left over when decoding stops.
        while (chunk.size() < (kMaxDecodedEvents + 10) * unit.size())
            chunk.insert(chunk.end(), unit.begin(), unit.end());
        const DecodeAttempt attempt = decodeChunk(chunk, kModeLooseResync, "HUGE.K01", "chunk_001", 32);
        EXPECT_EQ(attempt.events.size(), kMaxDecodedEvents);
        // The four standing warnings come first and the reason for stopping is added at the end.
        // Its offset counts from the start of the chunk, without the chunk offset of 32 passed
        // above: for the note unit it is 131072 x 3 = 393216.
        ASSERT_EQ(attempt.warnings.size(), 5u);
        EXPECT_EQ(attempt.warnings.back(),
                  "Decoding stopped after 131072 events at offset " + std::to_string(kMaxDecodedEvents * unit.size()) +
                      ": more than any Kxx sequence holds; the rest of the chunk was not read.");
    }
}

// A track byte of 2 means track 3 and, counted from 0, channel 2. Both forms of aftertouch share
// one kind, so the last two events look alike in the list.
TEST(DecodeChunk, ControllersAndLongNotes) {
    // track start 3, long delta 1*128+2, long note, CC, program, bend, both aftertouch forms
    const Bytes bytes = {0xF0, 0x02, 0xA1, 0x02, 0xD1, 0x05, 0x30, 0x40, 0xFB, 0x07, 0x64,
                         0xFC, 0x05, 0xFE, 0x01, 0x02, 0xFD, 0x11, 0xFA, 0x30, 0x22};
    const DecodeAttempt attempt = decode(bytes);
    EXPECT_EQ(kinds(attempt), (std::vector<std::string>{"track-start", "delta", "note", "control-change",
                                                        "program-change", "pitch-bend", "aftertouch", "aftertouch"}));
    const DecodedEvent& note = attempt.events[2];
    EXPECT_EQ(note.tick, 130);
    // A long note joins its length from two bytes and then counts in units of 4 ticks: 133 x 4 =
    // 532.
    EXPECT_EQ(note.durationTicks, (128 + 5) * 4);
    EXPECT_EQ(note.track, 3);
    EXPECT_EQ(note.channel, 2);
    EXPECT_EQ(attempt.events[5].value, 1 + 2 * 128);
    // This total covers the control change, the program change, the pitch bend and both aftertouch
    // events. The two counters below count some of the same events again, so the three must not be
    // added up.
    EXPECT_EQ(attempt.controllersDecoded, 5);
    EXPECT_EQ(attempt.programChangesDecoded, 1);
    EXPECT_EQ(attempt.pitchBendsDecoded, 1);
}

// Each track is built to fall on one side of a role rule: many notes, a low average key, or
// neither. A track with no notes and no controllers gets no row at all.
TEST(TrackStatistics, RolesChannelsAndDroppedTracks) {
    Bytes bytes = {0xF0, 0x00};  // track 1: nine notes -> drums
    for (int i = 0; i < 9; ++i) bytes.insert(bytes.end(), {0x82, 0xC1, 0x24, 0x64});
    bytes.insert(bytes.end(), {0xF0, 0x01});  // track 2: five notes averaging 40 -> bass
    // The keys add up to 200, and 200 / 5 = 40. Some lie well above that, so it is the average
    // that is judged and not each key.
    for (int key : {28, 36, 40, 44, 52}) bytes.insert(bytes.end(), {0x82, 0xC1, static_cast<std::uint8_t>(key), 0x64});
    bytes.insert(bytes.end(), {0xF0, 0x02});  // track 3: five notes at 60 -> unknown
    for (int i = 0; i < 5; ++i) bytes.insert(bytes.end(), {0x82, 0xC1, 0x3C, 0x64});
    bytes.insert(bytes.end(), {0xF0, 0x03, 0xFC, 0x05});  // track 4: a program change only
    bytes.insert(bytes.end(), {0xF0, 0x04, 0xF2, 0x01});  // track 5: nothing; one unknown byte
    const DecodeAttempt attempt = decode(bytes);

    const auto stats = trackStatistics(attempt);
    std::vector<std::tuple<int, int, std::int64_t, std::int64_t, std::int64_t, std::string>> got;
    for (const TrackStat& s : stats)
        got.emplace_back(s.track, s.channel, s.notes, s.controllerEvents, s.unknownEvents, s.suspectedRole);
    // The one unknown byte was read in track 5, yet each row shows a count of 1: the figure
    // belongs to the whole attempt and is repeated per track.
    EXPECT_EQ(got, (decltype(got){{1, 0, 9, 0, 1, "drums"},
                                  {2, 1, 5, 0, 1, "bass"},
                                  {3, 2, 5, 0, 1, "unknown"},
                                  {4, 3, 0, 1, 1, "unknown"}}));

    const AttemptMidi midi = buildAttemptMidi(attempt);
    EXPECT_EQ(midi.format, 1);
    const auto reading = testing::readWithMidicsv(midi.bytes);
    EXPECT_EQ(reading.exitStatus, 0) << reading.output;
    EXPECT_EQ(reading.format, 1);
    // Track 4 keeps its place in the file although its program change is not exported, so it is
    // present but holds no notes.
    EXPECT_EQ(reading.tracks, 4);
    // Each of the 19 notes appears twice, once for its start and once for its end.
    EXPECT_EQ(reading.notes.size(), 2u * (9 + 5 + 5));
    for (const CsvNote& n : reading.notes) EXPECT_NE(std::get<0>(n), 4) << "controller-only track holds a note";
}

// The format depends on how many tracks are in use, not on their numbers. The native track 3
// becomes the first MIDI track but keeps channel 2. The notes overlap, from 0 to 8 and from 4 to
// 12, so starts and ends must be interleaved by time.
TEST(TrackStatistics, NotesOnOneTrackMakeAFormatZeroFile) {
    const DecodeAttempt attempt = decode({0xF0, 0x02, 0xC2, 0x3C, 0x64, 0x84, 0xC2, 0x3E, 0x64});
    const auto stats = trackStatistics(attempt);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].track, 3);
    EXPECT_EQ(stats[0].channel, 2);
    const AttemptMidi midi = buildAttemptMidi(attempt);
    EXPECT_EQ(midi.format, 0);
    const auto reading = testing::readWithMidicsv(midi.bytes);
    EXPECT_EQ(
        reading.notes,
        (std::vector<CsvNote>{
            {1, 0, true, 2, 60, 100}, {1, 4, true, 2, 62, 100}, {1, 8, false, 2, 60, 0}, {1, 12, false, 2, 62, 0}}));
}

// All chunks hold the same stream, so a plan can depend only on their position and hypothesis. The
// rank must have at most three digits, because the padding length is unsigned and would wrap
// around below zero.
CandidateChunk chunk(int rank, const std::string& hypothesis) {
    CandidateChunk c;
    std::string number = std::to_string(rank);
    c.id = "chunk_" + std::string(3 - number.size(), '0') + number;
    c.start = rank * 100;
    c.hypothesis = hypothesis;
    c.bytes = testing::twentyNoteStream();
    return c;
}

// The plan takes the first chunk, then the first pointer chunk, then the first density chunk, all
// in loose-resync mode, and ends with the first chunk in the two other modes. A pair already
// planned is not repeated, so a first chunk that is itself a pointer or density chunk shortens the
// list.
TEST(RunDecodeAttempts, PlanOrder) {
    const std::string pointer = "pointer-based le16 field @ +4";
    const std::string density = "event-density window";
    const std::string after = "after-header-before-common-suffix";
    struct Case {
        std::vector<CandidateChunk> chunks;
        std::vector<std::pair<std::string, std::string>> plan;
    };
    std::vector<CandidateChunk> lateDensity;
    for (int i = 1; i <= 8; ++i) lateDensity.push_back(chunk(i, after));
    lateDensity.push_back(chunk(9, density));  // beyond the first eight: never used
    const std::vector<Case> cases = {
        {{chunk(1, density), chunk(2, pointer), chunk(3, density)},
         {{"chunk_001", "loose-resync"},
          {"chunk_002", "loose-resync"},
          {"chunk_001", "strict-reference"},
          {"chunk_001", "loose-marker"}}},
        {{chunk(1, pointer), chunk(2, pointer), chunk(3, density)},
         {{"chunk_001", "loose-resync"},
          {"chunk_003", "loose-resync"},
          {"chunk_001", "strict-reference"},
          {"chunk_001", "loose-marker"}}},
        {{chunk(1, after), chunk(2, density), chunk(3, pointer)},
         {{"chunk_001", "loose-resync"},
          {"chunk_003", "loose-resync"},
          {"chunk_002", "loose-resync"},
          {"chunk_001", "strict-reference"},
          {"chunk_001", "loose-marker"}}},
        {lateDensity,
         {{"chunk_001", "loose-resync"}, {"chunk_001", "strict-reference"}, {"chunk_001", "loose-marker"}}},
        {{}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::pair<std::string, std::string>> plan;
        for (const DecodeAttempt& a : runDecodeAttempts("SONG.K01", cases[i].chunks)) {
            plan.emplace_back(a.chunkId, a.mode);
            EXPECT_EQ(a.sourceFile, "SONG.K01");
        }
        EXPECT_EQ(plan, cases[i].plan) << "case " << i;
    }
    // The attempt takes its offset from the chunk's start, which the helper sets to rank x 100.
    EXPECT_EQ(runDecodeAttempts("S.K01", {chunk(1, density)}).at(0).chunkOffset, 100);
}

// The score is replaced after a real decode, so notes, errors and unknown counts remain those of a
// good attempt and the score alone decides the outcome.
DecodeAttempt scored(const std::string& chunkId, const std::string& mode, double score) {
    DecodeAttempt a = decodeChunk(testing::twentyNoteStream(), mode, "SONG.K01", chunkId, 0);
    a.score = score;
    return a;
}

// The baseline is chunk_001 in loose-resync mode, and its bonus counts for the ranking only. It
// makes up for a lead of 0.05 or 0.06 but not for one of 0.09. In the last row it puts 0.44 ahead
// of 0.50; the plain 0.44 is then judged too low, and the other attempt is not tried.
TEST(ChooseAttempt, RankRewardsTheBaselineAndJudgesOnlyTheChosen) {
    struct Case {
        const char* name;
        std::vector<DecodeAttempt> attempts;
        std::size_t chosen;
        const char* decision;
    };
    const std::vector<Case> cases = {
        {"baseline bonus outweighs a higher score",
         {scored("chunk_002", kModeLooseResync, 0.60), scored("chunk_001", kModeLooseResync, 0.55)},
         1,
         "exported"},
        {"a clearly higher score beats the bonus",
         {scored("chunk_002", kModeLooseResync, 0.64), scored("chunk_001", kModeLooseResync, 0.55)},
         0,
         "exported"},
        {"baseline outranks the same chunk as loose-marker",
         {scored("chunk_001", kModeLooseMarker, 0.60), scored("chunk_001", kModeLooseResync, 0.60)},
         1,
         "exported"},
        {"equal rank keeps plan order",
         {scored("chunk_002", kModeLooseResync, 0.7), scored("chunk_003", kModeLooseResync, 0.7)},
         0,
         "exported"},
        {"low score is skipped without falling back",
         {scored("chunk_001", kModeLooseResync, 0.44), scored("chunk_002", kModeLooseResync, 0.50)},
         0,
         "skipped_low_score"},
    };
    for (const Case& c : cases) {
        const auto choice = chooseAttempt(c.attempts);
        ASSERT_TRUE(choice) << c.name;
        EXPECT_EQ(choice->attempt.chunkId, c.attempts[c.chosen].chunkId) << c.name;
        EXPECT_EQ(choice->attempt.mode, c.attempts[c.chosen].mode) << c.name;
        EXPECT_EQ(choice->decision, c.decision) << c.name;
        EXPECT_EQ(choice->sourceFile, "SONG.K01");
    }
    // With no attempts there is no choice at all, which differs from a choice that was skipped.
    EXPECT_FALSE(chooseAttempt({}));
}

// Every row starts from an attempt that would be exported and changes only what its decision looks
// at. The last two rows mark the limit for parse errors: 100 are still accepted and 101 are not.
TEST(ChooseAttempt, DecisionsInOrder) {
    struct Case {
        const char* decision;
        std::function<void(DecodeAttempt&)> change;
    };
    const std::vector<Case> cases = {
        {"skipped_no_notes", [](DecodeAttempt& a) { a.notesDecoded = 0; }},
        {"skipped_too_many_unknowns",
         [](DecodeAttempt& a) {
             // 42 events + 120 unknowns: ratio 120/162 = 0.74
             a.unknownEventCount += 120;
             a.eventCount += 120;
         }},
        {"skipped_parser_failed", [](DecodeAttempt& a) { a.parseErrors.assign(101, ParseError{}); }},
        {"exported", [](DecodeAttempt& a) { a.parseErrors.assign(100, ParseError{}); }},
    };
    for (const Case& c : cases) {
        // A fresh attempt for each row, so that one row's changes do not carry over into the next.
        DecodeAttempt attempt = scored("chunk_001", kModeLooseResync, 0.9);
        c.change(attempt);
        EXPECT_EQ(chooseAttempt({attempt})->decision, c.decision);
    }
}

}  // namespace
}  // namespace halvorn
