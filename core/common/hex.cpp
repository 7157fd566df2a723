/*
 * Turns bytes into spaced upper-case hex and back, and into unspaced lower-case hex. The spaced
 * form has one table-driven writer, which the string functions call after making room.
 */
#include "core/common/hex.h"

#include <algorithm>
#include <cstring>

namespace halvorn {

namespace {

// Each byte's two digits and the blank after them.
constexpr std::array<std::array<char, 4>, 256> kHexWithBlank = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> table{};
    // Padded to four characters so each copy has a fixed size: 0x3A gives "3A" and two blanks.
    for (std::size_t b = 0; b < 256; ++b) table[b] = {kDigits[b >> 4], kDigits[b & 0x0F], ' ', ' '};
    return table;
}();

}  // namespace

char* writeHexBytes(char* out, ByteView bytes, std::size_t count) {
    const std::size_t n = std::min(count, bytes.size());
    if (n == 0) return out;
    // Four bytes a step, the fourth overwritten by the next step.
    for (std::size_t i = 0; i + 1 < n; ++i, out += 3) std::memcpy(out, kHexWithBlank[bytes[i]].data(), 4);
    // Two characters only: a four-byte copy here would run past the 3 × n - 1 characters callers
    // make room for.
    std::memcpy(out, kHexWithBlank[bytes[n - 1]].data(), 2);
    return out + 2;
}

void appendHexBytes(std::string& out, ByteView bytes, std::size_t count) {
    const std::size_t n = std::min(count, bytes.size());
    if (n == 0) return;
    const std::size_t start = out.size();
    // Three bytes take 8 characters; n is at least 1 here, so the subtraction can't wrap.
    out.resize(start + n * 3 - 1);
    writeHexBytes(out.data() + start, bytes, n);
}

std::string formatHexBytes(ByteView bytes, std::size_t count) {
    std::string text;
    appendHexBytes(text, bytes, count);
    return text;
}

// Capped before the cast, since a size of 256 would narrow to 0.
HexPreview::HexPreview(ByteView bytes) : count_(static_cast<std::uint8_t>(std::min(bytes.size(), kCapacity))) {
    std::copy_n(bytes.begin(), count_, bytes_.begin());
}

std::optional<HexPreview> HexPreview::fromText(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Taken first because the length test below refuses empty text.
    if (text.empty()) return HexPreview();
    // "XX" and then " XX" per further byte.
    if ((text.size() + 1) % 3 != 0 || (text.size() + 1) / 3 > kCapacity) return std::nullopt;
    HexPreview preview;
    // The length test guarantees a second digit at each step: "0A FF" has 5 characters, (5 + 1) /
    // 3 = 2 bytes.
    for (std::size_t at = 0; at < text.size(); at += 3) {
        const int high = digit(text[at]);
        const int low = digit(text[at + 1]);
        if (high < 0 || low < 0 || (at + 2 < text.size() && text[at + 2] != ' ')) return std::nullopt;
        preview.bytes_[preview.count_++] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return preview;
}

std::string lowerHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Plain char may be signed, and a negative value would index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

}  // namespace halvorn
