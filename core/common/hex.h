#pragma once
// The hex preview form used across reports and previews: two upper-case digits
// per byte, one blank between bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/bytes.h"

namespace halvorn {

// The first `count` bytes (fewer when there are fewer); empty text for no bytes.
std::string formatHexBytes(ByteView bytes, std::size_t count);
// The same text, appended to `out`.
void appendHexBytes(std::string& out, ByteView bytes, std::size_t count);
// The same text written at `out`, which has room for it (3 × count - 1 bytes
// at most); returns the end of the text.
char* writeHexBytes(char* out, ByteView bytes, std::size_t count);

// Every byte of the text as two lower-case hexadecimal digits, nothing between.
std::string lowerHex(std::string_view bytes);

// Up to 64 bytes shown in that form, kept as the bytes: a third of the size of
// the text, which matters when a disk holds hundreds of thousands of them.
class HexPreview {
public:
    static constexpr std::size_t kCapacity = 64;

    HexPreview() = default;
    // The first kCapacity bytes at most.
    explicit HexPreview(ByteView bytes);
    // The bytes of a preview text; none when the text is not that form or
    // holds more than kCapacity bytes.
    [[nodiscard]] static std::optional<HexPreview> fromText(std::string_view text);

    [[nodiscard]] std::string text() const { return formatHexBytes(bytes(), count_); }
    void appendText(std::string& out) const { appendHexBytes(out, bytes(), count_); }
    [[nodiscard]] ByteView bytes() const { return ByteView(bytes_.data(), count_); }
    [[nodiscard]] std::size_t size() const { return count_; }

    friend bool operator==(const HexPreview& a, const HexPreview& b) {
        return a.count_ == b.count_ && std::equal(a.bytes_.begin(), a.bytes_.begin() + a.count_, b.bytes_.begin());
    }
    friend bool operator==(const HexPreview& a, std::string_view text) { return a.text() == text; }

private:
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::uint8_t count_ = 0;
};

}  // namespace halvorn
