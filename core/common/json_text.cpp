#include "core/common/json_text.h"

#include <charconv>

#include "core/common/json.h"

namespace halvorn {

namespace {

// Printable ASCII without a quote or a backslash is written as it is; anything
// else (escapes, UTF-8, bytes that are not UTF-8) takes the library's path.
bool isPlainText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void JsonTextWriter::newLine(int depth) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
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
    out_ += counts_.back()++ == 0 ? "" : ",";
    newLine(depth_);
    writeString(name);
    out_ += ": ";
    afterKey_ = true;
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
    out_ += dumpJsonCompact(Json(number));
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
