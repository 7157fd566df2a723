/*
 * Decodes the bytes of one Kxx file into a KxxDecodeResult that carries a status, a text report, a
 * JSON report and, on success, a MIDI file. Name and size checks come first; what passes goes
 * through candidate chunks, trial decodes, a verdict on the best one, and the building and
 * checking of a MIDI file. Both ways out fill the same result: a stop before or during decoding
 * rewrites it from scratch, while a finished choice is described with its scores and tracks. The
 * final output name may be settled later, so the reports can be patched afterwards, and that must
 * happen before they are written out.
 */
#include "core/midi/kxx_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/midi/kxx_analysis.h"
#include "core/midi/midi_names.h"

namespace halvorn {

namespace {

constexpr const char* kUnsupportedExtension = "Unsupported Yamaha native sequence extension for clean Kxx export.";
constexpr const char* kTooSmall = "File is too small to analyze as a Yamaha Kxx sequence container.";
constexpr const char* kNoAttempts = "No parser attempts could be run against candidate Kxx payload chunks.";
// Shared by both report builders and by useCleanMidiName, which finds the line to replace by this
// text. A report that spelled the prefix differently would keep its old name.
constexpr const char* kCleanMidiPrefix = "Clean MIDI: ";
// Inclusive lower bound: 16 bytes go on to decoding, 15 stop with kTooSmall.
constexpr std::size_t kSmallestKxxFile = 16;

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// The caller must have set sourceFileName and cleanMidiFileName, since both reports are built from
// them. Everything else is overwritten, because after an exception decodeCandidates may have left
// a chosen mode, counts or MIDI bytes behind that would contradict the new status.
void stopBeforeAttempt(KxxDecodeResult& result, const std::string& status, const std::string& reason) {
    result.status = status;
    result.reason = reason;
    result.warnings = {"Experimental decoder", reason};
    result.confidence = "low";
    result.midiBytes.reset();
    result.failureReason.reset();
    result.decision.reset();
    result.parserMode.reset();
    result.chunkId.reset();
    result.notesDecoded.reset();
    result.tracksDecoded.reset();
    result.unknownEvents.reset();
    result.midiFormat.reset();
    result.debugJson = Json::object();
    result.debugJson["warning"] = kExperimentalBanner;
    result.debugJson["sourceFileName"] = result.sourceFileName;
    result.debugJson["cleanMidiFileName"] = result.cleanMidiFileName;
    result.debugJson["status"] = status;
    result.debugJson["reason"] = reason;
    result.debugText = joinLines({kExperimentalBanner, "", "Source: " + result.sourceFileName,
                                  kCleanMidiPrefix + result.cleanMidiFileName, "Status: " + status, "Reason: " + reason,
                                  "Raw Yamaha file preserved."});
}

std::string attemptLine(const DecodeAttempt& attempt) {
    return "  " + attempt.chunkId + " " + attempt.mode + " score=" + formatScore(attempt.score) +
           " notes=" + std::to_string(attempt.notesDecoded) + " unknown=" + std::to_string(attempt.unknownEventCount) +
           " confidence=" + attempt.confidence;
}

// The channel is shown one higher than it is stored: a stored 0 reads "channel=1" here, whereas
// toJson writes the stored 0.
std::string trackLine(const TrackStat& stat) {
    return "  track=" + std::to_string(stat.track) + " channel=" + std::to_string(stat.channel + 1) +
           " notes=" + std::to_string(stat.notes) + " controllers=" + std::to_string(stat.controllerEvents) +
           " unknown=" + std::to_string(stat.unknownEvents) + " suspected=" + stat.suspectedRole;
}

// Reads status and failureReason from the result, so both must be final before the call. midi and
// check have to be set together, as check is dereferenced whenever midi is present; both stay
// empty when the verdict was not to export.
void describeChosenAttempt(KxxDecodeResult& result, const DecodeAttempt& chosen, const std::string& decision,
                           const std::vector<DecodeAttempt>& attempts, const std::vector<TrackStat>& trackStats,
                           const std::optional<AttemptMidi>& midi, const std::optional<SmfCheck>& check) {
    Json& json = result.debugJson;
    json = Json::object();
    json["warning"] = kExperimentalBanner;
    json["sourceFileName"] = result.sourceFileName;
    json["cleanMidiFileName"] = result.cleanMidiFileName;
    json["status"] = result.status;
    json["decision"] = decision;
    if (result.failureReason) json["failureReason"] = *result.failureReason;
    json["confidence"] = chosen.confidence;
    json["selected"] = attemptSummaryJson(chosen);
    json["attempts"] = Json::array();
    for (const DecodeAttempt& attempt : attempts) json["attempts"].push_back(attemptSummaryJson(attempt));
    // Present whenever a MIDI file was built, even one that failed the check, so the report still
    // shows its format, its tracks and the reason for the rejection.
    if (midi) {
        Json section = Json::object();
        section["format"] = midi->format;
        section["validation"] = Json{{"valid", check->valid}, {"reason", check->reason}};
        section["trackCount"] = midi->trackStats.size();
        section["trackStats"] = Json::array();
        for (const TrackStat& stat : midi->trackStats) section["trackStats"].push_back(toJson(stat));
        section["exportedControllerEvents"] = false;
        section["controllerMappingConfidence"] = "low";
        section["controllerStatus"] = midi->controllerStatus;
        json["midi"] = section;
    }

    std::vector<std::string> lines{kExperimentalBanner, "Source: " + result.sourceFileName,
                                   kCleanMidiPrefix + result.cleanMidiFileName, "Status: " + result.status};
    if (result.failureReason) lines.push_back("Failure: " + *result.failureReason);
    lines.push_back("Selected chunk: " + chosen.chunkId);
    lines.push_back("Selected parser mode: " + chosen.mode);
    lines.push_back("Score: " + formatScore(chosen.score));
    lines.push_back("Confidence: " + chosen.confidence);
    lines.push_back("Notes decoded: " + std::to_string(chosen.notesDecoded));
    lines.push_back("Controllers decoded: " + std::to_string(chosen.controllersDecoded));
    lines.push_back("Unknown events: " + std::to_string(chosen.unknownEventCount));
    // A dash means that no MIDI file was built; a file that was built but rejected still shows its
    // format number.
    lines.push_back("MIDI format: " + (midi ? std::to_string(midi->format) : std::string("-")));
    lines.push_back("Controller status: candidate/unverified");
    lines.push_back("Tracks:");
    // Uses the separate trackStats rather than midi->trackStats, so tracks are listed here even
    // for an attempt that was not exported. The JSON report has track statistics only inside its
    // "midi" section.
    for (const TrackStat& stat : trackStats) lines.push_back(trackLine(stat));
    lines.push_back("Controlled attempts:");
    for (const DecodeAttempt& attempt : attempts) lines.push_back(attemptLine(attempt));
    lines.push_back("Raw Yamaha file preserved in exports/raw/.");
    result.debugText = joinLines(lines);
}

void decodeCandidates(KxxDecodeResult& result, ByteView bytes) {
    std::vector<CandidateChunk> chunks = findKxxCandidateChunks(bytes);
    // Bounds the work: chunks past the limit are dropped from the end of the list and never reach
    // the plan. This has to come before attemptPlan, whose entries point to chunks.
    if (chunks.size() > kDecodedCandidateChunks) chunks.resize(kDecodedCandidateChunks);
    // The same plan and choice as runDecodeAttempts and chooseAttempt, but only
    // the best attempt so far keeps its events: a long chunk decodes to
    // hundreds of thousands of them, and the others are reported by counts.
    std::vector<DecodeAttempt> attempts;
    // An index rather than a pointer, because push_back may move the attempts to new storage while
    // the loop runs.
    std::optional<std::size_t> best;
    for (const PlannedAttempt& planned : attemptPlan(chunks)) {
        const CandidateChunk& chunk = *planned.chunk;
        attempts.push_back(decodeChunk(chunk.bytes, planned.mode, result.sourceFileName, chunk.id, chunk.start));
        const std::size_t index = attempts.size() - 1;
        // The strict comparison lets the earlier attempt win a tie. With ranks 5, 8, 8 the second
        // replaces the first, whose events are released, and the third loses its own events at
        // once.
        if (!best || attemptRank(attempts[index]) > attemptRank(attempts[*best])) {
            if (best) releaseEvents(attempts[*best]);
            best = index;
        } else {
            releaseEvents(attempts[index]);
        }
    }
    // Reached when the plan was empty, for instance because no candidate chunk was found.
    if (!best) {
        stopBeforeAttempt(result, "failed", kNoAttempts);
        return;
    }
    // This reference stays valid because attempts no longer grows after the loop. The chosen
    // attempt is also the one that still has its events, which the track statistics and the MIDI
    // builder work from.
    const DecodeAttempt& chosen = attempts[*best];
    const std::string decision = judgeAttempt(chosen);
    result.decision = decision;
    result.warnings = chosen.warnings;
    // Appended after the attempt's own warnings, so those stay first in the list.
    result.warnings.insert(result.warnings.end(),
                           {"Experimental MIDI export", "Tempo not fully decoded", "Controllers not fully verified"});
    result.confidence = chosen.confidence;
    result.parserMode = chosen.mode;
    result.chunkId = chosen.chunkId;
    result.notesDecoded = chosen.notesDecoded;
    result.unknownEvents = chosen.unknownEventCount;

    std::optional<AttemptMidi> midi;
    std::optional<SmfCheck> check;
    std::vector<TrackStat> trackStats;
    if (decision != "exported") {
        // The verdict "skipped_low_score" becomes "low_confidence" and any other refusal becomes
        // "failed". failureReason stays empty here, so the verdict in decision is what tells why.
        result.status = decision == "skipped_low_score" ? "low_confidence" : "failed";
        trackStats = trackStatistics(chosen);
    } else {
        midi = buildAttemptMidi(chosen);
        // The built bytes are checked before they can reach the result. A rejected file leaves
        // midiBytes empty and passes the check's reason on as failureReason.
        check = checkStandardMidiFile(midi->bytes);
        trackStats = midi->trackStats;
        result.midiFormat = midi->format;
        if (!check->valid) {
            result.status = "failed";
            result.failureReason = check->reason;
        } else {
            result.status = "success";
            result.midiBytes = midi->bytes;
        }
    }
    result.tracksDecoded = static_cast<std::int64_t>(trackStats.size());
    // Must stay last, since the reports copy the status and failure reason set in the branches
    // above.
    describeChosenAttempt(result, chosen, decision, attempts, trackStats, midi, check);
}

}  // namespace

// Used both here and by the MIDI export, which refuses an oversized file before reading it, so
// both refusals read alike. The limit itself is still decoded.
std::string nativeFileTooLargeText(std::uint64_t size) {
    return "File is larger than any native sequence file (" + std::to_string(size) + " bytes; at most " +
           std::to_string(kMaxKxxInputBytes) + " are decoded); not decoded.";
}

std::string formatScore(double score) {
    char text[64];
    // The comparison also matches negative zero, which would otherwise print as "-0.000". A score
    // of 12.3456 gives "12.346".
    std::snprintf(text, sizeof text, "%.3f", score == 0 ? 0.0 : score);
    return text;
}

Json toJson(const TrackStat& value) {
    Json json = Json::object();
    json["track"] = value.track;
    json["channel"] = value.channel;
    json["notes"] = value.notes;
    json["controllerEvents"] = value.controllerEvents;
    json["unknownEvents"] = value.unknownEvents;
    json["suspectedRole"] = value.suspectedRole;
    return json;
}

// Holds counts and labels instead of events, so it can describe attempts whose events were already
// released. The score keeps its full value here, unlike the three decimals of the text reports,
// and parse errors are reduced to their number.
Json attemptSummaryJson(const DecodeAttempt& attempt) {
    Json json = Json::object();
    json["sourceFile"] = attempt.sourceFile;
    json["chunkId"] = attempt.chunkId;
    json["chunkOffset"] = attempt.chunkOffset;
    json["mode"] = attempt.mode;
    json["score"] = attempt.score;
    json["confidence"] = attempt.confidence;
    json["notesDecoded"] = attempt.notesDecoded;
    json["controllersDecoded"] = attempt.controllersDecoded;
    json["programChangesDecoded"] = attempt.programChangesDecoded;
    json["pitchBendsDecoded"] = attempt.pitchBendsDecoded;
    json["unknownEventCount"] = attempt.unknownEventCount;
    json["parseErrorCount"] = attempt.parseErrors.size();
    json["recommendedForListening"] = attempt.recommendedForListening;
    return json;
}

KxxDecodeResult decodeKxxForExport(ByteView bytes, const std::string& name) {
    KxxDecodeResult result;
    result.sourceFileName = name;
    result.cleanMidiFileName = cleanMidiName(name);
    // The name is tested before the size, so a short file with a foreign extension is
    // "unsupported" rather than "failed".
    if (!isKxxName(name)) {
        stopBeforeAttempt(result, "unsupported", kUnsupportedExtension);
        return result;
    }
    if (bytes.size() < kSmallestKxxFile) {
        stopBeforeAttempt(result, "failed", kTooSmall);
        return result;
    }
    if (bytes.size() > kMaxKxxInputBytes) {
        stopBeforeAttempt(result, "failed", nativeFileTooLargeText(bytes.size()));
        return result;
    }
    // An exception can come after part of the result is filled in. stopBeforeAttempt clears those
    // fields, so the caller gets one consistent failure with the exception's text as its reason.
    try {
        decodeCandidates(result, bytes);
    } catch (const std::exception& error) {
        stopBeforeAttempt(result, "failed", error.what());
    }
    return result;
}

KxxDecodeResult kxxDecodeFailure(const std::string& name, const std::string& reason) {
    KxxDecodeResult result;
    result.sourceFileName = name;
    result.cleanMidiFileName = cleanMidiName(name);
    stopBeforeAttempt(result, "failed", reason);
    return result;
}

// Changes the field, the JSON entry and one line of the text report, and leaves the rest of the
// result as it was.
void useCleanMidiName(KxxDecodeResult& result, const std::string& cleanName) {
    result.cleanMidiFileName = cleanName;
    if (result.debugJson.is_object()) result.debugJson["cleanMidiFileName"] = cleanName;
    // The leading newline ties the match to the start of a line, so the same words further along a
    // line are not taken for it.
    const std::string marker = std::string("\n") + kCleanMidiPrefix;
    const std::size_t start = result.debugText.find(marker);
    if (start == std::string::npos) return;
    const std::size_t lineStart = start + 1;
    // When the name is on the last line, find returns npos and min turns that into the end of the
    // text. For "A\nClean MIDI: x.mid\nB" the replaced span runs from index 2 up to the second
    // newline, which stays.
    const std::size_t lineEnd = std::min(result.debugText.find('\n', lineStart), result.debugText.size());
    result.debugText.replace(lineStart, lineEnd - lineStart, kCleanMidiPrefix + cleanName);
}

}  // namespace halvorn
