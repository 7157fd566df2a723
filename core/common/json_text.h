#pragma once
// JSON text written straight from records, without building a Json tree first:
// for records written by the thousand (one per file of a disk). The text is
// byte for byte what dumpJson gives for the same values in the same order (two
// spaces per level, invalid UTF-8 replaced with U+FFFD); the rare strings and
// the numbers whose form is not plain are left to the library that defines it.

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/hex.h"
#include "core/common/shared_text.h"
#include "core/common/text_list.h"

namespace halvorn {

// Printable ASCII without a quote or a backslash: written as it stands in a
// JSON string. Anything else (escapes, UTF-8, bytes that are not UTF-8) takes
// the library's path.
bool isPlainJsonText(std::string_view text);

// A key spelled out in the program: checked when the program is built to need
// no escape, so writing it is a plain copy.
class JsonKey {
public:
    template <std::size_t N>
    consteval JsonKey(const char (&name)[N]) : text_(name, N - 1) {  // NOLINT: implicit from a literal
        for (const char c : text_) {
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') throw "a key spelled out must need no escape";
        }
    }
    [[nodiscard]] constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

class JsonTextWriter {
public:
    // Appends to `out`; `depth` is the nesting level the first value sits at.
    explicit JsonTextWriter(std::string& out, int depth = 0) : out_(out), depth_(depth) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Inside an object: the key of the value that follows.
    void key(JsonKey name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(std::int64_t number);
    void value(int number) { value(static_cast<std::int64_t>(number)); }
    void value(double number);
    void value(bool flag);
    void value(const std::vector<std::string>& texts);
    void value(const TextList& texts);
    // The preview's hex text as a string, formatted in place.
    void value(const HexPreview& preview);
    void null();
    // A value built as a tree, laid out at the writer's depth.
    void value(const nlohmann::ordered_json& tree);

    // One object whose members are all strings, numbers or previews, laid
    // out in a buffer of its own and added to the text in one piece: for the
    // records a report writes by the hundred thousand. The text is what
    // beginObject, key and value for each member, and endObject give.
    class FlatObject {
    public:
        explicit FlatObject(JsonTextWriter& writer);
        // Adds whatever end() was not reached for.
        ~FlatObject() { flush(); }
        FlatObject(const FlatObject&) = delete;
        FlatObject& operator=(const FlatObject&) = delete;

        void member(JsonKey name, std::string_view text) {
            memberKey(name);
            putString(text, text.size() + 2 <= left() && isPlainJsonText(text));
        }
        // A vocabulary text: whether it needs an escape is looked at once.
        // Only a SharedText itself, never a string turned into one.
        template <std::same_as<SharedText> Text>
        void member(JsonKey name, const Text& text) {
            memberKey(name);
            const std::string& body = text.str();
            putString(body, body.size() + 2 <= left() && writer_.isPlainVocabulary(body));
        }
        void member(JsonKey name, std::int64_t number) {
            memberKey(name);
            if (left() < kNumberRoom) flush();
            used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, number).ptr -
                                             buffer_);
        }
        void member(JsonKey name, double number);
        void member(JsonKey name, const HexPreview& preview) {
            memberKey(name);
            if (left() < HexPreview::kCapacity * 3 + 2) flush();
            put('"');
            used_ = static_cast<std::size_t>(writeHexBytes(buffer_ + used_, preview.bytes(), preview.size()) - buffer_);
            put('"');
        }
        void end();

    private:
        static constexpr std::size_t kNumberRoom = 24;

        [[nodiscard]] std::size_t left() const { return sizeof buffer_ - used_; }
        void put(const char* bytes, std::size_t size) {
            std::memcpy(buffer_ + used_, bytes, size);
            used_ += size;
        }
        void put(char c) { buffer_[used_++] = c; }
        void memberKey(JsonKey name) {
            const bool first = writer_.counts_.back()++ == 0;
            const auto indent = static_cast<std::size_t>(writer_.depth_) * 2;
            const std::string_view text = name.text();
            if (indent < kBreak.size() && indent + text.size() + kKeyExtra <= left()) {
                used_ = static_cast<std::size_t>(layKey(buffer_ + used_, first, indent, text) - buffer_);
            } else {
                flush();
                writer_.writeKey(text, first);
            }
        }
        // `plain`: the text needs no escape and fits with its quotes.
        void putString(std::string_view text, bool plain) {
            if (plain) {
                put('"');
                put(text.data(), text.size());
                put('"');
            } else {
                flush();
                writer_.writeString(text);
            }
        }
        void putBreak(int depth);
        void flush() {
            if (used_ == 0) return;
            writer_.out_.append(buffer_, used_);
            used_ = 0;
        }

        JsonTextWriter& writer_;
        std::size_t used_ = 0;
        char buffer_[1024];
    };

    // Hands the text written so far to `sink` and clears it, once it has grown
    // past `threshold` bytes: for a document written to a file piece by piece.
    template <typename Sink>
    void flushInto(Sink&& sink, std::size_t threshold = 1 << 20) {
        if (out_.size() < threshold) return;
        sink(std::string_view(out_));
        out_.clear();
    }

private:
    // A line break and its indent, for every depth a report reaches.
    static constexpr std::string_view kBreak = "\n                                                                ";
    // What a key's line holds besides its indent and its name: the comma, the
    // line break, the quotes, the colon and the blank.
    static constexpr std::size_t kKeyExtra = 6;

    // The comma when one is due, the line break and indent, and the quoted key
    // with its colon, laid at `at`, which has room for indent + name +
    // kKeyExtra bytes (indent below kBreak's); returns the end.
    static char* layKey(char* at, bool first, std::size_t indent, std::string_view name) {
        if (!first) *at++ = ',';
        std::memcpy(at, kBreak.data(), indent + 1);
        at += indent + 1;
        *at++ = '"';
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        std::memcpy(at, "\": ", 3);
        return at + 3;
    }

    void beforeValue();
    void writeString(std::string_view text);
    // The key after its member's comma, when one is due.
    void writeKey(std::string_view name, bool first);
    void newLine(int depth);
    const std::string& doubleText(double number);
    // isPlainJsonText for a SharedText's stored text, which never changes or moves.
    bool isPlainVocabulary(const std::string& stored);

    std::string& out_;
    int depth_;
    // Per open container: how many members it holds so far.
    std::vector<std::size_t> counts_;
    bool afterKey_ = false;
    // The last few numbers written as doubles (their bits) and their texts: a
    // report repeats a few confidence values hundreds of thousands of times,
    // taking turns.
    static constexpr std::size_t kDoublesKept = 4;
    std::array<std::uint64_t, kDoublesKept> doubleBits_{};
    std::array<std::string, kDoublesKept> doubleTexts_;
    std::size_t nextDouble_ = 0;
    // The stored vocabulary texts seen to need no escape, one per slot of
    // their addresses' hash.
    static constexpr std::size_t kPlainSlots = 64;
    std::array<const std::string*, kPlainSlots> plainVocabulary_{};
};

}  // namespace halvorn
