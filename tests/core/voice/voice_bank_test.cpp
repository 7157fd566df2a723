/*
 * Follows a native voice bank from raw bytes to its export result: analysis turns the usable slots
 * into frames, the export grades the outcome and decides whether SysEx bytes are handed out, and
 * the manifest, debug record, debug text and log lines report it. The inputs are synthetic banks
 * in which the mode bytes, the header and the file length steer the outcome. Texts and key orders
 * are compared exactly, so a change of wording or field order fails here. A second group covers
 * the output names, which must stay distinct within one export and once shortened for debug files.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/common/sha256.h"
#include "core/voice/voice_bank.h"
#include "core/voice/voice_bank_naming.h"
#include "voice_fixtures.h"

namespace halvorn {
namespace {

using testing::allModes;
using testing::convertibleModes;
using testing::makeVoiceBank;

// Lists the keys in the order the object yields them. The expected lists below are not
// alphabetical, so the comparisons hold only while Json keeps insertion order instead of sorting
// its keys.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Runs the same bytes through analysis and export because the two grade differently. One slot with
// mode 11 still analyses as partial-debug-safe, yet it blocks the export, while zero-length modes
// 0 and 2 only make the export partial.
TEST(VoiceBankExport, StatusDecidesWhatMayBeWritten) {
    // Slots 4 and 40 get modes whose body length is zero. They are skipped, which leaves 64 - 2 =
    // 62 frames.
    auto partialModes = convertibleModes();
    partialModes[4] = 0;
    partialModes[40] = 2;
    // Mode 11 lies just past the highest known mode, 10. The other 63 slots still convert, but the
    // export is refused as a whole.
    auto invalidModes = convertibleModes();
    invalidModes[17] = 11;

    // The frames value counts accepted frames even where nothing may be exported, so a blocked
    // case can expect 63 or 60.
    struct Case {
        std::string name;
        Bytes bytes;
        std::string analysisStatus;
        std::string status;
        std::int64_t frames;
        std::vector<std::string> skippedModes;
    };
    // In the 60,000 byte case, slot 60 starts at 43008 + 12 * 1376 = 59520 and is cut short. Slots
    // 0 to 59 give 60 frames, slot 60 is skipped under its own mode 1, and slots 61 to 63 start
    // past the end and are listed as missing.
    const std::vector<Case> cases = {
        {"all convertible", makeVoiceBank(convertibleModes()), "exportable-debug-safe", "success", 64, {}},
        {"modes 0 and 2", makeVoiceBank(partialModes), "partial-debug-safe", "partial", 62, {"0", "2"}},
        {"mode 11", makeVoiceBank(invalidModes), "partial-debug-safe", "blocked", 63, {"11"}},
        {"60,000 bytes",
         makeVoiceBank(allModes(1), "SY1 ALL", 60000),
         "partial-debug-safe",
         "blocked",
         60,
         {"1", "missing"}},
        {"all mode 0", makeVoiceBank(allModes(0)), "blocked", "blocked", 0, {"0"}},
        {"no header", makeVoiceBank(allModes(1), "SY2 ALL"), "unsupported", "unsupported", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto analysis = analyzeVoiceBank("BANK.T01", c.bytes);
        EXPECT_EQ(analysis.status, c.analysisStatus);
        const auto exported = exportVoiceBank("BANK.T01", c.bytes);
        EXPECT_EQ(exported.status, c.status);
        EXPECT_EQ(exported.framesWritten, c.frames);
        EXPECT_EQ(exported.skippedModes, c.skippedModes);
        // A blocked export returns no bytes at all, even when the analysis has valid frames in
        // bankBytes.
        EXPECT_EQ(exported.sysexBytes.has_value(), c.status == "success" || c.status == "partial");
        EXPECT_EQ(exported.message, voiceExportMessage(c.status));
        EXPECT_EQ(exported.manifest.warning, voiceExportWarning(c.status));
        EXPECT_EQ(exported.sysexFileName, "BANK.syx");
        EXPECT_EQ(exported.manifestFileName, "BANK.syx.manifest.json");
        // The bank is exactly the accepted frames, and re-splits into them.
        const auto split = splitVoiceBank(analysis.bankBytes);
        EXPECT_EQ(split.frameCount, c.frames);
        EXPECT_EQ(split.parserValidCount, c.frames);
        // The digest covers the assembled frames, not the source file.
        EXPECT_EQ(analysis.sha256, sha256Hex(analysis.bankBytes));
    }
}

TEST(VoiceBankExport, SixtyFourMode1VoicesMake53248Bytes) {
    const auto analysis = analyzeVoiceBank("VOICES.J01", makeVoiceBank(allModes(1), "SY1 ALL"));
    // A mode 1 body has 824 bytes, and a frame adds 8: six leading bytes, the checksum and the
    // closing F7. That makes 832 per frame and 64 * 832 = 53248 in all.
    EXPECT_EQ(analysis.bankBytes.size(), 53248u);
    EXPECT_EQ(toJson(analysis.frameSizeHistogram), (Json{{"832", 64}}));
    EXPECT_EQ(toJson(analysis.modeHistogram), (Json{{"1:2AFM mono", 64}}));
    EXPECT_EQ(analysis.checksumValidCount, 64);
    EXPECT_EQ(analysis.parserValidCount, 64);
}

TEST(VoiceBankExport, HistogramKeyOrders) {
    // Slot 2: mode 11; slot 3: mode 2; the file ends inside slot 60 (mode 1) and
    // slots 61-63 have no mode byte at all.
    auto modes = allModes(1);
    modes[0] = 5;
    modes[2] = 11;
    modes[3] = 2;
    const auto analysis = analyzeVoiceBank("X.T01", makeVoiceBank(modes, "SY1 ALL", 60000));
    // Skipped modes are ordered by number, with missing last. Slot order would start with 11, and
    // text order would put 11 before 2.
    EXPECT_EQ(keysOf(toJson(analysis.skippedModeHistogram)), (std::vector<std::string>{"1", "2", "11", "missing"}));
    // This histogram also counts skipped slots and keeps the order of first appearance: slot 0 has
    // mode 5, slot 1 mode 1, slot 2 mode 11 and slot 3 mode 2. A mode number without a label is
    // shown as unknown.
    EXPECT_EQ(keysOf(toJson(analysis.modeHistogram)),
              (std::vector<std::string>{"5:1AWM poly", "1:2AFM mono", "11:unknown", "2:4AFM mono", "missing"}));
    // Sizes are of whole frames: 213 + 8 = 221 for the mode 5 slot and 824 + 8 = 832 for the mode
    // 1 slots.
    EXPECT_EQ(keysOf(toJson(analysis.frameSizeHistogram)), (std::vector<std::string>{"221", "832"}));
    // Distinct reasons, first appearance first.
    EXPECT_EQ(analysis.blockers,
              (std::vector<std::string>{
                  "invalid or missing mode byte; mode has no SY2TG77 body length mapping",
                  "zero-length mode in SY2TG77 table; debug output is intentionally blocked",
                  "native slot extends beyond file bounds",
                  "invalid or missing mode byte; native slot extends beyond file bounds; mode has no SY2TG77 body "
                  "length mapping",
              }));
}

TEST(VoiceBankExport, ManifestAndDebugRecordKeyOrder) {
    auto modes = convertibleModes();
    modes[7] = 0;
    const auto exported = exportVoiceBank("DISK/BANK.T01", makeVoiceBank(modes));
    // Fatal on a mismatch, because the lookup of the first skipped-slot entry further down needs
    // such an entry to exist.
    ASSERT_EQ(exported.status, "partial");
    const Json manifest = toJson(exported.manifest);
    EXPECT_EQ(keysOf(manifest),
              (std::vector<std::string>{"sourceFileBasename", "headerType", "frameCount", "skippedSlots",
                                        "skippedModes", "skippedModeHistogram", "modeHistogram", "frameSizeHistogram",
                                        "checksumValidCount", "parserValidCount", "sha256", "exporter", "warning",
                                        "outputFileName", "skippedSlotDetails"}));
    // The directory part of the source path is dropped for the basename.
    EXPECT_EQ(manifest["sourceFileBasename"], "BANK.T01");
    EXPECT_EQ(manifest["skippedSlots"], 1);
    // The slots before slot 7 take 720 bytes each, so its native offset is 8192 + 5040 = 13232.
    EXPECT_EQ(manifest["skippedSlotDetails"][0],
              (Json{{"slotIndex", 7},
                    {"nativeOffset", 8192 + 7 * 720},
                    {"mode", 0},
                    {"modeLabel", "1AFM mono"},
                    {"reason", "zero-length mode in SY2TG77 table; debug output is intentionally blocked"}}));

    const Json debug = toJson(exported.debugJson);
    EXPECT_EQ(keysOf(debug), (std::vector<std::string>{"exporter", "status", "message", "sourceFile",
                                                       "sourceFileBasename", "headerType", "outputFileName",
                                                       "manifestFileName", "frameCount", "skippedSlots", "skippedModes",
                                                       "modeHistogram", "frameSizeHistogram", "checksumValidCount",
                                                       "parserValidCount", "sha256", "blockers", "warnings", "guard"}));
    // The key skippedSlots holds a count in the manifest but a list in the debug record, so a
    // reader cannot treat the two alike.
    EXPECT_TRUE(debug["skippedSlots"].is_array());
    EXPECT_EQ(debug["guard"]["unsafeNative160DirectExportReachable"], false);
    EXPECT_EQ(debug["guard"]["result"], "blocked");
    EXPECT_EQ(debug["guard"]["guardedBy"].size(), 3u);

    // A full export leaves the warning key out of the manifest. It still carries three standing
    // warnings, to which a partial export adds its own message as a fourth.
    const auto success = exportVoiceBank("BANK.T01", makeVoiceBank(convertibleModes()));
    EXPECT_FALSE(toJson(success.manifest).contains("warning"));
    EXPECT_EQ(success.warnings.size(), 3u);
    // With no recognised header there is no type to report, so the key is absent from the
    // manifest.
    const auto unsupported = exportVoiceBank("BANK.T01", bytesOf("SY2"));
    EXPECT_FALSE(toJson(unsupported.manifest).contains("headerType"));
    EXPECT_EQ(unsupported.debugJson.blockers,
              std::vector<std::string>{"unsupported header: expected SY1 ALL or SY1 SYNALL at file start"});
    // This is the SHA-256 of zero bytes: no frame was built, and the digest field is filled in all
    // the same.
    EXPECT_EQ(unsupported.manifest.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(VoiceBankExport, DebugTextAndLogLines) {
    // The mode 2 slot comes before the mode 0 slot, yet the text must read 0,2, because skipped
    // modes are listed by number and not by slot.
    auto modes = convertibleModes();
    modes[1] = 2;
    modes[9] = 0;
    const auto exported = exportVoiceBank("BANK.T01", makeVoiceBank(modes, "SY1 ALL"));
    // Taken from the result, so the expected text does not have to change with the fixture's byte
    // pattern.
    const std::string sha = exported.manifest.sha256;
    EXPECT_EQ(exported.debugText,
              "SY2TG77-safe Voice SysEx Export\n"
              "Source: BANK.T01\n"
              "Status: partial\n"
              "Message: Export completed with warnings: unsupported voice slot modes were skipped.\n"
              "Header: SY1 ALL\n"
              "Output: BANK.syx\n"
              "Manifest: BANK.syx.manifest.json\n"
              "Frames written: 62\n"
              "Slots skipped: 2\n"
              "Skipped modes: 0,2\n"
              "Checksum valid: 62/62\n"
              "Parser valid: 62/62\n"
              "SHA256: " +
                  sha +
                  "\n"
                  "\n"
                  "Warnings:\n"
                  "- SY2TG77-safe voice export.\n"
                  "- Experimental Yamaha native voice-bank reconstruction.\n"
                  "- Native 160-byte direct voice SysEx export remains blocked.\n"
                  "- Export completed with warnings: unsupported voice slot modes were skipped.\n"
                  "\n"
                  "Native160 direct export guard:\n"
                  "- shared-core/sysex-exporter exports only byte-exact embedded Yamaha F0 43 ... F7 frames for "
                  "product paths\n"
                  "- 16x160/native160 direct VCED/AVCED/VMEM/ACED wrapping remains blocked\n"
                  "- Product voice SysEx export routes only through the SY2TG77-safe product helper; analyzer "
                  "previews remain ignored");

    // The caller supplies both paths, and each is printed as given on a line of its own.
    EXPECT_EQ(voiceExportLogLines(exported, "sysex/BANK.syx", "debug/sy2tg77-safe/BANK.syx.manifest.json"),
              (std::vector<std::string>{
                  "BANK.T01: Export completed with warnings: unsupported voice slot modes were skipped.",
                  "BANK.T01: SY2TG77-safe voice export header=SY1 ALL, frames=62, skippedSlots=2, skippedModes=0,2, "
                  "checksum=62/62, parser=62/62.",
                  "BANK.T01: Voice SysEx output path: sysex/BANK.syx",
                  "BANK.T01: Voice SysEx manifest path: debug/sy2tg77-safe/BANK.syx.manifest.json",
              }));
    // An empty file counts as an unsupported header, not as an error. Without paths the summary is
    // still the second line, and it prints words for absent values: unsupported for the header,
    // none for the skipped modes.
    const auto unsupported = exportVoiceBank("X.T01", Bytes{});
    EXPECT_EQ(voiceExportLogLines(unsupported, std::nullopt, std::nullopt)[1],
              "X.T01: SY2TG77-safe voice export header=unsupported, frames=0, skippedSlots=0, skippedModes=none, "
              "checksum=0/0, parser=0/0.");
    EXPECT_NE(exportVoiceBank("B.T01", makeVoiceBank(convertibleModes())).debugText.find("\nSkipped modes: none\n"),
              std::string::npos);
}

TEST(VoiceBankNaming, FileNamesAreUniqueWithinOneExport) {
    // Names are handed out in input order, and a collision moves on by one step: the bare stem,
    // then the stem with the upper-cased extension, then a counter that starts at 2. BANK.T01
    // takes BANK.syx, the first BANK.J01 gets BANK J01.syx, and the second gets BANK J01_2.syx.
    const auto names = assignVoiceBankFileNames(
        {"DISK/BANK.T01", "DISK/BANK.J01", "OTHER/BANK.J01", "X/bank.t02", "Y/Voices", "Z/.J03", "W/a:b.T04"});
    EXPECT_EQ(names.at("DISK/BANK.T01"), "BANK.syx");
    EXPECT_EQ(names.at("DISK/BANK.J01"), "BANK J01.syx");
    EXPECT_EQ(names.at("OTHER/BANK.J01"), "BANK J01_2.syx");
    // Differs from BANK.syx only in letter case: one file on a case-insensitive disk.
    EXPECT_EQ(names.at("X/bank.t02"), "bank T02.syx");
    EXPECT_EQ(names.at("Y/Voices"), "Voices.syx");
    // Nothing stands before the dot here, so a fixed fallback stem is used.
    EXPECT_EQ(names.at("Z/.J03"), "source.syx");
    // The colon is replaced by an underscore.
    EXPECT_EQ(names.at("W/a:b.T04"), "a_b.syx");

    // With no extension to add, a repeated name goes straight to the counter.
    const auto repeated = assignVoiceBankFileNames({"A/Voices", "B/Voices", "C/Voices"});
    EXPECT_EQ(repeated.at("B/Voices"), "Voices_2.syx");
    EXPECT_EQ(repeated.at("C/Voices"), "Voices_3.syx");
}

// Debug file names are cut to 80 characters: the counter of a long name must
// survive that cut, or two banks would share their debug files.
TEST(VoiceBankNaming, LongNamesKeepTheirCounter) {
    const std::string stem(85, 'V');
    // The 85 character stem is cut to 80. The second and third names give up two more characters
    // for the counter, 78 + 2 = 80, so a later cut to 80 leaves the counter in place.
    const auto names = assignVoiceBankFileNames({"A/" + stem + ".J01", "B/" + stem + ".J01", "C/" + stem + ".J01"});
    EXPECT_EQ(names.at("A/" + stem + ".J01"), std::string(80, 'V') + ".syx");
    EXPECT_EQ(names.at("B/" + stem + ".J01"), std::string(78, 'V') + "_2.syx");
    EXPECT_EQ(names.at("C/" + stem + ".J01"), std::string(78, 'V') + "_3.syx");
    std::set<std::string> debugNames;
    // The set drops duplicates, so three entries prove that no two banks share a debug file.
    for (const auto& [path, bank] : names) debugNames.insert(voiceDebugFileNames(bank).debugJson);
    EXPECT_EQ(debugNames.size(), 3u);
}

TEST(VoiceBankNaming, DebugFileNames) {
    // The manifest name is appended to the full file name, while the debug files replace the .syx
    // ending, which is matched in either letter case.
    const auto names = voiceDebugFileNames("BANK J01.syx");
    EXPECT_EQ(names.manifest, "BANK J01.syx.manifest.json");
    EXPECT_EQ(names.debugJson, "BANK J01.sy2tg77-safe.decode.json");
    EXPECT_EQ(names.debugText, "BANK J01.sy2tg77-safe.decode.txt");
    EXPECT_EQ(voiceDebugFileNames("Bank.SYX").debugJson, "Bank.sy2tg77-safe.decode.json");
    EXPECT_EQ(voiceDebugFileNames(".syx").debugText, "source.sy2tg77-safe.decode.txt");
}

TEST(VoiceBankNaming, VoiceSuffix) {
    // Sets name and extension separately, so a case can leave the extension empty.
    const auto file = [](std::string name, std::string extension) {
        ScannedFile f;
        f.name = std::move(name);
        f.extension = std::move(extension);
        return f;
    };
    EXPECT_TRUE(hasVoiceBankSuffix(file("BANK.T01", "T01")));
    // The extension field is empty here, so the suffix has to come from the name, and lower case
    // is accepted.
    EXPECT_TRUE(hasVoiceBankSuffix(file("bank.j99", "")));
    EXPECT_FALSE(hasVoiceBankSuffix(file("BANK.X01", "X01")));
    // Exactly two digits must follow the letter: one digit and three digits are both refused.
    EXPECT_FALSE(hasVoiceBankSuffix(file("BANK.T1", "T1")));
    EXPECT_FALSE(hasVoiceBankSuffix(file("BANK.T012", "T012")));
}

}  // namespace
}  // namespace halvorn
