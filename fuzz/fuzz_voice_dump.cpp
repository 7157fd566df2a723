// Fuzzes the frame scanner that judges instruments' voice dumps: every F0
// starts a frame and frames never overlap; a frame ends at its F7 or, cut
// short, right before the next F0 or at the end; a "valid" frame holds what an
// independent reading asks of a voice frame; the bank of the valid frames
// re-splits into valid frames only; and fed in pieces the scanner finds
// exactly the frames of the whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/voice/voice_dump.h"

namespace {

bool looksValid(const std::uint8_t* f, std::size_t n) {
    if (n < 18 || f[0] != 0xF0 || f[1] != 0x43 || f[3] != 0x7A || f[n - 1] != 0xF7) return false;
    if (std::memcmp(f + 6, "LM  8101VC", 10) != 0 && std::memcmp(f + 6, "LM 8101VC", 9) != 0) return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (f[i] >= 0x80) return false;
        if (i >= 6) sum += f[i];
    }
    return static_cast<std::size_t>(f[4]) * 128 + f[5] == n - 8 && sum % 128 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const halvorn::ByteView bytes(data, size);
    const auto frames = halvorn::splitVoiceDump(bytes);

    std::size_t next = 0;
    halvorn::Bytes valid;
    for (const auto& frame : frames) {
        if (frame.offset < next || frame.length == 0 || frame.offset + frame.length > size) __builtin_trap();
        for (std::size_t i = next; i < frame.offset; ++i) {
            if (data[i] == 0xF0) __builtin_trap();  // an F0 outside every frame
        }
        const std::uint8_t* f = data + frame.offset;
        const std::size_t n = frame.length;
        if (f[0] != 0xF0) __builtin_trap();
        for (std::size_t i = 1; i < n; ++i) {
            if (f[i] == 0xF0 || (f[i] == 0xF7 && i + 1 != n)) __builtin_trap();
        }
        const bool closed = f[n - 1] == 0xF7 && n > 1;
        if (!closed) {
            const std::size_t end = frame.offset + n;
            if (frame.verdict != halvorn::DumpFrameVerdict::truncated) __builtin_trap();
            if (end != size && data[end] != 0xF0) __builtin_trap();
        }
        const bool isValid = frame.verdict == halvorn::DumpFrameVerdict::valid;
        if (isValid != (closed && looksValid(f, n))) __builtin_trap();
        if (isValid) valid.insert(valid.end(), f, f + n);
        next = frame.offset + n;
    }

    for (const auto& frame : halvorn::splitVoiceDump(valid)) {
        if (frame.verdict != halvorn::DumpFrameVerdict::valid) __builtin_trap();
    }

    halvorn::DumpFrameScanner pieces;
    const std::size_t step = size % 7 + 1;
    for (std::size_t at = 0; at < size; at += step) pieces.update(bytes.subspan(at, std::min(step, size - at)));
    pieces.finish();
    if (pieces.frames().size() != frames.size()) __builtin_trap();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (pieces.frames()[i].offset != frames[i].offset || pieces.frames()[i].verdict != frames[i].verdict) {
            __builtin_trap();
        }
    }
    (void)halvorn::toJson(halvorn::summarizeVoiceDump(frames));
    return 0;
}
