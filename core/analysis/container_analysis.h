#pragma once
// A look inside a Yamaha All Data container without decoding it: every known
// marker text, every Yamaha SysEx frame, every complete embedded Standard MIDI
// File, as blocks with offsets, estimated lengths and confidences.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/analysis/container_records.h"
#include "core/common/bytes.h"

namespace halvorn {

// Pure and total: never fails, whatever the bytes. sourceFileName is the file's
// name (not its path); it decides containerType and the proposed block names.
// Time and memory are linear in the input (one pass per marker family; every
// marker found is listed, at most one per byte).
ContainerAnalysis analyzeAllDataContainer(std::string_view sourceFileName, ByteView bytes);

namespace detail {
// The even offsets whose byte pair the marker search looks at closely, in
// ascending order: by the vector filter when `vector` is set and the processor
// has one, else by the portable loop. The two must agree on any bytes.
std::vector<std::size_t> markerPairHits(ByteView bytes, bool vector);
}  // namespace detail

// The most of one file the intake holds and analyses: All Data containers fill
// at most a floppy disk, so a larger file is analysed in its first
// kMaxContainerBytes only, with kContainerCutWarning.
inline constexpr std::size_t kMaxContainerBytes = std::size_t{64} << 20;
inline constexpr const char* kContainerCutWarning =
    "File larger than any All Data container: only its first 64 MiB were analysed.";

}  // namespace halvorn
