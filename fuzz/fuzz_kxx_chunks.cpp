// Fuzzes the Kxx structure analysis and the decode plan run over its chunks:
// every chunk is a true copy of a stretch of the file with counts that match its
// bytes, ids run in rank order, the plan stays within its five entries, each
// planned attempt decodes its chunk exactly as a direct decode would, and the
// chosen attempt builds a MIDI file that reads back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/midi/kxx_analysis.h"
#include "core/midi/kxx_decoder.h"
#include "fuzz/fuzz_smf_strict.h"

namespace {

// Compares the chunk's bytes with the file first and recounts them afterwards, so the counts
// checked below hold for the file itself. The index is zero-based while ids start at one: index 0
// must be "chunk_001".
void checkChunk(const halvorn::CandidateChunk& chunk, std::size_t index, const std::uint8_t* data, std::size_t size) {
    char id[16];
    std::snprintf(id, sizeof id, "chunk_%03zu", index + 1);
    if (chunk.id != id) __builtin_trap();
    const auto fileSize = static_cast<std::int64_t>(size);
    // The end offset is inclusive: start 10 and end 13 give length 4, the shortest chunk accepted.
    // These bounds must hold before the memcmp below, which reads the file from the start offset
    // for the whole length.
    if (chunk.start < 0 || chunk.end >= fileSize || chunk.length != chunk.end - chunk.start + 1 || chunk.length < 4)
        __builtin_trap();
    if (chunk.bytes.size() != static_cast<std::size_t>(chunk.length) ||
        std::memcmp(chunk.bytes.data(), data + chunk.start, chunk.bytes.size()) != 0)
        __builtin_trap();
    std::int64_t f0 = 0, f2 = 0, noteLike = 0, deltaLike = 0, zeros = 0;
    for (const std::uint8_t b : chunk.bytes) {
        // Each comparison adds 0 or 1. The note range 0xC0-0xDF and the delta range 0x80-0xBF do
        // not overlap, and 0xF0 and 0xF2 lie outside both, so a byte raises at most one count.
        f0 += b == 0xF0;
        f2 += b == 0xF2;
        noteLike += b >= 0xC0 && b <= 0xDF;
        deltaLike += b >= 0x80 && b <= 0xBF;
        zeros += b == 0;
    }
    if (f0 != chunk.f0Count || f2 != chunk.f2Count || noteLike != chunk.noteLikeCount ||
        deltaLike != chunk.deltaLikeCount)
        __builtin_trap();
    // Exact equality works because both sides should be the same division of the same integers as
    // doubles. The length is at least 4 here, so the divisor is never zero.
    if (chunk.zeroRatio != static_cast<double>(zeros) / static_cast<double>(chunk.length)) __builtin_trap();
    if (chunk.confidence != "medium" && chunk.confidence != "low") __builtin_trap();
    if (chunk.hypothesis.empty()) __builtin_trap();
}

// The tuple holds references, not copies, so both attempts must outlive the comparison. The score
// is compared exactly, without a tolerance.
auto attemptKey(const halvorn::DecodeAttempt& a) {
    return std::tie(a.chunkId, a.chunkOffset, a.mode, a.eventCount, a.notesDecoded, a.controllersDecoded,
                    a.unknownEventCount, a.noteTrackCount, a.score, a.confidence);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Past 2 KiB of descriptors the analysis work stops growing with the file.
    if (size > 16384) return 0;
    const halvorn::ByteView bytes(data, size);

    const auto windows = halvorn::findEventWindows(bytes);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& w = windows[i];
        // A window's end is inclusive too, so it must stay below the size, and its start must be a
        // multiple of 256.
        if (w.start < 0 || w.end < w.start || w.end >= static_cast<std::int64_t>(size) || w.start % 256 != 0)
            __builtin_trap();
        // Written as a negated range so that a NaN score traps as well.
        if (!(w.score >= 0 && w.score <= 0.94)) __builtin_trap();
        // Windows run from the highest score down, and equal scores run by ascending start.
        if (i > 0 &&
            (windows[i - 1].score < w.score || (windows[i - 1].score == w.score && windows[i - 1].start > w.start)))
            __builtin_trap();
    }
    const auto pointers = halvorn::findPointerCandidates(bytes, windows);
    if (pointers.size() > 16) __builtin_trap();
    for (const auto& p : pointers) {
        // A pointer may not resolve to offset 0, and its descriptor must lie in the first 2048
        // bytes.
        if (p.resolvedOffset <= 0 || p.resolvedOffset >= static_cast<std::int64_t>(size) || p.score < 0.2 ||
            p.descriptorOffset < 0 || p.descriptorOffset >= 2048)
            __builtin_trap();
    }

    const auto chunks = halvorn::findKxxCandidateChunks(bytes);
    if (chunks.size() > halvorn::kMaxCandidateChunks) __builtin_trap();
    std::set<std::tuple<std::int64_t, std::int64_t, std::string>> seen;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        checkChunk(chunks[i], i, data, size);
        // The same range may appear twice under different hypotheses, but not twice under one.
        if (!seen.emplace(chunks[i].start, chunks[i].end, chunks[i].hypothesis).second) __builtin_trap();
    }

    // The plan's entries point into this vector, so it must stay alive and unchanged while the
    // plan is used.
    const std::vector<halvorn::CandidateChunk> decoded(
        chunks.begin(),
        chunks.begin() + static_cast<std::ptrdiff_t>(std::min(chunks.size(), halvorn::kDecodedCandidateChunks)));
    const auto plan = halvorn::attemptPlan(decoded);
    const auto attempts = halvorn::runDecodeAttempts("FUZZ.K01", decoded);
    // Attempt i belongs to plan entry i, so the loop below relies on the sizes being equal.
    if (plan.size() > 5 || attempts.size() != plan.size()) __builtin_trap();
    if (!decoded.empty() && (plan.empty() || plan[0].chunk->id != "chunk_001")) __builtin_trap();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const auto* chunk = plan[i].chunk;
        // The pointer must be known to lie inside the vector before the direct decode reads
        // through it.
        if (chunk < decoded.data() || chunk >= decoded.data() + decoded.size()) __builtin_trap();
        const auto direct = halvorn::decodeChunk(chunk->bytes, plan[i].mode, "FUZZ.K01", chunk->id, chunk->start);
        if (attemptKey(direct) != attemptKey(attempts[i])) __builtin_trap();
    }

    const auto choice = halvorn::chooseAttempt(attempts);
    // A choice exists exactly when there was at least one attempt, so input without chunks must
    // give none.
    if (choice.has_value() != !attempts.empty()) __builtin_trap();
    if (choice && choice->decision == "exported") {
        const auto midi = halvorn::buildAttemptMidi(choice->attempt);
        const auto read = halvorn::fuzz::readStrictMidi(midi.bytes);
        // Every decoded note needs a note-on and a note-off in the file: 3 notes read back as 6
        // events.
        if (!halvorn::checkStandardMidiFile(midi.bytes).valid || !read ||
            read->notes.size() != static_cast<std::size_t>(2 * choice->attempt.notesDecoded))
            __builtin_trap();
    }
    return 0;
}
