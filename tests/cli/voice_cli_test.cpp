/*
 * Covers export-sysex and inspect for voice data, using banks and frames built by the fixtures.
 * The export test puts one usable bank beside one that gets blocked, then checks that the run
 * still succeeds and that the files, manifest and log agree with each other. The inspect test
 * feeds in a bank file and a raw SysEx capture and checks that each yields its own kind of JSON
 * section and not the other's.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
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
    auto modes = testing::convertibleModes();
    // The changed slot drops out of the export, so the bank splits into 63 frames where a full
    // one, as in the inspect test, has 64.
    modes[5] = 0;
    temp.write("Disk/BANK.T01", "SY80 ALL then some sequence bytes");
    temp.write("Disk/BANK.J01", testing::makeVoiceBank(modes));
    // A blocked bank does not fail the command: the exit code stays 0 and the log carries the
    // reason.
    temp.write("Disk/BAD.J02", testing::makeVoiceBank(testing::allModes(1), "SY1 ALL", 60000));

    const auto result =
        runCli({"export-sysex", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path package = trimmed(result.out);
    ASSERT_TRUE(fs::is_directory(package)) << result.out;

    const fs::path debug = package / "debug" / "sy2tg77-safe";
    const Bytes bank = bytesOf(slurp(package / "sysex" / "BANK.syx"));
    const Json manifest = Json::parse(slurp(debug / "BANK.syx.manifest.json"));
    // The file is split again from the bytes on disk, so the manifest's frame count is compared
    // with what was really written. The hash check below works on the same bytes.
    const BankSplit split = splitVoiceBank(bank);
    EXPECT_EQ(split.frameCount, 63);
    EXPECT_EQ(split.parserValidCount, 63);
    EXPECT_EQ(manifest["frameCount"], 63);
    EXPECT_EQ(manifest["sha256"], sha256Hex(bank));
    EXPECT_EQ(manifest["outputFileName"], "BANK.syx");

    // The blocked bank leaves only its debug files; nothing else of the export's own.
    EXPECT_TRUE(fs::exists(debug / "BAD.sy2tg77-safe.decode.txt"));
    EXPECT_FALSE(fs::exists(package / "sysex" / "BAD.syx"));
    EXPECT_FALSE(fs::exists(debug / "BAD.syx.manifest.json"));
    for (const auto& entry : fs::recursive_directory_iterator(package)) {
        // No regular file may lie under a path containing "original_files": this export does not
        // copy its sources into the package.
        EXPECT_FALSE(entry.is_regular_file() && entry.path().string().find("original_files") != std::string::npos);
    }
    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(log.find("Disk/BAD.J02: Voice SysEx export blocked"), std::string::npos) << log;
    // Being the end of the log, this line also proves that the count is final: one bank written,
    // the blocked one not counted.
    EXPECT_TRUE(log.ends_with("Voice SysEx Bank export complete: 1 .syx file(s).")) << log;
}

TEST(VoiceCli, ExportSysexUsage) {
    // Wrong usage and a missing input folder share exit code 2.
    EXPECT_EQ(runCli({"export-sysex", "--mock"}).exitCode, 2);
    TempFolder temp;
    EXPECT_EQ(runCli({"export-sysex", (temp.path() / "missing").string(), "--out", temp.path().string()}).exitCode, 2);
}

TEST(VoiceCli, InspectShowsBankAnalysisAndFrameSplit) {
    TempFolder temp;
    const auto bankFile = temp.write("VOICES.T01", testing::makeVoiceBank(testing::allModes(5), "SY1 ALL"));
    // The leading byte belongs to no frame and pushes the first one to offset 1. With 308 bytes
    // per frame, the second starts at 1 + 308 = 309.
    Bytes dump = {0x00};
    for (int i = 0; i < 2; ++i) {
        const Bytes frame = testing::handMadeFrame(0x10, "LM 8101VC", 300);
        dump.insert(dump.end(), frame.begin(), frame.end());
    }
    // This lone start byte sits at offset 617 and must not be counted as a third frame.
    dump.push_back(0xF0);  // cut off
    const auto dumpFile = temp.write("CAPTURE.SYX", dump);

    const auto bank = runCli({"inspect", bankFile.string(), "--json"});
    ASSERT_EQ(bank.exitCode, 0) << bank.err;
    const Json bankJson = Json::parse(bank.out);
    EXPECT_EQ(bankJson["voiceBank"]["status"], "exportable-debug-safe");
    ASSERT_EQ(bankJson["voiceBank"]["frames"].size(), 64u);
    EXPECT_EQ(bankJson["voiceBank"]["frames"][0]["frameLength"], 221);
    // The report describes frames but leaves their raw bytes out.
    EXPECT_FALSE(bankJson["voiceBank"]["frames"][0].contains("bytes"));
    EXPECT_FALSE(bankJson.contains("voiceFrames"));

    const auto captured = runCli({"inspect", dumpFile.string(), "--json"});
    ASSERT_EQ(captured.exitCode, 0) << captured.err;
    const Json capturedJson = Json::parse(captured.out);
    EXPECT_FALSE(capturedJson.contains("voiceBank"));
    EXPECT_EQ(capturedJson["voiceFrames"], Json::parse(R"({"frameCount": 2, "parserValidCount": 2, "frames": [
                  {"offset": 1, "length": 308, "accepted": true},
                  {"offset": 309, "length": 308, "accepted": true}]})"));
}

}  // namespace
}  // namespace halvorn
