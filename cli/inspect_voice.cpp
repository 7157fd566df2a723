// The voice sections of `inspect FILE`: the TG77-safe analysis of an SY1 voice
// bank, and the frames of any SysEx file with the verdict the voice export gives
// each, and for a voice frame its memory slot, element mode and name.

#include <sstream>

#include "cli/registry.h"
#include "core/analysis/item_tree.h"
#include "core/voice/voice_bank.h"
#include "core/voice/voice_dump.h"

namespace halvorn::cli {

namespace {

// Joins an object of counts into one line: {"a": 3, "b": 1} becomes "a x3, b x1". An empty object
// gives "none", so the heading before it is never left without a value.
std::string describeHistogram(const Json& histogram) {
    std::string text;
    for (const auto& item : histogram.items()) {
        if (!text.empty()) text += ", ";
        text += item.key() + " x" + std::to_string(item.value().get<std::int64_t>());
    }
    return text.empty() ? "none" : text;
}

// Reads the same JSON value that --json prints, so both forms show the same data. Only headerType
// may be absent; the other keys are read directly and have to be there with the expected types.
std::string describeVoiceBank(const Json& bank) {
    std::ostringstream out;
    out << "Header:     " << bank.value("headerType", std::string("unsupported")) << "\n";
    out << "Status:     " << bank["status"].get<std::string>() << "\n";
    const auto frames = bank["frames"].size();
    out << "Frames:     " << frames << " (" << bank["bankLength"].get<std::size_t>() << " bytes)\n";
    // Valid frames over all frames, so 30 good checksums among 32 frames print as "30/32".
    out << "Checksum:   " << bank["checksumValidCount"].get<std::int64_t>() << "/" << frames << "\n";
    out << "Parser:     " << bank["parserValidCount"].get<std::int64_t>() << "/" << frames << "\n";
    out << "Modes:      " << describeHistogram(bank["modeHistogram"]) << "\n";
    out << "Skipped:    " << describeHistogram(bank["skippedModeHistogram"]) << "\n";
    for (const auto& slot : bank["skippedSlots"]) {
        out << "  slot " << slot["slotIndex"].get<int>() << " at " << slot["nativeOffset"].get<std::uint64_t>() << ": "
            << slot["reason"].get<std::string>() << "\n";
    }
    out << "SHA-256:    " << bank["sha256"].get<std::string>() << "\n";
    return out.str();
}

// Text form of the value describeDumpFrames builds; a key renamed there has to be renamed here.
// The verdict is stored as a code and turned back into the enum to get its wording.
std::string describeVoiceFrames(const Json& split) {
    std::ostringstream out;
    out << "Frames:     " << split["frameCount"].get<int>() << ", valid " << split["parserValidCount"].get<int>()
        << "\n";
    for (const auto& frame : split["frames"]) {
        out << "  at " << frame["offset"].get<std::size_t>() << ", " << frame["length"].get<std::size_t>() << " bytes, "
            << verdictText(verdictFromCode(frame["verdict"].get<std::string>()));
        // The slot key stands for name and mode too: both are read without a test of their own
        // once it is present. Only modeLabel is checked separately.
        if (frame.contains("slot")) {
            out << ", slot " << frame["slot"].get<int>() << ", \"" << frame["name"].get<std::string>() << "\", mode "
                << frame["mode"].get<int>();
            if (frame.contains("modeLabel")) out << " " << frame["modeLabel"].get<std::string>();
        }
        out << "\n";
    }
    return out.str();
}

// Frames of every verdict are listed, while the valid count takes in only those marked valid. A
// file that splits into no frames gives zero counts and an empty array, not a null.
Json describeDumpFrames(ByteView content) {
    const std::vector<DumpFrame> frames = splitVoiceDump(content);
    Json frameList = Json::array();
    int valid = 0;
    for (const DumpFrame& frame : frames) {
        valid += frame.verdict == DumpFrameVerdict::valid ? 1 : 0;
        frameList.push_back(toJson(frame));
    }
    Json j;
    j["frameCount"] = frames.size();
    j["parserValidCount"] = valid;
    j["frames"] = std::move(frameList);
    return j;
}

// Returning std::nullopt leaves the section out of both output forms. Otherwise runInspect hands
// the built value to describeVoiceBank for the text.
const InspectSectionRegistrar voiceBankSection(InspectSection{
    60, "voiceBank",
    [](const ScannedFile& file, const Bytes& content) -> std::optional<Json> {
        if (!isVoiceBankRouteFile(file)) return std::nullopt;
        return toJson(analyzeVoiceBank(file.name, content));
    },
    describeVoiceBank});

// Chosen by the detected type alone, independently of the bank test above, so one section does not
// rule out the other.
const InspectSectionRegistrar voiceFramesSection(InspectSection{
    61, "voiceFrames",
    [](const ScannedFile& file, const Bytes& content) -> std::optional<Json> {
        if (file.detection.type != "sysex") return std::nullopt;
        return describeDumpFrames(content);
    },
    describeVoiceFrames});

}  // namespace

}  // namespace halvorn::cli
