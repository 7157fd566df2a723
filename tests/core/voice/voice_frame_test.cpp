/*
 * Checks how one native slot becomes a voice bulk frame, and how frames are validated and found
 * again in a byte stream. The builder takes the file and a slot record and returns either a frame
 * or a list of blockers. The validator judges a single frame, and the splitter cuts a longer
 * stream into frames and marks those that are accepted. Expected checksums and captured-style
 * frames come from the fixtures, so the code under test is not measured against itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/voice/voice_frame.h"
#include "voice_fixtures.h"

namespace halvorn {
namespace {

using testing::allModes;
using testing::handMadeFrame;
using testing::makeVoiceBank;
using testing::referenceChecksum;
using testing::slotOffset;

// Ten characters, with two spaces after LM. They fill body offsets 0 to 9, which is why native
// bytes start at offset 10.
const std::string kMarker = "LM  8101VC";

// Keeps the source file next to the result so that a test can compare body bytes with the native
// bytes they came from.
struct Built {
    Bytes file;
    VoiceSlot slot;
    VoiceFrameResult result;
};

// All 64 slots get the same mode, so the index decides only the position and the slot size. It
// must lie in 0 to 63, because it indexes the slot list without a check.
Built buildSlot(int slotIndex, std::uint8_t mode) {
    Built b;
    b.file = makeVoiceBank(allModes(mode));
    b.slot = readVoiceSlots(b.file)[static_cast<std::size_t>(slotIndex)];
    b.result = buildVoiceFrame(b.file, b.slot);
    return b;
}

// Drops the six leading bytes and the two at the end, checksum and F7, so a 221 byte frame gives a
// 213 byte body. The frame must have at least 8 bytes, or the unsigned length wraps around. The
// result is a view and must not outlive the frame.
ByteView bodyOf(const Bytes& frame) {
    return ByteView(frame).subspan(6, frame.size() - 8);
}

TEST(VoiceFrameBuilder, Mode5FrameIsByteExactInItsFrame) {
    const auto b = buildSlot(0, 5);
    ASSERT_EQ(b.result.status, "debug-only-reconstructed");
    ASSERT_TRUE(b.result.bytes);
    const Bytes& frame = *b.result.bytes;
    ASSERT_EQ(frame.size(), 221u);
    // The last two bytes are the body length in 7-bit halves: 0x01 * 128 + 0x55 = 128 + 85 = 213.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0xF0, 0x43, 0x00, 0x7A, 0x01, 0x55}));
    EXPECT_EQ(std::string(frame.begin() + 6, frame.begin() + 16), kMarker);
    // The checksum covers the body alone, not the six bytes before it.
    EXPECT_EQ(frame[219], referenceChecksum(bodyOf(frame)));
    EXPECT_EQ(frame[220], 0xF7);
    EXPECT_TRUE(b.result.validYamahaFrame && b.result.markerPresent && b.result.byteCountMatchesHeader &&
                b.result.checksumValid);
    EXPECT_TRUE(b.result.blockers.empty());
    EXPECT_EQ(b.result.bodyLength, 213);
}

// Body offsets 10 onward carry native bytes with the top bit cleared, wrapping
// round the slot; offsets 25-27 hold slot index, mode and (L - 10).
TEST(VoiceFrameBuilder, BodyFollowsNativeBytesAndWrapsOnlyShortSlots) {
    struct Case {
        int slot;
        std::uint8_t mode;
        bool wraps;
    };
    // A mode 9 body takes 1066 - 10 = 1056 native bytes. That exceeds slot 0 with 720 bytes and
    // slot 47 with 976, but not slot 63 with 1376. A mode 1 body takes 814, which is still too
    // many for slot 5.
    for (const Case c : {Case{0, 9, true}, Case{47, 9, true}, Case{63, 9, false}, Case{5, 1, true}}) {
        SCOPED_TRACE(c.slot);
        const auto b = buildSlot(c.slot, c.mode);
        ASSERT_TRUE(b.result.bytes);
        const ByteView body = bodyOf(*b.result.bytes);
        const std::size_t slotSize = voiceSlotSize(c.slot);
        const std::uint64_t start = slotOffset(c.slot);
        EXPECT_EQ(body.size() - 10 > slotSize, c.wraps);
        for (std::size_t offset = 10; offset < body.size(); ++offset) {
            if (offset >= 25 && offset <= 27) continue;
            ASSERT_EQ(body[offset], b.file[start + (offset - 10) % slotSize] & 0x7F) << "body offset " << offset;
        }
        EXPECT_EQ(body[25], c.slot);
        EXPECT_EQ(body[26], c.mode);
        // Body offset 730 is native index 730 - 10 = 720, exactly the size of slot 0, so it is the
        // first wrapped byte.
        if (c.slot == 0) {
            EXPECT_EQ(body[730], 9);
        }  // native byte 0 again: the mode byte
        // The native pattern holds F7 bytes; none may survive into the body.
        EXPECT_EQ(std::count(b.result.bytes->begin(), b.result.bytes->end(), 0xF7), 1);
    }
}

TEST(VoiceFrameBuilder, ByteCountAndBodyByte27PerMode) {
    struct Case {
        std::uint8_t mode;
        std::uint8_t hi, lo, byte27;
    };
    // For mode 1, 824 = 6 * 128 + 56 gives 0x06 and 0x38. Byte 27 keeps the low seven bits of 824
    // - 10 = 814, and 814 - 6 * 128 = 46.
    const Case cases[] = {{1, 0x06, 0x38, 46}, {3, 0x03, 0x4A, 64}, {4, 0x06, 0x38, 46},
                          {5, 0x01, 0x55, 75}, {6, 0x02, 0x4E, 68}, {7, 0x04, 0x40, 54},
                          {8, 0x04, 0x43, 57}, {9, 0x08, 0x2A, 32}, {10, 0x04, 0x44, 58}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto b = buildSlot(63, c.mode);
        ASSERT_TRUE(b.result.bytes);
        const Bytes& frame = *b.result.bytes;
        EXPECT_EQ(frame[4], c.hi);
        EXPECT_EQ(frame[5], c.lo);
        EXPECT_EQ(frame.size(), static_cast<std::size_t>(*voiceBodyLength(c.mode)) + 8);
        EXPECT_EQ(frame[6 + 27], c.byte27);
    }
    const auto slot63 = buildSlot(63, 1);
    EXPECT_EQ(Bytes(slot63.result.bytes->begin() + 6 + 25, slot63.result.bytes->begin() + 6 + 28),
              (Bytes{0x3F, 0x01, 0x2E}));
}

TEST(VoiceFrameBuilder, UnadmittedSlotsAreBlockedWithoutBytes) {
    // Modes 0 and 2 are known but have an empty body, so the length is present and zero. Mode 11
    // below has no length at all.
    for (std::uint8_t mode : {0, 2}) {
        const auto b = buildSlot(3, mode);
        EXPECT_EQ(b.result.status, "blocked");
        EXPECT_FALSE(b.result.bytes);
        EXPECT_EQ(b.result.bodyLength, 0);
        EXPECT_FALSE(b.result.validYamahaFrame || b.result.markerPresent || b.result.byteCountMatchesHeader ||
                     b.result.checksumValid);
        EXPECT_EQ(b.result.blockers,
                  std::vector<std::string>{"zero-length mode in SY2TG77 table; debug output is intentionally blocked"});
    }
    const auto invalid = buildSlot(3, 11);
    EXPECT_FALSE(invalid.result.bodyLength);
    EXPECT_EQ(invalid.result.blockers.size(), 2u);
}

TEST(VoiceFrameBuilder, ForeignSlotRecordNeverReadsPastTheBytes) {
    // A slot record claiming to fit, handed with a file that is much shorter.
    VoiceSlot slot{63, 60000, 1, "2AFM mono", true, 1376, true};
    // The record claims 1376 bytes from offset 60000, but only 100 are there, while a mode 1 body
    // asks for 814. The builder has to bound its reads by the buffer and not by the record, and
    // still give a frame that validates.
    const Bytes shortFile = makeVoiceBank(allModes(1), "SY1 ALL", 60100);
    const auto result = buildVoiceFrame(shortFile, slot);
    ASSERT_TRUE(result.bytes);
    EXPECT_TRUE(validateVoiceFrame(*result.bytes).accepted);
}

// Blocker texts in check order, for frames we built and for frames as an
// instrument sends them.
TEST(VoiceFrameValidator, ChecksInOrder) {
    const std::string c1 = "not a valid Yamaha F0 43 ... F7 frame";
    const std::string c2 = "LM 8101VC marker missing";
    const std::string c3 = "Yamaha byte count does not match frame body length";
    const std::string c4 = "Yamaha checksum invalid";
    const std::string c5 = "roundtrip parser did not accept exactly one frame";

    // Copied, not bound by reference, because the object that holds the frame is gone at the end
    // of this statement.
    const Bytes built = *buildSlot(10, 7).result.bytes;
    Bytes backToBack = built;
    backToBack.insert(backToBack.end(), built.begin(), built.end());
    Bytes trailing = built;
    trailing.push_back(0x00);
    Bytes badChecksum = built;
    // The checksum is the second to last byte, just before F7.
    badChecksum[badChecksum.size() - 2] ^= 0x01;
    Bytes notBulk = built;
    notBulk[3] = 0x79;
    Bytes noMarker = handMadeFrame(0x00, "LM  8101VX", 300);
    Bytes wrongMaker = built;
    wrongMaker[1] = 0x41;

    struct Case {
        std::string name;
        Bytes frame;
        std::vector<std::string> blockers;
    };
    // Each failing case ends with c5, since the parser refuses whatever another check refuses. Two
    // frames back to back pass c1, because the first and last bytes still fit, and fail on length
    // and checksum. A wrong fourth byte shows up as a byte count error, not as c1. The accepted
    // 300 byte body matches no mode's length, so the validator does not tie length to mode.
    const std::vector<Case> cases = {
        {"built", built, {}},
        {"device 10, single-space marker", handMadeFrame(0x10, "LM 8101VC", 300), {}},
        {"device 7F, two-space marker", handMadeFrame(0x7F, "LM  8101VC", 824), {}},
        {"back to back", backToBack, {c3, c4, c5}},
        {"trailing byte", trailing, {c1, c3, c4, c5}},
        {"checksum off by one", badChecksum, {c4, c5}},
        {"not 7A", notBulk, {c3, c5}},
        {"no marker", noMarker, {c2, c5}},
        {"not Yamaha", wrongMaker, {c1, c5}},
        {"too short", {0xF0, 0x43, 0xF7}, {c1, c2, c3, c4, c5}},
        {"empty", {}, {c1, c2, c3, c4, c5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = validateVoiceFrame(c.frame);
        EXPECT_EQ(v.blockers, c.blockers);
        EXPECT_EQ(v.accepted, c.blockers.empty());
    }
}

TEST(VoiceBankSplitter, FindsFramesBetweenOtherBytes) {
    const Bytes frame = *buildSlot(0, 5).result.bytes;
    Bytes input = {0x00, 0x00};
    input.insert(input.end(), frame.begin(), frame.end());
    input.insert(input.end(), {0xF0, 0x41, 0x10, 0xF7});  // another maker's frame
    const Bytes captured = handMadeFrame(0x03, "LM 8101VC", 334);
    input.insert(input.end(), captured.begin(), captured.end());
    input.insert(input.end(), {0x12, 0xF0, 0x43, 0x00});  // cut off: no F7 follows

    const auto split = splitVoiceBank(input);
    // Any F0 to F7 run counts as a frame, so the other maker's four bytes are included here and
    // only left out of the parser count.
    ASSERT_EQ(split.frameCount, 3);
    EXPECT_EQ(split.parserValidCount, 2);
    EXPECT_EQ(split.frames[0].offset, 2u);
    EXPECT_EQ(split.frames[0].length, 221u);
    EXPECT_TRUE(split.frames[0].accepted);
    // The first frame covers offsets 2 to 222, so the next starts at 223. That one is four bytes
    // long, which puts the third at 227.
    EXPECT_EQ(split.frames[1].offset, 223u);
    EXPECT_FALSE(split.frames[1].accepted);
    EXPECT_EQ(split.frames[2].offset, 227u);
    EXPECT_EQ(split.frames[2].length, captured.size());
    EXPECT_TRUE(split.frames[2].accepted);

    EXPECT_EQ(splitVoiceBank(Bytes{0xF0, 0x43, 0x00, 0x7A}).frameCount, 0);
}

}  // namespace
}  // namespace halvorn
