#pragma once
// Looks at the raw bytes of a Kxx sequence file, whose layout is not known, for
// stretches that may hold a native event stream: windows dense in event-like
// bytes, places that offset fields near the start point to, and the body
// between a short header and a common suffix. Pure guesswork, ranked.

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn {

struct EventWindow {
    std::int64_t start = 0;
    std::int64_t end = 0;  // inclusive
    double score = 0;      // 0 to 0.94
};

struct PointerCandidate {
    std::int64_t descriptorOffset = 0;
    std::string endian;  // "be16", "le16", "be32", "le32"
    std::int64_t resolvedOffset = 0;
    double score = 0;
};

struct CandidateRegion {
    std::int64_t start = 0;
    std::int64_t end = 0;  // exclusive
    std::string hypothesis;
    double scoreHint = 0;
};

struct CandidateChunk {
    std::string id;  // "chunk_001", ... in rank order
    std::int64_t start = 0;
    std::int64_t end = 0;  // inclusive
    std::int64_t length = 0;
    std::string hypothesis;
    std::int64_t f0Count = 0;
    std::int64_t f2Count = 0;
    std::int64_t noteLikeCount = 0;
    std::int64_t deltaLikeCount = 0;
    double zeroRatio = 0;
    std::string confidence;  // "medium" or "low"
    Bytes bytes;
};

inline constexpr std::size_t kMaxCandidateChunks = 48;
inline constexpr std::size_t kDecodedCandidateChunks = 8;

// Every 512-byte window (step 256), best first; ties by start.
std::vector<EventWindow> findEventWindows(ByteView bytes);

// Offset fields in the first 2048 bytes that point near an event region, best
// first, at most 16.
std::vector<PointerCandidate> findPointerCandidates(ByteView bytes, const std::vector<EventWindow>& rankedWindows);

// Pointer regions, then window regions, then the after-header region.
std::vector<CandidateRegion> buildCandidateRegions(ByteView bytes);

// At most 48 chunks, best first.
std::vector<CandidateChunk> findKxxCandidateChunks(ByteView bytes);

}  // namespace halvorn
