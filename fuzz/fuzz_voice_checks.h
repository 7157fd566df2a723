#pragma once
// The promises the voice bank conversion keeps on any file, shared by the
// targets that feed it synthetic banks and arbitrary bytes: every slot ends up
// either as a frame or as a skipped slot; every frame passes the validator and
// carries the slot's native bytes (top bit cleared) where they belong; the bank
// re-splits into exactly its frames; the counts, histograms and digest describe
// the bank; and the export status follows the skipped reasons.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/common/sha256.h"
#include "core/voice/voice_bank.h"

namespace halvorn::fuzz {

inline std::uint64_t slotOffset(int slot) {
    if (slot < 47) return 8192 + 720 * static_cast<std::uint64_t>(slot);
    if (slot == 47) return 42032;
    return 43008 + 1376 * static_cast<std::uint64_t>(slot - 48);
}

inline std::uint64_t slotSize(int slot) {
    return slot < 47 ? 720 : (slot == 47 ? 976 : 1376);
}

inline std::int64_t histogramTotal(const halvorn::CountHistogram& histogram) {
    return std::accumulate(histogram.begin(), histogram.end(), std::int64_t{0},
                           [](std::int64_t sum, const auto& entry) { return sum + entry.second; });
}

inline bool fileDoubt(const std::string& reason) {
    return reason.find("invalid or missing mode byte") != std::string::npos ||
           reason.find("native slot extends beyond file bounds") != std::string::npos ||
           reason.find("mode has no SY2TG77 body length mapping") != std::string::npos;
}

// Traps when the analysis or export of `file` breaks a promise above.
inline void checkVoiceBank(const halvorn::Bytes& file) {
    const halvorn::VoiceBankAnalysis analysis = halvorn::analyzeVoiceBank("DISK/BANK.T01", file);
    (void)halvorn::toJson(analysis);

    const std::string head(file.begin(),
                           file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, file.size())));
    const bool supported = head.rfind("SY1 ALL", 0) == 0 || head.rfind("SY1 SYNALL", 0) == 0;
    if (supported != analysis.headerType.has_value()) __builtin_trap();
    if (analysis.sha256 != halvorn::sha256Hex(analysis.bankBytes)) __builtin_trap();

    const halvorn::VoiceBankExport exported = halvorn::exportVoiceBank("DISK/BANK.T01", file);
    if (!supported) {
        if (analysis.status != "unsupported" || !analysis.frames.empty() || !analysis.bankBytes.empty() ||
            exported.status != "unsupported" || exported.sysexBytes)
            __builtin_trap();
        return;
    }

    if (analysis.frames.size() + analysis.skippedSlots.size() != 64) __builtin_trap();
    if (histogramTotal(analysis.modeHistogram) != 64 ||
        histogramTotal(analysis.skippedModeHistogram) != static_cast<std::int64_t>(analysis.skippedSlots.size()) ||
        histogramTotal(analysis.frameSizeHistogram) != static_cast<std::int64_t>(analysis.frames.size()))
        __builtin_trap();

    std::size_t bankOffset = 0;
    int previousSlot = -1;
    for (const auto& frame : analysis.frames) {
        if (frame.slotIndex <= previousSlot || !frame.validation.accepted) __builtin_trap();
        previousSlot = frame.slotIndex;
        const auto bodyLength = halvorn::voiceBodyLength(frame.mode);
        const std::uint64_t native = slotOffset(frame.slotIndex);
        if (!bodyLength || *bodyLength <= 0 || frame.bytes.size() != static_cast<std::size_t>(*bodyLength) + 8 ||
            frame.frameLength != frame.bytes.size() || native + slotSize(frame.slotIndex) > file.size() ||
            file[native] != frame.mode)
            __builtin_trap();
        if (!std::equal(frame.bytes.begin(), frame.bytes.end(),
                        analysis.bankBytes.begin() + static_cast<std::ptrdiff_t>(bankOffset)))
            __builtin_trap();
        bankOffset += frame.bytes.size();
        // The native bytes, top bit cleared, wrapping round the slot; 25-27 hold slot, mode and length.
        for (std::size_t body = 10; body < static_cast<std::size_t>(*bodyLength); ++body) {
            if (body >= 25 && body <= 27) continue;
            const std::uint8_t want = file[native + (body - 10) % slotSize(frame.slotIndex)] & 0x7F;
            if (frame.bytes[6 + body] != want) __builtin_trap();
        }
        if (frame.bytes[6 + 25] != frame.slotIndex || frame.bytes[6 + 26] != frame.mode) __builtin_trap();
    }
    if (bankOffset != analysis.bankBytes.size()) __builtin_trap();

    // The bank splits back into exactly its frames, all accepted.
    const halvorn::BankSplit split = halvorn::splitVoiceBank(analysis.bankBytes);
    if (split.frames.size() != analysis.frames.size() || split.parserValidCount != split.frameCount ||
        split.frameCount != static_cast<int>(analysis.frames.size()))
        __builtin_trap();
    bankOffset = 0;
    for (std::size_t i = 0; i < split.frames.size(); ++i) {
        if (split.frames[i].offset != bankOffset || split.frames[i].length != analysis.frames[i].frameLength)
            __builtin_trap();
        bankOffset += split.frames[i].length;
    }

    const bool doubt = std::any_of(analysis.skippedSlots.begin(), analysis.skippedSlots.end(),
                                   [](const auto& skipped) { return fileDoubt(skipped.reason); });
    const std::string& status = exported.status;
    if (doubt || analysis.frames.empty()) {
        if (status != "blocked" || exported.sysexBytes) __builtin_trap();
    } else if (status == "success" || status == "partial") {
        if (!exported.sysexBytes || *exported.sysexBytes != analysis.bankBytes) __builtin_trap();
        if ((status == "success") != (analysis.frames.size() == 64)) __builtin_trap();
    } else {
        __builtin_trap();
    }
    if (exported.framesWritten != static_cast<std::int64_t>(analysis.frames.size()) ||
        exported.manifest.sha256 != analysis.sha256)
        __builtin_trap();
    (void)halvorn::toJson(exported.manifest);
    (void)halvorn::toJson(exported.debugJson);
    (void)halvorn::formatVoiceDebugText(exported.debugJson);
}

}  // namespace halvorn::fuzz
