// Fuzzes the voice dump splitter and the frame validator, the gate for dumps
// captured from instruments: frames come out in order, each running from an F0
// to the first F7 after it with no F0 skipped between them; every frame the
// splitter accepts passes the validator on its own; and the validator accepts
// the input exactly when the splitter sees it as one accepted frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/voice/voice_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const halvorn::ByteView bytes(data, size);
    const halvorn::BankSplit split = halvorn::splitVoiceBank(bytes);
    (void)halvorn::toJson(split);

    if (split.frameCount != static_cast<int>(split.frames.size())) __builtin_trap();
    int accepted = 0;
    std::size_t next = 0;  // first byte not yet covered by a frame
    for (const auto& frame : split.frames) {
        if (frame.offset < next || frame.length < 2 || frame.offset + frame.length > size) __builtin_trap();
        if (std::find(data + next, data + frame.offset, 0xF0) != data + frame.offset) __builtin_trap();
        if (data[frame.offset] != 0xF0) __builtin_trap();
        const std::uint8_t* last = data + frame.offset + frame.length - 1;
        if (*last != 0xF7 || std::find(data + frame.offset + 1, last, 0xF7) != last) __builtin_trap();
        next = frame.offset + frame.length;
        if (frame.accepted) {
            ++accepted;
            const auto validation = halvorn::validateVoiceFrame(bytes.subspan(frame.offset, frame.length));
            if (!validation.accepted) __builtin_trap();
        }
    }
    if (accepted != split.parserValidCount) __builtin_trap();
    // The scan only stops early at an F0 with no F7 after it.
    const std::uint8_t* open = std::find(data + next, data + size, 0xF0);
    if (open != data + size && std::find(open, data + size, 0xF7) != data + size) __builtin_trap();

    const halvorn::VoiceFrameValidation whole = halvorn::validateVoiceFrame(bytes);
    (void)halvorn::toJson(whole);
    const bool allChecks = whole.validYamahaFrame && whole.markerValid && whole.byteCountValid && whole.checksumValid &&
                           whole.parserRoundtripValid;
    if (whole.accepted != allChecks || whole.accepted != whole.blockers.empty()) __builtin_trap();
    const bool oneFrame = split.frames.size() == 1 && split.frames[0].offset == 0 && split.frames[0].length == size &&
                          split.frames[0].accepted;
    if (whole.parserRoundtripValid != oneFrame) __builtin_trap();
    if (whole.accepted && !oneFrame) __builtin_trap();
    return 0;
}
