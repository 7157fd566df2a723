/*
 * Checks the first stage of reading a bank: recognising the header, laying out the 64 slots, and
 * deciding from mode and file length which slots may become frames. Slot records are made even for
 * slots past the end of the file, and the admission step then explains why each refused slot is
 * refused.
 */
#include <gtest/gtest.h>

#include "core/voice/voice_slots.h"
#include "voice_fixtures.h"

namespace halvorn {
namespace {

using testing::allModes;
using testing::makeVoiceBank;

TEST(VoiceBankHeader, OnlyThePrefixCounts) {
    struct Case {
        std::string text;
        std::optional<std::string> headerType;
    };
    // Bytes after a complete marker are ignored, but the marker itself must match exactly,
    // including letter case.
    const Case cases[] = {
        {"SY1 SYNALL", "SY1 SYNALL"}, {"SY1 ALLXYZ", "SY1 ALL"},
        {"SY1 SYNALX", std::nullopt}, {"SY1 A", std::nullopt},  // too short for either marker
        {"sy1 all", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto header = detectVoiceBankHeader(bytesOf(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(header.supported, c.headerType.has_value());
        EXPECT_EQ(header.headerType, c.headerType);
        // The data offset is the same for supported and unsupported headers, so it says nothing
        // about whether the file is usable.
        EXPECT_EQ(header.dataStartOffset, 8192u);
        if (c.headerType) {
            EXPECT_FALSE(header.reason);
        } else {
            EXPECT_EQ(header.reason, "unsupported header: expected SY1 ALL or SY1 SYNALL at file start");
        }
    }
}

TEST(VoiceSlots, SizeRuleAndBoundaryOffsets) {
    // The slots come in three sizes: 720 bytes up to slot 46, 976 for slot 47 and 1376 from slot
    // 48. The end is therefore 43008 + 16 * 1376 = 65024.
    const auto slots = readVoiceSlots(makeVoiceBank(allModes(1)));
    ASSERT_EQ(slots.size(), 64u);
    EXPECT_EQ(slots[0].absoluteOffset, 8192u);
    EXPECT_EQ(slots[46].expectedAdvance, 720u);
    EXPECT_EQ(slots[47].absoluteOffset, 42032u);
    EXPECT_EQ(slots[47].expectedAdvance, 976u);
    EXPECT_EQ(slots[48].absoluteOffset, 43008u);
    EXPECT_EQ(slots[63].absoluteOffset + slots[63].expectedAdvance, 65024u);
    for (const auto& slot : slots) {
        // The address difference gives the position in the vector. This needs the loop variable to
        // be a reference, since a copy would have an unrelated address.
        EXPECT_EQ(slot.slotIndex, &slot - slots.data());
        EXPECT_TRUE(slot.enoughBytesRemaining);
        EXPECT_EQ(slot.mode, 1);
        EXPECT_EQ(slot.modeLabel, "2AFM mono");
    }
}

TEST(VoiceSlots, FileLengthDecidesWhatFits) {
    // One byte short: the last slot's mode byte is still read, but it no longer fits.
    const auto shortBy1 = readVoiceSlots(makeVoiceBank(allModes(1), "SY1 ALL", 65023));
    // Slot 62 ends at 65024 - 1376 = 63648, well inside the file, so the missing byte affects the
    // last slot alone.
    EXPECT_TRUE(shortBy1[62].enoughBytesRemaining);
    EXPECT_FALSE(shortBy1[63].enoughBytesRemaining);
    EXPECT_EQ(shortBy1[63].mode, 1);
    EXPECT_EQ(slotAdmissionReasons(shortBy1[63]).reasons,
              std::vector<std::string>{"native slot extends beyond file bounds"});

    // Header only: every slot lies past the end and collects all three reasons.
    const auto headerOnly = readVoiceSlots(makeVoiceBank({}, "SY1 ALL", 8192));
    ASSERT_EQ(headerOnly.size(), 64u);
    for (const auto& slot : headerOnly) {
        EXPECT_FALSE(slot.mode);
        EXPECT_FALSE(slot.modeLabel);
        EXPECT_FALSE(slot.modeValid);
        EXPECT_EQ(slotAdmissionReasons(slot).reasons,
                  (std::vector<std::string>{"invalid or missing mode byte", "native slot extends beyond file bounds",
                                            "mode has no SY2TG77 body length mapping"}));
    }
}

TEST(VoiceSlots, AdmissionByMode) {
    const std::string zero = "zero-length mode in SY2TG77 table; debug output is intentionally blocked";
    struct Case {
        std::uint8_t mode;
        std::optional<int> bodyLength;
        std::vector<std::string> reasons;
    };
    // A length of zero and an absent length are different refusals: modes 0 and 2 are in the table
    // with nothing to send, while 11 and 255 are not in it and collect two reasons.
    const Case cases[] = {
        {0, 0, {zero}},
        {1, 824, {}},
        {2, 0, {zero}},
        {3, 458, {}},
        {5, 213, {}},
        {9, 1066, {}},
        {10, 580, {}},
        {11, std::nullopt, {"invalid or missing mode byte", "mode has no SY2TG77 body length mapping"}},
        {255, std::nullopt, {"invalid or missing mode byte", "mode has no SY2TG77 body length mapping"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto slot = readVoiceSlots(makeVoiceBank(allModes(c.mode)))[0];
        // Modes 0 and 2 count as valid here although they are refused below, so modeValid alone
        // does not mean that a slot can be exported.
        EXPECT_EQ(slot.modeValid, c.mode <= 10);
        const auto admission = slotAdmissionReasons(slot);
        EXPECT_EQ(admission.bodyLength, c.bodyLength);
        EXPECT_EQ(admission.reasons, c.reasons);
    }
    EXPECT_EQ(voiceModeLabel(10), "Drum Set");
    EXPECT_FALSE(voiceModeLabel(11));
}

}  // namespace
}  // namespace halvorn
