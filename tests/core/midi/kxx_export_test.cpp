/*
 * Runs the Kxx decoder on small buffers built in memory and compares its result fields, JSON
 * report and text report with exact expected values. The cases go from input turned away before
 * any attempt, through a good decode and a choice between several chunks, to a score too low for
 * MIDI output. The naming helpers are then checked both one name at a time and across a set that
 * clashes. No test depends on another, and the good decode also goes through midicsv, so its MIDI
 * bytes are read by something other than the exporter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/midi/kxx_analysis.h"
#include "core/midi/kxx_export.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_names.h"
#include "core/midi/midi_test_support.h"

namespace halvorn {
namespace {

// Keeps empty pieces: "a\n" gives "a" and "", and empty text gives one empty line. A stray line
// feed at the end of a report therefore shows up as an extra entry in the checks below.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // For the last piece end is npos, so the count is huge and substr cuts it at the end of
        // the text.
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

TEST(DecodeKxxForExport, StoppedBeforeAnyAttempt) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::string status;
        std::string reason;
    };
    // The first input is too short and the third is one byte over the limit. The second holds a
    // stream that decodes well under a Kxx name, so its refusal comes from the extension alone.
    // The limit is spelled out in the expected text, so a change to kMaxKxxInputBytes must be
    // repeated there.
    const std::vector<Case> cases = {
        {"SONG.K01", Bytes(10, 0xC2), "failed", "File is too small to analyze as a Yamaha Kxx sequence container."},
        {"SONG.T01", testing::twentyNoteStream(), "unsupported",
         "Unsupported Yamaha native sequence extension for clean Kxx export."},
        {"SONG.K01", Bytes(kMaxKxxInputBytes + 1, 0xC2), "failed",
         "File is larger than any native sequence file (4194305 bytes; at most 4194304 are decoded); not decoded."},
    };
    for (const Case& c : cases) {
        const KxxDecodeResult result = decodeKxxForExport(c.bytes, c.name);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.warnings, (std::vector<std::string>{"Experimental decoder", c.reason}));
        EXPECT_EQ(result.confidence, "low");
        // With no attempt run these stay empty. An empty format differs from format 0, which is a
        // real value.
        EXPECT_FALSE(result.midiBytes);
        EXPECT_FALSE(result.parserMode);
        EXPECT_FALSE(result.midiFormat);
        // Only a Kxx extension is replaced; T01 stays in the name and .mid is added after it.
        const std::string clean = c.name == "SONG.K01" ? "SONG.mid" : "SONG.T01.mid";
        // The whole dump is compared, so key order and indentation count, and no attempts or midi
        // key may appear.
        EXPECT_EQ(dumpJson(result.debugJson),
                  "{\n  \"warning\": \"EXPERIMENTAL / UNVERIFIED / MAY BE WRONG\",\n"
                  "  \"sourceFileName\": \"" +
                      c.name +
                      "\",\n"
                      "  \"cleanMidiFileName\": \"" +
                      clean +
                      "\",\n"
                      "  \"status\": \"" +
                      c.status +
                      "\",\n"
                      "  \"reason\": \"" +
                      c.reason + "\"\n}");
        EXPECT_EQ(result.debugText, "EXPERIMENTAL / UNVERIFIED / MAY BE WRONG\n\nSource: " + c.name +
                                        "\nClean MIDI: " + clean + "\nStatus: " + c.status + "\nReason: " + c.reason +
                                        "\nRaw Yamaha file preserved.");
    }
}

TEST(DecodeKxxForExport, DecodedFileGivesMidiAndBothReports) {
    const KxxDecodeResult result = decodeKxxForExport(testing::twentyNoteStream(), "GOOD.k07");
    ASSERT_EQ(result.status, "success") << result.debugText;
    EXPECT_EQ(result.cleanMidiFileName, "GOOD.mid");
    EXPECT_EQ(result.midiFormat, 0);
    EXPECT_EQ(result.notesDecoded, 20);
    EXPECT_EQ(result.tracksDecoded, 1);
    EXPECT_EQ(result.confidence, "high");
    EXPECT_EQ(result.warnings.size(), 7u);
    EXPECT_EQ(result.warnings.back(), "Controllers not fully verified");

    const Json& json = result.debugJson;
    std::vector<std::string> keys;
    // The expected order is not alphabetical, so this holds only while the JSON type keeps keys in
    // insertion order.
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"warning", "sourceFileName", "cleanMidiFileName", "status", "decision",
                                              "confidence", "selected", "attempts", "midi"}));
    EXPECT_EQ(json["selected"]["score"].get<double>(), 0.95);
    EXPECT_EQ(json["midi"]["validation"], (Json{{"valid", true}, {"reason", "MThd/MTrk/end-of-track present"}}));
    EXPECT_EQ(json["midi"]["trackStats"][0]["notes"], 20);
    EXPECT_EQ(json["midi"]["controllerMappingConfidence"], "low");

    const auto text = lines(result.debugText);
    // Finds the first line that starts with the prefix. A missing line gives a marker text, so the
    // failed comparison names the prefix.
    const auto at = [&](const std::string& prefix) {
        for (const std::string& line : text) {
            if (line.rfind(prefix, 0) == 0) return line;
        }
        return std::string("<missing " + prefix + ">");
    };
    EXPECT_EQ(text.front(), "EXPERIMENTAL / UNVERIFIED / MAY BE WRONG");
    EXPECT_EQ(text[1], "Source: GOOD.k07");
    EXPECT_EQ(at("Score: "), "Score: 0.950");
    EXPECT_EQ(at("MIDI format: "), "MIDI format: 0");
    EXPECT_EQ(at("  track="), "  track=1 channel=1 notes=20 controllers=0 unknown=0 suspected=drums");
    EXPECT_EQ(text.back(), "Raw Yamaha file preserved in exports/raw/.");
    // Unlike the report of a file stopped early, this one has no blank line after its heading.
    EXPECT_EQ(std::count(text.begin(), text.end(), std::string()), 0);
    const std::size_t attemptLines = json["attempts"].size();
    // The text ends with this heading, one line per attempt and the raw-file line. With 20 lines
    // and one attempt the heading is at 17, the attempt at 18 and the closing line at 19.
    EXPECT_EQ(text[text.size() - 2 - attemptLines], "Controlled attempts:");
    EXPECT_EQ(text[text.size() - 1 - attemptLines], "  " + json["attempts"][0]["chunkId"].get<std::string>() +
                                                        " loose-resync score=0.950 notes=20 unknown=0 confidence=high");

    const auto reading = testing::readWithMidicsv(*result.midiBytes);
    EXPECT_EQ(reading.exitStatus, 0) << reading.output;
    // midicsv lists note-on and note-off separately, so twenty notes give 40 entries.
    EXPECT_EQ(reading.notes.size(), 40u);
}

TEST(DecodeKxxForExport, ChoosesLikeTheFullAttemptList) {
    // Four plan entries: twenty notes at 0, a be16 field at 100 pointing to
    // five more notes at 300. The export keeps only the best attempt's
    // events, yet must choose and summarise exactly like the full list.
    Bytes bytes(600, 0x00);
    // The stream is 83 bytes long and ends at offset 82, clear of the field at 100.
    const Bytes stream = testing::twentyNoteStream();
    std::copy(stream.begin(), stream.end(), bytes.begin());
    // 0x012C is 300, the offset where the second stream is copied.
    bytes[100] = 0x01;
    bytes[101] = 0x2C;
    const Bytes second = {0xF0, 0x01, 0x84, 0xC1, 0x30, 0x50, 0x84, 0xC1, 0x30, 0x50, 0x84, 0xC1,
                          0x30, 0x50, 0x84, 0xC1, 0x30, 0x50, 0x84, 0xC1, 0x30, 0x50, 0xF2};
    std::copy(second.begin(), second.end(), bytes.begin() + 300);
    std::vector<CandidateChunk> chunks = findKxxCandidateChunks(bytes);
    // The min stops resize from padding a shorter list with empty chunks.
    chunks.resize(std::min<std::size_t>(chunks.size(), 8));
    const std::vector<DecodeAttempt> attempts = runDecodeAttempts("P.K01", chunks);
    ASSERT_GE(attempts.size(), 4u);
    const auto choice = chooseAttempt(attempts);

    const KxxDecodeResult result = decodeKxxForExport(bytes, "P.K01");
    EXPECT_EQ(result.debugJson["attempts"].size(), attempts.size());
    EXPECT_EQ(result.chunkId, choice->attempt.chunkId);
    EXPECT_EQ(result.parserMode, choice->attempt.mode);
    EXPECT_EQ(result.decision, choice->decision);
    // Compared index by index, so the order of the attempts must match as well as their content.
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(result.debugJson["attempts"][i], attemptSummaryJson(attempts[i])) << i;
    }
}

TEST(DecodeKxxForExport, LowScoreIsLowConfidenceWithoutMidi) {
    // One note buried in bytes no grammar row accepts.
    Bytes bytes = {0xC2, 0x3C, 0x64};
    // Sixteen bytes in all, enough to get past the size check that stops the ten-byte file, so the
    // score decides the outcome.
    bytes.insert(bytes.end(), 13, 0x01);
    const KxxDecodeResult result = decodeKxxForExport(bytes, "LOW.K03");
    EXPECT_EQ(result.status, "low_confidence");
    EXPECT_EQ(result.decision, "skipped_low_score");
    EXPECT_FALSE(result.midiBytes);
    EXPECT_FALSE(result.midiFormat);
    EXPECT_EQ(result.warnings.front(), "EXPERIMENTAL");
    EXPECT_FALSE(result.debugJson.contains("midi"));
    const auto text = lines(result.debugText);
    EXPECT_NE(std::find(text.begin(), text.end(), "MIDI format: -"), text.end());
    EXPECT_NE(std::find(text.begin(), text.end(), "Score: 0.000"), text.end());
}

TEST(DecodeKxxForExport, CleanNameTheExportUsedReplacesBothReports) {
    KxxDecodeResult result = decodeKxxForExport(Bytes(10, 0), "SONG.K01");
    // Changes the finished result in place. The name must change in both reports, or they would
    // point to a file that was never written. In the text it is line index 3, after the heading, a
    // blank line and the source.
    useCleanMidiName(result, "SONG K01 (2).mid");
    EXPECT_EQ(result.debugJson["cleanMidiFileName"], "SONG K01 (2).mid");
    EXPECT_EQ(lines(result.debugText)[3], "Clean MIDI: SONG K01 (2).mid");
}

TEST(MidiNames, CleanNamesReportNamesAndOutputNames) {
    // Both kinds of slash end a folder, and the extension matches in either case. K1 has one
    // digit, so it is not taken as a Kxx extension and stays. An empty stem becomes "unnamed".
    EXPECT_EQ(cleanMidiName("DISK/SUB\\SONG.k01"), "SONG.mid");
    EXPECT_EQ(cleanMidiName("SONG.K1"), "SONG.K1.mid");
    EXPECT_EQ(cleanMidiName(".K01"), "unnamed.mid");

    // SONG.K01 and SONG.k02 would both become SONG.mid, so each takes its extension, in upper
    // case, into the name. TUNE has no rival and stays short.
    EXPECT_EQ(cleanMidiNames({"A/SONG.K01", "A/SONG.k02", "B/TUNE.K01"}),
              (std::map<std::string, std::string>{
                  {"A/SONG.K01", "SONG K01.mid"}, {"A/SONG.k02", "SONG K02.mid"}, {"B/TUNE.K01", "TUNE.mid"}}));

    const std::vector<std::tuple<std::string, std::string, std::string>> reports = {
        {"SONG.mid", "SONG.decode.json", "SONG.decode.txt"},
        {"SONG.MIDI", "SONG.decode.json", "SONG.decode.txt"},
        {"SONG.syx", "SONG.syx.decode.json", "SONG.syx.decode.txt"},
    };
    for (const auto& [midi, json, text] : reports) {
        EXPECT_EQ(decodeReportNames(midi).json, json);
        EXPECT_EQ(decodeReportNames(midi).text, text);
    }

    // A MIDI extension is kept as spelled, another one is replaced, and a missing one is added.
    // Characters such as < and ? become underscores.
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"PERFORM1.X01", "PERFORM1.mid"}, {"song.MID", "song.MID"},     {"tune.midi", "tune.midi"},
        {"ONESONG", "ONESONG.mid"},       {"a<b>c?.M01", "a_b_c_.mid"}, {"..", "unnamed.mid"},
    };
    for (const auto& [name, expected] : outputs) EXPECT_EQ(midiOutputName(name), expected) << name;
}

TEST(MidiNames, ClaimsNeverHandOutATakenName) {
    // The order of claims matters, as each name handed out is remembered, numbered ones included.
    // The third claim finds (2) used by "song (2).MID" and moves to (3); the fourth asks for that
    // used name outright and gets a second number.
    OutputNameClaims claims;
    EXPECT_EQ(claims.claim("SONG.mid"), "SONG.mid");
    EXPECT_EQ(claims.claim("song.MID"), "song (2).MID");  // same file on a case-insensitive disk
    EXPECT_EQ(claims.claim("SONG.mid"), "SONG (3).mid");
    EXPECT_EQ(claims.claim("SONG (2).mid"), "SONG (2) (2).mid");
    EXPECT_EQ(claims.claim("OTHER.mid"), "OTHER.mid");
}

}  // namespace
}  // namespace halvorn
