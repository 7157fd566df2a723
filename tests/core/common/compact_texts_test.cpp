/*
 * Pins down the exact output and the limits of the small text types: hex previews, shared strings
 * and packed string lists. The hex tests go from bytes to text and back, so the writer and the
 * strict parser have to agree on one spelling. The other two compare the compact forms with
 * ordinary strings.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "core/common/hex.h"
#include "core/common/shared_text.h"
#include "core/common/text_list.h"

namespace halvorn {
namespace {

TEST(HexPreview, KeepsBytesAndReadsOnlyItsOwnForm) {
    const HexPreview preview(Bytes{0xF0, 0x43, 0x10, 0x7E, 0x00, 0xF7});
    EXPECT_EQ(preview.text(), "F0 43 10 7E 00 F7");
    EXPECT_EQ(HexPreview::fromText(preview.text()), preview);
    // Input longer than the capacity is cut to the first kCapacity bytes, not refused.
    EXPECT_EQ(HexPreview(Bytes(100, 0xAB)).size(), HexPreview::kCapacity);
    EXPECT_EQ(HexPreview::fromText("")->size(), 0u);

    // The longest text that parses back holds 64 bytes; the last bad string below adds one more
    // pair and must be refused.
    const std::string longest = HexPreview(Bytes(64, 0x5A)).text();
    EXPECT_EQ(HexPreview::fromText(longest)->size(), 64u);
    // Anything else is refused rather than guessed at.
    for (const std::string& bad :
         std::vector<std::string>{"F", "F0 ", "f0 43", "F043", "F0-43", "G0", " F0", "F0  43", longest + " 5A"}) {
        EXPECT_FALSE(HexPreview::fromText(bad)) << bad;
    }
}

TEST(HexPreview, EveryByteValueAndNothingPastTheText) {
    Bytes all(256);
    std::string expected;
    for (std::size_t b = 0; b < all.size(); ++b) {
        all[b] = static_cast<std::uint8_t>(b);
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(b));
        expected += (b == 0 ? "" : " ") + std::string(digits);
    }
    EXPECT_EQ(formatHexBytes(all, all.size()), expected);
    EXPECT_EQ(formatHexBytes(all, 1), "00");
    EXPECT_EQ(formatHexBytes(all, 0), "");
    // Three bytes take 3 * 2 digits plus 2 spaces, so 8 characters. The ninth '#' must survive,
    // which shows that no terminator or trailing space is written.
    std::string buffer(9, '#');
    char* end = writeHexBytes(buffer.data(), ByteView(all).subspan(0xFD), 3);
    EXPECT_EQ(std::string(buffer.data(), end), "FD FE FF");
    EXPECT_EQ(buffer.substr(8), "#");
}

TEST(SharedText, EqualTextsAreStoredOnce) {
    const std::string built = std::string("yamaha-") + "sysex";
    const SharedText a("yamaha-sysex");
    const SharedText b(built);
    // Comparing addresses, not contents, is what proves that both objects share one stored string.
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "yamaha-sysex");
    EXPECT_FALSE(a == SharedText("yamaha-sysex "));
    EXPECT_TRUE(SharedText().empty());
    EXPECT_EQ(SharedText(""), SharedText());
}

TEST(TextList, HoldsEveryTextIncludingEmptyOnes) {
    // The explicit length 3 keeps the NUL inside the text; a plain literal would stop after "a".
    TextList list{"", "SY80 ALL", std::string_view("a\0b", 3)};
    list.push_back("last");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "");
    EXPECT_EQ(list[2], std::string_view("a\0b", 3));
    EXPECT_EQ(list.back(), "last");
    EXPECT_EQ(list, (std::vector<std::string>{"", "SY80 ALL", std::string("a\0b", 3), "last"}));
    std::vector<std::string> walked;
    for (const std::string_view text : list) walked.emplace_back(text);
    EXPECT_EQ(list, walked);
    EXPECT_TRUE(TextList().empty());
}

}  // namespace
}  // namespace halvorn
