/*
 * Cuts a byte stream into SysEx frames, judges them and turns the results into counts, text and
 * JSON. update() is a small state machine that keeps just the first 43 bytes of the current frame,
 * its length, a running sum and a high-byte flag; closeFrame() turns those into one DumpFrame.
 * finish() must follow the last piece, or a frame still open would be missing from the result. The
 * summary, text and JSON functions work from these records, not from the raw bytes.
 */
#include "core/voice/voice_dump.h"

#include <array>
#include <cstring>

#include "core/voice/voice_slots.h"

namespace halvorn {
namespace {

constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
constexpr std::uint8_t kYamaha = 0x43;
constexpr std::uint8_t kBulkFormat = 0x7A;
constexpr std::size_t kBodyStart = 6;
constexpr std::size_t kOverhead = 8;  // F0 43 0n ff hi lo ... checksum F7

constexpr std::string_view kMarker = "LM  8101VC";
constexpr std::string_view kMarkerSingleSpace = "LM 8101VC";

// The length test keeps out bytes an earlier frame left in head_, which is not cleared between
// frames. It also asks for room for the checksum and F7: the ten-character marker needs 6 + 10 + 2
// = 18 bytes.
bool markerAt(const std::uint8_t* head, std::uint64_t length, std::string_view marker) {
    return length >= kBodyStart + marker.size() + 2 &&
           std::memcmp(head + kBodyStart, marker.data(), marker.size()) == 0;
}

// Trimming stops at the first character that is not a blank, so a "?" put in for an unprintable
// byte protects the blanks before it. A name of ten blanks comes out empty.
std::string nameOf(const std::uint8_t* bytes) {
    std::string name;
    for (std::size_t i = 0; i < kDumpNameLength; ++i) {
        const std::uint8_t b = bytes[i];
        name.push_back(b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?');
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

std::string_view verdictCode(DumpFrameVerdict verdict) {
    switch (verdict) {
        case DumpFrameVerdict::valid:
            return "valid";
        case DumpFrameVerdict::badChecksum:
            return "bad-checksum";
        case DumpFrameVerdict::badCount:
            return "bad-count";
        case DumpFrameVerdict::dataByteHigh:
            return "data-byte-high";
        case DumpFrameVerdict::truncated:
            return "truncated";
        case DumpFrameVerdict::notVoiceFrame:
            return "not-voice-frame";
    }
    // Reached only by a value outside the enum, as the switch covers each enumerator.
    return "truncated";
}

std::string_view verdictText(DumpFrameVerdict verdict) {
    switch (verdict) {
        case DumpFrameVerdict::valid:
            return "valid";
        case DumpFrameVerdict::badChecksum:
            return "bad checksum";
        case DumpFrameVerdict::badCount:
            return "bad count";
        case DumpFrameVerdict::dataByteHigh:
            return "data byte >= 0x80";
        case DumpFrameVerdict::truncated:
            return "truncated";
        case DumpFrameVerdict::notVoiceFrame:
            return "not a voice frame";
    }
    return "truncated";
}

// truncated is left out of the list because the fallback returns it anyway. A verdict added to the
// enum must be added here too, or its code reads back as truncated.
DumpFrameVerdict verdictFromCode(std::string_view code) {
    for (const auto verdict : {DumpFrameVerdict::valid, DumpFrameVerdict::badChecksum, DumpFrameVerdict::badCount,
                               DumpFrameVerdict::dataByteHigh, DumpFrameVerdict::notVoiceFrame}) {
        if (verdictCode(verdict) == code) return verdict;
    }
    return DumpFrameVerdict::truncated;
}

// All state lives in members, so a frame may straddle two or more pieces.
void DumpFrameScanner::update(ByteView chunk) {
    for (const std::uint8_t b : chunk) {
        if (b == kStart) {
            // A new F0 ends a frame that never saw its F7: a capture cut short.
            if (open_) closeFrame(false);
            // The old frame had to be closed first, since closeFrame() reads the fields reset
            // here. The F0 then falls through and is stored as byte 0 of the new frame.
            open_ = true;
            start_ = position_;
            length_ = 0;
            high_ = false;
            sum_ = 0;
        } else if (!open_) {
            // Stray bytes still advance position_, so later frame offsets stay true to the whole
            // input. An F7 with no open frame lands here too.
            ++stray_;
            ++position_;
            continue;
        }
        if (length_ < kDumpVoiceHeadLength) head_[length_] = b;
        // The checksum byte is summed as well, so a good frame ends on a multiple of 128: data
        // summing to 300 needs checksum 84, giving 384. Wrapping at 32 bits does no harm, 2^32
        // being a multiple of 128.
        if (length_ >= kBodyStart && b != kEnd) sum_ += b & 0x7F;
        if (length_ > 0 && b >= 0x80 && b != kEnd) high_ = true;
        ++length_;
        ++position_;
        if (b == kEnd) closeFrame(true);
    }
}

void DumpFrameScanner::finish() {
    if (open_) closeFrame(false);
}

void DumpFrameScanner::closeFrame(bool terminated) {
    open_ = false;
    DumpFrame frame;
    frame.offset = start_;
    frame.length = length_;
    const std::uint64_t len = length_;
    // The device byte is not checked: the gate takes a dump from any device number.
    const bool yamahaBulk = len >= kOverhead && head_[1] == kYamaha;
    const bool voiceHeader = yamahaBulk && head_[3] == kBulkFormat &&
                             (markerAt(head_, len, kMarker) || markerAt(head_, len, kMarkerSingleSpace));
    // Two 7-bit halves, high first: 01 0A gives 1 * 128 + 10 = 138, so the whole frame must be 146
    // bytes.
    const std::uint64_t declared =
        yamahaBulk ? static_cast<std::uint64_t>(head_[4] & 0x7F) * 128 + (head_[5] & 0x7F) : 0;
    // Testing yamahaBulk first keeps the unsigned subtraction from wrapping on frames shorter than
    // 8 bytes.
    const bool countHolds = yamahaBulk && declared == len - kOverhead;
    const bool checksumHolds = sum_ % 128 == 0;

    // The first failing test names the verdict, so a voice frame with both a high byte and a wrong
    // count is reported as dataByteHigh.
    if (!terminated) {
        frame.verdict = DumpFrameVerdict::truncated;
    } else if (!voiceHeader) {
        frame.verdict = DumpFrameVerdict::notVoiceFrame;
    } else if (high_) {
        frame.verdict = DumpFrameVerdict::dataByteHigh;
    } else if (!countHolds) {
        frame.verdict = DumpFrameVerdict::badCount;
    } else if (!checksumHolds) {
        frame.verdict = DumpFrameVerdict::badChecksum;
    } else {
        frame.verdict = DumpFrameVerdict::valid;
    }
    frame.yamahaBulkFrame = terminated && yamahaBulk && !high_ && countHolds && checksumHolds;
    // The length test again bars stale bytes in head_; damaged frames pass it too, so they can
    // still be named.
    if (voiceHeader && len >= kDumpVoiceHeadLength) {
        DumpVoice voice;
        voice.memoryType = head_[kDumpMemoryTypeOffset];
        voice.slot = head_[kDumpMemoryNumberOffset];
        voice.mode = head_[kDumpElementModeOffset];
        voice.name = nameOf(head_ + kDumpNameOffset);
        frame.voice = std::move(voice);
    }
    frames_.push_back(std::move(frame));
}

std::vector<DumpFrame> splitVoiceDump(ByteView bytes) {
    DumpFrameScanner scanner;
    scanner.update(bytes);
    scanner.finish();
    return scanner.takeFrames();
}

VoiceDumpSummary summarizeVoiceDump(const std::vector<DumpFrame>& frames) {
    VoiceDumpSummary summary;
    summary.frameCount = static_cast<std::int64_t>(frames.size());
    for (const DumpFrame& frame : frames) {
        if (frame.yamahaBulkFrame) ++summary.yamahaBulkFrames;
        if (frame.verdict != DumpFrameVerdict::valid) continue;
        ++summary.validVoiceFrames;
        // A valid frame shorter than 43 bytes has no voice facts, so validVoiceFrames can exceed
        // the number of voices.
        if (frame.voice)
            summary.voices.push_back({frame.offset, frame.voice->slot, frame.voice->name, frame.voice->mode});
    }
    return summary;
}

std::string describeVerdicts(const std::vector<DumpFrame>& frames) {
    if (frames.empty()) return "no SysEx frame";
    // Fixes the order of the text. A verdict missing here would count in the total but not be
    // listed.
    constexpr std::array kOrder = {DumpFrameVerdict::valid,     DumpFrameVerdict::badChecksum,
                                   DumpFrameVerdict::badCount,  DumpFrameVerdict::dataByteHigh,
                                   DumpFrameVerdict::truncated, DumpFrameVerdict::notVoiceFrame};
    std::string text = std::to_string(frames.size()) + " frame(s): ";
    bool first = true;
    for (const DumpFrameVerdict verdict : kOrder) {
        std::size_t count = 0;
        for (const DumpFrame& frame : frames) count += frame.verdict == verdict ? 1 : 0;
        if (count == 0) continue;
        if (!first) text += ", ";
        first = false;
        text += std::to_string(count) + " " + std::string(verdictText(verdict));
    }
    return text;
}

namespace {

void addMode(Json& j, std::uint8_t mode) {
    j["mode"] = mode;
    // For a mode without a label the key is left out, not written as null.
    if (const auto label = voiceModeLabel(mode)) j["modeLabel"] = *label;
}

}  // namespace

Json toJson(const DumpVoiceEntry& value) {
    Json j;
    j["offset"] = value.offset;
    j["slot"] = value.slot;
    j["name"] = value.name;
    addMode(j, value.mode);
    return j;
}

Json toJson(const VoiceDumpSummary& value) {
    Json j;
    j["frameCount"] = value.frameCount;
    j["validVoiceFrames"] = value.validVoiceFrames;
    j["yamahaBulkFrames"] = value.yamahaBulkFrames;
    Json voices = Json::array();
    for (const auto& voice : value.voices) voices.push_back(toJson(voice));
    j["voices"] = std::move(voices);
    return j;
}

Json toJson(const DumpFrame& value) {
    Json j;
    j["offset"] = value.offset;
    j["length"] = value.length;
    j["accepted"] = value.verdict == DumpFrameVerdict::valid;
    j["verdict"] = verdictCode(value.verdict);
    if (value.voice) {
        j["memoryType"] = value.voice->memoryType;
        j["slot"] = value.voice->slot;
        j["name"] = value.voice->name;
        addMode(j, value.voice->mode);
    }
    return j;
}

}  // namespace halvorn
