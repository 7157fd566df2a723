/*
 * Splits one dump into frames, writes the bytes worth keeping through the package writer, and
 * records the verdicts as JSON, text and CSV rows. exportVoiceDump counts valid and refused frames
 * first, and those two counts pick one of three branches: whole copy, bank of valid frames, or no
 * bank. Manifest, frame list, rows and messages are then built from what that branch set.
 * VoiceDumpExportState carries taken names and rows from one dump to the next, so a caller passes
 * the same state for all dumps and formats the rows at the end.
 */
#include "core/voice/voice_dump_export.h"

#include <string_view>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/package/package_naming.h"
#include "core/voice/voice_bank_naming.h"
#include "core/voice/voice_slots.h"

namespace halvorn {
namespace {

// Drops one trailing ".syx" in any letter case: "Lead.SYX" gives "Lead", while "Lead.syx.bak"
// comes back whole. The size test keeps the substr start from wrapping below zero on short names.
std::string stemOf(const std::string& bankName) {
    if (bankName.size() >= 4) {
        std::string tail = bankName.substr(bankName.size() - 4);
        // tolower is undefined for negative values other than EOF, so a byte above 127 has to pass
        // through unsigned char.
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".syx") return bankName.substr(0, bankName.size() - 4);
    }
    return bankName;
}

// Modes without a table label show as digits: to_string widens the byte to int, so mode 11 gives
// "11" and not a control character.
std::string modeText(std::uint8_t mode) {
    return voiceModeLabel(mode).value_or(std::to_string(mode));
}

// A view into `content`, not a copy, so it must not outlive that buffer. The frame has to come
// from splitting the same content, or its offset means nothing here.
ByteView frameBytes(ByteView content, const DumpFrame& frame) {
    return content.subspan(static_cast<std::size_t>(frame.offset), static_cast<std::size_t>(frame.length));
}

// Reads back what landed under `path` and fails unless it is what was meant.
void checkCopy(PackageWriter& writer, const std::string& path, const std::string& expected) {
    const std::string written = writer.writtenSha256(path);
    // Throwing here leaves exportVoiceDump before the manifest, frame list and rows are made, so
    // no record vouches for a bad copy. The file that failed the check has already been written.
    if (written != expected) throw FileSystemError(copyMismatchText(kCopyMismatch, written, expected));
}

std::string frameLine(const DumpFrame& frame) {
    std::string line = "offset " + std::to_string(frame.offset) + ", " + std::to_string(frame.length) +
                       " bytes: " + std::string(verdictText(frame.verdict));
    // Tests for a decoded voice, not for a valid verdict, so the line of a refused frame still
    // names its voice if the frame carries one.
    if (frame.voice) {
        line += ", slot " + std::to_string(frame.voice->slot) + ", \"" + frame.voice->name + "\", " +
                modeText(frame.voice->mode);
    }
    return line;
}

std::string framesListText(const std::string& sourcePath, const std::optional<std::string>& bankPath,
                           const std::vector<DumpFrame>& frames) {
    std::string text = "Voice dump frames: " + sourcePath + "\n";
    text += "Bank written: " + bankPath.value_or("none") + "\n";
    text += "Frames: " + describeVerdicts(frames) + "\n";
    for (const DumpFrame& frame : frames) text += "- " + frameLine(frame) + "\n";
    return text;
}

// Serves both lists of the manifest; manifestJson renames the offset and drops the verdict for
// valid frames.
Json frameJson(const DumpFrame& frame) {
    Json j;
    j["offset"] = frame.offset;
    j["length"] = frame.length;
    j["verdict"] = verdictCode(frame.verdict);
    if (frame.voice) {
        j["slot"] = frame.voice->slot;
        j["name"] = frame.voice->name;
        j["mode"] = frame.voice->mode;
        // A mode without a label leaves the key out instead of writing null; the number under
        // "mode" is there either way.
        if (const auto label = voiceModeLabel(frame.voice->mode)) j["modeLabel"] = *label;
    }
    return j;
}

// Called once a bank exists, so `status` is "copied" or "valid-frames-only" and the two-way choice
// for "copy" covers both.
Json manifestJson(const SourceEntry& entry, const std::string& sourceSha, const std::string& status,
                  const std::string& bankName, const std::string& bankSha, std::uint64_t bankLength,
                  const std::vector<DumpFrame>& frames, const std::optional<std::string>& originalPath,
                  const std::optional<std::string>& framesListPath) {
    Json j;
    j["sourceFile"] = entry.scanned.path;
    j["sourceFileBasename"] = baseName(entry.scanned.path);
    j["sourceSha256"] = sourceSha;
    j["exporter"] = kVoiceDumpExporter;
    j["copy"] = status == "copied" ? "unchanged" : "valid-frames-only";
    j["outputFileName"] = bankName;
    j["sha256"] = bankSha;
    j["byteLength"] = bankLength;
    std::int64_t valid = 0;
    for (const DumpFrame& frame : frames) valid += frame.verdict == DumpFrameVerdict::valid ? 1 : 0;
    j["frameCount"] = frames.size();
    j["validFrameCount"] = valid;
    j["refusedFrameCount"] = static_cast<std::int64_t>(frames.size()) - valid;
    Json voices = Json::array();
    Json refused = Json::array();
    // Position in the written bank, where valid frames sit back to back. With valid frames of 100
    // bytes at 0 and 150 and a refused one of 50 bytes at 100, the second voice has sourceOffset
    // 150 and outputOffset 100. Refused frames must not advance it.
    std::uint64_t outputOffset = 0;
    for (const DumpFrame& frame : frames) {
        if (frame.verdict != DumpFrameVerdict::valid) {
            refused.push_back(frameJson(frame));
            continue;
        }
        Json voice = frameJson(frame);
        voice.erase("verdict");
        voice["sourceOffset"] = frame.offset;
        voice.erase("offset");
        voice["outputOffset"] = outputOffset;
        outputOffset += frame.length;
        voices.push_back(std::move(voice));
    }
    j["voices"] = std::move(voices);
    j["refusedFrames"] = std::move(refused);
    if (originalPath) j["originalCopy"] = *originalPath;
    if (framesListPath) j["framesList"] = *framesListPath;
    return j;
}

// Claims a path for a kept original. The number goes after the whole path, extension included: if
// "original_files/a.syx" is taken, the next try is "original_files/a.syx_2". The claim is stored
// as a clashKey, so names that differ in spelling but share a key count as taken.
std::string freeOriginalPath(const std::string& path, std::set<std::string>& taken) {
    const auto key = [](const std::string& p) { return clashKey(p); };
    std::string candidate = "original_files/" + path;
    for (int n = 2; taken.count(key(candidate)) > 0; ++n) {
        candidate = "original_files/" + path + "_" + std::to_string(n);
    }
    taken.insert(key(candidate));
    return candidate;
}

// A field with none of the special characters is returned as it is. Otherwise it is wrapped in
// quotes and inner quotes are doubled, so 5" pad becomes "5"" pad".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// Tries the unnumbered name first, then 2, 3 and so on. The number is added before sanitizing, so
// the name compared with the taken set is exactly the one returned. The result is claimed in the
// set, so a second call with the same bank name gives a different one.
std::string validFramesBankName(const std::string& bankName, std::set<std::string>& takenBankNames) {
    const std::string stem = stemOf(bankName) + " valid frames only";
    std::string candidate = sanitizeOutputStem(stem) + ".syx";
    for (int n = 2; takenBankNames.count(clashKey(candidate)) > 0; ++n) {
        candidate = sanitizeOutputStem(stem + " " + std::to_string(n)) + ".syx";
    }
    takenBankNames.insert(clashKey(candidate));
    return candidate;
}

// `bankName` is used unchanged for a whole copy and is not compared with the taken names here, so
// the caller must have made it unique. `content` must be the complete source file, since its hash
// and frame offsets are recorded as the source's.
VoiceDumpOutcome exportVoiceDump(PackageWriter& writer, const SourceEntry& entry, ByteView content,
                                 const std::string& bankName, VoiceDumpExportState& state) {
    const std::string& path = entry.scanned.path;
    const std::vector<DumpFrame> frames = splitVoiceDump(content);
    VoiceDumpOutcome outcome;
    outcome.frames = static_cast<std::int64_t>(frames.size());
    for (const DumpFrame& frame : frames) outcome.validFrames += frame.verdict == DumpFrameVerdict::valid ? 1 : 0;
    outcome.refusedFrames = outcome.frames - outcome.validFrames;
    outcome.reason = describeVerdicts(frames);

    const std::string sourceSha = sha256Hex(content);
    std::string outputName;
    std::string bankSha;
    std::uint64_t bankLength = 0;
    std::optional<std::string> originalPath;
    std::optional<std::string> framesListPath;

    // The first test matters for a file that splits into no frames: it has zero refused frames
    // too, and would otherwise count as a whole copy.
    if (outcome.validFrames > 0 && outcome.refusedFrames == 0) {
        outcome.status = "copied";
        outputName = bankName;
        outcome.bankPath = kVoiceSysexFolder + outputName;
        writer.writeRelative(*outcome.bankPath, content);
        checkCopy(writer, *outcome.bankPath, sourceSha);
        bankSha = sourceSha;
        bankLength = content.size();
    } else if (outcome.validFrames > 0) {
        outcome.status = "valid-frames-only";
        outputName = validFramesBankName(bankName, state.takenBankNames);
        outcome.bankPath = kVoiceSysexFolder + outputName;
        // Streamed from the bytes already read: no frame is copied into a second buffer.
        Sha256 hash;
        // Hash and length are gathered while the frames are appended, so bankSha and bankLength
        // mean something only after this call returns, and the callback has to run exactly once.
        // finishHex therefore comes after it.
        writer.writeStreamed(*outcome.bankPath, [&](const std::function<void(std::string_view)>& append) {
            for (const DumpFrame& frame : frames) {
                if (frame.verdict != DumpFrameVerdict::valid) continue;
                const ByteView bytes = frameBytes(content, frame);
                hash.update(bytes);
                bankLength += bytes.size();
                append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }
        });
        bankSha = hash.finishHex();
        checkCopy(writer, *outcome.bankPath, bankSha);
        // The original is kept in this branch alone: a whole copy already holds the same bytes,
        // and a dump without valid frames gets just its frame list.
        originalPath = freeOriginalPath(path, state.takenOriginals);
        writer.writeRelative(*originalPath, content);
        checkCopy(writer, *originalPath, sourceSha);
    } else {
        outcome.status = "no-valid-frame";
    }

    // outputName is empty when no bank was written, and the list then takes the assigned name:
    // "Lead.syx" gives "Lead.frames.txt". A damaged dump's list follows its bank's name instead.
    const std::string debugStem = sanitizeOutputStem(stemOf(outputName.empty() ? bankName : outputName));
    if (outcome.status != "copied") {
        framesListPath = std::string(kVoiceDumpDebugFolder) + debugStem + ".frames.txt";
        writer.writeRelative(*framesListPath, framesListText(path, outcome.bankPath, frames));
        outcome.debugFiles.push_back(*framesListPath);
    }
    if (outcome.bankPath) {
        // Keeps the bank's extension, as in "Lead.syx.manifest.json".
        outcome.manifestPath = std::string(kVoiceDumpDebugFolder) + outputName + ".manifest.json";
        const Json manifest = manifestJson(entry, sourceSha, outcome.status, outputName, bankSha, bankLength, frames,
                                           originalPath, framesListPath);
        writer.writeRelative(*outcome.manifestPath, dumpJson(manifest) + "\n");
        outcome.debugFiles.push_back(*outcome.manifestPath);
    }

    for (const DumpFrame& frame : frames) {
        VoiceCsvRow row;
        // Refused frames get an empty bank even when their dump produced one, because their bytes
        // are not in it.
        row.bank = frame.verdict == DumpFrameVerdict::valid && outcome.bankPath ? *outcome.bankPath : "";
        if (frame.voice) {
            row.slot = frame.voice->slot;
            row.name = frame.voice->name;
            row.mode = modeText(frame.voice->mode);
        }
        row.sourceFile = path;
        // Offset in the source dump, not in the bank; after a refused frame the two differ.
        row.frameOffset = frame.offset;
        row.verdict = std::string(verdictCode(frame.verdict));
        state.rows.push_back(std::move(row));
    }

    if (outcome.status == "copied") {
        // The optional paths read in these messages are set by the branch that set the status, so
        // a new status needs its own message branch.
        outcome.messages.push_back(path + ": voice dump copied unchanged to " + *outcome.bankPath + ", " +
                                   std::to_string(outcome.validFrames) + " valid frame(s), copy checked.");
    } else if (outcome.status == "valid-frames-only") {
        outcome.messages.push_back(
            path + ": damaged voice dump; " + std::to_string(outcome.validFrames) + " valid frame(s) written to " +
            *outcome.bankPath + ", " + std::to_string(outcome.refusedFrames) + " frame(s) refused (" + outcome.reason +
            "); frame list " + *framesListPath + ", original kept whole in " + *originalPath + ".");
    } else {
        outcome.messages.push_back(path + ": no valid voice frame, no bank written (" + outcome.reason + ").");
    }
    return outcome;
}

// An unset slot gives an empty cell, while slot 0 prints "0". The verdict is written without
// quoting, so verdict codes must stay free of commas, quotes and line ends.
std::string formatVoicesCsv(const std::vector<VoiceCsvRow>& rows) {
    std::string text = "bank,slot,name,mode,source file,frame offset,verdict\r\n";
    for (const VoiceCsvRow& row : rows) {
        text += csvField(row.bank) + "," + (row.slot ? std::to_string(*row.slot) : "") + "," + csvField(row.name) +
                "," + csvField(row.mode) + "," + csvField(row.sourceFile) + "," + std::to_string(row.frameOffset) +
                "," + row.verdict + "\r\n";
    }
    return text;
}

}  // namespace halvorn
