#pragma once
// Walking UTF-8 text one character at a time without trusting it: names from
// old disks may hold any bytes.

#include <cstddef>
#include <string_view>

namespace halvorn {

// The UTF-8 sequence at text[pos]: its length and code point. An invalid,
// overlong or truncated sequence counts as one byte with no code point, so such
// bytes pass through unchanged and are never mistaken for white space.
struct Utf8Char {
    std::size_t length = 1;
    char32_t codePoint = 0;
    bool valid = false;
};

Utf8Char decodeUtf8At(std::string_view text, std::size_t pos);

// White space as a JavaScript trim() or \s knows it: ASCII blanks, the Unicode
// space separators, line separators and the byte order mark.
bool isUnicodeWhiteSpace(char32_t codePoint);

// Whether every sequence of the text is valid UTF-8 (what a JSON text can hold
// without replacing bytes).
bool isValidUtf8(std::string_view text);

}  // namespace halvorn
