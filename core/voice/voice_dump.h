#pragma once
// Voice dumps as the instruments send them over MIDI: a run of Yamaha bulk
// frames (F0 43 0n 7A, two count bytes, "LM  8101VC", 14 reserved bytes, memory
// type, memory number, the voice data, checksum, F7). Each frame gets one
// verdict; a voice frame also tells its memory slot, element mode and name.
// The same scanner serves the file scan (fed in chunks, nothing held) and the
// export (fed the whole file), so both give every frame the same verdict.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"

namespace halvorn {

enum class DumpFrameVerdict {
    valid,
    badChecksum,
    badCount,
    dataByteHigh,   // a byte of 80 or above between F0 and F7
    truncated,      // no F7 before the next F0 or the end of the file
    notVoiceFrame,  // another maker's SysEx, or a Yamaha frame that carries no voice
};

// "valid", "bad-checksum", "bad-count", "data-byte-high", "truncated", "not-voice-frame".
std::string_view verdictCode(DumpFrameVerdict verdict);
// "valid", "bad checksum", "bad count", "data byte >= 0x80", "truncated", "not a voice frame".
std::string_view verdictText(DumpFrameVerdict verdict);
// The verdict of a code; "truncated" for a text that is none.
DumpFrameVerdict verdictFromCode(std::string_view code);

// Frame offsets (from the F0) the voice facts are read at.
inline constexpr std::size_t kDumpMemoryTypeOffset = 30;
inline constexpr std::size_t kDumpMemoryNumberOffset = 31;
inline constexpr std::size_t kDumpElementModeOffset = 32;
inline constexpr std::size_t kDumpNameOffset = 33;
inline constexpr std::size_t kDumpNameLength = 10;
inline constexpr std::size_t kDumpVoiceHeadLength = kDumpNameOffset + kDumpNameLength;

// What a voice frame says about itself, read where the instrument puts it.
struct DumpVoice {
    std::uint8_t memoryType = 0;
    std::uint8_t slot = 0;  // the memory number, 0 for the first voice
    std::uint8_t mode = 0;  // element mode, as in the voice mode table
    std::string name;       // printable ASCII, "?" for any other byte, trailing blanks cut
};

struct DumpFrame {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // F0 to F7 inclusive; for a truncated frame, the bytes it has
    DumpFrameVerdict verdict = DumpFrameVerdict::truncated;
    // A whole Yamaha bulk frame whose byte count and checksum hold, voice or not.
    bool yamahaBulkFrame = false;
    // Voice frames long enough to hold their name, whatever their verdict.
    std::optional<DumpVoice> voice;
};

// Frames from bytes fed in order, in pieces of any size. Bytes outside frames
// are counted and passed over.
class DumpFrameScanner {
public:
    void update(ByteView chunk);
    // Ends a frame still open as truncated; call once after the last piece.
    void finish();

    [[nodiscard]] const std::vector<DumpFrame>& frames() const { return frames_; }
    std::vector<DumpFrame> takeFrames() { return std::move(frames_); }
    [[nodiscard]] std::uint64_t strayBytes() const { return stray_; }

private:
    void closeFrame(bool terminated);

    std::vector<DumpFrame> frames_;
    std::uint64_t position_ = 0;
    std::uint64_t stray_ = 0;
    bool open_ = false;
    std::uint64_t start_ = 0;
    std::uint64_t length_ = 0;
    std::uint8_t head_[kDumpVoiceHeadLength] = {};
    bool high_ = false;
    std::uint32_t sum_ = 0;  // low 7 bits of every byte from frame offset 6 on
};

// Every frame of a whole file.
std::vector<DumpFrame> splitVoiceDump(ByteView bytes);

// What the scan keeps of a dump file: counts, and the voices the export will
// write (the valid voice frames), in file order.
struct DumpVoiceEntry {
    std::uint64_t offset = 0;
    int slot = 0;
    std::string name;
    std::uint8_t mode = 0;
};

struct VoiceDumpSummary {
    std::int64_t frameCount = 0;
    std::int64_t validVoiceFrames = 0;
    std::int64_t yamahaBulkFrames = 0;
    std::vector<DumpVoiceEntry> voices;
};

VoiceDumpSummary summarizeVoiceDump(const std::vector<DumpFrame>& frames);

// "12 frame(s): 10 valid, 1 bad checksum, 1 truncated"; "no SysEx frame" for none.
std::string describeVerdicts(const std::vector<DumpFrame>& frames);

// Slots as the frame holds them: 0 is the first voice of a bank.
Json toJson(const DumpVoiceEntry& value);
Json toJson(const VoiceDumpSummary& value);
// Offset, length, verdict and, for a voice frame, slot, name, mode and its label.
Json toJson(const DumpFrame& value);

}  // namespace halvorn
