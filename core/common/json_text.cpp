#include "core/common/json_text.h"

#include <charconv>
#include <cstring>

#include "core/common/json.h"

namespace halvorn {

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Non-zero when one of the eight bytes is zero.
constexpr std::uint64_t anyZeroByte(std::uint64_t v) {
    return (v - kEachByte) & ~v & kHighBits;
}

bool isPlainByte(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

// Printable ASCII without a quote or a backslash is written as it is; anything
// else (escapes, UTF-8, bytes that are not UTF-8) takes the library's path.
// Eight bytes at a time: a report writes millions of short strings.
bool isPlainText(std::string_view text) {
    const char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t v;
        std::memcpy(&v, at, sizeof v);
        const std::uint64_t below20 = (v - 0x20 * kEachByte) & ~v & kHighBits;  // exact for bytes below 0x80
        const std::uint64_t special = (v & kHighBits) | below20 | anyZeroByte(v ^ (0x7F * kEachByte)) |
                                      anyZeroByte(v ^ ('"' * kEachByte)) | anyZeroByte(v ^ ('\\' * kEachByte));
        if (special != 0) return false;
    }
    for (; left > 0; ++at, --left) {
        if (!isPlainByte(static_cast<unsigned char>(*at))) return false;
    }
    return true;
}

// A line break and its indent, for every depth a report reaches.
constexpr std::string_view kBreak = "\n                                                                ";

}  // namespace

void JsonTextWriter::newLine(int depth) {
    // The break and the indent in one append.
    const std::size_t indent = static_cast<std::size_t>(depth) * 2;
    if (indent < kBreak.size()) {
        out_.append(kBreak.data(), indent + 1);
        return;
    }
    out_ += '\n';
    out_.append(indent, ' ');
}

void JsonTextWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (counts_.empty()) return;
    out_ += counts_.back()++ == 0 ? "" : ",";
    newLine(depth_);
}

void JsonTextWriter::beginObject() {
    beforeValue();
    out_ += '{';
    counts_.push_back(0);
    ++depth_;
}

void JsonTextWriter::endObject() {
    --depth_;
    if (counts_.back() > 0) newLine(depth_);
    counts_.pop_back();
    out_ += '}';
}

void JsonTextWriter::beginArray() {
    beforeValue();
    out_ += '[';
    counts_.push_back(0);
    ++depth_;
}

void JsonTextWriter::endArray() {
    --depth_;
    if (counts_.back() > 0) newLine(depth_);
    counts_.pop_back();
    out_ += ']';
}

void JsonTextWriter::key(std::string_view name) {
    const bool first = counts_.back()++ == 0;
    afterKey_ = true;
    // The comma, the line break, the indent and the quoted key in one append:
    // a report writes a key for every field of hundreds of thousands of records.
    const std::size_t indent = static_cast<std::size_t>(depth_) * 2;
    char line[160];
    if (indent < kBreak.size() && indent + name.size() + 6 <= sizeof line && isPlainText(name)) {
        std::size_t n = 0;
        if (!first) line[n++] = ',';
        std::memcpy(line + n, kBreak.data(), indent + 1);
        n += indent + 1;
        line[n++] = '"';
        std::memcpy(line + n, name.data(), name.size());
        n += name.size();
        std::memcpy(line + n, "\": ", 3);
        out_.append(line, n + 3);
        return;
    }
    if (!first) out_ += ',';
    newLine(depth_);
    writeString(name);
    out_ += ": ";
}

void JsonTextWriter::value(std::string_view text) {
    beforeValue();
    writeString(text);
}

void JsonTextWriter::writeString(std::string_view text) {
    if (isPlainText(text)) {
        out_ += '"';
        out_ += text;
        out_ += '"';
    } else {
        out_ += dumpJsonCompact(Json(std::string(text)));
    }
}

void JsonTextWriter::value(std::int64_t number) {
    beforeValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out_.append(digits, end);
}

void JsonTextWriter::value(double number) {
    beforeValue();
    // Compared bit for bit: 0.0 and -0.0 are equal as numbers but not as text.
    if (lastDoubleText_.empty() || std::memcmp(&number, &lastDouble_, sizeof number) != 0) {
        lastDouble_ = number;
        lastDoubleText_ = dumpJsonCompact(Json(number));
    }
    out_ += lastDoubleText_;
}

void JsonTextWriter::value(const HexPreview& preview) {
    beforeValue();
    out_ += '"';
    preview.appendText(out_);
    out_ += '"';
}

void JsonTextWriter::value(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
}

void JsonTextWriter::null() {
    beforeValue();
    out_ += "null";
}

void JsonTextWriter::value(const nlohmann::ordered_json& tree) {
    beforeValue();
    const std::string text = dumpJson(tree);
    const std::string indent(static_cast<std::size_t>(depth_) * 2, ' ');
    for (const char c : text) {
        out_ += c;
        // A dumped string never holds a raw line feed: every one is layout.
        if (c == '\n') out_ += indent;
    }
}

void JsonTextWriter::value(const std::vector<std::string>& texts) {
    beginArray();
    for (const auto& text : texts) value(text);
    endArray();
}

void JsonTextWriter::value(const TextList& texts) {
    beginArray();
    for (const std::string_view text : texts) value(text);
    endArray();
}

}  // namespace halvorn
