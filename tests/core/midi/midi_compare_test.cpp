/*
 * Holds the MIDI comparison to exact wording and verdicts, and the reader to exact refusals, on
 * files built in memory. A SmfSpec passes through buildSmf to bytes and readStandardMidiFile to an
 * SmfContent; compareMidi takes two of those, and its result yields the summary, the report and
 * agrees(). The second test starts from an encoded song instead, and the third damages a good file
 * at fixed offsets, so it depends on the byte layout buildSmf writes.
 */
#include "core/midi/midi_compare.h"

#include <gtest/gtest.h>

#include "core/midi/kseq_song.h"
#include "core/midi/kseq_song_midi.h"
#include "core/midi/smf_builder.h"
#include "core/midi/song_encoder.h"

namespace halvorn {
namespace {

using testing::buildSmf;
using testing::SmfNoteSpec;
using testing::SmfSpec;

// Notes read as channel, key, tick, length, with channels from 0 where the reports count from 1.
// The cases below rest on this list: the totals of 8 are its size, and the case with two notes
// missing erases positions 3 and 4, key 62 at tick 96 and key 36 at tick 0.
SmfSpec reference() {
    SmfSpec spec;
    spec.notes = {{0, 60, 0, 96}, {0, 64, 0, 96},   {0, 67, 0, 96},   {0, 62, 96, 48},
                  {1, 36, 0, 24}, {1, 36, 192, 24}, {1, 38, 288, 24}, {0, 72, 384, 192}};
    return spec;
}

template <typename Change>
SmfSpec changed(Change change) {
    SmfSpec spec = reference();
    change(spec);
    return spec;
}

TEST(CompareMidi, SummaryAndVerdictForEachKindOfDifference) {
    struct Case {
        const char* name;
        SmfSpec candidate;
        std::int64_t tolerance;
        std::string summary;
        bool agrees;
        std::vector<std::string> lines;  // further lines the report must hold
    };
    const std::vector<Case> cases = {
        {"the same file",
         reference(),
         0,
         "notes: 8/8 agree, 0 missing, 0 extra; tempo map equal",
         true,
         {"meters: equal"}},
        {"every channel one up",
         changed([](SmfSpec& s) {
             // Channels 0 and 1 become 1 and 2, reported as 2 and 3. All 8 notes still match, yet
             // agrees() must be false: full note counts alone are not agreement.
             for (auto& n : s.notes) ++n.channel;
         }),
         0,
         "notes: 8/8 agree, 0 missing, 0 extra; tempo map equal",
         false,
         {"channels: candidate 2 = reference 1, candidate 3 = reference 2 (notes matched after renumbering)"}},
        {"two notes missing",
         changed([](SmfSpec& s) { s.notes.erase(s.notes.begin() + 3, s.notes.begin() + 5); }),
         0,
         "notes: 6/8 agree, 2 missing, 0 extra; tempo map equal",
         false,
         {"first differences:", "  missing: channel 2 key 36 at tick 0", "  missing: channel 1 key 62 at tick 96"}},
        {"one note extra",
         changed([](SmfSpec& s) {
             s.notes.push_back({0, 48, 500, 10});
         }),
         0,
         "notes: 8/8 agree, 0 missing, 1 extra; tempo map equal",
         false,
         {"  extra: channel 1 key 48 at tick 500"}},
        {"at 480 ticks per quarter",
         changed([](SmfSpec& s) {
             // Resolution and times grow by the same factor, 480 / 96 = 5, so the last note moves
             // from tick 384 to 1920 and stays on the same beat.
             s.ticksPerQuarter = 480;
             for (auto& n : s.notes) {
                 n.tick *= 5;
                 n.length *= 5;
             }
         }),
         0,
         "notes: 8/8 agree, 0 missing, 0 extra; tempo map equal",
         true,
         {"resolution: reference 96 ticks per quarter, candidate 480; candidate times scaled to the reference's"}},
        {"two ticks late, no tolerance",
         changed([](SmfSpec& s) {
             // Without tolerance a shifted note counts on both sides, once as missing and once as
             // extra. The next case shows that the tolerance is inclusive.
             for (auto& n : s.notes) n.tick += 2;
         }),
         0,
         "notes: 0/8 agree, 8 missing, 8 extra; tempo map equal",
         false,
         {}},
        {"two ticks late, tolerance 2",
         changed([](SmfSpec& s) {
             for (auto& n : s.notes) n.tick += 2;
         }),
         2,
         "notes: 8/8 agree, 0 missing, 0 extra; tempo map equal",
         true,
         {}},
        {"another tempo and meter",
         changed([](SmfSpec& s) {
             // 60,000,000 / 428,571 is just over 140, which the report must print as a plain 140.
             s.microsPerQuarter = 428571;
             s.numerator = 3;
         }),
         0,
         "notes: 8/8 agree, 0 missing, 0 extra; tempo map differs",
         false,
         {"meters: differ", "  tempo: reference 120 BPM at tick 0, candidate 140 BPM at tick 0",
          "  meter: reference 4/4 at tick 0, candidate 3/4 at tick 0"}},
    };
    const SmfContent ref = readStandardMidiFile(buildSmf(reference()));
    ASSERT_FALSE(ref.error) << *ref.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmfContent cand = readStandardMidiFile(buildSmf(c.candidate));
        ASSERT_FALSE(cand.error) << *cand.error;
        const MidiComparison comparison = compareMidi(ref, cand, c.tolerance);
        EXPECT_EQ(comparisonSummary(comparison), c.summary);
        EXPECT_EQ(comparison.agrees(), c.agrees);
        const std::string report = comparisonReport(comparison);
        // A match from position 0 means the report must open with the summary as a line of its
        // own.
        EXPECT_EQ(report.rfind(c.summary + "\n", 0), 0U) << report;
        for (const auto& line : c.lines)
            EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\n" << report;
    }
}

TEST(CompareMidi, ASongExportComparedWithItselfAgreesNoteForNote) {
    testing::EncSong song;
    song.tempo = 133;
    song.meters = {{3, 4}, {3, 4}, {5, 8}};
    // The second note has length 0 and must still come back as an ended note. The tempo change
    // falls on the second measure, as 3/4 lasts 288 ticks.
    testing::EncTrack lead{1, 3, {{0, 96, 60, 100}, {0, 0, 64, 90}, {288, 48, 62, 80}}, {}, {{288, 1500}}};
    song.tracks = {lead};
    song.patterns = {testing::EncPattern{7, 3, 4, 1, {{0, 8, 36, 100}}, {}}};
    // The section plays pattern 7 three times, so its single note joins the lead's three to give
    // the 6 expected below.
    song.chain = {testing::EncChainItem{0, 3, {testing::EncChainItem{7, 1, {}}}}};
    const Bytes midi = writeSongMidi(decodeKseqSongs(testing::encodeSongFile(song)).front());
    const SmfContent content = readStandardMidiFile(midi);
    ASSERT_FALSE(content.error);
    EXPECT_EQ(content.notes.size(), 6U);
    EXPECT_EQ(content.unendedNotes + content.strayReleases, 0);
    const MidiComparison same = compareMidi(content, content, 0);
    EXPECT_EQ(comparisonSummary(same), "notes: 6/6 agree, 0 missing, 0 extra; tempo map equal");
    EXPECT_TRUE(same.agrees());
}

TEST(ReadStandardMidiFile, RefusesWhatItCannotReadWithTheReason) {
    Bytes good = buildSmf(reference());
    Bytes smpte = good;
    smpte[12] = 0xE7;  // -25 frames per second
    Bytes cut(good.begin(), good.end() - 10);
    Bytes noRunningStatus = good;
    // The note track's first event: delta 0, then a data byte where a status belongs.
    const std::size_t noteTrack = 14 + 8 + 19 + 8;
    // Offset 49 holds the first delta, after the 14-byte header, the conductor's 8 + 19 bytes and
    // the note track's own 8; the status follows it. A change to the conductor track in buildSmf
    // moves both.
    noRunningStatus[noteTrack + 1] = 0x3C;
    // A note track of one byte: a delta and no event after it.
    Bytes deltaOnly(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(noteTrack));
    // The four bytes before the track data are its length, high byte first. Setting it to 1 keeps
    // the chunk whole, so the refusal comes from the event and not from a cut track.
    deltaOnly[noteTrack - 1] = 1;
    deltaOnly[noteTrack - 2] = deltaOnly[noteTrack - 3] = deltaOnly[noteTrack - 4] = 0;
    deltaOnly.push_back(0x00);
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {deltaOnly, "an event runs past the end of its track"},
        {bytesOf("RIFF....RMIDdata"), "it does not start with MThd"},
        {smpte, "it counts time in SMPTE frames, not in ticks per quarter note"},
        {cut, "track 2 is cut short"},
        {noRunningStatus, "a data byte with no running status in track 2"},
        {Bytes(good.begin(), good.begin() + 14), "it holds no track"},
    };
    for (const auto& [bytes, reason] : cases) {
        const SmfContent content = readStandardMidiFile(bytes);
        EXPECT_EQ(content.error, "Not a readable Standard MIDI File: " + reason + ".");
        EXPECT_TRUE(content.notes.empty());
    }
}

}  // namespace
}  // namespace halvorn
