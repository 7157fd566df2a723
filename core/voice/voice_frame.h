#pragma once
// TG77-safe voice frames: one Yamaha bulk-dump frame per admitted voice slot,
// carrying the "LM  8101VC" voice header and the slot's native bytes, checked
// once when built and once by an independent re-parse of its bytes. The
// validator and the splitter are also the gate for voice dumps captured from
// real instruments, so they accept any device number and either spelling of the
// marker.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/voice/voice_slots.h"

namespace halvorn {

inline constexpr const char* kVoiceRouteName = "sy2tg77-safe";
inline constexpr const char* kVoiceFrameMarker = "LM  8101VC";
inline constexpr const char* kVoiceFrameMarkerSingleSpace = "LM 8101VC";
inline constexpr const char* kFrameBuiltStatus = "debug-only-reconstructed";
inline constexpr const char* kFrameBlockedStatus = "blocked";

struct VoiceFrameResult {
    int slotIndex = 0;
    std::optional<std::uint8_t> mode;
    std::optional<std::string> modeLabel;
    std::optional<int> bodyLength;
    std::optional<Bytes> bytes;  // only when status is "debug-only-reconstructed"
    std::string status;
    bool validYamahaFrame = false;
    bool markerPresent = false;
    bool byteCountMatchesHeader = false;
    bool checksumValid = false;
    std::vector<std::string> blockers;
};

struct VoiceFrameValidation {
    bool validYamahaFrame = false;
    bool markerValid = false;
    bool byteCountValid = false;
    bool checksumValid = false;
    bool parserRoundtripValid = false;
    bool accepted = false;
    std::vector<std::string> blockers;
};

struct SplitFrame {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool accepted = false;
};

struct BankSplit {
    int frameCount = 0;
    int parserValidCount = 0;
    std::vector<SplitFrame> frames;
};

VoiceFrameResult buildVoiceFrame(ByteView fileBytes, const VoiceSlot& slot);

// The body of bodyLength bytes: marker, native bytes (top bit cleared, wrapping
// round the slot), then slot index, mode and (bodyLength - 10) at offsets 25-27.
Bytes fillVoiceBody(ByteView fileBytes, const VoiceSlot& slot, int bodyLength);

VoiceFrameValidation validateVoiceFrame(ByteView frame);

BankSplit splitVoiceBank(ByteView bytes);

Json toJson(const VoiceFrameValidation& value);
Json toJson(const SplitFrame& value);
Json toJson(const BankSplit& value);

}  // namespace halvorn
