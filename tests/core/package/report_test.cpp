/*
 * Checks report texts, export summaries and package manifests against small inputs built in
 * memory, with no disk read. Made-up ScannedFile values go through buildReport or
 * mainWindowReport, and the resulting model goes on to formatReportText, formatReportJson or
 * writeReportText. The other tests call the summary, status and tree functions directly, several
 * of them with a table of rows. kNow takes the place of the clock, so the timestamps in the
 * expected strings are fixed. The tests share no changing state and can run in any order, but
 * their literals pin exact wording, spacing and key order, so a reworded message has to be changed
 * here too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "core/analysis/item_tree.h"
#include "core/common/json.h"
#include "core/package/manifest.h"
#include "core/package/report_format.h"
#include "core/package/report_model.h"
#include "core/package/report_summary.h"

namespace halvorn {
namespace {

// 2026-05-17T00:30:00.000Z
const auto kNow = std::chrono::system_clock::time_point(std::chrono::milliseconds(1778977800000));

// Name and extension are cut from the path: "DISK/SONG.T01" gives "SONG.T01" and "T01". Several
// rules tested below choose by extension, so the path passed in is an input to them and not just a
// label. `unsupported` sets two things together, the word shown in the file line and the flag
// itself.
ScannedFile makeFile(const std::string& path, const std::string& type, const std::string& label,
                     bool unsupported = false) {
    ScannedFile file;
    file.id = path;
    file.path = path;
    // Without a slash rfind gives npos, and npos + 1 wraps round to 0, so the whole path becomes
    // the name.
    file.name = path.substr(path.rfind('/') + 1);
    const auto dot = file.name.rfind('.');
    // The same wrap would do harm here: a name with no dot would become its own extension, hence
    // the check for npos.
    file.extension = dot == std::string::npos ? "" : file.name.substr(dot + 1);
    file.size = 100;
    file.signature = "00 01";
    file.detection = {type, label, unsupported ? "unsupported" : "likely", {}, unsupported, {}, {}};
    return file;
}

// Length, marker and status are fixed, so tests vary only type and offset and can spell out the
// printed line in full. A test that needs another marker overwrites it after the call.
ContainerBlock makeBlock(const std::string& type, std::int64_t offset) {
    ContainerBlock block;
    block.type = type;
    block.offset = offset;
    block.length = 16;
    block.marker = "KSEQ";
    block.status = "found";
    return block;
}

// Blank lines inside the text are kept as empty strings, but a final newline adds no extra entry:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int countLinesStartingWith(const std::string& text, const std::string& prefix) {
    int n = 0;
    // rfind with position 0 can match only at the very start of the line, so the prefix further
    // along in a line does not count.
    for (const auto& line : linesOf(text)) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Compares the whole text, so order, underlines and fallback wording are all pinned at once. Files
// and Unsupported Notes have no fallback line: their headings stand with nothing below them, and
// the text ends on the last underline without a newline.
TEST(ReportText, EmptyReportHasEveryFallbackLineAndNoBlankLine) {
    const std::string expected =
        "Halvorn Report\n"
        "=====================\n"
        "Generated: 2026-05-17T00:30:00.000Z\n"
        "Source: No source selected\n"
        "Summary\n-------\n"
        "No disk/folder data has been read yet.\n"
        "0 file(s) found.\n"
        "0 Yamaha All Data container(s) found.\n"
        "No native Yamaha sequence data was detected.\n"
        "No Yamaha SysEx data was detected.\n"
        "Standard MIDI export is not available for this source.\n"
        "Available now\n-------------\n- Nothing ready yet\n"
        "Future\n------\n- No pending conversion work detected\n"
        "File count: 0\n"
        "Detected summary: 0 sequence candidates, 0 MIDI, 0 SysEx, 0 unknown\n"
        "MIDI export availability: no supported MIDI data found.\n"
        "Container Analysis\n------------------\nNo Yamaha All Data containers analyzed.\n"
        "Container Tree\n--------------\nNo Yamaha All Data container tree available.\n"
        "Files\n-----\n"
        "Warnings\n--------\nNo warnings recorded.\n"
        "Unsupported Notes\n-----------------";
    EXPECT_EQ(formatReportText(buildReport(std::nullopt, {}, {}, std::nullopt, kNow)), expected);
}

TEST(ReportText, SourceNoteLineOnlyWhenThereIsANote) {
    // The last field is the note. Left empty it must add no line at all, which the first search
    // proves by requiring the Summary heading straight after the source line.
    SourceDescriptor source{"folder", "SY DISK", 0, std::nullopt, ""};
    std::string text = formatReportText(buildReport(source, {}, {}, std::nullopt, kNow));
    EXPECT_NE(text.find("\nSource: SY DISK (folder)\nSummary\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Source note"), std::string::npos);

    source.note = "Read from a USB copy.";
    text = formatReportText(buildReport(source, {}, {}, std::nullopt, kNow));
    EXPECT_NE(text.find("\nSource: SY DISK (folder)\nSource note: Read from a USB copy.\nSummary\n"),
              std::string::npos);
}

TEST(ReportText, NoBlankLineEvenFromEmptyOrMultiLineEntries) {
    auto file = makeFile("DISK/ODD.BIN", "unknown", "Unknown", true);
    // The empty warning must vanish, and the one with a blank line inside must close up to
    // "first\nsecond". An empty entry written as it stands would put two newlines together and
    // break the rule for the whole text.
    const auto report = buildReport(std::nullopt, {file}, {"", "first\n\nsecond"}, std::nullopt, kNow);
    const std::string text = formatReportText(report);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_NE(text.find("Warnings\n--------\nfirst\nsecond\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
}

TEST(ReportText, ContainerAnalysisListsAtMostTwelveBlocks) {
    auto file = makeFile("DISK/SONG.T01", "all-data", "Yamaha All Data");
    ContainerAnalysis analysis;
    analysis.conversionStatus = "analyzed";
    // Offsets run in steps of 16, so the offset tells which block was printed: the twelfth has 11
    // * 16 = 176 and the thirteenth 12 * 16 = 192.
    for (int i = 0; i < 20; ++i) analysis.blocks.push_back(makeBlock("possible-sequence", i * 16));
    analysis.warnings = {"truncated"};
    file.containerAnalysis = analysis;
    const std::string text = formatReportText(buildReport(std::nullopt, {file}, {}, std::nullopt, kNow));
    // The count line tells the true total of 20 even though the list below it is cut. "markers: 0"
    // comes from the marker list, which stays empty here although each block names a marker.
    EXPECT_NE(text.find("DISK/SONG.T01: analyzed\n  markers: 0\n  blocks: 20\n"
                        "  - possible-sequence offset=0 length=16 marker=KSEQ status=found\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(countLinesStartingWith(text, "  - possible-sequence"), 12);
    // Finding 176 but not 192 shows that the first twelve blocks are the ones kept. The warning
    // after them must survive the cut.
    EXPECT_NE(text.find("offset=176 "), std::string::npos);
    EXPECT_EQ(text.find("offset=192 "), std::string::npos);
    EXPECT_NE(text.find("  warning: truncated\n"), std::string::npos);
}

// A disk that fills while the text report is written: the failure reaches
// the caller, however far the report got, and the text is not handed on after it.
TEST(ReportText, AFailingSinkStopsTheReportWithItsError) {
    std::vector<ScannedFile> files;
    // The report has to be long enough to reach the sink in more than one piece. If it all came in
    // a single call, the round that fails on the second call would never throw.
    for (int i = 0; i < 2000; ++i) files.push_back(makeFile("DISK/F" + std::to_string(i) + ".X01", "unknown", "Unknown"));
    const DiskReport report = buildReport(std::nullopt, files, {}, std::nullopt, kNow);
    for (const int failingCall : {1, 2}) {
        int calls = 0;
        const auto sink = [&](std::string_view) {
            // Throws from the chosen call onwards, so a writer that swallowed the error and went
            // on would raise `calls` above failingCall and fail the second check.
            if (++calls >= failingCall) throw std::runtime_error("No space left on device");
        };
        EXPECT_THROW(writeReportText(report, sink), std::runtime_error) << failingCall;
        EXPECT_EQ(calls, failingCall);
    }
}

// The searches include the newline at both ends of the file line. For the plain file this proves
// that nothing, not even an empty digest column, follows the exportability text.
TEST(ReportText, FileLineCarriesDigestOnlyWhenPresent) {
    auto plain = makeFile("DISK/A.MID", "midi", "Standard MIDI File");
    auto hashed = makeFile("DISK/B.SYX", "sysex", "SysEx");
    hashed.sha256 = std::string(64, 'a');
    const std::string text = formatReportText(buildReport(std::nullopt, {plain, hashed}, {}, std::nullopt, kNow));
    EXPECT_NE(text.find("\nDISK/A.MID | 100 bytes | Standard MIDI File | likely | MIDI exportable\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nDISK/B.SYX | 100 bytes | SysEx | likely | SysEx exportable | sha256 " +
                        std::string(64, 'a') + "\n"),
              std::string::npos);
}

TEST(ReportText, UnsupportedNotesAndTNumberLines) {
    auto kseq = makeFile("DISK/SONG.M01", "kseq-candidate", "KSEQ candidate", true);
    // The notes are expected after the fixed KSEQ sentence, joined by single spaces on one line.
    kseq.detection.notes = {"One-song file.", "Kept raw."};
    auto allData = makeFile("DISK/ALL.T01", "all-data", "Yamaha All Data");
    const std::vector<ScannedFile> files = {kseq, allData};
    // Both files count as sequence candidates, and the KSEQ file is not counted as unknown
    // although it is flagged unsupported. With the two together, the availability line speaks for
    // the .T01 file and says unavailable. Only when the KSEQ file stands alone does the line name
    // the song decoder.
    const std::string text = formatReportText(mainWindowReport(std::nullopt, files, std::nullopt, kNow));
    EXPECT_NE(text.find("\nDISK/SONG.M01: KSEQ song preserved. EXPORT MIDI converts it with the song decoder. "
                        "One-song file. Kept raw."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nMIDI export availability: unavailable for Yamaha SY .T01 sequence/all-data candidates; "
                        "MIDI event decoding is not implemented yet.\nNext decoder step: "),
              std::string::npos);
    EXPECT_NE(text.find("Detected summary: 2 sequence candidates, 0 MIDI, 0 SysEx, 0 unknown"), std::string::npos);
    // Without the All Data file the one-song file is what EXPORT MIDI converts.
    const std::string songsOnly = formatReportText(mainWindowReport(std::nullopt, {kseq}, std::nullopt, kNow));
    EXPECT_NE(songsOnly.find("\nMIDI export availability: one-song KSEQ files are converted by the song decoder.\n"),
              std::string::npos)
        << songsOnly;
    EXPECT_NE(songsOnly.find("\nStandard MIDI export is available for validated Standard MIDI data.\n"),
              std::string::npos);
}

// Lines come in the order of the files. The MIDI file gives none, while the .T01 file gives one
// without being flagged unsupported. The KSEQ file has a sentence of its own, and the .B01 file
// gets the general one built from its label.
TEST(ReportWarnings, OneLinePerUnsupportedOrTNumberFile) {
    const std::vector<ScannedFile> files = {
        makeFile("D/A.MID", "midi", "Standard MIDI File"),
        makeFile("D/S.M01", "kseq-candidate", "KSEQ candidate", true),
        makeFile("D/X.T01", "all-data", "Yamaha All Data"),
        makeFile("D/Y.B01", "unknown", "Unknown file", true),
    };
    EXPECT_EQ(reportWarnings(files),
              (std::vector<std::string>{
                  "D/S.M01: KSEQ song preserved. EXPORT MIDI converts it with the song decoder.",
                  "D/X.T01: MIDI export unavailable. Next decoder step: implement .T01 marker extraction for "
                  "SY80_SEQALL / COM-KSEQ / SY1_SEQ, then decode events to Standard MIDI.",
                  "D/Y.B01: Unknown file is preserved as raw unsupported data.",
              }));
}

TEST(ReportJson, SourceNullAbsentFieldsLeftOutKeysInOrder) {
    auto file = makeFile("D/A.MID", "midi", "Standard MIDI File");
    // Parsing the text back and reading the keys in turn checks the order as written. The expected
    // order is not alphabetical, so a Json type that sorted its keys would fail here.
    const Json json = Json::parse(formatReportJson(buildReport(std::nullopt, {file}, {}, std::nullopt, kNow)));
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "generatedAt", "source", "files", "warnings"}));
    // Two ways of being absent are kept apart: a missing source is written as null, while a
    // missing date or digest leaves its key out.
    EXPECT_TRUE(json["source"].is_null());
    EXPECT_FALSE(json["files"][0].contains("modified"));
    EXPECT_FALSE(json["files"][0].contains("sha256"));

    const std::string text = formatReportJson(buildReport(std::nullopt, {}, {}, std::nullopt, kNow));
    EXPECT_NE(text.back(), '\n');
    // The search string also pins the layout, with each top-level key on its own line, indented by
    // two spaces.
    EXPECT_NE(text.find("\n  \"app\": \"Halvorn\""), std::string::npos);
}

// Without files the report has no backup section at all. With files the section is made even when
// no export has run, and then it holds the SysEx summary alone.
TEST(MainWindowReport, AddsSysexSummaryOnlyWhenThereAreFiles) {
    const auto empty = mainWindowReport(std::nullopt, {}, std::nullopt, kNow);
    EXPECT_FALSE(empty.backup.has_value());

    const std::vector<ScannedFile> files = {makeFile("D/B.SYX", "sysex", "SysEx")};
    const auto fresh = mainWindowReport(std::nullopt, files, std::nullopt, kNow);
    // Both optionals are tested before they are dereferenced, and ASSERT stops the test here if
    // either is empty.
    ASSERT_TRUE(fresh.backup && fresh.backup->sysexExport);
    EXPECT_EQ(toJson(*fresh.backup).size(), 1u);
    EXPECT_EQ(fresh.backup->sysexExport->status, "ready");

    BackupSection last;
    // The middle figure is the SysEx count. It comes back as `exported`, and being above zero it
    // turns the status from "ready" into "success".
    last.exports = ExportsSection{0, 2, 0};
    const auto after = mainWindowReport(std::nullopt, files, last, kNow);
    EXPECT_EQ(after.backup->sysexExport->exported, 2);
    EXPECT_EQ(after.backup->sysexExport->status, "success");
}

// The rows follow the order of precedence. The first has a ready SysEx file as well, yet the count
// of exported files decides. The second has the same file as the fourth, and only the unsupported
// figure sets them apart. The last two share a status and differ in the message, which mentions a
// file only when there is one.
TEST(SysexExportSummary, StatusAndMessageFollowTheFirstRuleThatHolds) {
    auto voice = makeFile("D/V.T01", "voice-bank", "Voice bank");
    auto sysex = makeFile("D/B.SYX", "sysex", "SysEx");
    struct Row {
        std::vector<ScannedFile> files;
        SysexExportFigures figures;
        std::string status;
        std::string message;
    };
    SysexExportFigures exported3;
    exported3.exported = 3;
    SysexExportFigures unsupported1;
    unsupported1.unsupportedVoiceSound = 1;
    const std::vector<Row> rows = {
        {{sysex}, exported3, "success", "SysEx export complete: 3 file(s)."},
        {{voice},
         unsupported1,
         "unsupported",
         "Voice/Sound candidates found, but no real Yamaha F0 43 ... F7 SysEx frame was found. Raw data preserved."},
        {{sysex, sysex}, {}, "ready", "2 ready SysEx file(s) found."},
        {{voice}, {}, "not_available", "No real Yamaha SysEx frames found in this file. Raw data preserved."},
        {{}, {}, "not_available", "No real Yamaha SysEx frames found."},
    };
    for (const auto& row : rows) {
        const auto s = summarizeSysexExport(row.files, row.figures);
        EXPECT_EQ(s.status, row.status);
        EXPECT_EQ(s.message, row.message);
        // The status stands both in the summary and in the report inside it, and the two must
        // agree.
        EXPECT_EQ(s.report.status, row.status);
    }
    // 3 exported against 1 ready file: one counts as embedded, the rest as converted.
    const auto r = summarizeSysexExport({sysex}, exported3).report;
    EXPECT_EQ(r.embeddedSysExExported, 1);
    EXPECT_EQ(r.voiceSoundConverted, 2);
    EXPECT_TRUE(r.attempted);
}

// Both files have the type "sequence" and are not flagged unsupported, so the route to MIDI hangs
// on the extension: K01 is ready and S01 waits for a decoder. "rescue-ready" comes first in both,
// since raw files can be saved whatever the decoders can do.
TEST(FileSummary, ReadinessStatesAndKxxRoute) {
    auto kxx = makeFile("D/SONG.K01", "sequence", "Kxx sequence");
    auto seqOnly = makeFile("D/SONG.S01", "sequence", "Sequence");
    const auto withKxx = summarizeFiles({kxx});
    EXPECT_TRUE(withKxx.canExportMidi);
    EXPECT_EQ(withKxx.states, (std::vector<std::string>{"rescue-ready", "midi-ready"}));
    const auto pending = summarizeFiles({seqOnly});
    EXPECT_EQ(pending.states, (std::vector<std::string>{"rescue-ready", "decoder-pending"}));
    EXPECT_EQ(pending.future.size(), 1u);
    EXPECT_EQ(pending.availableNow, (std::vector<std::string>{"Save Rescue Package", "Save Analysis Report"}));
    EXPECT_EQ(summarizeFiles({}).states, (std::vector<std::string>{"nothing-found"}));
}

// The second row is a MIDI file flagged unsupported, and the flag wins over the type. In the
// fourth row embedded MIDI wins although the SysEx block is listed before it. A sequence block
// together with SysEx gives one combined text.
TEST(FileExportability, FirstRuleThatApplies) {
    // An empty type list still attaches an analysis, which is what separates " container
    // analyzable" from the plain " analyzable" of a file that has none. The offset is 0 throughout
    // because only the block type matters here.
    auto withBlocks = [](std::vector<std::string> types) {
        auto file = makeFile("D/A.T01", "all-data", "Yamaha All Data");
        ContainerAnalysis analysis;
        for (const auto& type : types) analysis.blocks.push_back(makeBlock(type, 0));
        file.containerAnalysis = analysis;
        return file;
    };
    // The leading space is part of each result: the file line of the report puts the text straight
    // after its last "|".
    const std::vector<std::pair<ScannedFile, std::string>> rows = {
        {makeFile("D/A.MID", "midi", "MIDI"), " MIDI exportable"},
        {makeFile("D/A.MID", "midi", "MIDI", true), " unsupported / preserve raw"},
        {makeFile("D/A.SYX", "sysex", "SysEx"), " SysEx exportable"},
        {withBlocks({"yamaha-sysex", "embedded-standard-midi"}), " embedded MIDI exportable"},
        {withBlocks({"embedded-kseq", "yamaha-sysex"}),
         " sequence candidate / native MIDI export pending; SysEx extractable"},
        {withBlocks({"possible-sequence"}), " sequence candidate / native MIDI export pending"},
        {withBlocks({"yamaha-sysex"}), " SysEx extractable"},
        {withBlocks({}), " container analyzable"},
        {makeFile("D/A.W01", "wave", "Wave"), " analyzable"},
    };
    for (const auto& [file, expected] : rows) EXPECT_EQ(fileExportability(file), expected) << file.detection.type;
}

// Two raw files are exported, but raw copies do not count as converted output, so the warning is
// added after the caller's own. One exported MIDI file is enough to remove it.
TEST(FullExportSummary, NothingConvertedAddsTheRawPreservationWarning) {
    FullExportInputs in;
    in.warnings = {"w"};
    in.raw.exported = 2;
    auto s = summarizeFullExport(in);
    EXPECT_EQ(s.status, "success");
    EXPECT_EQ(s.warnings, (std::vector<std::string>{"w", kNoConvertedOutputWarning}));
    EXPECT_EQ(s.raw.preserved, 2);

    // The same inputs are used again with two figures changed. A single raw failure makes the
    // status "failed" even though a MIDI file was converted.
    in.midi.exported = 1;
    in.raw.failed = 1;
    s = summarizeFullExport(in);
    EXPECT_EQ(s.status, "failed");
    EXPECT_EQ(s.warnings, (std::vector<std::string>{"w"}));
}

// For the backup action the file's kind does not matter. For the others the file and the action
// decide together: the same .K01 file gets a different text for "midi" and "voice-sysex".
TEST(PackageManifest, FileStatusByActionAndFile) {
    auto kxx = makeFile("D/SONG.K01", "sequence", "Kxx sequence");
    auto voice = makeFile("D/VOICE.T02", "all-data", "Yamaha All Data");
    // `voice` and `allData` have the same type and label and differ only in path and signature.
    // That is enough to send them different ways for "voice-sysex", while for "midi" `voice` falls
    // back to the native sequence text.
    voice.signature = "SY1 ALL";
    auto allData = makeFile("D/ALL.T03", "all-data", "Yamaha All Data");
    auto other = makeFile("D/A.MID", "midi", "Standard MIDI File");
    struct Row {
        ScannedFile file;
        std::string action;
        std::string status;
    };
    const std::vector<Row> rows = {
        {other, "backup", "Original file preserved"},
        {kxx, "midi", "Experimental Kxx MIDI export attempted"},
        {voice, "voice-sysex", "SY2TG77-safe Voice SysEx Bank export checked"},
        {kxx, "voice-sysex", "Experimental Kxx MIDI export attempted; raw file preserved"},
        {voice, "midi", "Native Yamaha sequence found - MIDI conversion pending decoder support"},
        {allData, "voice-sysex", "Native Yamaha sequence found - MIDI conversion pending decoder support"},
        {other, "midi", "Standard MIDI File"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(manifestFileStatus(row.file, row.action), row.status) << row.file.path << " " << row.action;
    }
}

TEST(PackageManifest, JsonLayoutSummaryAndOptionalDigest) {
    SourceEntry plain{makeFile("D/A.MID", "midi", "Standard MIDI File"), std::nullopt, std::nullopt};
    SourceEntry hashed{makeFile("D/B.SYX", "sysex", "SysEx"), std::nullopt, std::nullopt};
    hashed.scanned.sha256 = std::string(64, 'b');
    const auto manifest = buildPackageManifest({plain, hashed}, "Disk_001", "backup", {1, 1, 0, 0, 0}, kNow);
    const std::string text = formatPackageManifest(manifest);
    EXPECT_NE(text.back(), '\n');
    const Json json = Json::parse(text);
    // Dumping both sides removes the line breaks and indentation of the literal, while key order
    // still counts. The digest sits between type and status, and the file without one has no such
    // key.
    EXPECT_EQ(json.dump(),
              Json::parse(R"({"app":"Halvorn","createdAt":"2026-05-17T00:30:00.000Z","packageName":"Disk_001",
        "packageLayout":["original_files","extracted_sysex","extracted_sequence_blocks","analysis","reports","logs",
        "manifest.json"],
        "summary":{"originalFiles":1,"failedFiles":1,"midiFiles":0,"sysexFiles":0,"rawFiles":0,"damagedFiles":0},
        "files":[{"path":"D/A.MID","name":"A.MID","size":100,"type":"Standard MIDI File",
                  "status":"Original file preserved"},
                 {"path":"D/B.SYX","name":"B.SYX","size":100,"type":"SysEx",
                  "sha256":"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                  "status":"Original file preserved"}],
        "status":"complete","contents":[]})")
                  .dump());

    // Byte for byte the dump of its tree, whatever the texts hold and with
    // nothing listed.
    SourceEntry odd{makeFile("D/\"Q\"\\\t\x01\xff \xd0\x9f.T01", "all-data", "Yamaha \"All\" Data"), std::nullopt,
                    std::nullopt};
    odd.scanned.sha256 = std::string(64, '0');
    for (const auto& built :
         {manifest, buildPackageManifest({plain, odd, hashed}, "Disk \x80", "backup", {3, 0, 0, 0, 0}, kNow, {"D/A.MID"}),
          buildPackageManifest({}, "", "midi", {}, kNow)}) {
        // The formatter and the tree made by toJson have to give identical bytes, so a field added
        // to one must be added to the other, in the same place.
        EXPECT_EQ(formatPackageManifest(built), dumpJson(toJson(built))) << built.packageName;
    }
    // A manifest that never went through buildPackageManifest, so its fields hold their defaults,
    // must obey the same rule.
    PackageManifest bare;
    EXPECT_EQ(formatPackageManifest(bare), dumpJson(toJson(bare)));
}

}  // namespace
}  // namespace halvorn

namespace halvorn {
namespace {

// The marker and the block reach the tree from separate lists: the marker becomes a sequence item
// at its offset, and the SysEx block a numbered one with its length. The MIDI file goes in beside
// the container but must not appear, as it has no container to show.
TEST(ReportText, ContainerTreeShowsContainersFoldersAndItems) {
    auto file = makeFile("D/ALL.T01", "all-data", "Yamaha All Data");
    ContainerAnalysis analysis;
    analysis.markers = {{"KSEQ", 32, "ascii"}};
    auto sysex = makeBlock("yamaha-sysex", 64);
    sysex.marker = "F0 43";
    analysis.blocks = {sysex};
    file.containerAnalysis = analysis;
    const auto lines = containerTreeLines(buildItemTree({file, makeFile("D/A.MID", "midi", "MIDI")}));
    // Stops the test before lines[0] is read from a list that might be empty.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ALL.T01");
    // A newline is added to each line, so a search that ends in "\n" matches up to the end of a
    // line, the last one included.
    const std::string joined = [&] {
        std::string all;
        for (const auto& line : lines) all += line + "\n";
        return all;
    }();
    EXPECT_NE(
        joined.find("    - KSEQ Sequence Data: KSEQ @ 32 | Native Yamaha sequence found - MIDI conversion pending\n"),
        std::string::npos)
        << joined;
    EXPECT_NE(
        joined.find("    - Yamaha SysEx Block 001: F0 43 @ 64 len 16 | Yamaha SysEx data found - export available\n"),
        std::string::npos);
    EXPECT_EQ(joined.find("A.MID"), std::string::npos);
}

}  // namespace
}  // namespace halvorn
