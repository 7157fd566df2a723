/*
 * Checks how a file's type is decided from its first bytes, its SysEx frames and its name. One
 * table of names and contents drives two tests: detectFileType is compared with each expected
 * verdict, and FileScanner, fed the same content in small chunks, must produce the same JSON
 * record as scanFileContent on the whole. Further tests cover the JSON keys, the prefix helper and
 * the frames that make SysEx confirmed or exportable.
 */
#include "core/intake/detection.h"

#include <gtest/gtest.h>

#include "core/intake/file_scan.h"
#include "tests/core/voice/voice_dump_fixtures.h"

namespace halvorn {
namespace {

Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// One input, `name` and `content`, and the verdict expected for it. The streaming test reuses the
// rows but compares only `type` with them.
struct DetectionCase {
    std::string name;
    Bytes content;
    std::string type;
    std::string label;
    std::string confidence;
    bool unsupported;
};

std::vector<DetectionCase> detectionCases() {
    const Bytes sysex = bytes({0xF0, 0x43, 0x10, 0x7E, 0x00, 0xF7});
    // Here F7 is not the last byte, so the row shows that a byte after it does not change the
    // verdict.
    Bytes sysexTail = sysex;
    sysexTail.push_back(0x00);
    // The rows with K names fix the shape of the extension rule: a dot, the letter in either case
    // and exactly two digits. song.k07 matches, while SONG.K7, SONG.K001 and SONGK01 do not.
    return {
        // Content beats the name.
        {"SONG.T01", bytesOf("MThd\0\0\0\6"), "midi", "Standard MIDI File", "confirmed", false},
        // F0 ... F7 alone is no frame that parses: likely, and kept as raw data.
        {"DUMP.BIN", sysex, "sysex", "Raw SysEx Data", "likely", true},
        {"DUMP.BIN", sysexTail, "sysex", "Raw SysEx Data", "likely", true},
        {"A.T01", bytes({0xF0, 0x00, 0xF7}), "sysex", "Raw SysEx Data", "likely", true},
        // F0 without any F7 falls through to the name.
        {"X.SYX", bytes({0xF0, 0x43, 0x10}), "sysex", "SysEx File", "likely", true},
        {"X.DAT", bytes({0xF0, 0x43, 0x10}), "unknown", "Unknown", "unknown", true},
        {"PERF.X01", bytesOf("junk"), "midi", "SY99 Standard MIDI File", "likely", false},
        // Fewer than four bytes cannot be "MThd".
        {"A.MID", bytesOf("MTh"), "midi", "Standard MIDI File", "likely", false},
        {"a.midi", {}, "midi", "Standard MIDI File", "likely", false},
        {"song.k07", bytesOf("x"), "sequence", "Yamaha Kxx Sequence Candidate", "likely", true},
        {"SONG.K7", bytesOf("x"), "unknown", "Unknown", "unknown", true},
        {"SONG.K001", bytesOf("x"), "unknown", "Unknown", "unknown", true},
        {"SONGK01", bytesOf("x"), "unknown", "Unknown", "unknown", true},
        {"A.T01", {}, "all-data", "Yamaha SY All Data container", "likely", false},
        {"A.TXT", {}, "unknown", "Unknown", "unknown", true},
        {"ONE.m12", {}, "kseq-candidate", "Yamaha KSEQ Candidate", "likely", true},
        {"S.J01", {}, "voice-bank", "Likely Yamaha Synthesizer All", "unsupported", true},
        {"S.L01", {}, "sequence", "Likely Yamaha ESEQ", "unsupported", true},
        {"S.A01", {}, "sequence", "Likely Yamaha NSEQ", "unsupported", true},
        {"S.W01", {}, "sample", "Likely SY99 Sample", "unsupported", true},
        {"S.C01", {}, "card", "Likely SY99 Card Data", "unsupported", true},
        {"S.B01", {}, "mdr", "Likely SY99 MDR Data", "unsupported", true},
        {"DISK.IMG", bytesOf("x"), "disk-image", "Disk Image", "unsupported", true},
        {"disk.hfe", bytesOf("x"), "disk-image", "Disk Image", "unsupported", true},
        {"DISK.RAW", bytesOf("x"), "unknown", "Unknown", "unknown", true},
    };
}

TEST(Detection, ContentFirstThenNameRules) {
    for (const auto& c : detectionCases()) {
        SCOPED_TRACE(c.name);
        const Detection d = detectFileType(c.name, c.content);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.confidence, c.confidence);
        EXPECT_EQ(d.unsupported, c.unsupported);
        // A SysEx verdict adds what its frames showed.
        ASSERT_EQ(d.notes.size(), d.type == "sysex" ? 2u : 1u);
        if (d.type == "unknown") {
            EXPECT_EQ(d.supportedExport, "raw-preservation");
        }
    }
}

TEST(Detection, RuleFieldsAndOptionalKeys) {
    const Detection tRule = detectFileType("A.T01", Bytes{});
    EXPECT_EQ(tRule.supportedExport, "raw-preservation");
    EXPECT_EQ(tRule.futureDecoder, "TXX_CONTAINER_ANALYSIS");
    EXPECT_EQ(detectFileType("A.M01", Bytes{}).futureDecoder, "KSEQ_TO_MIDI_PLANNED");

    const Json voice = toJson(detectFileType("S.J01", Bytes{}));
    // A rule without these values must leave the keys out of the JSON altogether, not write them
    // as null or blank.
    EXPECT_FALSE(voice.contains("supportedExport"));
    EXPECT_FALSE(voice.contains("futureDecoder"));
    EXPECT_EQ(voice["notes"][0],
              "Manuals list J01-J99 for SY77/SY99 synthesizer-all data; decoder not implemented yet.");

    const Json midi = toJson(detectFileType("x", bytesOf("MThd")));
    // Comparing the dumped text also fixes the order of the keys, which comparing parsed objects
    // may not do.
    EXPECT_EQ(midi.dump(),
              R"({"type":"midi","label":"Standard MIDI File","confidence":"confirmed","notes":["Detected by MThd )"
              R"(header."],"unsupported":false,"supportedExport":"midi"})");
}

TEST(Detection, StartsWithAsciiBounds) {
    // The text has 7 bytes. "ALL" at offset 4 takes bytes 4 to 6, the last three; at offset 5 it
    // would need byte 7, one past the end, and must give false instead of reading there.
    const Bytes b = bytesOf("SY1 ALL");
    EXPECT_TRUE(startsWithAscii(b, 0, "SY1"));
    EXPECT_TRUE(startsWithAscii(b, 4, "ALL"));
    EXPECT_FALSE(startsWithAscii(b, 5, "ALL"));
    EXPECT_FALSE(startsWithAscii(b, 99, ""));
    EXPECT_TRUE(startsWithAscii(b, 7, ""));
}

// The streamed scan (any chunk size) must give the record the whole-content
// scan gives, verdict and container analysis included.
TEST(Detection, StreamedScanMatchesWholeContent) {
    auto cases = detectionCases();
    Bytes allData = bytesOf("SY80 ALL KSEQ");
    allData.insert(allData.end(), {0xF0, 0x43, 0x01, 0x02});  // starts without F7: stays All Data
    cases.push_back({"C.T02", allData, "all-data", "", "", false});
    cases.push_back({"C.T03", bytes({0xF0, 0x43, 0x01}), "all-data", "", "", false});
    cases.push_back({"C.T04", bytesOf("MThd but a T file"), "midi", "", "", false});
    // F0 is the first byte and the only F7 is the last, at offset 2999. In 512-byte chunks that is
    // the sixth chunk, so the scanner must remember the start until the end of the file.
    Bytes longFile(3000, 0x20);
    longFile.back() = 0xF7;
    longFile[0] = 0xF0;
    cases.push_back({"LONG.T05", longFile, "sysex", "", "", false});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileFacts facts{c.name, "D/" + c.name, static_cast<std::int64_t>(c.content.size()), 1000};
        const Json whole = toJson(scanFileContent(facts, c.content));
        EXPECT_EQ(whole["detection"], toJson(detectFileType(c.name, c.content)));
        EXPECT_EQ(whole["detection"]["type"], c.type);
        // Chunks of 1 and 3 bytes split "MThd" itself, after each letter or between "MTh" and "d",
        // so a match on the first chunk alone would fail.
        for (std::size_t chunk : {1u, 3u, 512u}) {
            FileScanner scanner(facts);
            // Empty content makes no update call at all, and finish must still give the full
            // record.
            for (std::size_t at = 0; at < c.content.size(); at += chunk) {
                scanner.update(ByteView(c.content).subspan(at, std::min(chunk, c.content.size() - at)));
            }
            EXPECT_EQ(toJson(scanner.finish()), whole) << "chunk " << chunk;
        }
    }
}

// SysEx is confirmed only by a frame that parses, and ready only with a voice
// frame the export writes; a file that merely starts with F0 is raw data.
TEST(Detection, SysexConfirmedAndReadyOnlyByFramesThatParse) {
    // The 10-character header is padded to 30 bytes, the count given by the last byte of the
    // frame's head below. Count, checksum and closing F7 all fit, so the frame parses, but it
    // carries no voice: confirmed, yet not ready.
    Bytes system = bytesOf("LM  8101SY");
    system.resize(30, 0x05);
    Bytes systemFrame = {0xF0, 0x43, 0x00, 0x7A, 0x00, 30};
    systemFrame.insert(systemFrame.end(), system.begin(), system.end());
    systemFrame.push_back(testing::dumpChecksum(system));
    systemFrame.push_back(0xF7);
    // The content does not begin with F0, so the label comes from the .SYX name, while the voice
    // frames further in still make it confirmed and ready.
    Bytes junkThenVoices = bytesOf("junk");
    testing::append(junkThenVoices, testing::instrumentVoiceBank(2));
    Bytes randomish(4096);
    // A repeatable pattern of values from 0 to 250, so F0 and F7 also turn up inside it. Set at
    // both ends as well, they still do not make a frame that parses.
    for (std::size_t i = 0; i < randomish.size(); ++i) randomish[i] = static_cast<std::uint8_t>((i * 193 + 71) % 251);
    randomish[0] = 0xF0;
    randomish.back() = 0xF7;

    struct Row {
        std::string name;
        Bytes content;
        std::string label, confidence;
        bool ready;
    };
    const std::vector<Row> rows = {
        {"BANK.SYX", testing::instrumentVoiceBank(3), "Raw SysEx Data", "confirmed", true},
        {"SYSTEM.SYX", systemFrame, "Raw SysEx Data", "confirmed", false},
        {"NOISE.BIN", randomish, "Raw SysEx Data", "likely", false},
        {"PARAM.SYX", bytes({0xF0, 0x43, 0x10, 0x7E, 0x00, 0x01, 0xF7}), "Raw SysEx Data", "likely", false},
        {"CAPTURE.SYX", junkThenVoices, "SysEx File", "confirmed", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScannedFile file = scanFileContent(FileFacts{row.name, row.name, 0, 0}, row.content);
        EXPECT_EQ(file.detection.type, "sysex");
        EXPECT_EQ(file.detection.label, row.label);
        EXPECT_EQ(file.detection.confidence, row.confidence);
        // `ready` decides three results together: the unsupported flag, the export kind and
        // whether any valid voice frame was counted.
        EXPECT_EQ(file.detection.unsupported, !row.ready);
        EXPECT_EQ(file.detection.supportedExport, row.ready ? "sysex" : "raw-preservation");
        // The frame analysis must be present even for noise, and is asserted before the next line
        // dereferences it.
        ASSERT_TRUE(file.voiceDump);
        EXPECT_EQ(file.voiceDump->validVoiceFrames > 0, row.ready);
    }
}

}  // namespace
}  // namespace halvorn
