#include "core/common/hex.h"

#include <algorithm>

namespace halvorn {

void appendHexBytes(std::string& out, ByteView bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t n = std::min(count, bytes.size());
    if (n == 0) return;
    const std::size_t start = out.size();
    out.resize(start + n * 3 - 1, ' ');
    char* at = out.data() + start;
    for (std::size_t i = 0; i < n; ++i, at += 3) {
        at[0] = kDigits[bytes[i] >> 4];
        at[1] = kDigits[bytes[i] & 0x0F];
    }
}

std::string formatHexBytes(ByteView bytes, std::size_t count) {
    std::string text;
    appendHexBytes(text, bytes, count);
    return text;
}

HexPreview::HexPreview(ByteView bytes) : count_(static_cast<std::uint8_t>(std::min(bytes.size(), kCapacity))) {
    std::copy_n(bytes.begin(), count_, bytes_.begin());
}

std::optional<HexPreview> HexPreview::fromText(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.empty()) return HexPreview();
    // "XX" and then " XX" per further byte.
    if ((text.size() + 1) % 3 != 0 || (text.size() + 1) / 3 > kCapacity) return std::nullopt;
    HexPreview preview;
    for (std::size_t at = 0; at < text.size(); at += 3) {
        const int high = digit(text[at]);
        const int low = digit(text[at + 1]);
        if (high < 0 || low < 0 || (at + 2 < text.size() && text[at + 2] != ' ')) return std::nullopt;
        preview.bytes_[preview.count_++] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return preview;
}

}  // namespace halvorn
