/*
 * Builds a SysEx frame from a native voice slot, and takes SysEx data apart again to judge what it
 * holds. buildVoiceFrame asks slotAdmissionReasons first, fills the body, wraps it in header,
 * checksum and closing byte, and returns the bytes only if its own checks pass. splitVoiceBank
 * cuts a buffer at F0 and F7 and tests each piece; validateVoiceFrame combines direct checks with
 * a pass through that splitter. The functions share no state, and refusals come back as blocker
 * texts or false flags.
 */
#include "core/voice/voice_frame.h"

#include <algorithm>
#include <string_view>

#include "core/analysis/yamaha_checksum.h"

namespace halvorn {
namespace {

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kYamahaId = 0x43;
constexpr std::uint8_t kBulkFormat = 0x7A;
constexpr std::size_t kFrameOverhead = 8;  // F0 43 dev 7A hi lo ... checksum F7
constexpr std::size_t kBodyStart = 6;

bool contains(ByteView bytes, std::string_view text) {
    const auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end(),
                                [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    return it != bytes.end();
}

// Both spellings need their own search, because the text with two spaces does not contain the one
// with a single space. The marker may sit anywhere in the frame here, while buildVoiceFrame
// expects it right at the body start.
bool hasVoiceMarker(ByteView bytes) {
    return contains(bytes, kVoiceFrameMarker) || contains(bytes, kVoiceFrameMarkerSingleSpace);
}

// Joins two 7-bit bytes, high one first: 06 38 gives 6 * 128 + 56 = 824. It reads up to frame[5]
// without a length test, so callers must check the size first.
std::size_t declaredByteCount(ByteView frame) {
    return static_cast<std::size_t>(frame[4] & 0x7F) * 128 + (frame[5] & 0x7F);
}

// The size test comes first because it keeps the later reads in range and the subtraction from
// wrapping. A frame of 832 bytes must declare 832 - 8 = 824.
bool byteCountMatchesLength(ByteView frame) {
    return frame.size() >= kFrameOverhead && frame[3] == kBulkFormat &&
           declaredByteCount(frame) == frame.size() - kFrameOverhead;
}

// The checksum covers the body only: from after the six header bytes up to
// and including the checksum byte before the closing F7.
bool bodyChecksumValid(ByteView frame) {
    return frame.size() >= kFrameOverhead &&
           hasValidYamahaChecksum(frame.subspan(kBodyStart, frame.size() - kBodyStart - 1));
}

// frame[0] is not tested, since splitVoiceBank passes only pieces that begin with F0.
bool acceptedBySplitter(ByteView frame) {
    return frame.size() >= kFrameOverhead && frame[1] == kYamahaId && frame.back() == kSysexEnd &&
           hasVoiceMarker(frame) && byteCountMatchesLength(frame) && bodyChecksumValid(frame);
}

}  // namespace

Bytes fillVoiceBody(ByteView fileBytes, const VoiceSlot& slot, int bodyLength) {
    if (bodyLength <= 0) return {};
    Bytes body(static_cast<std::size_t>(bodyLength), 0);
    const std::string_view marker = kVoiceFrameMarker;
    for (std::size_t i = 0; i < marker.size() && i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(marker[i]);

    // Admission guarantees the slot fits; clamp anyway so a slot record that does
    // not belong to these bytes can never read outside them.
    ByteView native;
    if (slot.absoluteOffset < fileBytes.size()) {
        const std::uint64_t available = fileBytes.size() - slot.absoluteOffset;
        native = fileBytes.subspan(static_cast<std::size_t>(slot.absoluteOffset),
                                   static_cast<std::size_t>(std::min(available, slot.expectedAdvance)));
    }
    if (!native.empty()) {
        // Native bytes start at body[10], after the ten marker bytes. With a body of 824 and a
        // slot of 720, body[729] holds native[719] and body[730] starts again at native[0].
        // Clearing the top bit keeps F0 and F7 out of the body, where an F7 would end the frame
        // early for the splitter.
        for (std::size_t offset = marker.size(); offset < body.size(); ++offset) {
            body[offset] = native[(offset - marker.size()) % native.size()] & 0x7F;
        }
    }
    // These three replace native bytes already copied there, so they must be written after the
    // loop. Index 27 needs a body of at least 28 bytes. A body of 824 stores 814 & 0x7F = 46 in
    // the last one.
    if (body.size() > 27) {
        body[25] = static_cast<std::uint8_t>(slot.slotIndex & 0x7F);
        body[26] = static_cast<std::uint8_t>(slot.mode.value_or(0) & 0x7F);
        body[27] = static_cast<std::uint8_t>((bodyLength - 10) & 0x7F);
    }
    return body;
}

VoiceFrameResult buildVoiceFrame(ByteView fileBytes, const VoiceSlot& slot) {
    VoiceFrameResult result;
    // Copied before the admission test, so that a blocked result still tells which slot and mode
    // it is about.
    result.slotIndex = slot.slotIndex;
    result.mode = slot.mode;
    result.modeLabel = slot.modeLabel;

    const SlotAdmission admission = slotAdmissionReasons(slot);
    result.bodyLength = admission.bodyLength;
    if (!admission.admitted()) {
        result.status = kFrameBlockedStatus;
        result.blockers = admission.reasons;
        return result;
    }

    // The dereference relies on admission: a missing body length adds a reason, and so does a
    // length of zero.
    const int bodyLength = *admission.bodyLength;
    const Bytes body = fillVoiceBody(fileBytes, slot, bodyLength);
    Bytes frame;
    frame.reserve(body.size() + kFrameOverhead);
    frame.insert(frame.end(), {kSysexStart, kYamahaId, 0x00, kBulkFormat});
    frame.push_back(static_cast<std::uint8_t>(bodyLength / 128));
    frame.push_back(static_cast<std::uint8_t>(bodyLength & 0x7F));
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(yamahaChecksum(body));
    frame.push_back(kSysexEnd);

    // The checks read the finished frame through a view of its storage, so they have to come
    // before frame is moved into the result.
    const ByteView view(frame);
    const std::string_view marker = kVoiceFrameMarker;
    result.validYamahaFrame = view[0] == kSysexStart && view[1] == kYamahaId && view.back() == kSysexEnd;
    result.markerPresent = view.size() >= kBodyStart + marker.size() &&
                           std::equal(marker.begin(), marker.end(), view.begin() + kBodyStart,
                                      [](char c, std::uint8_t b) { return b == static_cast<std::uint8_t>(c); });
    result.byteCountMatchesHeader = declaredByteCount(view) == static_cast<std::size_t>(bodyLength);
    result.checksumValid = hasValidYamahaChecksum(view.subspan(kBodyStart, view.size() - kBodyStart - 1));

    if (!result.validYamahaFrame) result.blockers.emplace_back("frame is not F0 43 ... F7");
    if (!result.markerPresent) result.blockers.emplace_back("LM 8101VC marker missing");
    if (!result.byteCountMatchesHeader) result.blockers.emplace_back("byte count does not match body length");
    if (!result.checksumValid) result.blockers.emplace_back("checksum validation failed");

    if (result.blockers.empty()) {
        result.status = kFrameBuiltStatus;
        result.bytes = std::move(frame);
    } else {
        result.status = kFrameBlockedStatus;
    }
    return result;
}

VoiceFrameValidation validateVoiceFrame(ByteView frame) {
    VoiceFrameValidation v;
    v.validYamahaFrame =
        frame.size() >= kFrameOverhead && frame[0] == kSysexStart && frame[1] == kYamahaId && frame.back() == kSysexEnd;
    v.markerValid = hasVoiceMarker(frame);
    v.byteCountValid = byteCountMatchesLength(frame);
    v.checksumValid = bodyChecksumValid(frame);
    // An F7 inside the body makes the splitter stop early, giving a piece shorter than the input.
    // The count is tested before frames[0] is touched, as the list may be empty.
    const BankSplit split = splitVoiceBank(frame);
    v.parserRoundtripValid = split.frameCount == 1 && split.frames[0].offset == 0 &&
                             split.frames[0].length == frame.size() && split.frames[0].accepted;

    if (!v.validYamahaFrame) v.blockers.emplace_back("not a valid Yamaha F0 43 ... F7 frame");
    if (!v.markerValid) v.blockers.emplace_back("LM 8101VC marker missing");
    if (!v.byteCountValid) v.blockers.emplace_back("Yamaha byte count does not match frame body length");
    if (!v.checksumValid) v.blockers.emplace_back("Yamaha checksum invalid");
    if (!v.parserRoundtripValid) v.blockers.emplace_back("roundtrip parser did not accept exactly one frame");
    v.accepted = v.blockers.empty();
    return v;
}

BankSplit splitVoiceBank(ByteView bytes) {
    BankSplit split;
    std::size_t position = 0;
    while (position < bytes.size()) {
        if (bytes[position] != kSysexStart) {
            ++position;
            continue;
        }
        // The search starts one past F0 and takes the first F7, ignoring any further F0 in
        // between. An F0 with no F7 after it ends the scan and is not counted.
        const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(position) + 1, bytes.end(), kSysexEnd);
        if (end == bytes.end()) break;
        const std::size_t length = static_cast<std::size_t>(end - bytes.begin()) - position + 1;
        SplitFrame frame{position, length, acceptedBySplitter(bytes.subspan(position, length))};
        // Rejected pieces are kept too, so frameCount matches the list while parserValidCount can
        // be lower.
        split.frames.push_back(frame);
        ++split.frameCount;
        if (frame.accepted) ++split.parserValidCount;
        position += length;
    }
    return split;
}

Json toJson(const VoiceFrameValidation& value) {
    Json j;
    j["validYamahaFrame"] = value.validYamahaFrame;
    j["markerValid"] = value.markerValid;
    j["byteCountValid"] = value.byteCountValid;
    j["checksumValid"] = value.checksumValid;
    j["parserRoundtripValid"] = value.parserRoundtripValid;
    j["accepted"] = value.accepted;
    j["blockers"] = value.blockers;
    return j;
}

Json toJson(const SplitFrame& value) {
    Json j;
    j["offset"] = value.offset;
    j["length"] = value.length;
    j["accepted"] = value.accepted;
    return j;
}

Json toJson(const BankSplit& value) {
    Json j;
    j["frameCount"] = value.frameCount;
    j["parserValidCount"] = value.parserValidCount;
    // Created as an array before the loop, so a bank without frames still gets an empty list.
    Json frames = Json::array();
    for (const auto& frame : value.frames) frames.push_back(toJson(frame));
    j["frames"] = frames;
    return j;
}

}  // namespace halvorn
