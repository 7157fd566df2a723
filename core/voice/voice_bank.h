#pragma once
// One SY1 voice bank turned into a TG77-safe voice bank: the analysis of its 64
// slots, the export verdict, and the manifest, debug record, debug text and
// session log lines that describe it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/voice/voice_frame.h"

namespace halvorn {

inline constexpr const char* kVoiceBankBlockType = "sy2tg77-safe-voice-bank";
inline constexpr const char* kVoiceExportConfidence = "medium";

// Keys with counts, kept in the order the histogram defines.
using CountHistogram = std::vector<std::pair<std::string, std::int64_t>>;

struct VoiceBankFrame {
    int slotIndex = 0;
    std::uint8_t mode = 0;
    Bytes bytes;
    std::size_t frameLength = 0;
    VoiceFrameValidation validation;
};

struct SkippedVoiceSlot {
    int slotIndex = 0;
    std::uint64_t nativeOffset = 0;
    std::optional<std::uint8_t> mode;
    std::optional<std::string> modeLabel;
    std::string reason;
};

struct VoiceBankAnalysis {
    std::string sourceFile;
    std::string sourceFileBasename;
    std::optional<std::string> headerType;
    std::string status;  // "unsupported", "exportable-debug-safe", "partial-debug-safe", "blocked"
    std::vector<VoiceBankFrame> frames;
    std::vector<SkippedVoiceSlot> skippedSlots;
    std::vector<std::string> blockers;
    Bytes bankBytes;
    CountHistogram modeHistogram;         // first appearance
    CountHistogram skippedModeHistogram;  // numeric, "missing" last
    CountHistogram frameSizeHistogram;    // numeric
    std::int64_t checksumValidCount = 0;
    std::int64_t parserValidCount = 0;
    std::string sha256;
};

// Constant: no route wraps native 160-byte voice records directly as SysEx.
struct VoiceExportGuard {
    bool unsafeNative160DirectExportReachable = false;
    std::vector<std::string> guardedBy;
    std::string result;
};

struct VoiceBankManifest {
    std::string sourceFileBasename;
    std::optional<std::string> headerType;
    std::int64_t frameCount = 0;
    std::int64_t skippedSlots = 0;
    std::vector<std::string> skippedModes;
    CountHistogram skippedModeHistogram;
    CountHistogram modeHistogram;
    CountHistogram frameSizeHistogram;
    std::int64_t checksumValidCount = 0;
    std::int64_t parserValidCount = 0;
    std::string sha256;
    std::string exporter = kVoiceRouteName;
    std::optional<std::string> warning;
    std::string outputFileName;
    std::vector<SkippedVoiceSlot> skippedSlotDetails;
};

struct VoiceDebugRecord {
    std::string exporter = kVoiceRouteName;
    std::string status;
    std::string message;
    std::string sourceFile;
    std::string sourceFileBasename;
    std::optional<std::string> headerType;
    std::string outputFileName;
    std::string manifestFileName;
    std::int64_t frameCount = 0;
    std::vector<SkippedVoiceSlot> skippedSlots;
    std::vector<std::string> skippedModes;
    CountHistogram modeHistogram;
    CountHistogram frameSizeHistogram;
    std::int64_t checksumValidCount = 0;
    std::int64_t parserValidCount = 0;
    std::string sha256;
    std::vector<std::string> blockers;
    std::vector<std::string> warnings;
    VoiceExportGuard guard;
};

struct VoiceBankExport {
    std::string status;  // "success", "partial", "blocked", "unsupported"
    std::string sourceFile;
    std::string sourceFileBasename;
    std::optional<std::string> headerType;
    std::string sysexFileName;
    std::string manifestFileName;
    std::optional<Bytes> sysexBytes;  // only for "success" and "partial"
    VoiceBankManifest manifest;
    VoiceDebugRecord debugJson;
    std::string debugText;
    std::vector<std::string> warnings;
    std::string message;
    std::string confidence = kVoiceExportConfidence;
    std::int64_t framesWritten = 0;
    std::int64_t slotsSkipped = 0;
    std::vector<std::string> skippedModes;
    std::int64_t checksumValidCount = 0;
    std::int64_t parserValidCount = 0;
};

VoiceBankAnalysis analyzeVoiceBank(const std::string& fileName, ByteView bytes);
VoiceBankExport exportVoiceBank(const std::string& fileName, ByteView bytes);

std::string voiceExportMessage(const std::string& status);
// The status warning, absent for "success".
std::optional<std::string> voiceExportWarning(const std::string& status);

VoiceExportGuard voiceExportGuard();

// Lines joined with a line feed, none after the last.
std::string formatVoiceDebugText(const VoiceDebugRecord& record);

std::vector<std::string> voiceExportLogLines(const VoiceBankExport& exported,
                                             const std::optional<std::string>& outputPath,
                                             const std::optional<std::string>& manifestPath);

Json toJson(const CountHistogram& value);
Json toJson(const SkippedVoiceSlot& value);
Json toJson(const VoiceExportGuard& value);
Json toJson(const VoiceBankManifest& value);
Json toJson(const VoiceDebugRecord& value);
// Frames summarised as slot, mode, length and validation; their bytes are left out.
Json toJson(const VoiceBankAnalysis& value);

}  // namespace halvorn
