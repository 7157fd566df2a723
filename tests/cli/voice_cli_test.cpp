/*
 * Runs the command line program's export-sysex and inspect commands on files built in a temporary
 * folder, then judges them by exit code, printed text and the files left on disk. An export prints
 * the folder of its package, and the tests trim that line and use it as the root for their other
 * paths. Two readers in this file, one for voice frames and one for CSV, give a second opinion
 * that does not lean on the program's own parsers. The tests share no state: each one that needs
 * files makes its own folder first.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
#include "core/voice/voice_dump_fixtures.h"
#include "core/voice/voice_fixtures.h"
#include "core/voice/voice_frame.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

TEST(VoiceCli, ExportSysexWritesVerifiedBanksOnDisk) {
    TempFolder temp;
    // One mode is set to 0 to take a single voice out of the bank. A bank of this kind otherwise
    // splits into 64 frames, as the inspect test below counts, so 63 are expected here.
    auto modes = testing::convertibleModes();
    modes[5] = 0;
    temp.write("Disk/BANK.T01", "SY80 ALL then some sequence bytes");
    temp.write("Disk/BANK.J01", testing::makeVoiceBank(modes));
    temp.write("Disk/BAD.J02", testing::makeVoiceBank(testing::allModes(1), "SY1 ALL", 60000));

    const auto result =
        runCli({"export-sysex", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    // The exit code is 0 although BAD.J02 is blocked: one refused bank does not fail the run.
    // ASSERT stops here because the package path below comes from this run's output.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Standard output must hold the package path and nothing else, since any further text would
    // make this a path that is no folder.
    const fs::path package = trimmed(result.out);
    ASSERT_TRUE(fs::is_directory(package)) << result.out;

    const fs::path debug = package / "debug" / "sy2tg77-safe";
    const Bytes bank = bytesOf(slurp(package / "sysex" / "BANK.syx"));
    const Json manifest = Json::parse(slurp(debug / "BANK.syx.manifest.json"));
    // The bank is read back from disk and split again, so the counts describe the written file and
    // can be held against the manifest's own frameCount.
    const BankSplit split = splitVoiceBank(bank);
    EXPECT_EQ(split.frameCount, 63);
    EXPECT_EQ(split.parserValidCount, 63);
    EXPECT_EQ(manifest["frameCount"], 63);
    // The digest is computed here from the bytes on disk, which ties the manifest to the file as
    // it was really written.
    EXPECT_EQ(manifest["sha256"], sha256Hex(bank));
    EXPECT_EQ(manifest["outputFileName"], "BANK.syx");

    // The blocked bank leaves only its debug files; nothing else of the export's own.
    EXPECT_TRUE(fs::exists(debug / "BAD.sy2tg77-safe.decode.txt"));
    EXPECT_FALSE(fs::exists(package / "sysex" / "BAD.syx"));
    EXPECT_FALSE(fs::exists(debug / "BAD.syx.manifest.json"));
    // With voice banks as the sole convertible input, no file may lie under original_files. The
    // dump test further down expects the opposite for .SYX sources, whose originals are kept
    // there.
    for (const auto& entry : fs::recursive_directory_iterator(package)) {
        EXPECT_FALSE(entry.is_regular_file() && entry.path().string().find("original_files") != std::string::npos);
    }
    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(log.find("Disk/BAD.J02: Voice SysEx export blocked"), std::string::npos) << log;
    // This must be the very end of the log, so a line added after the summary breaks the test. The
    // count is 1 because BAD.J02 produced no .syx file.
    EXPECT_TRUE(log.ends_with("Voice SysEx Bank export complete: 1 .syx file(s).")) << log;
}

TEST(VoiceCli, ExportSysexUsage) {
    // Both wrong calls, one with --mock and one naming a folder that does not exist, must end with
    // exit code 2.
    EXPECT_EQ(runCli({"export-sysex", "--mock"}).exitCode, 2);
    TempFolder temp;
    EXPECT_EQ(runCli({"export-sysex", (temp.path() / "missing").string(), "--out", temp.path().string()}).exitCode, 2);
}

TEST(VoiceCli, InspectShowsBankAnalysisAndFrameSplit) {
    TempFolder temp;
    const auto bankFile = temp.write("VOICES.T01", testing::makeVoiceBank(testing::allModes(5), "SY1 ALL"));
    // The leading byte lies outside the frames and shifts them by one. Each frame is 300 counted
    // bytes plus 8 of framing, so they start at 1 and 309, and the lone F0 lands at 1 + 308 + 308
    // = 617.
    Bytes dump = {0x00};
    for (int i = 0; i < 2; ++i) {
        const Bytes frame = testing::handMadeFrame(0x10, "LM 8101VC", 300);
        dump.insert(dump.end(), frame.begin(), frame.end());
    }
    dump.push_back(0xF0);  // cut off
    const auto dumpFile = temp.write("CAPTURE.SYX", dump);

    const auto bank = runCli({"inspect", bankFile.string(), "--json"});
    ASSERT_EQ(bank.exitCode, 0) << bank.err;
    const Json bankJson = Json::parse(bank.out);
    EXPECT_EQ(bankJson["voiceBank"]["status"], "exportable-debug-safe");
    // ASSERT, because the next lines index the first frame.
    ASSERT_EQ(bankJson["voiceBank"]["frames"].size(), 64u);
    EXPECT_EQ(bankJson["voiceBank"]["frames"][0]["frameLength"], 221);
    EXPECT_FALSE(bankJson["voiceBank"]["frames"][0].contains("bytes"));
    // A file is reported either as a voice bank or as loose voice frames. The two runs check that
    // each kind leaves out the other's key.
    EXPECT_FALSE(bankJson.contains("voiceFrames"));

    const auto captured = runCli({"inspect", dumpFile.string(), "--json"});
    ASSERT_EQ(captured.exitCode, 0) << captured.err;
    const Json capturedJson = Json::parse(captured.out);
    EXPECT_FALSE(capturedJson.contains("voiceBank"));
    // The whole object is compared, so an extra key fails too. The cut frame counts in frameCount
    // but not in parserValidCount, and it carries no slot, name or mode.
    EXPECT_EQ(capturedJson["voiceFrames"], Json::parse(R"({"frameCount": 3, "parserValidCount": 2, "frames": [
                  {"offset": 1, "length": 308, "accepted": true, "verdict": "valid",
                   "memoryType": 1, "slot": 1, "name": "??????????", "mode": 1, "modeLabel": "2AFM mono"},
                  {"offset": 309, "length": 308, "accepted": true, "verdict": "valid",
                   "memoryType": 1, "slot": 1, "name": "??????????", "mode": 1, "modeLabel": "2AFM mono"},
                  {"offset": 617, "length": 1, "accepted": false, "verdict": "truncated"}]})"));
}

TEST(VoiceCli, InspectListsSlotNameAndModeOfEachVoiceFrame) {
    TempFolder temp;
    Bytes dump = testing::instrumentVoiceFrame(0, "Pf:Grand");
    Bytes damaged = testing::instrumentVoiceFrame(17, "Str:Warm", 6, 334);
    // The last byte before F7 is the checksum. Flipping its lowest bit breaks the sum but keeps
    // the byte below 80, so the frame is still closed and its slot and name can still be read.
    damaged[damaged.size() - 2] ^= 0x01;
    testing::append(dump, damaged);
    const auto file = temp.write("BANK.SYX", dump);

    const auto text = runCli({"inspect", file.string()});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Frames:     2, valid 1\n"
                            "  at 0, 832 bytes, valid, slot 0, \"Pf:Grand\", mode 1 2AFM mono\n"
                            "  at 832, 342 bytes, bad checksum, slot 17, \"Str:Warm\", mode 6 2AWM poly\n"),
              std::string::npos)
        << text.out;
    const Json json = Json::parse(runCli({"inspect", file.string(), "--json"}).out);
    // One bad frame beside a good one does not lower the confidence of the detection.
    EXPECT_EQ(json["file"]["detection"]["confidence"], "confirmed");
    EXPECT_EQ(json["voiceFrames"]["frames"][1]["verdict"], "bad-checksum");
    EXPECT_EQ(json["voiceFrames"]["frames"][1]["name"], "Str:Warm");
}

// Written out here, apart from the code under test: a frame runs from F0 to the
// first byte of 80 or above; it is a good voice frame when that byte is F7 and
// header, count and checksum hold.
struct CheckedFrame {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool good = false;
    // Stays -1 when the frame is too short or its header does not match. A frame with a known
    // header but a bad checksum still gets its slot and name.
    int slot = -1;
    std::string name;
};

// Walks the bytes once and returns a record for each F0, good or not. Bytes between frames are
// skipped without a record, so a caller who wants to rule them out must add up the lengths.
std::vector<CheckedFrame> independentSplit(const Bytes& b) {
    std::vector<CheckedFrame> frames;
    std::size_t i = 0;
    while (i < b.size()) {
        if (b[i] != 0xF0) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < b.size() && b[j] < 0x80) ++j;
        CheckedFrame f;
        f.offset = i;
        const bool closed = j < b.size() && b[j] == 0xF7;
        // The closing F7 belongs to the frame, but another byte that cuts it does not. An F0 at
        // the very end gives length 1.
        f.length = (closed ? j + 1 : j) - i;
        // The length test must come first: the name ends at byte 42, so 43 bytes keep the reads
        // below inside the frame.
        if (f.length >= 43 && b[i + 1] == 0x43 && b[i + 3] == 0x7A &&
            std::string(b.begin() + static_cast<long>(i) + 6, b.begin() + static_cast<long>(i) + 16) == "LM  8101VC") {
            unsigned sum = 0;
            // The sum takes in the checksum byte itself, which is why a good frame comes to 0
            // modulo 128.
            for (std::size_t k = i + 6; k < j; ++k) sum += b[k];
            // The count is two seven-bit digits, high one first. A frame of 832 bytes must say
            // 824, which is 6 * 128 + 56; the other 8 are the six bytes in front, the checksum and
            // F7.
            const std::size_t count = static_cast<std::size_t>(b[i + 4]) * 128 + b[i + 5];
            f.good = closed && count == f.length - 8 && sum % 128 == 0;
            f.slot = b[i + 31];
            f.name = std::string(b.begin() + static_cast<long>(i) + 33, b.begin() + static_cast<long>(i) + 43);
            while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        }
        frames.push_back(f);
        i = j;  // at the F7 (skipped next round) or the byte that cut the frame
    }
    return frames;
}

// Splits CSV text one character at a time, with a flag for being inside quotes. A row is stored
// when its line feed is read, so text after the last line feed is not returned.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, and the extra step
            // keeps the second from closing the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r') {
            // Dropped outside quotes, so CRLF and LF line ends give the same rows. Inside quotes
            // it would stay part of the field.
            continue;
        } else if (c == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

TEST(VoiceCli, ExportSysexWritesTheInstrumentsDumpsAndEveryBankChecksOut) {
    TempFolder temp;
    const Bytes whole = testing::instrumentVoiceBank(16, "Lead ");
    // The comma in the names forces voices.csv to quote them, which csvRows then has to undo.
    Bytes damaged = testing::instrumentVoiceBank(4, "Pad,");
    // Byte 40 of a frame lies within the name (33 to 42), so the flip changes the name as well as
    // the sum.
    damaged[832 + 40] ^= 0x01;  // second frame: checksum no longer holds
    Bytes cut = testing::instrumentVoiceBank(3, "Bass ");
    // The last frame loses its F7 and the bytes before it, leaving two good frames of three.
    cut.resize(cut.size() - 10);
    Bytes noise(2048);
    // Neighbouring bytes differ by 131 modulo 256, so two bytes below 80 in a row are the most
    // that occur. No frame in the noise comes near 43 bytes, though it starts with F0 and ends
    // with F7.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 131 + 7) % 256);
    noise[0] = 0xF0;
    noise.back() = 0xF7;
    temp.write("Disk/LEADS.SYX", whole);
    temp.write("Disk/PADS.SYX", damaged);
    temp.write("Disk/sub/BASS.syx", cut);
    temp.write("Disk/NOISE.SYX", noise);
    temp.write("Disk/BANK.J01", testing::makeVoiceBank(testing::convertibleModes()));

    const auto result =
        runCli({"export-sysex", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path package = trimmed(result.out);

    // Every dump bank re-splits into good voice frames only, end to end, and its
    // manifest's digest is of the bytes on disk.
    const std::map<std::string, std::pair<std::string, std::size_t>> expected = {
        {"LEADS.syx", {"Disk/LEADS.SYX", 16}},
        {"PADS valid frames only.syx", {"Disk/PADS.SYX", 3}},
        {"BASS valid frames only.syx", {"Disk/sub/BASS.syx", 2}},
    };
    for (const auto& [bankName, source] : expected) {
        SCOPED_TRACE(bankName);
        const Bytes bank = bytesOf(slurp(package / "sysex" / bankName));
        const auto frames = independentSplit(bank);
        ASSERT_EQ(frames.size(), source.second);
        std::size_t covered = 0;
        for (const auto& frame : frames) {
            EXPECT_TRUE(frame.good) << frame.offset;
            covered += frame.length;
        }
        // Equal totals prove that no stray byte lies before, between or after the frames.
        EXPECT_EQ(covered, bank.size());
        const Json manifest = Json::parse(slurp(package / "debug" / "voice-dumps" / (bankName + ".manifest.json")));
        EXPECT_EQ(manifest["sha256"], sha256Hex(bank));
        EXPECT_EQ(manifest["sourceFile"], source.first);
        EXPECT_EQ(manifest["voices"].size(), source.second);
    }
    // A dump without damage must come through byte for byte.
    EXPECT_EQ(bytesOf(slurp(package / "sysex" / "LEADS.syx")), whole);
    EXPECT_EQ(bytesOf(slurp(package / "original_files" / "Disk" / "PADS.SYX")), damaged);
    EXPECT_TRUE(fs::exists(package / "debug" / "voice-dumps" / "PADS valid frames only.frames.txt"));
    EXPECT_FALSE(fs::exists(package / "sysex" / "NOISE.syx"));
    EXPECT_TRUE(fs::exists(package / "sysex" / "BANK.syx"));  // the native bank, converted as before

    // voices.csv: one row per frame of every dump, as an independent reading sees it.
    std::vector<std::vector<std::string>> rows = csvRows(slurp(package / "sysex" / "voices.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"bank", "slot", "name", "mode", "source file", "frame offset", "verdict"}));
    rows.erase(rows.begin());
    std::vector<std::vector<std::string>> wanted;
    // The list order is the row order expected in the CSV: by path, with the subfolder last.
    for (const auto& [path, bank] :
         std::vector<std::pair<std::string, std::string>>{{"Disk/LEADS.SYX", "sysex/LEADS.syx"},
                                                          {"Disk/NOISE.SYX", ""},
                                                          {"Disk/PADS.SYX", "sysex/PADS valid frames only.syx"},
                                                          {"Disk/sub/BASS.syx", "sysex/BASS valid frames only.syx"}}) {
        for (const auto& frame : independentSplit(bytesOf(slurp(temp.path() / path)))) {
            // A bad frame has no bank, yet keeps slot, name and mode if its header was readable.
            // Its verdict is "?" because the independent reading does not say what was wrong.
            wanted.push_back({frame.good ? bank : "", frame.slot >= 0 ? std::to_string(frame.slot) : "", frame.name,
                              frame.slot >= 0 ? "2AFM mono" : "", path, std::to_string(frame.offset),
                              frame.good ? "valid" : "?"});
        }
    }
    ASSERT_EQ(rows.size(), wanted.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 7u);
        // Any verdict but "valid" will do for a bad frame. Putting "?" on both sides lets the
        // remaining six columns be compared as one row.
        if (wanted[i][6] == "?") {
            EXPECT_NE(rows[i][6], "valid");
            rows[i][6] = "?";
        }
        EXPECT_EQ(rows[i], wanted[i]);
    }

    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(log.find("Disk/NOISE.SYX: no valid voice frame, no bank written ("), std::string::npos) << log;
    // 21 voices are 16 from LEADS, 3 from PADS and 2 from BASS.
    EXPECT_NE(log.find("Instrument voice dumps: 3 bank(s) written, 21 voice(s), "), std::string::npos) << log;
}

}  // namespace
}  // namespace halvorn
