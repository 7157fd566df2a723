/*
 * Feeds small hand-made KSEQ files to the converter and checks both outcomes. Accepted files are
 * read back from the finished MIDI bytes with midicsv, so the writer is checked by a separate
 * reader; rejected ones must name their reason and give no MIDI bytes. kseqFile wraps an event
 * stream, a channel table and a marker into a file.
 */
#include <gtest/gtest.h>

#include "core/midi/kseq_converter.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_test_support.h"

namespace halvorn {
namespace {

using testing::CsvNote;
using testing::kseqFile;

// Channel table: track t plays on MIDI channel 5 unless a case says otherwise.
constexpr std::array<std::uint8_t, 16> kAllOnFive = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

// Takes the stream by value, so the caller's bytes stay as they are while the copy grows.
Bytes withTrailingZeros(Bytes stream, std::size_t zeros) {
    stream.insert(stream.end(), zeros, 0x00);
    return stream;
}

TEST(ConvertOneSongKseq, ConvertedStreamsReadBackThroughMidicsv) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<CsvNote> notes;  // track 1; channel 0-based
    };
    // Table channels count from 1 to 16, so 0 and 17 are both out of range. Tracks 1 and 2 then
    // play on channels 1 and 2, counted from 0, as their own numbers say.
    std::array<std::uint8_t, 16> zeroAndSeventeen = kAllOnFive;
    zeroAndSeventeen[1] = 0;
    zeroAndSeventeen[2] = 17;
    // Lengths count in steps of 4 ticks: C2 gives 2 * 4 = 8 and C1 gives 4. A short delta is the
    // low bits, so 85 moves on by 5. The long forms take seven more bits from the next byte: A1 05
    // is 1 * 128 + 5 = 133 ticks, and D1 02 is (1 * 128 + 2) * 4 = 520. Table channel 5 reads back
    // as 4, because midicsv counts from 0. Notes are listed by time, so the second track's note at
    // tick 0 comes before the first track's at 8.
    const std::vector<Case> cases = {
        {"one short note on the table's channel",
         kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF1}, kAllOnFive),
         {{1, 0, true, 4, 60, 100}, {1, 8, false, 4, 60, 0}}},
        {"trailing zeros end the stream",
         kseqFile(withTrailingZeros({0xF0, 0x00, 0x85, 0xC1, 0x3C, 0x40}, 300), kAllOnFive),
         {{1, 5, true, 4, 60, 64}, {1, 9, false, 4, 60, 0}}},
        {"a second track start resets the tick",
         kseqFile({0xF0, 0x00, 0x88, 0xC1, 0x3C, 0x40, 0xF2, 0xF0, 0x01, 0xC1, 0x3E, 0x40, 0xF1}, kAllOnFive),
         {{1, 0, true, 4, 62, 64}, {1, 4, false, 4, 62, 0}, {1, 8, true, 4, 60, 64}, {1, 12, false, 4, 60, 0}}},
        {"track above 16 plays on the last channel",
         kseqFile({0xF0, 0x20, 0xC1, 0x3C, 0x40}, kAllOnFive),
         {{1, 0, true, 15, 60, 64}, {1, 4, false, 15, 60, 0}}},
        {"unusable table entries fall back to the track number",
         kseqFile({0xF0, 0x01, 0xC1, 0x3C, 0x40, 0xF0, 0x02, 0xC1, 0x3E, 0x40}, zeroAndSeventeen),
         {{1, 0, true, 1, 60, 64}, {1, 0, true, 2, 62, 64}, {1, 4, false, 1, 60, 0}, {1, 4, false, 2, 62, 0}}},
        {"notes before any track start use channel 0, long delta and long note",
         kseqFile({0xA1, 0x05, 0xD1, 0x02, 0x3C, 0x00}, kAllOnFive, "COM-KSEQSY"),
         {{1, 133, true, 0, 60, 0}, {1, 133 + 520, false, 0, 60, 0}}},
        {"data bytes keep their low seven bits",
         kseqFile({0xC1, 0xBC, 0xE4}),
         {{1, 0, true, 0, 60, 100}, {1, 4, false, 0, 60, 0}}},
    };
    for (const Case& c : cases) {
        const KseqConversion conversion = convertOneSongKseq(c.file);
        // Stops at the first failure and prints the converter's reason, as the lines below need
        // the MIDI bytes.
        ASSERT_EQ(conversion.status, "success") << c.name << ": " << conversion.reason.value_or("");
        EXPECT_FALSE(conversion.reason) << c.name;
        ASSERT_TRUE(conversion.midiBytes) << c.name;
        const auto reading = testing::readWithMidicsv(*conversion.midiBytes);
        EXPECT_EQ(reading.exitStatus, 0) << c.name << "\n" << reading.output;
        // Format 0 puts all notes in one track, which is why every expected note names track 1.
        EXPECT_EQ(reading.format, 0) << c.name;
        EXPECT_EQ(reading.division, 96) << c.name;
        EXPECT_EQ(reading.notes, c.notes) << c.name;
    }
}

TEST(ConvertOneSongKseq, RejectedFilesNameTheirReason) {
    const std::string noEvents = "No KSEQ track events found at the expected Phase 4 track-data offset.";
    // Builds the expected reason from the count, so a row states only how many bytes the parser
    // should reject.
    auto unsupportedBytes = [](int n) {
        return std::to_string(n) + " unsupported event byte(s) encountered in the Phase 4 subset parser.";
    };
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const Bytes noMarker = kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64}, {}, "SY1_SEQAL_");
    const Bytes headerOnly = kseqFile({});
    // One rejected byte is enough to refuse a file, even after a good note. The bytes FB 01 70
    // count as three, but an event cut off at the end counts once, however many of its bytes are
    // there: C1 3C gives 1, and so does D1 3C 40. Zeros close a stream only after some event and
    // only when nothing follows; sixteen zeros at the very start count as one unsupported byte.
    const std::vector<Case> cases = {
        {"no marker", noMarker, "No known KSEQ marker candidate found."},
        {"shorter than a marker", bytesOf("SY1_SEQ"), "No known KSEQ marker candidate found."},
        {"header only", headerOnly, noEvents},
        {"header shorter than the track data offset", Bytes(headerOnly.begin(), headerOnly.begin() + 2000), noEvents},
        {"a zero followed by data", kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64, 0x00, 0xC2, 0x3C, 0x64}),
         unsupportedBytes(1)},
        {"a zero first in the stream", kseqFile(Bytes(16, 0x00)), unsupportedBytes(1)},
        {"bytes outside the subset", kseqFile({0xC2, 0x3C, 0x64, 0xFB, 0x01, 0x70}), unsupportedBytes(3)},
        {"truncated track start", kseqFile({0xC2, 0x3C, 0x64, 0xF0}), unsupportedBytes(1)},
        {"truncated long delta", kseqFile({0xC2, 0x3C, 0x64, 0xA0}), unsupportedBytes(1)},
        {"truncated short note", kseqFile({0xC2, 0x3C, 0x64, 0xC1, 0x3C}), unsupportedBytes(1)},
        {"truncated long note", kseqFile({0xC2, 0x3C, 0x64, 0xD1, 0x3C, 0x40}), unsupportedBytes(1)},
        {"no notes", kseqFile({0xF0, 0x00, 0x88, 0xF2, 0xF1}), "No note events were found to convert."},
    };
    for (const Case& c : cases) {
        const KseqConversion conversion = convertOneSongKseq(c.file);
        EXPECT_EQ(conversion.status, "unsupported") << c.name;
        EXPECT_EQ(conversion.reason, c.reason) << c.name;
        // A refusal never hands out a partial MIDI file.
        EXPECT_FALSE(conversion.midiBytes) << c.name;
    }
    // The JSON of a refused file holds just these two keys, so the missing MIDI bytes leave no
    // trace in it.
    EXPECT_EQ(toJson(convertOneSongKseq(kseqFile({}))), (Json{{"status", "unsupported"}, {"reason", noEvents}}));
}

}  // namespace
}  // namespace halvorn
