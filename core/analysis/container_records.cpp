/*
 * Turns a container analysis into its JSON report and gives a block the file name its bytes take
 * when extracted. toJson builds a Json tree, while writeJson sends the same keys in the same order
 * straight to a text writer, so a field added to one has to be added to the other at the same
 * place. Both paths and extractedFileName get block names through proposedBase and
 * appendProposedName, which keeps the name in a report equal to the name worked out for a single
 * block. Nothing here keeps state between calls.
 */
#include "core/analysis/container_records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace halvorn {

namespace {

// The container's name without its extension, every run of other characters
// than letters, digits, '.', '_' and '-' made one '_'.
std::string proposedBase(std::string_view name) {
    // Cuts at the last dot, so "DISK.1.ALL" keeps "DISK.1". A name whose one dot comes first, such
    // as ".ALL", is left empty and gets the fallback at the end.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    std::string base;
    // True while the character before was a replaced one, so "MY  SONG!" becomes "MY_SONG_". An
    // underscore of the name itself is kept and ends the run: "A _B" gives "A__B".
    bool inRun = false;
    for (char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        if (keep) {
            base.push_back(c);
            inRun = false;
        } else if (!inRun) {
            base.push_back('_');
            inRun = true;
        }
    }
    return base.empty() ? "yamaha_block" : base;
}

// "<base>_<type, - as _>_offset_<offset, 8 digits at least>.<mid|syx|raw>", appended to `out`.
void appendProposedName(std::string& out, std::string_view base, std::string_view type, std::int64_t offset) {
    out += base;
    out += '_';
    // Remembers where the type starts, so that hyphens in the base, which proposedBase lets
    // through, stay as they are.
    const std::size_t typeAt = out.size();
    out += type;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(typeAt), out.end(), '-', '_');
    out += "_offset_";
    // At least eight digits, zeros in front; a report names hundreds of
    // thousands of blocks, so not through printf.
    char digits[32];
    if (offset >= 0) {
        // The buffer holds the longest 64-bit number with room to spare, so the error code of
        // to_chars needs no check.
        const char* end = std::to_chars(digits, digits + sizeof digits, offset).ptr;
        const auto count = static_cast<std::size_t>(end - digits);
        // Offset 64 has two digits and gets six zeros, "00000064"; an offset of nine digits or
        // more is written in full.
        if (count < 8) out.append(8 - count, '0');
        out.append(digits, count);
    } else {
        // The minus sign takes one of the eight places: -5 becomes "-0000005".
        std::snprintf(digits, sizeof digits, "%08lld", static_cast<long long>(offset));
        out += digits;
    }
    // Tests the type as it was passed in, hyphens included; the copy in `out` has underscores by
    // now and would match neither name.
    out += type == "embedded-standard-midi" ? ".mid" : type == "yamaha-sysex" ? ".syx" : ".raw";
}

std::string proposedName(const std::string& base, const std::string& type, std::int64_t offset) {
    std::string name;
    appendProposedName(name, base, type, offset);
    return name;
}

}  // namespace

// Works out the base anew on each call; the report loops take it once and reuse it for their
// blocks.
std::string extractedFileName(const ContainerAnalysis& analysis, const ContainerBlock& block) {
    return proposedName(proposedBase(analysis.sourceFileName), block.type, block.offset);
}

Json toJson(const ContainerMarker& value) {
    Json j;
    j["marker"] = value.marker.str();
    j["offset"] = value.offset;
    j["kind"] = value.kind.str();
    return j;
}

// The name is passed in because a block does not know its container, whose file name the base
// comes from.
Json toJson(const ContainerBlock& value, const std::string& extractedFileName) {
    Json j;
    j["type"] = value.type.str();
    j["offset"] = value.offset;
    j["length"] = value.length;
    j["confidence"] = value.confidence;
    j["marker"] = value.marker.str();
    j["rawPreview"] = value.rawPreview.text();
    j["extractedFileName"] = extractedFileName;
    j["status"] = value.status.str();
    return j;
}

Json toJson(const ContainerAnalysis& value) {
    Json j;
    j["sourceFileName"] = value.sourceFileName;
    j["containerType"] = value.containerType;
    j["fileSize"] = value.fileSize;
    j["headerHex"] = value.headerHex;
    j["headerAscii"] = value.headerAscii;
    Json strings = Json::array();
    for (const std::string_view text : value.printableStrings) strings.push_back(std::string(text));
    j["printableStrings"] = std::move(strings);
    Json markers = Json::array();
    for (const auto& m : value.markers) markers.push_back(toJson(m));
    j["markers"] = std::move(markers);
    Json blocks = Json::array();
    const std::string base = proposedBase(value.sourceFileName);
    for (const auto& b : value.blocks) blocks.push_back(toJson(b, proposedName(base, b.type, b.offset)));
    j["blocks"] = std::move(blocks);
    j["warnings"] = value.warnings;
    j["conversionStatus"] = value.conversionStatus;
    return j;
}

void writeJson(JsonTextWriter& out, const ContainerAnalysis& value) {
    out.beginObject();
    out.key("sourceFileName");
    out.value(value.sourceFileName);
    out.key("containerType");
    out.value(value.containerType);
    out.key("fileSize");
    out.value(value.fileSize);
    out.key("headerHex");
    out.value(value.headerHex);
    out.key("headerAscii");
    out.value(value.headerAscii);
    out.key("printableStrings");
    out.value(value.printableStrings);
    out.key("markers");
    out.beginArray();
    for (const auto& m : value.markers) {
        JsonTextWriter::FlatObject marker(out);
        marker.member("marker", m.marker);
        marker.member("offset", m.offset);
        marker.member("kind", m.kind);
        marker.end();
    }
    out.endArray();
    out.key("blocks");
    out.beginArray();
    const std::string base = proposedBase(value.sourceFileName);
    std::string name;  // one buffer for every block's name
    for (const auto& b : value.blocks) {
        JsonTextWriter::FlatObject block(out);
        block.member("type", b.type);
        block.member("offset", b.offset);
        block.member("length", b.length);
        block.member("confidence", b.confidence);
        block.member("marker", b.marker);
        block.member("rawPreview", b.rawPreview);
        // appendProposedName adds to what is there, so without this the name would still begin
        // with the one of the block before.
        name.clear();
        appendProposedName(name, base, b.type.str(), b.offset);
        block.member("extractedFileName", name);
        block.member("status", b.status);
        block.end();
    }
    out.endArray();
    out.key("warnings");
    out.value(value.warnings);
    out.key("conversionStatus");
    out.value(value.conversionStatus);
    out.endObject();
}

}  // namespace halvorn
