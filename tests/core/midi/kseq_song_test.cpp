/*
 * Builds song blocks byte by byte, decodes them and compares notes, time signatures and lengths
 * with values worked out by hand. A SongBlock is filled in, build() turns it into bytes, songFile
 * places these in a file, and decodeKseqSongs returns a song for each block it finds. One table of
 * good cases feeds two tests: the first checks the decoded songs, the second writes them as MIDI
 * and has midicsv read them back. Another table holds broken blocks, which must come back as
 * unsupported songs with a reason instead of vanishing.
 */
#include "core/midi/kseq_song.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/midi/kseq_song_midi.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/smf_writer.h"
#include "core/midi/song_fixtures.h"

namespace halvorn {
namespace {

using testing::oneNoteSong;
using testing::SongBlock;
using testing::songFile;
using testing::SongPattern;

// A note with its track's number and channel copied in, so that whole songs compare as flat lists.
// Ticks count from the start of the song, 96 to a quarter note.
struct NoteAt {
    int track;
    std::int64_t tick;
    std::int64_t duration;
    int channel;  // 0-based
    int note;
    int velocity;
    bool operator==(const NoteAt&) const = default;
};

// Keeps the decoder's order of tracks and notes, so comparisons check that order too.
std::vector<NoteAt> notesOf(const KseqSong& song) {
    std::vector<NoteAt> out;
    for (const auto& track : song.tracks) {
        for (const auto& n : track.notes)
            out.push_back({track.number, n.tick, n.duration, track.channel, n.note, n.velocity});
    }
    return out;
}

using Signature = std::tuple<int, std::int64_t, int, int>;  // measure, tick, numerator, denominator

std::vector<Signature> signaturesOf(const KseqSong& song) {
    std::vector<Signature> out;
    for (const auto& s : song.timeSignatures) out.emplace_back(s.measure, s.tick, s.numerator, s.denominator);
    return out;
}

// file goes through the decoder; the fields after it are what must come out. blockOffset is where
// the block starts within file. more may be null and is tested before the call.
struct DecodedCase {
    std::string name;
    Bytes file;
    std::int64_t blockOffset;
    std::vector<NoteAt> notes;
    std::vector<Signature> signatures;
    int measures;
    std::function<void(const KseqSong&)> more;  // what else the case shows
};

// Bit n of usage stands for track n + 1 and channels is indexed the same way, so 0x0003 switches
// on tracks 1 and 2. F0 with the 0-based track number opens a track and F2 closes it. The 0x88 is
// a wait of 8 ticks before the second track's note.
SongBlock twoTrackSong() {
    SongBlock song;
    song.usage = 0x0003;
    song.channels[0] = 2;
    song.channels[1] = 9;
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF2,         // track 1: key 60 at 0, 8 ticks
                   0xF0, 0x01, 0x88, 0xC4, 0x24, 0x50, 0xF2};  // track 2: key 36 at 8, 16 ticks
    return song;
}

// The wait A3 00 is 3 * 128 + 0 = 384 ticks, one 4/4 bar, and the tempo value 0B 5C is 11 * 128 +
// 92 = 1500. Neither a note nor a tempo change moves time on, so the second note falls on tick 384
// together with the change.
SongBlock tempoChangeSong() {
    SongBlock song;
    // One bar, then 1500 tenths of a percent (150 %) of 120 BPM, then a note.
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xA3, 0x00, 0xF3, 0x0B, 0x5C, 0xC2, 0x3E, 0x64, 0xF2};
    return song;
}

// One signature entry per bar: two of 3/4, then 2/4. The last note starts in bar 3, so the fourth
// entry adds no bar and the case expects 3 measures.
SongBlock threeFourToTwoFour() {
    SongBlock song;
    song.measureSignatures = {0x14, 0x14, 0x0C, 0x0C};
    // Notes at the start of bar 1 and of bar 3 (2 x 288 = 576 = 4 x 128 + 64).
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xA4, 0x40, 0xC2, 0x3C, 0x64, 0xF2};
    return song;
}

// Patterns play on track 16, bit 15 of usage. The chain holds pattern numbers and repeat marks and
// ends with 0xFF; some rejected cases break these rules on purpose.
SongBlock patternSong(Bytes chain, std::vector<SongPattern> patterns) {
    SongBlock song;
    song.usage = 0x8000;
    song.channels[15] = 9;
    song.chain = std::move(chain);
    song.patterns = std::move(patterns);
    return song;
}

// Pattern 1, one bar long, with a single note at its start: key 36, velocity 100, 8 ticks.
const SongPattern kKick{1, 0x1C, 1, {0xC2, 0x24, 0x64}};

std::vector<DecodedCase> decodedCases() {
    return {
        {"OneNote",
         songFile(oneNoteSong().build()),
         0,
         {{1, 0, 8, 0, 60, 100}},
         {{1, 0, 4, 4}},
         1,
         [](const KseqSong& s) {
             EXPECT_EQ(s.name, "TESTSONG");
             EXPECT_EQ(s.tempo, 120.0);
             // The note ends at tick 8, but the length is filled up to the whole bar, 4 * 96
             // ticks.
             EXPECT_EQ(s.lengthTicks, 384);
             EXPECT_EQ(s.unplacedCount, 0);
         }},
        {"TwoTracksTwoChannels",
         songFile(twoTrackSong().build()),
         0,
         {{1, 0, 8, 2, 60, 100}, {2, 8, 16, 9, 36, 80}},
         {{1, 0, 4, 4}},
         1,
         nullptr},
        {"TempoChangeMidSong",
         songFile(tempoChangeSong().build()),
         0,
         {{1, 0, 8, 0, 60, 100}, {1, 384, 8, 0, 62, 100}},
         {{1, 0, 4, 4}},
         2,
         [](const KseqSong& s) {
             ASSERT_EQ(s.tempoChanges.size(), 1U);
             EXPECT_EQ(s.tempoChanges[0].tick, 384);
             EXPECT_DOUBLE_EQ(s.tempoChanges[0].bpm, 180.0);
             EXPECT_EQ(s.tempoChanges[0].rawValue, 1500);
         }},
        {"ThreeFourThenTwoFour",
         songFile(threeFourToTwoFour().build()),
         0,
         {{1, 0, 8, 0, 60, 100}, {1, 576, 8, 0, 60, 100}},
         {{1, 0, 3, 4}, {3, 576, 2, 4}},
         3,
         nullptr},
        {"PatternRepeatedTwice",
         songFile(patternSong({0x80, 0x01, 0x81, 0xFF}, {kKick}).build()),
         0,
         {{16, 0, 8, 9, 36, 100}, {16, 384, 8, 9, 36, 100}},
         {{1, 0, 4, 4}},
         2,
         [](const KseqSong& s) {
             // 0x80 opens the repeat and 0x81 closes it after two plays, so the chain unfolds into
             // two entries one bar apart.
             ASSERT_EQ(s.patternChain.size(), 2U);
             EXPECT_EQ(s.patternChain[1].tick, 384);
             EXPECT_TRUE(s.tracks.back().pattern);
         }},
        {"EmptyPatternKeepsItsLength",
         songFile(patternSong({0x02, 0x01, 0xFF}, {kKick, SongPattern{2, 0x1C, 2, {}}}).build()),
         0,
         {{16, 768, 8, 9, 36, 100}},
         {{1, 0, 4, 4}},
         3,
         [](const KseqSong& s) {
             // Pattern 2 comes first in the chain and has no notes, yet its two bars take 768
             // ticks. That moves the kick to tick 768 and makes 3 measures.
             ASSERT_EQ(s.patterns.size(), 2U);
             EXPECT_EQ(s.patterns[1].ticks, 768);
             EXPECT_EQ(s.patterns[1].notes, 0);
         }},
        {"SequencerFileBlockAt0x400",
         songFile(oneNoteSong().build(), 0x400, "SY1_SEQALL"),
         0x400,
         {{1, 0, 8, 0, 60, 100}},
         {{1, 0, 4, 4}},
         1,
         nullptr},
        {"AllDataBlockAt0x800",
         songFile(oneNoteSong().build(), 0x800, "SY1 ALL", 0x200),
         0x800,
         {{1, 0, 8, 0, 60, 100}},
         {{1, 0, 4, 4}},
         1,
         nullptr},
    };
}

TEST(KseqSongDecoder, DecodesHandBuiltSongs) {
    for (const DecodedCase& c : decodedCases()) {
        SCOPED_TRACE(c.name);
        const auto songs = decodeKseqSongs(c.file);
        ASSERT_EQ(songs.size(), 1U);
        const KseqSong& song = songs.front();
        // The comparisons below mean nothing for a rejected song, so the case stops here and
        // prints the reason.
        ASSERT_EQ(song.status, "decoded") << song.reason.value_or("");
        EXPECT_EQ(song.blockOffset, c.blockOffset);
        EXPECT_EQ(notesOf(song), c.notes);
        EXPECT_EQ(signaturesOf(song), c.signatures);
        EXPECT_EQ(song.measures, c.measures);
        if (c.more) c.more(song);
    }
}

TEST(KseqSongDecoder, EveryWrittenMidiReadsBackAsTheDecodedSong) {
    for (const DecodedCase& c : decodedCases()) {
        SCOPED_TRACE(c.name);
        // Copied, since the vector that front() refers into is a temporary and is gone after this
        // line.
        const KseqSong song = decodeKseqSongs(c.file).front();
        const Bytes midi = writeSongMidi(song);
        EXPECT_TRUE(checkStandardMidiFile(midi).valid);
        // midicsv is a separate reader, so a mistake shared by the writer and
        // checkStandardMidiFile would still show.
        const auto reading = testing::readWithMidicsv(midi);
        ASSERT_EQ(reading.exitStatus, 0) << reading.output;
        EXPECT_EQ(reading.format, 1);
        // The file keeps the decoder's 96 ticks to a quarter, so ticks compare without scaling.
        EXPECT_EQ(reading.division, 96);
        EXPECT_EQ(reading.tracks, static_cast<int>(song.tracks.size()) + 1);

        std::vector<testing::CsvNote> expected;
        for (std::size_t t = 0; t < song.tracks.size(); ++t) {
            const auto& track = song.tracks[t];
            // Each note becomes an on event at its start and an off event with velocity 0 at its
            // end. The note of the OneNote case gives tick 0 on and tick 8 off, both on track 2.
            for (const auto& n : track.notes) {
                // midicsv numbers tracks from 1; the conductor is track 1.
                expected.emplace_back(static_cast<int>(t) + 2, n.tick, true, track.channel, n.note, n.velocity);
                expected.emplace_back(static_cast<int>(t) + 2, n.tick + n.duration, false, track.channel, n.note, 0);
            }
        }
        // Events may stand in the file in another order than this loop makes them, so both lists
        // are sorted first.
        auto sorted = [](std::vector<testing::CsvNote> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(reading.notes), sorted(expected));

        // MIDI stores a tempo as microseconds per quarter note: 120 BPM becomes 500000, and 180
        // BPM becomes 333333 after rounding. The first entry is the start tempo at tick 0.
        std::vector<std::pair<long long, long long>> tempos{{0, std::lround(60e6 / song.tempo)}};
        for (const auto& t : song.tempoChanges) tempos.emplace_back(t.tick, std::lround(60e6 / t.bpm));
        EXPECT_EQ(reading.tempos, tempos);
        std::vector<std::tuple<long long, int, int>> signatures;
        for (const auto& s : song.timeSignatures) {
            // MIDI stores the denominator as a power of two: 4 becomes 2 and 8 becomes 3. Anything
            // else is taken as 16 here, so a case with another denominator needs its own branch.
            signatures.emplace_back(s.tick, s.numerator,
                                    s.denominator == 2   ? 1
                                    : s.denominator == 4 ? 2
                                    : s.denominator == 8 ? 3
                                                         : 4);
        }
        EXPECT_EQ(reading.timeSignatures, signatures);
    }
}

TEST(KseqSongDecoder, ChannelEventsReachTheMidiFileOnTheTracksChannel) {
    SongBlock block;
    block.channels[0] = 4;
    // Controller 7 = 100, program 5, channel pressure 64, poly pressure key 60 = 32,
    // pitch bend centre (LSB 00, MSB 40), then a note; a no-op and a measure mark
    // at the start take no time.
    block.tracks = {0xF0, 0x00, 0xF5, 0xF8, 0xFB, 0x07, 0x64, 0xFC, 0x05, 0xFD, 0x40,
                    0xFA, 0x3C, 0x20, 0xFE, 0x00, 0x40, 0xC2, 0x3C, 0x64, 0xF2};
    const KseqSong song = decodeKseqSongs(songFile(block.build())).front();
    ASSERT_EQ(song.status, "decoded");
    ASSERT_EQ(song.tracks.size(), 1U);
    // A second data byte that an event does not have is 0. The pitch bend is one 14-bit number in
    // data1: 0x40 * 128 + 0 = 8192.
    std::vector<std::tuple<std::string, int, int>> events;
    for (const auto& e : song.tracks[0].events) events.emplace_back(e.kind, e.data1, e.data2);
    EXPECT_EQ(events, (std::vector<std::tuple<std::string, int, int>>{{"control", 7, 100},
                                                                      {"program", 5, 0},
                                                                      {"channelPressure", 64, 0},
                                                                      {"polyPressure", 60, 32},
                                                                      {"pitchBend", 8192, 0}}));
    const auto reading = testing::readWithMidicsv(writeSongMidi(song));
    ASSERT_EQ(reading.exitStatus, 0);
    for (const char* line : {"2, 0, Control_c, 4, 7, 100", "2, 0, Program_c, 4, 5", "2, 0, Channel_aftertouch_c, 4, 64",
                             "2, 0, Poly_aftertouch_c, 4, 60, 32", "2, 0, Pitch_bend_c, 4, 8192",
                             "2, 0, Title_t, \"Track 1\"", "1, 0, Title_t, \"TESTSONG\""}) {
        EXPECT_NE(reading.output.find(line), std::string::npos) << line << "\n" << reading.output;
    }
    // The program change and the note share tick 0, so their order in the file decides whether the
    // note sounds with the new program.
    EXPECT_LT(reading.output.find("Program_c"), reading.output.find("Note_on_c"));
}

TEST(KseqSongDecoder, UnplacedBytesAreListedAndTheRestDecodes) {
    SongBlock block;
    block.channels[0] = 0x20;  // not a channel: the track's own number is used
    // Counted from 0, byte 5 is the unknown F4, byte 7 the key BC and byte 10 a wait after the
    // track's end. Decoding goes on past each of them: BC without its top bit is still key 60, and
    // the second note stays at tick 0.
    block.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF4, 0xC2, 0xBC, 0x64, 0xF2, 0x88, 0xF1};
    const Bytes file = songFile(block.build());
    const KseqSong song = decodeKseqSongs(file).front();
    ASSERT_EQ(song.status, "decoded");
    EXPECT_EQ(notesOf(song), (std::vector<NoteAt>{{1, 0, 8, 0, 60, 100}, {1, 0, 8, 0, 60, 100}}));
    std::vector<std::pair<std::int64_t, int>> unplaced;
    for (const auto& u : song.unplaced) unplaced.emplace_back(u.offset, u.byte);
    // Track data starts at 0xC00 within a block, and this block lies at offset 0 of the file.
    const std::int64_t data = 0xC00;
    // The track data bytes are listed first, then the channel byte from the header, although its
    // offset is lower.
    EXPECT_EQ(unplaced, (std::vector<std::pair<std::int64_t, int>>{
                            {data + 5, 0xF4}, {data + 7, 0xBC}, {data + 10, 0x88}, {0x2C, 0x20}}));
    EXPECT_EQ(song.unplacedCount, 4);
    EXPECT_EQ(toJson(song)["unplaced"][0]["reason"], "Unknown event byte.");
}

// reasonPart is a fragment of the expected reason, so the wording around it may change.
struct RejectedCase {
    std::string name;
    Bytes file;
    std::string reasonPart;
};

std::vector<RejectedCase> rejectedCases() {
    const Bytes oneNote = oneNoteSong().build();
    // One cut takes just the closing byte; the other, at 0x800, ends before the track data at
    // 0xC00 begins.
    Bytes cutBeforeEnd(oneNote.begin(), oneNote.end() - 1);
    Bytes cutInHeader(oneNote.begin(), oneNote.begin() + 0x800);
    // 1600 long waits pile up before a valid note, so the block fails for its length and not for
    // lack of notes.
    SongBlock absurd;
    absurd.tracks = {0xF0, 0x00};
    for (int i = 0; i < 1600; ++i) absurd.tracks.insert(absurd.tracks.end(), {0xBF, 0x7F});
    absurd.tracks.insert(absurd.tracks.end(), {0xC2, 0x3C, 0x64, 0xF2});
    // A wait alone: the track opens and closes properly but holds no note.
    SongBlock silent;
    silent.tracks = {0xF0, 0x00, 0x88, 0xF2};
    // The chain without an end marker fills 0xC00 - 0x7A1 = 1119 bytes with pattern 1, so no 0xFF
    // turns up before the track data.
    return {
        {"CutBeforeEndOfSequence", songFile(cutBeforeEnd), "truncated"},
        {"CutInsideTheHeader", songFile(cutInHeader), "truncated"},
        {"ChainWithoutEndMarker", songFile(patternSong(Bytes(0xC00 - 0x7A1, 0x01), {kKick}).build()), "no end marker"},
        {"RepeatThatNeverCloses", songFile(patternSong({0x80, 0x01, 0xFF}, {kKick}).build()), "never closes"},
        {"RepeatEndWithoutBegin", songFile(patternSong({0x01, 0x82, 0xFF}, {kKick}).build()), "no repeat begin"},
        {"RepeatsUnfoldPastTheCap",
         songFile(patternSong({0x80, 0x80, 0x80, 0x01, 0xE3, 0xE3, 0xE3, 0xFF}, {kKick}).build()), "pattern plays"},
        {"AbsurdTickTotal", songFile(absurd.build()), "absurd"},
        {"PointersPastTheEnd",
         [] {
             Bytes b = patternSong({0x01, 0xFF}, {kKick, SongPattern{2, 0x1C, 1, {}}}).build();
             // Pattern records are 9 bytes long, so 9 + 3 reaches byte 3 of the second one.
             b[0x426 + 9 + 3] = 0x7F;            // pattern 2 starts far past the data...
             // Three bytes go but the last one stays, so the block keeps its closing byte.
             b.erase(b.end() - 4, b.end() - 1);  // ...and its data is gone
             return songFile(b);
         }(),
         "does not match"},
        {"NoEvents", songFile(silent.build()), "no notes"},
    };
}

TEST(KseqSongDecoder, InconsistentBlocksAreUnsupportedWithTheirReason) {
    for (const RejectedCase& c : rejectedCases()) {
        SCOPED_TRACE(c.name);
        const auto songs = decodeKseqSongs(c.file);
        // A broken block still yields a song, so a caller has to look at status before using the
        // notes.
        ASSERT_EQ(songs.size(), 1U);
        EXPECT_EQ(songs[0].status, "unsupported");
        EXPECT_NE(songs[0].reason.value_or("").find(c.reasonPart), std::string::npos) << songs[0].reason.value_or("");
    }
}

TEST(KseqSongDecoder, FindsEverySongBlockAndNothingWithoutOne) {
    EXPECT_TRUE(decodeKseqSongs(Bytes(0x2000, 0x00)).empty());
    EXPECT_TRUE(decodeKseqSongs(bytesOf("COM-KSEQ")).size() == 1);  // a bare marker: one truncated block
    Bytes two = songFile(oneNoteSong().build(), 0x400, "SY1_SEQALL");
    const Bytes second = twoTrackSong().build();
    two.insert(two.end(), second.begin(), second.end());
    const auto songs = decodeKseqSongs(two);
    ASSERT_EQ(songs.size(), 2U);
    // The second block follows the first directly, so it starts at 0x400 plus the size of the
    // first; its two tracks show that it is not the first one found again.
    EXPECT_EQ(songs[1].blockOffset, static_cast<std::int64_t>(0x400 + oneNoteSong().build().size()));
    EXPECT_EQ(songs[1].tracks.size(), 2U);
}

}  // namespace
}  // namespace halvorn
