#pragma once
// Reading an SY1 voice bank structurally: its header, the 64 native voice slots
// located by a fixed size rule, each slot's mode byte against the voice mode
// table, and whether a slot may be converted. Nothing else of a native voice
// record is interpreted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"

namespace halvorn {

inline constexpr std::uint64_t kVoiceDataStartOffset = 8192;
inline constexpr int kVoiceSlotCount = 64;
// End of the voice area: a file needs this many bytes for all 64 slots to fit.
inline constexpr std::uint64_t kVoiceAreaEnd = 65024;

inline constexpr const char* kUnsupportedVoiceHeaderReason =
    "unsupported header: expected SY1 ALL or SY1 SYNALL at file start";
inline constexpr const char* kInvalidModeReason = "invalid or missing mode byte";
inline constexpr const char* kSlotBeyondFileReason = "native slot extends beyond file bounds";
inline constexpr const char* kNoBodyLengthReason = "mode has no SY2TG77 body length mapping";
inline constexpr const char* kZeroLengthModeReason =
    "zero-length mode in SY2TG77 table; debug output is intentionally blocked";

struct VoiceBankHeader {
    bool supported = false;
    std::optional<std::string> headerType;  // "SY1 SYNALL" or "SY1 ALL"
    std::uint64_t dataStartOffset = kVoiceDataStartOffset;
    std::optional<std::string> reason;  // only when unsupported
};

struct VoiceSlot {
    int slotIndex = 0;
    std::uint64_t absoluteOffset = 0;
    std::optional<std::uint8_t> mode;  // absent when the slot starts at or past the end of the file
    std::optional<std::string> modeLabel;
    bool modeValid = false;
    std::uint64_t expectedAdvance = 0;
    bool enoughBytesRemaining = false;
};

struct SlotAdmission {
    std::vector<std::string> reasons;  // empty when the slot may be converted
    std::optional<int> bodyLength;     // absent when the mode has no table row
    [[nodiscard]] bool admitted() const { return reasons.empty(); }
};

VoiceBankHeader detectVoiceBankHeader(ByteView bytes);

// Always exactly 64 slots in slot order, whether or not they fit the file.
std::vector<VoiceSlot> readVoiceSlots(ByteView bytes, std::uint64_t dataStartOffset = kVoiceDataStartOffset);

// 720 for slots 0..46, 976 for slot 47, 1376 for slots 48..63.
std::uint64_t voiceSlotSize(int slotIndex);

// TG77-safe body length of a voice mode (0 for the unconvertible modes 0 and 2);
// absent for mode values without a table row (11..255).
std::optional<int> voiceBodyLength(std::uint8_t mode);

// The table's label of a mode, absent above 10.
std::optional<std::string> voiceModeLabel(std::uint8_t mode);

// The two 7-bit byte-count bytes of a mode's body length, packed high byte first.
std::optional<std::uint16_t> voiceModeCountWord(std::uint8_t mode);

SlotAdmission slotAdmissionReasons(const VoiceSlot& slot);

Json toJson(const VoiceBankHeader& value);
Json toJson(const VoiceSlot& value);

}  // namespace halvorn
