#pragma once
// A look inside a Yamaha All Data container without decoding it: every known
// marker text, every Yamaha SysEx frame, every complete embedded Standard MIDI
// File, as blocks with offsets, estimated lengths and confidences.

#include <string_view>

#include "core/analysis/container_records.h"
#include "core/common/bytes.h"

namespace halvorn {

// Pure and total: never fails, whatever the bytes. sourceFileName is the file's
// name (not its path); it decides containerType and the proposed block names.
ContainerAnalysis analyzeAllDataContainer(std::string_view sourceFileName, ByteView bytes);

}  // namespace halvorn
