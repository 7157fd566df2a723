/*
 * Rebuilds a native voice bank slot by slot into SysEx frames, strings the accepted ones together
 * and keeps a reason for every slot left out. exportVoiceBank drives it: analyzeVoiceBank gathers
 * frames, counts and hash, exportStatusOf turns them into a stricter verdict, and that verdict
 * decides whether the bytes are handed out. Manifest, debug record and text are then filled from
 * the same analysis, so their figures agree. Two status vocabularies exist side by side, one for
 * the analysis and one for the export. Results are returned as values; nothing here writes to
 * disk.
 */
#include "core/voice/voice_bank.h"

#include <algorithm>
#include <map>

#include "core/common/sha256.h"
#include "core/package/package_naming.h"
#include "core/voice/voice_bank_naming.h"
#include "core/voice/voice_slots.h"

namespace halvorn {
namespace {

// The export verdicts. The analysis shares the "unsupported" and "blocked" texts but has its own
// words for a full and a partial bank, so the two fields can't be compared directly.
constexpr const char* kSuccess = "success";
constexpr const char* kPartial = "partial";
constexpr const char* kBlocked = "blocked";
constexpr const char* kUnsupported = "unsupported";

// Reasons that put the whole file in doubt: one such slot blocks the bank.
constexpr const char* kFileDoubtReasons[] = {kInvalidModeReason, kSlotBeyondFileReason, kNoBodyLengthReason};

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// A linear search over a vector keeps keys in the order they first turn up, which a map would
// lose. Slots with modes 5, 2, 5 give the key for 5 with count 2, then the key for 2 with count 1.
void countFirstAppearance(CountHistogram& histogram, const std::string& key) {
    const auto it = std::find_if(histogram.begin(), histogram.end(), [&](const auto& row) { return row.first == key; });
    if (it == histogram.end()) {
        histogram.emplace_back(key, 1);
    } else {
        ++it->second;
    }
}

// Number and label together form the key: mode 3 without a label becomes "3:unknown". The
// skipped-mode histogram uses the bare number instead, so keys of the two don't match.
std::string modeKey(const VoiceSlot& slot) {
    if (!slot.mode) return "missing";
    return std::to_string(*slot.mode) + ":" + slot.modeLabel.value_or("unknown");
}

// Records a slot that yields no frame. Its reasons become one string, and blockers takes that
// string once however many slots share it. Comparison is on the joined text, so "a" and "a; b"
// count as two blockers. Any blocker also keeps the analysis from reaching its full status.
void skipSlot(VoiceBankAnalysis& analysis, const VoiceSlot& slot, const std::vector<std::string>& reasons) {
    SkippedVoiceSlot skipped;
    skipped.slotIndex = slot.slotIndex;
    skipped.nativeOffset = slot.absoluteOffset;
    skipped.mode = slot.mode;
    skipped.modeLabel = slot.modeLabel;
    skipped.reason = join(reasons, "; ");
    if (std::find(analysis.blockers.begin(), analysis.blockers.end(), skipped.reason) == analysis.blockers.end()) {
        analysis.blockers.push_back(skipped.reason);
    }
    analysis.skippedSlots.push_back(std::move(skipped));
}

// Counts under integer keys first, so that 2 comes before 10; as text "10" would sort ahead of
// "2". Slots without a mode have no number to sort by and are added last, and only when there are
// some.
CountHistogram skippedModeHistogramOf(const std::vector<SkippedVoiceSlot>& skipped) {
    std::map<int, std::int64_t> byMode;
    std::int64_t missing = 0;
    for (const auto& slot : skipped) {
        if (slot.mode) {
            ++byMode[*slot.mode];
        } else {
            ++missing;
        }
    }
    CountHistogram histogram;
    for (const auto& [mode, count] : byMode) histogram.emplace_back(std::to_string(mode), count);
    if (missing > 0) histogram.emplace_back("missing", missing);
    return histogram;
}

// Keeps the histogram's order, so the exported list of skipped modes is numeric too, with
// "missing" at the end.
std::vector<std::string> keysOf(const CountHistogram& histogram) {
    std::vector<std::string> keys;
    for (const auto& row : histogram) keys.push_back(row.first);
    return keys;
}

// The order of tests matters: no header wins over everything, then doubt about the whole file,
// then failed frames. With 63 good frames and one slot skipped for an invalid mode, the analysis
// says "partial-debug-safe" while this returns "blocked". The same bank with a slot skipped for a
// reason outside kFileDoubtReasons gives "partial".
std::string exportStatusOf(const VoiceBankAnalysis& analysis) {
    if (!analysis.headerType) return kUnsupported;
    for (const auto& skipped : analysis.skippedSlots) {
        for (const char* reason : kFileDoubtReasons) {
            // A substring search, because skipSlot may have joined several reasons with "; " and
            // an equality test would miss one inside such a string.
            if (skipped.reason.find(reason) != std::string::npos) return kBlocked;
        }
    }
    const bool everyFrameVerified = std::all_of(analysis.frames.begin(), analysis.frames.end(), [](const auto& frame) {
        return frame.validation.accepted && frame.validation.checksumValid && frame.validation.parserRoundtripValid;
    });
    // all_of is true for an empty list, so a bank without frames needs its own test to end up
    // blocked.
    if (analysis.frames.empty() || !everyFrameVerified) return kBlocked;
    return analysis.status == "exportable-debug-safe" ? kSuccess : kPartial;
}

Json frameSummaryJson(const VoiceBankFrame& frame) {
    Json j;
    j["slotIndex"] = frame.slotIndex;
    j["mode"] = frame.mode;
    j["frameLength"] = frame.frameLength;
    j["validation"] = toJson(frame.validation);
    return j;
}

// Starts as an explicit array, so a bank with nothing skipped still gives an empty list.
Json skippedSlotsJson(const std::vector<SkippedVoiceSlot>& slots) {
    Json list = Json::array();
    for (const auto& slot : slots) list.push_back(toJson(slot));
    return list;
}

}  // namespace

// Each slot ends in exactly one of two places, frames or skippedSlots, according to whether it can
// be built and then passes validation. Histograms and the hash that depend on the whole set are
// finished after the loop.
VoiceBankAnalysis analyzeVoiceBank(const std::string& fileName, ByteView bytes) {
    VoiceBankAnalysis analysis;
    analysis.sourceFile = fileName;
    analysis.sourceFileBasename = baseName(fileName);

    const VoiceBankHeader header = detectVoiceBankHeader(bytes);
    if (!header.supported) {
        analysis.status = kUnsupported;
        analysis.blockers.push_back(header.reason.value_or(kUnsupportedVoiceHeaderReason));
        // No frame has been added yet, so this hashes zero bytes; the field is filled even for an
        // unsupported file.
        analysis.sha256 = sha256Hex(analysis.bankBytes);
        return analysis;
    }
    analysis.headerType = header.headerType;

    // Keyed by number so that the frame size histogram comes out in ascending length, not in text
    // order.
    std::map<std::size_t, std::int64_t> frameSizes;
    for (const VoiceSlot& slot : readVoiceSlots(bytes, header.dataStartOffset)) {
        // Counted before any slot can be skipped, so modeHistogram covers kept and skipped slots
        // alike.
        countFirstAppearance(analysis.modeHistogram, modeKey(slot));
        VoiceFrameResult built = buildVoiceFrame(bytes, slot);
        // Both conditions must hold before the optional bytes are dereferenced below.
        if (built.status != kFrameBuiltStatus || !built.bytes) {
            skipSlot(analysis, slot, built.blockers);
            continue;
        }
        VoiceFrameValidation validation = validateVoiceFrame(*built.bytes);
        if (!validation.accepted) {
            skipSlot(analysis, slot, validation.blockers);
            continue;
        }
        VoiceBankFrame frame;
        frame.slotIndex = slot.slotIndex;
        // Read without a test, so a slot may only be reported as built when it has a mode.
        frame.mode = *slot.mode;
        // The length must be taken before the next line moves the bytes away.
        frame.frameLength = built.bytes->size();
        frame.bytes = std::move(*built.bytes);
        frame.validation = std::move(validation);
        // Appending follows slot reading order and has to happen before the frame is moved into
        // the list. Concatenating the bytes of all frames therefore reproduces bankBytes, the data
        // that is hashed and exported.
        analysis.bankBytes.insert(analysis.bankBytes.end(), frame.bytes.begin(), frame.bytes.end());
        ++frameSizes[frame.frameLength];
        // Both counters see accepted frames only, so neither can exceed the number of frames.
        if (frame.validation.checksumValid) ++analysis.checksumValidCount;
        if (frame.validation.parserRoundtripValid) ++analysis.parserValidCount;
        analysis.frames.push_back(std::move(frame));
    }

    analysis.skippedModeHistogram = skippedModeHistogramOf(analysis.skippedSlots);
    for (const auto& [length, count] : frameSizes)
        analysis.frameSizeHistogram.emplace_back(std::to_string(length), count);
    analysis.sha256 = sha256Hex(analysis.bankBytes);

    // Full status needs a frame for every slot and no blocker. One skipped slot lowers it to
    // partial as long as some frame remains; with none left it is blocked.
    if (analysis.frames.size() == kVoiceSlotCount && analysis.skippedSlots.empty() && analysis.blockers.empty()) {
        analysis.status = "exportable-debug-safe";
    } else if (!analysis.frames.empty()) {
        analysis.status = "partial-debug-safe";
    } else {
        analysis.status = "blocked";
    }
    return analysis;
}

// The last return serves "blocked" and also any status not recognised above it.
std::string voiceExportMessage(const std::string& status) {
    if (status == kSuccess) return "Voice SysEx exported: 64 slots scanned, all exportable frames written.";
    if (status == kPartial) return "Export completed with warnings: unsupported voice slot modes were skipped.";
    if (status == kUnsupported) {
        return "Voice SysEx export is not available for this file. Supported headers: SY1 ALL / SY1 SYNALL.";
    }
    return "Voice SysEx export blocked: reconstructed frames did not pass checksum/parser validation.";
}

// Shorter wording than the message for some verdicts. A status outside the three tested here gives
// no warning, just as success does.
std::optional<std::string> voiceExportWarning(const std::string& status) {
    if (status == kPartial) return "Export completed with warnings: unsupported voice slot modes were skipped.";
    if (status == kBlocked) return "Reconstructed frames did not pass all checksum/parser validation gates.";
    if (status == kUnsupported) return "Supported headers: SY1 ALL / SY1 SYNALL.";
    return std::nullopt;
}

VoiceExportGuard voiceExportGuard() {
    VoiceExportGuard guard;
    guard.unsafeNative160DirectExportReachable = false;
    guard.guardedBy = {
        "shared-core/sysex-exporter exports only byte-exact embedded Yamaha F0 43 ... F7 frames for product paths",
        "16x160/native160 direct VCED/AVCED/VMEM/ACED wrapping remains blocked",
        "Product voice SysEx export routes only through the SY2TG77-safe product helper; analyzer previews remain "
        "ignored",
    };
    guard.result = "blocked";
    return guard;
}

// Runs the analysis once and derives everything else from it. The verdict comes first, since
// bytes, warnings and message all depend on it.
VoiceBankExport exportVoiceBank(const std::string& fileName, ByteView bytes) {
    VoiceBankAnalysis analysis = analyzeVoiceBank(fileName, bytes);

    VoiceBankExport out;
    out.status = exportStatusOf(analysis);
    out.sourceFile = analysis.sourceFile;
    out.sourceFileBasename = analysis.sourceFileBasename;
    out.headerType = analysis.headerType;
    out.sysexFileName = defaultVoiceBankFileName(fileName);
    out.manifestFileName = out.sysexFileName + ".manifest.json";
    // Left unset for a blocked or unsupported bank, so callers must test it before use. The counts
    // and hash below still describe the analysis in that case: framesWritten is the number of
    // accepted frames, not proof that output exists.
    if (out.status == kSuccess || out.status == kPartial) out.sysexBytes = analysis.bankBytes;
    out.warnings = {"SY2TG77-safe voice export.", "Experimental Yamaha native voice-bank reconstruction.",
                    "Native 160-byte direct voice SysEx export remains blocked."};
    const std::optional<std::string> warning = voiceExportWarning(out.status);
    if (warning) out.warnings.push_back(*warning);
    out.message = voiceExportMessage(out.status);
    out.framesWritten = static_cast<std::int64_t>(analysis.frames.size());
    out.slotsSkipped = static_cast<std::int64_t>(analysis.skippedSlots.size());
    out.skippedModes = keysOf(analysis.skippedModeHistogram);
    out.checksumValidCount = analysis.checksumValidCount;
    out.parserValidCount = analysis.parserValidCount;

    // A reference into the result, so these assignments fill out.manifest directly. Skipped slots
    // appear twice, as a count here and with full details at the end.
    VoiceBankManifest& manifest = out.manifest;
    manifest.sourceFileBasename = out.sourceFileBasename;
    manifest.headerType = out.headerType;
    manifest.frameCount = out.framesWritten;
    manifest.skippedSlots = out.slotsSkipped;
    manifest.skippedModes = out.skippedModes;
    manifest.skippedModeHistogram = analysis.skippedModeHistogram;
    manifest.modeHistogram = analysis.modeHistogram;
    manifest.frameSizeHistogram = analysis.frameSizeHistogram;
    manifest.checksumValidCount = out.checksumValidCount;
    manifest.parserValidCount = out.parserValidCount;
    manifest.sha256 = analysis.sha256;
    manifest.warning = warning;
    manifest.outputFileName = out.sysexFileName;
    manifest.skippedSlotDetails = analysis.skippedSlots;

    VoiceDebugRecord& debug = out.debugJson;
    debug.status = out.status;
    debug.message = out.message;
    debug.sourceFile = out.sourceFile;
    debug.sourceFileBasename = out.sourceFileBasename;
    debug.headerType = out.headerType;
    debug.outputFileName = out.sysexFileName;
    debug.manifestFileName = out.manifestFileName;
    debug.frameCount = out.framesWritten;
    debug.skippedSlots = analysis.skippedSlots;
    debug.skippedModes = out.skippedModes;
    debug.modeHistogram = analysis.modeHistogram;
    debug.frameSizeHistogram = analysis.frameSizeHistogram;
    debug.checksumValidCount = out.checksumValidCount;
    debug.parserValidCount = out.parserValidCount;
    debug.sha256 = analysis.sha256;
    debug.blockers = analysis.blockers;
    // Copied after the verdict's own warning was appended, so the record holds the three standing
    // warnings and that one.
    debug.warnings = out.warnings;
    debug.guard = voiceExportGuard();

    // Formatted last because the text reads the completed record, guard included.
    out.debugText = formatVoiceDebugText(debug);
    return out;
}

// Checksum and parser figures are shown against the accepted frames, not against all slots: 60
// frames from 64 slots with every checksum valid reads "60/60", and the 4 others show up under
// "Slots skipped".
std::string formatVoiceDebugText(const VoiceDebugRecord& record) {
    const std::string frames = std::to_string(record.frameCount);
    std::vector<std::string> lines = {
        "SY2TG77-safe Voice SysEx Export",
        "Source: " + record.sourceFile,
        "Status: " + record.status,
        "Message: " + record.message,
        "Header: " + record.headerType.value_or("unsupported"),
        "Output: " + record.outputFileName,
        "Manifest: " + record.manifestFileName,
        "Frames written: " + frames,
        "Slots skipped: " + std::to_string(record.skippedSlots.size()),
        "Skipped modes: " + (record.skippedModes.empty() ? std::string("none") : join(record.skippedModes, ",")),
        "Checksum valid: " + std::to_string(record.checksumValidCount) + "/" + frames,
        "Parser valid: " + std::to_string(record.parserValidCount) + "/" + frames,
        "SHA256: " + record.sha256,
        "",
        "Warnings:",
    };
    for (const auto& warning : record.warnings) lines.push_back("- " + warning);
    lines.emplace_back("");
    lines.emplace_back("Native160 direct export guard:");
    for (const auto& text : record.guard.guardedBy) lines.push_back("- " + text);
    return join(lines, "\n");
}

// Gives two lines for any verdict, each starting with the source file name, plus one for each path
// supplied. The lines carry no time stamp.
std::vector<std::string> voiceExportLogLines(const VoiceBankExport& exported,
                                             const std::optional<std::string>& outputPath,
                                             const std::optional<std::string>& manifestPath) {
    const std::string& s = exported.sourceFile;
    const std::string frames = std::to_string(exported.framesWritten);
    std::vector<std::string> lines;
    lines.push_back(s + ": " + exported.message);
    lines.push_back(s + ": SY2TG77-safe voice export header=" + exported.headerType.value_or("unsupported") +
                    ", frames=" + frames + ", skippedSlots=" + std::to_string(exported.slotsSkipped) +
                    ", skippedModes=" + (exported.skippedModes.empty() ? "none" : join(exported.skippedModes, ",")) +
                    ", checksum=" + std::to_string(exported.checksumValidCount) + "/" + frames +
                    ", parser=" + std::to_string(exported.parserValidCount) + "/" + frames + ".");
    if (outputPath) lines.push_back(s + ": Voice SysEx output path: " + *outputPath);
    if (manifestPath) lines.push_back(s + ": Voice SysEx manifest path: " + *manifestPath);
    return lines;
}

// Begins as an object, so an empty histogram is still written as one. Keys must be unique, since a
// repeated key would overwrite the earlier count; the histograms built here meet that.
Json toJson(const CountHistogram& value) {
    Json j = Json::object();
    for (const auto& [key, count] : value) j[key] = count;
    return j;
}

Json toJson(const SkippedVoiceSlot& value) {
    Json j;
    j["slotIndex"] = value.slotIndex;
    j["nativeOffset"] = value.nativeOffset;
    // An absent optional leaves its key out altogether instead of writing a null; the other
    // converters treat headerType and warning the same way.
    if (value.mode) j["mode"] = *value.mode;
    if (value.modeLabel) j["modeLabel"] = *value.modeLabel;
    j["reason"] = value.reason;
    return j;
}

Json toJson(const VoiceExportGuard& value) {
    Json j;
    j["unsafeNative160DirectExportReachable"] = value.unsafeNative160DirectExportReachable;
    j["guardedBy"] = value.guardedBy;
    j["result"] = value.result;
    return j;
}

Json toJson(const VoiceBankManifest& value) {
    Json j;
    j["sourceFileBasename"] = value.sourceFileBasename;
    if (value.headerType) j["headerType"] = *value.headerType;
    j["frameCount"] = value.frameCount;
    // A number here, whereas the debug record and the analysis use the same key for a list of slot
    // objects. Readers of the JSON must know which of them they hold.
    j["skippedSlots"] = value.skippedSlots;
    j["skippedModes"] = value.skippedModes;
    j["skippedModeHistogram"] = toJson(value.skippedModeHistogram);
    j["modeHistogram"] = toJson(value.modeHistogram);
    j["frameSizeHistogram"] = toJson(value.frameSizeHistogram);
    j["checksumValidCount"] = value.checksumValidCount;
    j["parserValidCount"] = value.parserValidCount;
    j["sha256"] = value.sha256;
    j["exporter"] = value.exporter;
    if (value.warning) j["warning"] = *value.warning;
    j["outputFileName"] = value.outputFileName;
    j["skippedSlotDetails"] = skippedSlotsJson(value.skippedSlotDetails);
    return j;
}

Json toJson(const VoiceDebugRecord& value) {
    Json j;
    j["exporter"] = value.exporter;
    j["status"] = value.status;
    j["message"] = value.message;
    j["sourceFile"] = value.sourceFile;
    j["sourceFileBasename"] = value.sourceFileBasename;
    if (value.headerType) j["headerType"] = *value.headerType;
    j["outputFileName"] = value.outputFileName;
    j["manifestFileName"] = value.manifestFileName;
    j["frameCount"] = value.frameCount;
    j["skippedSlots"] = skippedSlotsJson(value.skippedSlots);
    j["skippedModes"] = value.skippedModes;
    j["modeHistogram"] = toJson(value.modeHistogram);
    j["frameSizeHistogram"] = toJson(value.frameSizeHistogram);
    j["checksumValidCount"] = value.checksumValidCount;
    j["parserValidCount"] = value.parserValidCount;
    j["sha256"] = value.sha256;
    j["blockers"] = value.blockers;
    j["warnings"] = value.warnings;
    j["guard"] = toJson(value.guard);
    return j;
}

// Stands in for the bank itself with its length and hash, so the JSON stays small.
Json toJson(const VoiceBankAnalysis& value) {
    Json j;
    j["sourceFile"] = value.sourceFile;
    j["sourceFileBasename"] = value.sourceFileBasename;
    if (value.headerType) j["headerType"] = *value.headerType;
    j["status"] = value.status;
    Json frames = Json::array();
    for (const auto& frame : value.frames) frames.push_back(frameSummaryJson(frame));
    j["frames"] = frames;
    j["skippedSlots"] = skippedSlotsJson(value.skippedSlots);
    j["blockers"] = value.blockers;
    j["bankLength"] = value.bankBytes.size();
    j["modeHistogram"] = toJson(value.modeHistogram);
    j["skippedModeHistogram"] = toJson(value.skippedModeHistogram);
    j["frameSizeHistogram"] = toJson(value.frameSizeHistogram);
    j["checksumValidCount"] = value.checksumValidCount;
    j["parserValidCount"] = value.parserValidCount;
    j["sha256"] = value.sha256;
    return j;
}

}  // namespace halvorn
