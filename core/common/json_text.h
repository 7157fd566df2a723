#pragma once
// JSON text written straight from records, without building a Json tree first:
// for records written by the thousand (one per file of a disk). The text is
// byte for byte what dumpJson gives for the same values in the same order (two
// spaces per level, invalid UTF-8 replaced with U+FFFD); the rare strings and
// the numbers whose form is not plain are left to the library that defines it.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/hex.h"
#include "core/common/text_list.h"

namespace halvorn {

class JsonTextWriter {
public:
    // Appends to `out`; `depth` is the nesting level the first value sits at.
    explicit JsonTextWriter(std::string& out, int depth = 0) : out_(out), depth_(depth) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Inside an object: the key of the value that follows.
    void key(std::string_view name);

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

    // Hands the text written so far to `sink` and clears it, once it has grown
    // past `threshold` bytes: for a document written to a file piece by piece.
    template <typename Sink>
    void flushInto(Sink&& sink, std::size_t threshold = 1 << 20) {
        if (out_.size() < threshold) return;
        sink(std::string_view(out_));
        out_.clear();
    }

private:
    void beforeValue();
    void writeString(std::string_view text);
    void newLine(int depth);

    std::string& out_;
    int depth_;
    // Per open container: how many members it holds so far.
    std::vector<std::size_t> counts_;
    bool afterKey_ = false;
    // The last number written as a double and its text: a report repeats a few
    // confidence values hundreds of thousands of times.
    double lastDouble_ = 0.0;
    std::string lastDoubleText_;
};

}  // namespace halvorn
