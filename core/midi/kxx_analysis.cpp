/*
 * Guesses where a file of unknown layout may hold event data and returns those stretches as
 * ranked, numbered copies. Fixed windows are scored by their event-like bytes, and the best of
 * them help judge which integers near the start of the file look like offsets. Offset targets, the
 * top windows and one broad body range become regions, which are clipped to the file, counted
 * again byte by byte and ranked. The windows must be sorted before the offset search, which looks
 * only at the front of that list.
 */
#include "core/midi/kxx_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace halvorn {

namespace {

// The step is half the length, so neighbouring windows overlap and a run of up to 257 bytes lies
// whole in at least one window.
constexpr std::int64_t kWindowLength = 512;
constexpr std::int64_t kWindowStep = 256;
// Offsets are checked against the best 24 windows, but only the best 12 become regions of their
// own.
constexpr std::size_t kEventRegions = 24;
constexpr std::size_t kWindowRegions = 12;
constexpr std::int64_t kDescriptorScanLimit = 2048;
constexpr std::size_t kPointerRegions = 16;
constexpr std::int64_t kPointerRegionLength = 2048;

bool isNotePrefix(std::uint8_t b) {
    return b >= 0xD0 && b <= 0xDF;
}
bool isNoteOrControlPrefix(std::uint8_t b) {
    return b >= 0xC0 && b <= 0xDF;
}
bool isDeltaLike(std::uint8_t b) {
    return b >= 0x80 && b <= 0xBF;
}
// Narrower than the chunk counters: 0xC0 to 0xCF does not count as a marker near a pointer target.
bool isMarkerByte(std::uint8_t b) {
    return b == 0xF0 || b == 0xF1 || b == 0xF2 || isNotePrefix(b);
}

// Both bounds are inclusive and must lie inside the bytes. Track marks add a fixed amount each,
// while the other terms are shares of the window. With 2 starts, 2 ends, 64 note and 64 delta
// bytes in 512, the sum is 0.24 + 0.2 + 0.2125 + 0.15 + about 0.05, or 0.85. A 0xF0 on the last
// byte is not counted, as its track byte lies outside the window.
double windowScore(ByteView bytes, std::int64_t start, std::int64_t end) {
    std::int64_t trackStarts = 0, trackEnds = 0, notes = 0, deltas = 0, high = 0;
    for (std::int64_t i = start; i <= end; ++i) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        // A track start is only believable when its track byte is small.
        if (b == 0xF0 && i < end && bytes[static_cast<std::size_t>(i + 1)] <= 0x10) ++trackStarts;
        if (b == 0xF2) ++trackEnds;
        if (isNotePrefix(b)) ++notes;
        if (isDeltaLike(b)) ++deltas;
        if (b >= 0x80) ++high;
    }
    const double n = static_cast<double>(end - start + 1);
    return std::min(0.94, 0.12 * static_cast<double>(trackStarts) + 0.1 * static_cast<double>(trackEnds) +
                              1.7 * static_cast<double>(notes) / n + 1.2 * static_cast<double>(deltas) / n +
                              0.2 * (static_cast<double>(high) / n));
}

struct Encoding {
    const char* name;
    int width;
    bool bigEndian;
};

constexpr Encoding kEncodings[] = {{"be16", 2, true}, {"le16", 2, false}, {"be32", 4, true}, {"le32", 4, false}};

// Takes the most significant byte first, whichever end it is stored at: le16 bytes 34 12 give
// 0x1234. The caller must make sure that the whole field fits.
std::int64_t readUnsigned(ByteView bytes, std::int64_t offset, const Encoding& encoding) {
    std::uint64_t value = 0;
    for (int k = 0; k < encoding.width; ++k) {
        const int index = encoding.bigEndian ? k : encoding.width - 1 - k;
        value = (value << 8) | bytes[static_cast<std::size_t>(offset + index)];
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::vector<EventWindow> findEventWindows(ByteView bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::vector<EventWindow> windows;
    for (std::int64_t start = 0; start < size; start += kWindowStep) {
        const std::int64_t end = std::min(size, start + kWindowLength) - 1;
        windows.push_back({start, end, windowScore(bytes, start, end)});
        // Stops at the first window that reaches the end; later ones would only repeat its tail.
        // For 600 bytes the windows are 0 to 511 and 256 to 599.
        if (end == size - 1) break;
    }
    std::stable_sort(windows.begin(), windows.end(), [](const EventWindow& a, const EventWindow& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.start < b.start;
    });
    return windows;
}

std::vector<PointerCandidate> findPointerCandidates(ByteView bytes, const std::vector<EventWindow>& rankedWindows) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::size_t regionCount = std::min(kEventRegions, rankedWindows.size());
    std::vector<PointerCandidate> candidates;
    for (std::int64_t d = 0; d < std::min(size, kDescriptorScanLimit); ++d) {
        for (const Encoding& encoding : kEncodings) {
            if (size - d < encoding.width) continue;
            const std::int64_t v = readUnsigned(bytes, d, encoding);
            // Zero and values past the end are dropped, so a resolved offset is always a valid
            // index.
            if (v <= 0 || v >= size) continue;
            const EventWindow* region = nullptr;
            // Windows come best first, so the first match is also the highest scoring one.
            for (std::size_t r = 0; r < regionCount; ++r) {
                const EventWindow& window = rankedWindows[r];
                if (std::llabs(window.start - v) <= 16 || (window.start <= v && v <= window.end)) {
                    region = &window;
                    break;
                }
            }
            std::int64_t markers = 0;
            for (std::int64_t i = std::max<std::int64_t>(0, v - 16); i < std::min(size, v + 64); ++i) {
                if (isMarkerByte(bytes[static_cast<std::size_t>(i)])) ++markers;
            }
            // A target in or near a ranked window starts at 0.55 and always passes. Elsewhere the
            // surroundings must carry it: one marker on an unaligned target gives 0.18 and is
            // dropped, while two give 0.24 and pass. The sum can exceed 1, so it is no
            // probability.
            const double score = (region != nullptr ? 0.55 + 0.35 * region->score : 0.12) +
                                 std::min(0.25, 0.06 * static_cast<double>(markers)) + (v % 16 == 0 ? 0.05 : 0.0);
            if (score >= 0.2) candidates.push_back({d, encoding.name, v, score});
        }
    }
    // Stable: equal score and offset keep the scan order of the encodings.
    std::stable_sort(candidates.begin(), candidates.end(), [](const PointerCandidate& a, const PointerCandidate& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.descriptorOffset < b.descriptorOffset;
    });
    if (candidates.size() > kPointerRegions) candidates.resize(kPointerRegions);
    return candidates;
}

std::vector<CandidateRegion> buildCandidateRegions(ByteView bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::vector<EventWindow> windows = findEventWindows(bytes);
    std::vector<CandidateRegion> regions;
    for (const PointerCandidate& pointer : findPointerCandidates(bytes, windows)) {
        regions.push_back({pointer.resolvedOffset, std::min(size, pointer.resolvedOffset + kPointerRegionLength),
                           "pointer-based " + pointer.endian + " field @ +" + std::to_string(pointer.descriptorOffset),
                           pointer.score});
    }
    // Window ends are inclusive and region ends exclusive, hence the added one.
    for (std::size_t i = 0; i < std::min(kWindowRegions, windows.size()); ++i) {
        regions.push_back({windows[i].start, windows[i].end + 1, "event-density window", windows[i].score});
    }
    // Leaves out the first 32 and last 128 bytes, which only makes a non-empty range above 160
    // bytes. A 1000-byte file gives 32 to 872.
    if (size > 160) {
        regions.push_back({std::min<std::int64_t>(size, 32), std::max<std::int64_t>(32, size - 128),
                           "after-header-before-common-suffix", 0.25});
    }
    return regions;
}

std::vector<CandidateChunk> findKxxCandidateChunks(ByteView bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    struct Ranked {
        CandidateChunk chunk;
        double rank;
    };
    std::vector<Ranked> ranked;
    for (const CandidateRegion& region : buildCandidateRegions(bytes)) {
        // The end is clamped from the clamped start, so the length below cannot be negative.
        const std::int64_t s = std::clamp<std::int64_t>(region.start, 0, size);
        const std::int64_t e = std::clamp<std::int64_t>(region.end, s, size);
        if (e - s < 4) continue;
        // The hypothesis is compared too, so fields at different places that resolve to the same
        // target stay separate chunks. Bytes 00 00 12 34 can give 0x1234 both as be32 and, two
        // bytes later, as be16.
        const bool duplicate = std::any_of(ranked.begin(), ranked.end(), [&](const Ranked& r) {
            return r.chunk.start == s && r.chunk.end == e - 1 && r.chunk.hypothesis == region.hypothesis;
        });
        if (duplicate) continue;

        CandidateChunk chunk;
        chunk.start = s;
        chunk.end = e - 1;
        chunk.length = e - s;
        chunk.hypothesis = region.hypothesis;
        chunk.bytes.assign(bytes.begin() + s, bytes.begin() + e);
        std::int64_t zeros = 0;
        for (const std::uint8_t b : chunk.bytes) {
            if (b == 0xF0) ++chunk.f0Count;
            if (b == 0xF2) ++chunk.f2Count;
            if (isNoteOrControlPrefix(b)) ++chunk.noteLikeCount;
            if (isDeltaLike(b)) ++chunk.deltaLikeCount;
            if (b == 0x00) ++zeros;
        }
        const double n = static_cast<double>(chunk.length);
        const double markers = static_cast<double>(chunk.f0Count + chunk.f2Count);
        const double noteShare = static_cast<double>(chunk.noteLikeCount) / n;
        const double deltaShare = static_cast<double>(chunk.deltaLikeCount) / n;
        chunk.zeroRatio = static_cast<double>(zeros) / n;
        // The region's hint affects only the label, and through it the 0.5 bonus in the rank. A
        // hint of 0.25, 5 markers and note and delta shares of 0.1 give 0.25 + 0.2 + 0.2 + 0.1 =
        // 0.75, so medium; without zeros the rank is then 0.5 + 0.1 + 0.25 + 0.2 = 1.05.
        const double u = region.scoreHint + std::min(0.35, 0.04 * markers) + std::min(0.3, 2 * noteShare) +
                         std::min(0.2, deltaShare);
        chunk.confidence = u >= 0.72 ? "medium" : "low";
        const double rank = (chunk.confidence == "medium" ? 0.5 : 0.0) + std::min(0.25, 0.02 * markers) +
                            std::min(0.25, 3 * noteShare) + std::min(0.2, 2 * deltaShare) - 0.2 * chunk.zeroRatio;
        ranked.push_back({std::move(chunk), rank});
    }
    // Chunks equal in rank and start keep region order, which puts pointer regions first.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.chunk.start < b.chunk.start;
    });
    if (ranked.size() > kMaxCandidateChunks) ranked.resize(kMaxCandidateChunks);
    std::vector<CandidateChunk> chunks;
    chunks.reserve(ranked.size());
    // Numbered only after sorting, so chunk_001 is the best ranked chunk; the decoder looks it up
    // by that id as its baseline.
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        std::string number = std::to_string(i + 1);
        if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
        ranked[i].chunk.id = "chunk_" + number;
        chunks.push_back(std::move(ranked[i].chunk));
    }
    return chunks;
}

}  // namespace halvorn
