#pragma once
// The strict converter for one-song KSEQ files: a known marker, track data at a
// fixed offset, only known event bytes; anything else rejects the whole file
// with a reason rather than guessing.

#include <optional>
#include <string>

#include "core/common/bytes.h"
#include "core/common/json.h"

namespace halvorn {

struct KseqConversion {
    std::string status;                 // "success", "unsupported", "failure"
    std::optional<std::string> reason;  // absent on success
    std::optional<Bytes> midiBytes;     // success only
};

// Never throws.
KseqConversion convertOneSongKseq(ByteView bytes);

// {"status", "reason"}; the MIDI bytes are left out.
Json toJson(const KseqConversion& value);

}  // namespace halvorn
