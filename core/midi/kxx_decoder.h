#pragma once
// The experimental Kxx event decoder: a small fixed plan of attempts, each
// reading one candidate chunk with a hypothetical native grammar, scored from
// what it decoded; the best is chosen and either exported or skipped with a
// named reason. Everything here is a hypothesis, and every attempt says so.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/midi/decoded_event.h"
#include "core/midi/kxx_analysis.h"
#include "core/midi/smf_writer.h"

namespace halvorn {

inline constexpr const char* kModeLooseResync = "loose-resync";
inline constexpr const char* kModeStrictReference = "strict-reference";
inline constexpr const char* kModeLooseMarker = "loose-marker";

struct DecodeAttempt {
    std::string sourceFile;
    std::string chunkId;
    std::int64_t chunkOffset = 0;
    std::string mode;
    int ticksPerQuarter = kDefaultTicksPerQuarter;
    std::vector<DecodedEvent> events;
    std::vector<MidiNoteEvent> midiEvents;
    std::int64_t notesDecoded = 0;
    std::int64_t controllersDecoded = 0;
    std::int64_t programChangesDecoded = 0;
    std::int64_t pitchBendsDecoded = 0;
    std::vector<DecodedEvent> unknownEvents;
    std::vector<std::string> parseErrors;
    std::vector<std::string> warnings;
    double score = 0;
    std::string confidence;  // "high", "medium", "low"
    bool recommendedForListening = false;
};

struct DecodeChoice {
    std::string sourceFile;
    // "exported", "skipped_no_notes", "skipped_low_score",
    // "skipped_too_many_unknowns", "skipped_parser_failed"
    std::string decision;
    DecodeAttempt attempt;
};

struct TrackStat {
    int track = 0;
    int channel = 0;  // 0-based
    std::int64_t notes = 0;
    std::int64_t controllerEvents = 0;
    std::int64_t unknownEvents = 0;
    std::string suspectedRole;  // "drums", "bass", "unknown"
};

struct AttemptMidi {
    Bytes bytes;
    int format = 0;
    std::vector<TrackStat> trackStats;
    bool controllersExported = false;
    std::string controllerStatus = "candidate/unverified";
};

// Runs the plan over the first eight chunks, in plan order.
std::vector<DecodeAttempt> runDecodeAttempts(const std::string& sourceName, const std::vector<CandidateChunk>& chunks);

DecodeAttempt decodeChunk(ByteView bytes, const std::string& mode, const std::string& sourceName,
                          const std::string& chunkId, std::int64_t chunkOffset);

// Unknown events divided by all events (at least one).
double unknownRatio(const DecodeAttempt& attempt);

// The best attempt by rank and the verdict on it; nothing for no attempts.
std::optional<DecodeChoice> chooseAttempt(const std::vector<DecodeAttempt>& attempts);

std::vector<TrackStat> trackStatistics(const DecodeAttempt& attempt);

// Format 0 for at most one track, else format 1. Throws std::invalid_argument
// when the writer cannot represent the times.
AttemptMidi buildAttemptMidi(const DecodeAttempt& attempt);

}  // namespace halvorn
