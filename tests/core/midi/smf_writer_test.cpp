/*
 * Pins the bytes the MIDI writer produces, from single variable-length numbers through one encoded
 * note track to whole files. Small results are compared byte for byte, while files with real notes
 * go through midicsv, so that a mistake shared by the writer and its own checker would still show.
 * The last test takes a file the writer made and damages it to reach the checker's failure
 * reasons.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/midi/midi_test_support.h"
#include "core/midi/smf_writer.h"

namespace halvorn {
namespace {

using testing::CsvNote;
using testing::readWithMidicsv;

// Seven bits go into each byte, highest group first, with the top bit set on all but the last
// byte: 128 is 1 x 128 + 0, so it becomes 0x81 0x00. The largest case fills the 28 bits that four
// bytes can hold.
TEST(EncodeVariableLength, StandardGroupsOfSevenBits) {
    const std::vector<std::pair<std::int64_t, Bytes>> cases = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(encodeVariableLength(value), expected) << value;
}

TEST(EncodeVariableLength, RejectsNegativeAndOverlongValues) {
    // EXPECT_THROW checks the type but not the message, hence the try block; FAIL leaves the test
    // if nothing is thrown.
    try {
        encodeVariableLength(-1);
        FAIL() << "negative value accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Variable length quantity must be a non-negative integer.");
    }
    // Five bytes would make a file no reader accepts.
    EXPECT_THROW(encodeVariableLength(0x10000000), std::invalid_argument);
}

TEST(WriteSingleTrackMidi, EmptyEventListIsTheSmallestFile) {
    const Bytes expected = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0,    0,    1,    0,
                            96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    // A missing division and a division of 0 both fall back to 96.
    EXPECT_EQ(writeSingleTrackMidi(std::nullopt, {}), expected);
    EXPECT_EQ(writeSingleTrackMidi(0, {}), expected);
    const SmfCheck check = checkStandardMidiFile(expected);
    EXPECT_TRUE(check.valid);
    EXPECT_EQ(check.reason, "MThd/MTrk/end-of-track present");
}

TEST(EncodeNoteTrack, ReleasesBeforeStrikingAtTheSameTickAndClamps) {
    // Input order deliberately puts the note-on first at tick 10.
    const std::vector<MidiNoteEvent> events = {
        {0, "noteOn", 16, 200, 300},  // channel 16 -> 15, note and velocity -> 127
        {10, "noteOn", -1, 60, 90},   // channel -1 -> 0
        {10, "noteOff", 15, 200, 0},
        {20, "noteOff", -1, 60, 0},
    };
    // The status byte joins the kind and the clamped channel: note-on 0x90 with channel 15 gives
    // 0x9F. Releases go first because a key struck again at the tick it ends would otherwise be
    // silenced at once.
    const Bytes expected = {
        0x00, 0x9F, 0x7F, 0x7F,  // delta 0, note-on ch 15
        0x0A, 0x8F, 0x7F, 0x00,  // delta 10, note-off first
        0x00, 0x90, 0x3C, 0x5A,  // zero delta, then the note-on
        0x0A, 0x80, 0x3C, 0x00,  // delta 10
        0x00, 0xFF, 0x2F, 0x00,
    };
    EXPECT_EQ(encodeNoteTrack(events), expected);
}

TEST(WriteSingleTrackMidi, NegativeTickFails) {
    try {
        writeSingleTrackMidi(96, {{-1, "noteOn", 0, 60, 100}});
        FAIL() << "negative tick accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "MIDI events must be sorted by non-decreasing tick.");
    }
}

TEST(WriteMidi, IndependentReaderSeesTheNotesWeWrote) {
    const Bytes single = writeSingleTrackMidi(120, {{0, "noteOn", 2, 60, 100},
                                                    {200, "noteOff", 2, 60, 0},
                                                    {200, "noteOn", 2, 60, 80},
                                                    {400, "noteOff", 2, 60, 0}});
    const auto one = readWithMidicsv(single);
    EXPECT_EQ(one.exitStatus, 0) << one.output;
    EXPECT_EQ(one.format, 0);
    EXPECT_EQ(one.division, 120);
    EXPECT_EQ(one.notes, (std::vector<CsvNote>{{1, 0, true, 2, 60, 100},
                                               {1, 200, false, 2, 60, 0},
                                               {1, 200, true, 2, 60, 80},
                                               {1, 400, false, 2, 60, 0}}));

    auto note = [](int track, std::int64_t tick, int channel, int key, int velocity, std::int64_t duration) {
        DecodedEvent e;
        e.kind = "note";
        e.track = track;
        e.tick = tick;
        e.channel = channel;
        e.note = key;
        e.velocity = velocity;
        e.durationTicks = duration;
        e.noteOffTick = tick + duration;
        return e;
    };
    DecodedEvent delta;
    delta.kind = "delta";
    // Track 5 has no notes: an empty chunk; velocity 0 is struck at 1.
    const Bytes multi = writeMultiTrackMidi(96, {1, 5, 2}, {note(2, 4, 1, 40, 0, 8), delta, note(1, 0, 0, 36, 100, 4)});
    const auto many = readWithMidicsv(multi);
    EXPECT_EQ(many.exitStatus, 0) << many.output;
    EXPECT_EQ(many.format, 1);
    EXPECT_EQ(many.tracks, 3);
    // Tracks are numbered by chunk here, so source track 2, third in {1, 5, 2}, comes back as 3,
    // and its note ends at 4 + 8 = 12. Velocity 0 has to be raised because a note-on carrying it
    // means a release.
    EXPECT_EQ(
        many.notes,
        (std::vector<CsvNote>{
            {1, 0, true, 0, 36, 100}, {1, 4, false, 0, 36, 0}, {3, 4, true, 1, 40, 1}, {3, 12, false, 1, 40, 0}}));
}

TEST(CheckStandardMidiFile, FirstFailingTestNamesTheReason) {
    const Bytes valid = writeSingleTrackMidi(96, {});
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes copy = valid;
        copy[at] = value;
        return copy;
    };
    // These eleven bytes hold all the markers, so just the length test can refuse them, and it has
    // to run first.
    Bytes shortWithEverything = bytesOf("MThdMTrk");
    shortWithEverything.insert(shortWithEverything.end(), {0xFF, 0x2F, 0x00});
    // In the 26-byte file MTrk starts at 14 and byte 24 is the 0x2F of the end-of-track event. The
    // last case keeps the two chunk headers, 14 + 8 = 22 bytes, which is long enough to pass the
    // length test.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {shortWithEverything, "too short for SMF"},
        {with(0, 'X'), "missing MThd"},
        {with(14, 'X'), "missing MTrk"},
        {with(24, 0x2E), "missing end-of-track"},
        {Bytes(valid.begin(), valid.begin() + 22), "missing end-of-track"},
    };
    for (const auto& [bytes, reason] : cases) {
        const SmfCheck check = checkStandardMidiFile(bytes);
        EXPECT_FALSE(check.valid) << reason;
        EXPECT_EQ(check.reason, reason);
    }
}

}  // namespace
}  // namespace halvorn
