#pragma once
// The Kxx decode entry used by the MIDI export: candidate chunks, the attempt
// plan and the choice, the MIDI file and its sanity check, and the two decode
// reports that go with every Kxx file whether or not a MIDI file came out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/midi/kxx_decoder.h"

namespace halvorn {

inline constexpr const char* kExperimentalBanner = "EXPERIMENTAL / UNVERIFIED / MAY BE WRONG";

struct KxxDecodeResult {
    std::string status;  // "success", "low_confidence", "failed", "unsupported"
    std::string sourceFileName;
    std::string cleanMidiFileName;
    std::optional<Bytes> midiBytes;  // "success" only
    std::string debugText;
    Json debugJson;
    std::vector<std::string> warnings;
    std::string confidence = "low";
    // Why no attempt could be chosen, or why a raised failure stopped it.
    std::optional<std::string> reason;
    // The sanity check's verdict when the built MIDI failed it.
    std::optional<std::string> failureReason;
    std::optional<std::string> decision;
    std::optional<std::string> parserMode;
    std::optional<std::string> chunkId;
    std::optional<std::int64_t> notesDecoded;
    std::optional<std::int64_t> tracksDecoded;
    std::optional<std::int64_t> unknownEvents;
    std::optional<int> midiFormat;
};

// Never throws: odd input gives a status and a reason. An input larger than
// kMaxKxxInputBytes is not decoded ("failed", nativeFileTooLargeText).
KxxDecodeResult decodeKxxForExport(ByteView bytes, const std::string& name);

// Why a native sequence file of `size` bytes is not decoded.
std::string nativeFileTooLargeText(std::uint64_t size);

// A result in the form of a file stopped before any attempt: "failed" with the
// reason, both reports included. For a Kxx file whose bytes could not be read.
KxxDecodeResult kxxDecodeFailure(const std::string& name, const std::string& reason);

// Puts the clean name the export finally used into the result and both reports.
void useCleanMidiName(KxxDecodeResult& result, const std::string& cleanName);

Json attemptSummaryJson(const DecodeAttempt& attempt);
Json toJson(const TrackStat& value);

// A score as the text reports show it: exactly three decimals.
std::string formatScore(double score);

}  // namespace halvorn
