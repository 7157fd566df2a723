/*
 * Appends JSON to a caller's string as values arrive. A value outside a FlatObject goes through
 * beforeValue, which uses the pending-key flag and the innermost member count to decide on a comma
 * and line break; begin and end calls must pair up, and a value inside an object needs its key
 * first. FlatObject updates the same state but gathers text in its own buffer, which it flushes
 * before the writer appends anything directly, so the pieces stay in order.
 */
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
    // Taking one from a zero byte sets its high bit, and ~v drops bytes whose high bit was set
    // already. The borrow can also mark a 0x01 byte above a zero one, so the result tells whether
    // a zero exists, not where.
    return (v - kEachByte) & ~v & kHighBits;
}

bool isPlainByte(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

// Whether none of eight bytes needs an escape or lies outside ASCII.
bool isPlainWord(std::uint64_t v) {
    const std::uint64_t below20 = (v - 0x20 * kEachByte) & ~v & kHighBits;  // exact for bytes below 0x80
    // XOR with a repeated character turns each matching byte into zero, so the zero test also
    // finds DEL, quotes and backslashes.
    const std::uint64_t special = (v & kHighBits) | below20 | anyZeroByte(v ^ (0x7F * kEachByte)) |
                                  anyZeroByte(v ^ ('"' * kEachByte)) | anyZeroByte(v ^ ('\\' * kEachByte));
    return special == 0;
}

}  // namespace

// Eight bytes at a time: a report writes millions of short strings.
bool isPlainJsonText(std::string_view text) {
    const char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t v;
        std::memcpy(&v, at, sizeof v);
        if (!isPlainWord(v)) return false;
    }
    if (left == 0) return true;
    if (text.size() >= 8) {
        // The last eight bytes, some of them checked already.
        std::uint64_t v;
        // For 13 bytes the loop has covered 0 to 7 and this load covers 5 to 12; it needs a text
        // of at least eight bytes to stay inside it.
        std::memcpy(&v, text.data() + text.size() - 8, sizeof v);
        return isPlainWord(v);
    }
    for (; left > 0; ++at, --left) {
        if (!isPlainByte(static_cast<unsigned char>(*at))) return false;
    }
    return true;
}

void JsonTextWriter::newLine(int depth) {
    // The break and the indent in one append.
    const std::size_t indent = static_cast<std::size_t>(depth) * 2;
    // The strict comparison leaves room for the line feed in front of the blanks; deeper levels
    // are built piecewise.
    if (indent < kBreak.size()) {
        out_.append(kBreak.data(), indent + 1);
        return;
    }
    out_ += '\n';
    out_.append(indent, ' ');
}

void JsonTextWriter::beforeValue() {
    // The value stays on its key's line, and key() has already counted the member.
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
    // The depth drops first so the closing brace lines up with the line that opened the object; an
    // empty object closes at once as {}.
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

void JsonTextWriter::key(JsonKey name) {
    const std::string_view text = name.text();
    const bool first = counts_.back()++ == 0;
    afterKey_ = true;
    // The comma, the line break, the indent and the quoted key in one append:
    // a report writes a key for every field of hundreds of thousands of records.
    const std::size_t indent = static_cast<std::size_t>(depth_) * 2;
    char line[160];
    // A four-letter key at depth 2 needs at most 4 + 4 + 6 = 14 bytes. Keys too long or too deep
    // for the buffer take writeKey, which gives the same text.
    if (indent < kBreak.size() && indent + text.size() + kKeyExtra <= sizeof line) {
        out_.append(line, static_cast<std::size_t>(layKey(line, first, indent, text) - line));
        return;
    }
    writeKey(text, first);
}

void JsonTextWriter::writeKey(std::string_view name, bool first) {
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
    if (isPlainJsonText(text)) {
        out_ += '"';
        out_ += text;
        out_ += '"';
    } else {
        // The dump brings its own quotes, so none are added here.
        out_ += dumpJsonCompact(Json(std::string(text)));
    }
}

void JsonTextWriter::value(std::int64_t number) {
    beforeValue();
    // The longest number, -9223372036854775808, takes 20 characters.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out_.append(digits, end);
}

const std::string& JsonTextWriter::doubleText(double number) {
    // Compared bit for bit: 0.0 and -0.0 are equal as numbers but not as text.
    std::uint64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    for (std::size_t i = 0; i < kDoublesKept; ++i) {
        // An empty text marks an unfilled slot; without that test the zeroed bits of a fresh slot
        // would match 0.0 and return no text.
        if (!doubleTexts_[i].empty() && doubleBits_[i] == bits) return doubleTexts_[i];
    }
    const std::size_t slot = nextDouble_;
    // Slots are replaced in turn, so a returned reference holds only until its slot is reused;
    // callers copy the text at once.
    nextDouble_ = (nextDouble_ + 1) % kDoublesKept;
    doubleBits_[slot] = bits;
    doubleTexts_[slot] = dumpJsonCompact(Json(number));
    return doubleTexts_[slot];
}

bool JsonTextWriter::isPlainVocabulary(const std::string& stored) {
    const std::string*& slot = plainVocabulary_[(reinterpret_cast<std::uintptr_t>(&stored) / alignof(std::string)) %
                                                kPlainSlots];
    // A slot remembers one address, and a colliding text simply takes it over at the cost of
    // another scan later. Texts that need escapes are not remembered and are scanned on every
    // call.
    if (slot == &stored) return true;
    if (!isPlainJsonText(stored)) return false;
    slot = &stored;
    return true;
}

void JsonTextWriter::value(double number) {
    beforeValue();
    out_ += doubleText(number);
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
    // The dump indents as if the tree stood at level zero, so each of its breaks gets the writer's
    // indent added.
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

JsonTextWriter::FlatObject::FlatObject(JsonTextWriter& writer) : writer_(writer) {
    // As beforeValue and beginObject would write it.
    if (writer_.afterKey_) {
        writer_.afterKey_ = false;
    } else if (!writer_.counts_.empty()) {
        if (writer_.counts_.back()++ != 0) put(',');
        putBreak(writer_.depth_);
    }
    put('{');
    writer_.counts_.push_back(0);
    ++writer_.depth_;
}

void JsonTextWriter::FlatObject::putBreak(int depth) {
    const auto indent = static_cast<std::size_t>(depth) * 2;
    if (indent < kBreak.size()) {
        if (left() < indent + 1) flush();
        put(kBreak.data(), indent + 1);
        return;
    }
    // The buffered text must reach the output before newLine appends to it directly.
    flush();
    writer_.newLine(depth);
}

void JsonTextWriter::FlatObject::member(JsonKey name, double number) {
    memberKey(name);
    const std::string& text = writer_.doubleText(number);
    if (left() < text.size()) flush();  // a number's text is far shorter than the buffer
    put(text.data(), text.size());
}

void JsonTextWriter::FlatObject::end() {
    --writer_.depth_;
    if (writer_.counts_.back() > 0) putBreak(writer_.depth_);
    writer_.counts_.pop_back();
    // put does not check for room, and the last member may have filled the buffer exactly.
    if (left() == 0) flush();
    put('}');
    flush();
}

}  // namespace halvorn
