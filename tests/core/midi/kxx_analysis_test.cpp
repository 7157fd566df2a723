/*
 * Checks how raw Kxx bytes are cut into candidate regions when nothing says where the events lie.
 * Windows come first, pointer candidates are scored against them, and windows, pointer targets and
 * the area after the header are then merged into ranked, numbered chunks. The inputs are mostly
 * uniform fills with a few bytes set, so that each limit can be tested just below and just above
 * its value. End offsets are inclusive throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/midi/kxx_analysis.h"
#include "core/midi/midi_fixtures.h"

namespace halvorn {
namespace {

bool hasHypothesis(const std::vector<CandidateRegion>& regions, const std::string& label) {
    return std::any_of(regions.begin(), regions.end(), [&](const CandidateRegion& r) { return r.hypothesis == label; });
}

// Windows are 512 bytes long and start every 256 bytes; the last is cut at the end of the data. No
// further window starts once one has reached the end: 512 bytes give a single window, and 685
// bytes give none at 512 because the second already runs to 684.
TEST(EventWindows, StepAndCutAtTheEnd) {
    struct Case {
        std::size_t size;
        std::vector<std::pair<std::int64_t, std::int64_t>> windows;  // by start
    };
    const std::vector<Case> cases = {
        {16, {{0, 15}}},
        {512, {{0, 511}}},
        {513, {{0, 511}, {256, 512}}},
        {685, {{0, 511}, {256, 684}}},
    };
    for (const Case& c : cases) {
        std::vector<EventWindow> windows = findEventWindows(Bytes(c.size, 0x01));
        // The windows are returned best first, so they are put back in file order before
        // comparing.
        std::sort(windows.begin(), windows.end(), [](auto& a, auto& b) { return a.start < b.start; });
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        for (const EventWindow& w : windows) got.emplace_back(w.start, w.end);
        EXPECT_EQ(got, c.windows) << c.size;
    }
}

// The region leaves out 32 bytes at the front and 128 at the back, so 160 bytes leave nothing and
// 161 leave one byte. A region that short is listed but does not become a chunk; at 164 bytes the
// four remaining bytes do.
TEST(CandidateRegions, AfterHeaderRegionNeedsMoreThan160Bytes) {
    // 0x01 fill gives no pointer candidate (every field value is 257 or more).
    struct Case {
        std::size_t size;
        bool hasRegion;
        bool hasChunk;
    };
    for (const Case& c : {Case{160, false, false}, Case{161, true, false}, Case{164, true, true}}) {
        const Bytes bytes(c.size, 0x01);
        EXPECT_EQ(hasHypothesis(buildCandidateRegions(bytes), "after-header-before-common-suffix"), c.hasRegion)
            << c.size;
        const auto chunks = findKxxCandidateChunks(bytes);
        const auto found = std::find_if(chunks.begin(), chunks.end(), [](const CandidateChunk& chunk) {
            return chunk.hypothesis == "after-header-before-common-suffix";
        });
        // Also guards the lines below, which read through the iterator only when a chunk is
        // expected and therefore found.
        ASSERT_EQ(found != chunks.end(), c.hasChunk) << c.size;
        if (c.hasChunk) {
            // The end is 164 - 128 - 1 = 35, the last byte before the suffix.
            EXPECT_EQ(found->start, 32);
            EXPECT_EQ(found->end, 35);
            EXPECT_EQ(found->length, 4);
        }
    }
}

// The file is too short for an after-header region, and its fill gives no pointer, so the window
// is the only source of chunks. Numbering starts at 1 with three digits.
TEST(CandidateChunks, SixteenByteFileGivesItsOnlyWindow) {
    const auto chunks = findKxxCandidateChunks(Bytes(16, 0x01));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].id, "chunk_001");
    EXPECT_EQ(chunks[0].hypothesis, "event-density window");
    EXPECT_EQ(chunks[0].start, 0);
    EXPECT_EQ(chunks[0].end, 15);
    EXPECT_EQ(chunks[0].bytes, Bytes(16, 0x01));
}

TEST(PointerCandidates, LittleEndianFieldPointsIntoTheBestWindow) {
    // 685 bytes: events only from 512 on, so the window 256-684 ranks first;
    // a le16 field at 199 holds 256.
    Bytes bytes(685, 0x00);
    // Bytes 199 and 200 now read 00 01, which is 256 in little-endian order. Read from offset 200
    // in big-endian order, 01 00 is 256 as well, so the search below has to match both byte order
    // and offset.
    bytes[200] = 0x01;
    const Bytes stream = testing::twentyNoteStream();
    std::copy(stream.begin(), stream.end(), bytes.begin() + 512);

    const auto windows = findEventWindows(bytes);
    ASSERT_EQ(windows.front().start, 256);
    const auto pointers = findPointerCandidates(bytes, windows);
    const auto le16 = std::find_if(pointers.begin(), pointers.end(), [](const PointerCandidate& p) {
        return p.endian == "le16" && p.descriptorOffset == 199;
    });
    ASSERT_NE(le16, pointers.end());
    EXPECT_EQ(le16->resolvedOffset, 256);
    // region bonus from the window, no markers near 256, multiple of 16
    EXPECT_DOUBLE_EQ(le16->score, 0.55 + 0.35 * windows.front().score + 0.05);

    const auto chunks = findKxxCandidateChunks(bytes);
    const auto chunk = std::find_if(chunks.begin(), chunks.end(), [](const CandidateChunk& c) {
        return c.hypothesis == "pointer-based le16 field @ +199";
    });
    ASSERT_NE(chunk, chunks.end());
    // The chunk starts at the pointer's target and here runs to the last byte of the file.
    EXPECT_EQ(chunk->start, 256);
    EXPECT_EQ(chunk->end, 684);
}

// With 64 bytes the last valid offset is 63, so a value equal to the size is refused.
TEST(PointerCandidates, ValueMustLieStrictlyInsideTheFile) {
    // A 64-byte file whose only non-zero field is a be16 at offset 0.
    struct Case {
        std::uint8_t value;
        bool candidate;
    };
    for (const Case& c : {Case{64, false}, Case{63, true}}) {
        Bytes bytes(64, 0x00);
        bytes[1] = c.value;
        const auto pointers = findPointerCandidates(bytes, findEventWindows(bytes));
        // Looks for the value in either byte order, because the same byte followed by a zero also
        // reads as that value in little-endian order from offset 1.
        const bool found = std::any_of(pointers.begin(), pointers.end(),
                                       [&](const PointerCandidate& p) { return p.resolvedOffset == c.value; });
        EXPECT_EQ(found, c.candidate) << int(c.value);
        // The remaining fields are zero, and a zero must not count as a pointer to the start of
        // the file.
        for (const PointerCandidate& p : pointers) EXPECT_GT(p.resolvedOffset, 0);
    }
}

TEST(CandidateChunks, EqualRankKeepsTheLowerStartFirst) {
    // All zero: every chunk ranks -0.2; the after-header region, built last,
    // still sorts before the windows that start after it.
    const auto chunks = findKxxCandidateChunks(Bytes(1024, 0x00));
    std::vector<std::tuple<std::string, std::int64_t, std::string>> got;
    for (const CandidateChunk& c : chunks) got.emplace_back(c.id, c.start, c.hypothesis);
    EXPECT_EQ(got, (std::vector<std::tuple<std::string, std::int64_t, std::string>>{
                       {"chunk_001", 0, "event-density window"},
                       {"chunk_002", 32, "after-header-before-common-suffix"},
                       {"chunk_003", 256, "event-density window"},
                       {"chunk_004", 512, "event-density window"}}));
}

// The stream is a two-byte track start, twenty groups of one delta byte and three note bytes, and
// one end byte: 2 + 80 + 1 = 83. Its single zero is the track number after 0xF0.
TEST(CandidateChunks, CountsAndConfidenceOfAChunk) {
    const Bytes stream = testing::twentyNoteStream();
    const auto chunks = findKxxCandidateChunks(stream);
    ASSERT_FALSE(chunks.empty());
    const CandidateChunk& window = chunks.front();
    EXPECT_EQ(window.hypothesis, "event-density window");
    EXPECT_EQ(window.f0Count, 1);
    EXPECT_EQ(window.f2Count, 1);
    EXPECT_EQ(window.noteLikeCount, 20);
    EXPECT_EQ(window.deltaLikeCount, 20);
    EXPECT_DOUBLE_EQ(window.zeroRatio, 1.0 / 83);
    EXPECT_EQ(window.confidence, "medium");
}

}  // namespace
}  // namespace halvorn
