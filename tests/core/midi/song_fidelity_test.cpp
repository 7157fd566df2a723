// Songs written by our own encoder, decoded, exported and read back: the four
// ways the first song decoder and export went wrong on real files, one table
// each.

#include <gtest/gtest.h>

#include <map>

#include "core/common/json.h"
#include "core/midi/kseq_converter.h"
#include "core/midi/kseq_song.h"
#include "core/midi/kseq_song_midi.h"
#include "core/midi/midi_export.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/song_encoder.h"
#include "core/package/memory_package_writer.h"

namespace halvorn {
namespace {

using testing::EncChainItem;
using testing::EncLayout;
using testing::EncNote;
using testing::EncPattern;
using testing::EncSong;
using testing::EncTrack;
using testing::ExpectedNote;

// Flattens the tracks and sorts the notes, because the tests compare this list with
// expectedSong().notes by ==, where order counts. Channels stay 0-based, as the decoder holds
// them.
std::vector<ExpectedNote> decodedNotes(const KseqSong& song) {
    std::vector<ExpectedNote> out;
    for (const auto& track : song.tracks) {
        for (const auto& n : track.notes)
            out.emplace_back(track.number, track.channel, n.tick, n.duration, n.note, n.velocity);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Notes of a MIDI file as midicsv lists them, paired into (channel, tick,
// length, key, velocity) in the order of their note-ons.
std::vector<std::tuple<int, std::int64_t, std::int64_t, int, int>> midiNotes(const testing::MidicsvReading& reading) {
    // Strikes still waiting for a release, one queue for each track, channel and key, so the same
    // key on two tracks is paired separately.
    std::map<std::tuple<int, int, int>, std::vector<std::pair<long long, int>>> open;
    std::vector<std::tuple<int, std::int64_t, std::int64_t, int, int>> notes;
    for (const auto& [track, tick, on, channel, key, velocity] : reading.notes) {
        auto& stack = open[{track, channel, key}];
        // A note-on with velocity 0 is a release in MIDI, so it takes the branch below.
        if (on && velocity > 0) {
            stack.emplace_back(tick, velocity);
        } else if (!stack.empty()) {
            // The oldest strike is closed first: strikes at 0 and 8 with releases at 8 and 12 give
            // lengths 8 and 4. A release with no strike waiting is passed over, and a strike never
            // released adds no note.
            notes.emplace_back(channel, stack.front().first, tick - stack.front().first, key, stack.front().second);
            stack.erase(stack.begin());
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Drops the track number, as midiNotes does, and sorts on the remaining fields, so both lists can
// be compared whole.
std::vector<std::tuple<int, std::int64_t, std::int64_t, int, int>> expectedMidiNotes(const EncSong& song) {
    std::vector<std::tuple<int, std::int64_t, std::int64_t, int, int>> notes;
    for (const auto& [track, channel, tick, duration, key, velocity] : testing::expectedSong(song).notes)
        notes.emplace_back(channel, tick, duration, key, velocity);
    std::sort(notes.begin(), notes.end());
    return notes;
}

// One note of 8 ticks at number x 24, so track 3 plays at tick 72. With different start ticks, a
// note that lands on another track's channel shows up in the comparison.
EncTrack trackOn(int number, int channel, int key) {
    EncTrack track;
    track.number = number;
    track.channel = channel;
    track.notes = {{static_cast<std::int64_t>(number) * 24, 8, key, 90}};
    return track;
}

// --- 1. the channel table holds 0-based channels ---

TEST(SongFidelity, ChannelEntriesAreZeroBased) {
    struct Case {
        const char* name;
        std::vector<EncTrack> tracks;
    };
    const std::vector<Case> cases = {
        {"tracks 1-3 on the instruments' default 00 01 02", {trackOn(1, 0, 60), trackOn(2, 1, 62), trackOn(3, 2, 64)}},
        {"entry 0F is the sixteenth channel", {trackOn(1, 15, 60)}},
        {"two tracks sharing entry 09", {trackOn(4, 9, 36), trackOn(5, 9, 38)}},
        {"all fifteen tracks on their own channels",
         [] {
             std::vector<EncTrack> all;
             // Tracks 1 to 15 get channels 0 to 14 and keys 41 to 55; slot 16 is the pattern track
             // and has no place here.
             for (int t = 1; t <= 15; ++t) all.push_back(trackOn(t, t - 1, 40 + t));
             return all;
         }()},
    };
    // Each case runs in its own lambda because a failed ASSERT returns from the enclosing
    // function: here that ends one case and the others still run.
    for (const Case& c : cases)
        [&] {
            SCOPED_TRACE(c.name);
            EncSong song;
            song.tracks = c.tracks;
            const KseqSong decoded = decodeKseqSongs(encodeSongFile(song)).front();
            ASSERT_EQ(decoded.status, "decoded") << decoded.reason.value_or("");
            EXPECT_EQ(decodedNotes(decoded), testing::expectedSong(song).notes);
            EXPECT_EQ(decoded.unplacedCount, 0);
            const auto reading = testing::readWithMidicsv(writeSongMidi(decoded));
            EXPECT_EQ(midiNotes(reading), expectedMidiNotes(song));
        }();
}

TEST(SongFidelity, AChannelEntryAbove15IsUnplacedAndTheTrackKeepsItsOwnChannel) {
    for (const int entry : {0x10, 0x20, 0x7F, 0xFF}) {
        SCOPED_TRACE(entry);
        EncSong song;
        // Entry 0 is valid and would give channel 0, so the channel 2 expected below can come only
        // from the track's own number, 3 - 1.
        song.tracks = {trackOn(3, 0, 60)};
        Bytes file = encodeSongFile(song);
        // The one-song layout puts the block at file offset 0, so the channel table is at 0x2C and
        // track 3's entry is its third byte. The encoder writes a valid entry, and the bad one is
        // patched in afterwards.
        file[0x2C + 2] = static_cast<std::uint8_t>(entry);
        const KseqSong decoded = decodeKseqSongs(file).front();
        ASSERT_EQ(decoded.status, "decoded");
        EXPECT_EQ(decoded.tracks.at(0).channel, 2);
        ASSERT_EQ(decoded.unplaced.size(), 1U);
        EXPECT_EQ(decoded.unplaced[0].offset, 0x2C + 2);
        EXPECT_EQ(decoded.unplaced[0].reason, "Channel entry of track 3 outside 0-15; channel 3 used.");
    }
}

// --- 2. the export writes the song decoder's reading of every song block ---

struct ExportedSong {
    MemoryPackageWriter writer;
    ExportResult result;

    ExportedSong(const std::string& path, const std::string& type, Bytes file) {
        ExportRequest request;
        request.action = "midi";
        request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
        request.mode = "file";
        request.writer = &writer;
        request.sourceFiles.push_back(testing::sourceEntry(path, type, std::move(file)));
        result = runExportAction(request);
    }
};

// A song whose track data puts an event boundary at file offset 0x1000, so
// the strict converter's fixed offsets accept a block at 0: 255 notes before
// that offset and 45 after it.
EncSong threeHundredNotes() {
    // Notes start at ticks 40 to 339, one tick apart and 4 long. Keys run from 36 to 83 and come
    // round after 48 ticks, so no key is struck while it sounds. The boundary depends on the
    // encoded size of everything before it: a smaller first tick or an added event can move it.
    EncSong song;
    song.name = "LONGSONG";
    EncTrack track;
    // F0 00, a long delta of 40 ticks, then 300 times "delta 1, short note".
    for (int i = 0; i < 300; ++i) track.notes.push_back({40 + i, 4, 36 + i % 48, 100});
    song.tracks = {track};
    return song;
}

// The chain item with pattern 0 is a group, here played twice, so the song yields 2 lead notes and
// 2 x 2 pattern notes, six in all. Losing the tempo, the meter or the repeat shows in one of the
// comparisons made by the test below.
EncSong tempoMeterAndPatterns() {
    EncSong song;
    song.name = "PATTERNS";
    song.tempo = 140;
    song.meters = {{3, 4}};
    EncTrack lead;
    lead.number = 1;
    lead.channel = 4;
    lead.notes = {{0, 48, 72, 100}, {288, 48, 74, 100}};
    song.tracks = {lead};
    song.patternChannel = 9;
    song.patterns = {EncPattern{1, 3, 4, 1, {{0, 8, 36, 110}, {96, 8, 38, 90}}, {}}};
    song.chain = {EncChainItem{0, 2, {EncChainItem{1, 1, {}}}}};
    return song;
}

TEST(SongFidelity, TheExportWritesTheSongDecodersMidiForEveryLayout) {
    struct Case {
        const char* name;
        std::string path;
        std::string type;
        EncSong song;
        EncLayout layout;
        std::string midi;
        std::size_t movedTo = 0;  // the block moved there, the header before it kept
    };
    // One-song entries keep the file's base name for the MIDI file, while sequencer and All Data
    // files get " song" added, even when the block inside is the same.
    const std::vector<Case> cases = {
        {"one-song file, block at 0, strict converter misreads it", "DISK/LONG.M01", "kseq-candidate",
         threeHundredNotes(), EncLayout::OneSong, "midi/LONG.mid"},
        {"one-song file, block at 0x400, strict converter drops tempo, meter and chain", "DISK/PAT.M02",
         "kseq-candidate", tempoMeterAndPatterns(), EncLayout::Sequencer, "midi/PAT.mid"},
        {"sequencer file", "DISK/PAT.K01", "sequence", tempoMeterAndPatterns(), EncLayout::Sequencer,
         "midi/PAT song.mid"},
        {"All Data file", "DISK/PAT.T01", "all-data", tempoMeterAndPatterns(), EncLayout::AllData, "midi/PAT song.mid"},
        {"sequencer file with its block at another offset", "DISK/SY99.K02", "sequence", tempoMeterAndPatterns(),
         EncLayout::Sequencer, "midi/SY99 song.mid", 0x640},
    };
    for (const Case& c : cases)
        [&] {
            SCOPED_TRACE(c.name);
            Bytes file = encodeSongFile(c.song, c.layout);
            // The sequencer layout starts its block at 0x400, so 0x640 - 0x400 = 0x240 zero bytes
            // go in front of it. The first 0x400 bytes stay as they were, and the decoder has to
            // find the block away from its usual offset.
            if (c.movedTo != 0) file.insert(file.begin() + 0x400, c.movedTo - 0x400, 0x00);
            const ExportedSong run(c.path, c.type, file);
            ASSERT_EQ(run.writer.files.count(c.midi), 1U) << dumpJson(toJson(run.result));
            const auto reading = testing::readWithMidicsv(run.writer.files.at(c.midi));
            ASSERT_EQ(reading.exitStatus, 0) << reading.output;
            EXPECT_EQ(reading.format, 1);
            EXPECT_EQ(midiNotes(reading), expectedMidiNotes(c.song));
            const testing::ExpectedSong expected = testing::expectedSong(c.song);
            std::vector<std::pair<long long, long long>> tempos;
            // MIDI stores a tempo as whole microseconds per quarter note: 140 becomes 60,000,000 /
            // 140 = 428,571 after rounding.
            for (const auto& [tick, bpm] : expected.tempoMap) tempos.emplace_back(tick, std::lround(60e6 / bpm));
            EXPECT_EQ(reading.tempos, tempos);
            ASSERT_FALSE(reading.timeSignatures.empty());
            EXPECT_EQ(std::get<1>(reading.timeSignatures.front()), c.song.meters.empty() ? 4 : c.song.meters[0].first);
            EXPECT_EQ(run.result.kseqConverted, 1);
        }();
}

TEST(SongFidelity, TheStrictConverterStillConvertsAFileWithoutASongBlock) {
    // Format 0 and a message that says "KSEQ converted" without "song" show that the strict
    // converter wrote this file, since the song decoder's files are format 1.
    const ExportedSong run("DISK/OLD.M01", "kseq-candidate", testing::kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF1}));
    ASSERT_EQ(run.writer.files.count("midi/OLD.mid"), 1U);
    EXPECT_EQ(testing::readWithMidicsv(run.writer.files.at("midi/OLD.mid")).format, 0);
    EXPECT_NE(std::find(run.result.messages.begin(), run.result.messages.end(),
                        "DISK/OLD.M01: KSEQ converted to MIDI: midi/OLD.mid"),
              run.result.messages.end());
}

// --- 3. a note of no length ends after it starts ---

TEST(SongFidelity, ANoteOfNoLengthIsReleasedAfterItsStrike) {
    struct Case {
        const char* name;
        std::vector<EncNote> notes;
    };
    // In the second case a release and a strike share tick 8: the old note's release has to come
    // first, and the new note's own release after its strike.
    const std::vector<Case> cases = {
        {"alone", {{0, 0, 60, 100}}},
        {"where the same key's previous note ends", {{0, 8, 60, 100}, {8, 0, 60, 90}}},
        {"a chord of them mid-song", {{96, 0, 60, 100}, {96, 0, 64, 100}, {96, 0, 67, 100}}},
        {"before a longer note on the same key", {{0, 0, 62, 100}, {4, 12, 62, 80}}},
    };
    for (const Case& c : cases)
        [&] {
            SCOPED_TRACE(c.name);
            EncSong song;
            song.tracks = {EncTrack{1, 0, c.notes, {}, {}}};
            const KseqSong decoded = decodeKseqSongs(encodeSongFile(song)).front();
            ASSERT_EQ(decoded.status, "decoded");
            const auto reading = testing::readWithMidicsv(writeSongMidi(decoded));
            ASSERT_EQ(reading.exitStatus, 0);
            // Walking the file in order, no key is ever released more often than struck.
            std::map<int, int> sounding;
            for (const auto& [track, tick, on, channel, key, velocity] : reading.notes) {
                // The cases use one track and channel, so the key alone identifies a note. A
                // release written before its strike gives -1, then 0, which ends even and is
                // caught only by the check inside the loop. midiNotes passes over such a release,
                // so this walk is needed as well.
                sounding[key] += on && velocity > 0 ? 1 : -1;
                EXPECT_GE(sounding[key], 0) << "key " << key << " released before it was struck at tick " << tick;
            }
            for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << "key " << key << " hangs";
            EXPECT_EQ(midiNotes(reading), expectedMidiNotes(song));
        }();
}

// --- 4. a repeat end 0x80 + n plays its section n + 1 times ---

TEST(SongFidelity, ARepeatEndPlaysItsSectionOnceMoreThanItCounts) {
    struct Case {
        const char* name;
        Bytes chain;
        std::vector<int> plays;
    };
    // 0x80 opens a section and 0xFF ends the chain. In the nested case the inner 0x81 plays
    // pattern 2 twice, giving 1 2 2, and the outer 0x82 plays that three times, nine plays in all.
    const std::vector<Case> cases = {
        {"0x81: one repeat after the first play", {0x80, 0x01, 0x81, 0xFF}, {1, 1}},
        {"0x83 around two patterns", {0x80, 0x01, 0x02, 0x83, 0xFF}, {1, 2, 1, 2, 1, 2, 1, 2}},
        {"nested", {0x80, 0x01, 0x80, 0x02, 0x81, 0x82, 0xFF}, {1, 2, 2, 1, 2, 2, 1, 2, 2}},
        {"between plain plays", {0x02, 0x80, 0x01, 0x81, 0x02, 0xFF}, {2, 1, 1, 2}},
    };
    for (const Case& c : cases)
        [&] {
            SCOPED_TRACE(c.name);
            EncSong song;
            // Each pattern holds one note, so the pattern track must end up with as many notes as
            // there are plays.
            song.patterns = {EncPattern{1, 4, 4, 1, {{0, 8, 36, 100}}, {}},
                             EncPattern{2, 2, 4, 1, {{0, 8, 38, 100}}, {}}};
            // Given as bytes, so that the expected plays do not rest on the encoder's own
            // conversion from counts to repeat ends.
            song.rawChain = c.chain;
            const KseqSong decoded = decodeKseqSongs(encodeSongFile(song)).front();
            ASSERT_EQ(decoded.status, "decoded") << decoded.reason.value_or("");
            std::vector<int> plays;
            for (const auto& play : decoded.patternChain) plays.push_back(play.pattern);
            EXPECT_EQ(plays, c.plays);
            // The chain the encoder writes from plays counts is the same chain.
            EXPECT_EQ(decoded.tracks.back().notes.size(), c.plays.size());
            const Json warnings = toJson(decoded)["warnings"];
            EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                                "A repeat end 0x80+n plays its section n+1 times: n repeats after the first play."),
                      warnings.end())
                << warnings.dump();
        }();
    // The encoder's own chain form agrees with the raw bytes above.
    EncSong song;
    song.patterns = {EncPattern{1, 4, 4, 1, {{0, 8, 36, 100}}, {}}};
    // An item's count is the total number of plays, not the repeats after the first: 3 here means
    // three plays, which as raw bytes is a section closed by 0x82.
    song.chain = {EncChainItem{0, 3, {EncChainItem{1, 1, {}}}}};
    const KseqSong decoded = decodeKseqSongs(encodeSongFile(song)).front();
    EXPECT_EQ(decoded.patternChain.size(), 3U);
    EXPECT_EQ(testing::expectedSong(song).patternPlays, (std::vector<int>{1, 1, 1}));
}

}  // namespace
}  // namespace halvorn
