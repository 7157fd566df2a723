#pragma once
// The experimental Kxx event decoder: a small fixed plan of attempts, each
// reading one candidate chunk with a hypothetical native grammar, scored from
// what it decoded; the best is chosen and either exported or skipped with a
// named reason. Everything here is a hypothesis, and every attempt says so.

#include <cstddef>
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

// Hard caps that bound the decoder on hostile input. An SY77/SY99 sequence
// holds at most some 16,000 notes on a 720 KB disk, so these are far above
// any real file. Worst case of decodeKxxForExport on an input of n bytes:
// time O(n log n), memory O(n) plus at most kMaxDecodedEvents events for each
// of two attempts (the best so far and the one running), some 60 MB.
inline constexpr std::size_t kMaxKxxInputBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxDecodedEvents = std::size_t{1} << 17;

// One byte the grammar did not accept, or a track start cut off by the end of
// the chunk. Kept small: a long chunk of noise yields one per byte.
struct ParseError {
    std::int64_t offset = 0;
    std::uint8_t byte = 0;
    bool truncatedTrackStart = false;
};

// "Unknown byte 0x01 at offset 5." / "Truncated track start at offset 9."
std::string describeParseError(const ParseError& error);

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
    // The unknown events themselves are the "unknown" entries of `events`.
    std::int64_t unknownEventCount = 0;
    std::vector<ParseError> parseErrors;
    // Kept beside `events` so an attempt can still be ranked and judged after
    // its events were released (see releaseEvents).
    std::int64_t eventCount = 0;
    std::int64_t noteTrackCount = 0;  // distinct tracks that hold notes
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

struct PlannedAttempt {
    const CandidateChunk* chunk = nullptr;  // points into the chunks given
    std::string mode;
};

// At most five entries over the first eight chunks: the baseline chunk_001,
// the first pointer chunk, the first event-density chunk, then chunk_001 in
// the two other modes.
std::vector<PlannedAttempt> attemptPlan(const std::vector<CandidateChunk>& chunks);

// Runs the plan over the first eight chunks, in plan order.
std::vector<DecodeAttempt> runDecodeAttempts(const std::string& sourceName, const std::vector<CandidateChunk>& chunks);

DecodeAttempt decodeChunk(ByteView bytes, const std::string& mode, const std::string& sourceName,
                          const std::string& chunkId, std::int64_t chunkOffset);

// Unknown events divided by all events (at least one).
double unknownRatio(const DecodeAttempt& attempt);

// Score plus the track and baseline bonuses, minus the unknown penalty.
double attemptRank(const DecodeAttempt& attempt);

// The first attempt of highest rank; nothing for no attempts.
std::optional<std::size_t> bestAttemptIndex(const std::vector<DecodeAttempt>& attempts);

// "exported" or the reason the attempt is skipped.
std::string judgeAttempt(const DecodeAttempt& attempt);

// The best attempt by rank and the verdict on it; nothing for no attempts.
std::optional<DecodeChoice> chooseAttempt(const std::vector<DecodeAttempt>& attempts);

// Frees the event lists of an attempt that will not be exported; its counts,
// score and ranking stay. A long chunk decodes to one event per byte or two.
void releaseEvents(DecodeAttempt& attempt);

std::vector<TrackStat> trackStatistics(const DecodeAttempt& attempt);

// Format 0 for at most one track, else format 1. Throws std::invalid_argument
// when the writer cannot represent the times.
AttemptMidi buildAttemptMidi(const DecodeAttempt& attempt);

}  // namespace halvorn
