// Fuzzes the All Data container analysis and checks the promises its readers
// rely on: sorted markers, previews inside the file, exact MIDI/SysEx lengths.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/analysis/container_analysis.h"

// Runs the analysis once per input and traps on a broken promise, which the fuzzer reports as a
// crash with that input. Returning 0 means that the checks held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView bytes(data, size);
    const halvorn::ContainerAnalysis analysis = halvorn::analyzeAllDataContainer("FUZZ.T01", bytes);

    const auto fileSize = static_cast<std::int64_t>(size);
    if (analysis.fileSize != fileSize || analysis.conversionStatus.empty()) __builtin_trap();
    // Markers must rise strictly by offset and then by text, so an exact duplicate traps too.
    // Lists of zero or one marker skip the loop.
    for (std::size_t i = 1; i < analysis.markers.size(); ++i) {
        const auto& a = analysis.markers[i - 1];
        const auto& b = analysis.markers[i];
        if (a.offset > b.offset || (a.offset == b.offset && a.marker.str() >= b.marker.str())) __builtin_trap();
    }
    for (const auto& block : analysis.blocks) {
        // The range tests come before the comparisons below, which use the offset to read from
        // data.
        if (block.offset < 0 || block.offset >= fileSize || block.length <= 0) __builtin_trap();
        const auto previewBytes = static_cast<std::int64_t>(block.rawPreview.size());
        if (previewBytes > 64 || block.offset + previewBytes > fileSize) __builtin_trap();
        if (std::memcmp(data + block.offset, block.rawPreview.bytes().data(), block.rawPreview.size()) != 0)
            __builtin_trap();
        if (block.type == "yamaha-sysex" || block.type == "embedded-standard-midi") {
            // Only these two types promise a length that stays inside the file; for other types
            // just a positive length is required.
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
    return 0;
}
