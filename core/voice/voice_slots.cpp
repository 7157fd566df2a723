/*
 * Recognises a supported bank by the text at its start, locates its voice slots and decides which
 * can be converted. readVoiceSlots walks the slots by fixed sizes and records position, mode byte
 * and fit without rejecting anything; slotAdmissionReasons then turns such a record into a list of
 * refusals. The mode table serves both steps, giving labels and body lengths by mode number.
 */
#include "core/voice/voice_slots.h"

#include <array>
#include <string_view>

namespace halvorn {
namespace {

struct VoiceModeRow {
    std::string_view label;
    std::uint16_t countWord;  // high byte: count bits 13..7, low byte: count bits 6..0
};

// The index is the mode byte, so the row order must stay. A zero count word gives body length 0,
// which slotAdmissionReasons refuses.
constexpr std::array<VoiceModeRow, 11> kVoiceModes{{
    {"1AFM mono", 0x0000},
    {"2AFM mono", 0x0638},
    {"4AFM mono", 0x0000},
    {"1AFM poly", 0x034A},
    {"2AFM poly", 0x0638},
    {"1AWM poly", 0x0155},
    {"2AWM poly", 0x024E},
    {"4AWM poly", 0x0440},
    {"1AFM + 1AWM", 0x0443},
    {"2AFM + 2AWM", 0x082A},
    {"Drum Set", 0x0444},
}};

bool startsWith(ByteView bytes, std::string_view marker) {
    if (bytes.size() < marker.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(marker[i])) return false;
    }
    return true;
}

}  // namespace

VoiceBankHeader detectVoiceBankHeader(ByteView bytes) {
    VoiceBankHeader header;
    for (std::string_view marker : {std::string_view("SY1 SYNALL"), std::string_view("SY1 ALL")}) {
        if (startsWith(bytes, marker)) {
            header.supported = true;
            header.headerType = std::string(marker);
            return header;
        }
    }
    header.reason = kUnsupportedVoiceHeaderReason;
    return header;
}

// The sizes add up to 47 * 720 + 976 + 16 * 1376 = 56832, which from offset 8192 ends at 65024,
// the value of kVoiceAreaEnd. A changed size needs that constant changed too.
std::uint64_t voiceSlotSize(int slotIndex) {
    if (slotIndex < 47) return 720;
    if (slotIndex == 47) return 976;
    return 1376;
}

std::optional<std::uint16_t> voiceModeCountWord(std::uint8_t mode) {
    if (mode >= kVoiceModes.size()) return std::nullopt;
    return kVoiceModes[mode].countWord;
}

std::optional<int> voiceBodyLength(std::uint8_t mode) {
    const auto word = voiceModeCountWord(mode);
    if (!word) return std::nullopt;
    // Mode 3 has 0x034A, which gives 3 * 128 + 74 = 458.
    return ((*word >> 8) & 0x7F) * 128 + (*word & 0x7F);
}

std::optional<std::string> voiceModeLabel(std::uint8_t mode) {
    if (mode >= kVoiceModes.size()) return std::nullopt;
    return std::string(kVoiceModes[mode].label);
}

std::vector<VoiceSlot> readVoiceSlots(ByteView bytes, std::uint64_t dataStartOffset) {
    std::vector<VoiceSlot> slots;
    slots.reserve(kVoiceSlotCount);
    const std::uint64_t length = bytes.size();
    std::uint64_t offset = dataStartOffset;
    for (int i = 0; i < kVoiceSlotCount; ++i) {
        VoiceSlot slot;
        slot.slotIndex = i;
        slot.absoluteOffset = offset;
        slot.expectedAdvance = voiceSlotSize(i);
        // Testing offset first keeps the unsigned subtraction from wrapping once a slot starts
        // past the end.
        slot.enoughBytesRemaining = offset <= length && length - offset >= slot.expectedAdvance;
        // A cut-off slot still gets its mode: with the default start and 8200 bytes, slot 0 has a
        // mode but does not fit, and slot 1, at 8912, has neither.
        if (offset < length) {
            slot.mode = bytes[offset];
            // 10 is the last index of kVoiceModes, so this limit must follow the table's size.
            slot.modeValid = *slot.mode <= 10;
            slot.modeLabel = voiceModeLabel(*slot.mode);
        }
        slots.push_back(slot);
        offset += slot.expectedAdvance;
    }
    return slots;
}

// Collects all reasons instead of stopping at the first. Mode 200 in a slot that fits gives two,
// invalid mode and no body length; mode 2 there gives only the zero-length one.
SlotAdmission slotAdmissionReasons(const VoiceSlot& slot) {
    SlotAdmission admission;
    if (!slot.mode || !slot.modeValid) admission.reasons.emplace_back(kInvalidModeReason);
    if (!slot.enoughBytesRemaining) admission.reasons.emplace_back(kSlotBeyondFileReason);
    if (slot.mode) admission.bodyLength = voiceBodyLength(*slot.mode);
    if (!admission.bodyLength) {
        admission.reasons.emplace_back(kNoBodyLengthReason);
    } else if (*admission.bodyLength == 0) {
        admission.reasons.emplace_back(kZeroLengthModeReason);
    }
    return admission;
}

Json toJson(const VoiceBankHeader& value) {
    Json j;
    j["supported"] = value.supported;
    if (value.headerType) j["headerType"] = *value.headerType;
    j["dataStartOffset"] = value.dataStartOffset;
    if (value.reason) j["reason"] = *value.reason;
    return j;
}

Json toJson(const VoiceSlot& value) {
    Json j;
    j["slotIndex"] = value.slotIndex;
    j["absoluteOffset"] = value.absoluteOffset;
    if (value.mode) j["mode"] = *value.mode;
    if (value.modeLabel) j["modeLabel"] = *value.modeLabel;
    j["modeValid"] = value.modeValid;
    j["expectedAdvance"] = value.expectedAdvance;
    j["enoughBytesRemaining"] = value.enoughBytesRemaining;
    return j;
}

}  // namespace halvorn
