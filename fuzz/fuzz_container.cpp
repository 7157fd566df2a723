// Fuzzes the All Data container analysis and checks the promises its readers
// rely on: sorted markers, previews inside the file, exact MIDI/SysEx lengths.
// It also checks the marker search's pair filter: the vector (AVX2) and the
// portable loop pick the same pairs, and no marker occurrence, found here by a
// plain search, falls outside them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/analysis/container_analysis.h"

namespace {

// The markers the analysis looks for (the F0 43 SysEx start among them).
constexpr std::string_view kMarkers[] = {
    "MThd",     "MTrk",     "SY80 ALL", "SY80_SEQALL", "SY1 SEQALL", "SY1_SEQALL", "SY1_SEQ", "COM-KSEQ",
    "LM__KSEQ", "LM__NSEQ", "LM__SS",   "LM 8101",     "KSEQ",       "NSEQ",       "ESEQ",    "SONG",
    "SEQ",      "TMP",      "TEMPO",    "VOICE",       "VCED",       "VMEM",       "ACED",    "MULTI",
    "PERFORM",  "PCED",     "PMEM",     "SYSTEM",      "SETUP",      "DRUM",       "PATTERN", "\xF0\x43"};

void checkPairFilter(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView bytes(data, size);
    const std::vector<std::size_t> hits = halvorn::detail::markerPairHits(bytes, false);
    if (halvorn::detail::markerPairHits(bytes, true) != hits) __builtin_trap();
    const auto hit = [&](std::size_t at) { return std::binary_search(hits.begin(), hits.end(), at); };
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view marker : kMarkers) {
        for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
            // A marker shows in the even pair at its start, else in its second
            // and third bytes, or (two bytes long) in the pair ending at its start.
            const bool seen = at % 2 == 0 ? hit(at) : (marker.size() >= 3 ? hit(at + 1) : hit(at - 1));
            if (!seen) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView bytes(data, size);
    const halvorn::ContainerAnalysis analysis = halvorn::analyzeAllDataContainer("FUZZ.T01", bytes);

    const auto fileSize = static_cast<std::int64_t>(size);
    if (analysis.fileSize != fileSize || analysis.conversionStatus.empty()) __builtin_trap();
    for (std::size_t i = 1; i < analysis.markers.size(); ++i) {
        const auto& a = analysis.markers[i - 1];
        const auto& b = analysis.markers[i];
        if (a.offset > b.offset || (a.offset == b.offset && a.marker.str() >= b.marker.str())) __builtin_trap();
    }
    for (const auto& block : analysis.blocks) {
        if (block.offset < 0 || block.offset >= fileSize || block.length <= 0) __builtin_trap();
        const auto previewBytes = static_cast<std::int64_t>(block.rawPreview.size());
        if (previewBytes > 64 || block.offset + previewBytes > fileSize) __builtin_trap();
        if (std::memcmp(data + block.offset, block.rawPreview.bytes().data(), block.rawPreview.size()) != 0)
            __builtin_trap();
        if (block.type == "yamaha-sysex" || block.type == "embedded-standard-midi") {
            if (block.offset + block.length > fileSize) __builtin_trap();
        }
        if (block.type == "yamaha-sysex" && (data[block.offset] != 0xF0 || data[block.offset + 1] != 0x43 ||
                                             data[block.offset + block.length - 1] != 0xF7)) {
            __builtin_trap();
        }
        if (block.type == "embedded-standard-midi" && std::memcmp(data + block.offset, "MThd", 4) != 0)
            __builtin_trap();
    }
    if (analysis.printableStrings.size() > 300) __builtin_trap();
    checkPairFilter(data, size);
    return 0;
}
