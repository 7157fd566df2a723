/*
 * Feeds closePackage hand-filled requests and outcomes instead of running an export, then checks
 * what comes back and what gets written. The request carries the action, the source files and a
 * pointer to an in-memory writer, while the outcome carries the counts and file lists. From these,
 * closePackage returns the summary figures and leaves a text report and a JSON manifest in the
 * writer, which the tests read back by package path. The last case goes through runExportAction
 * and checks that a request without a writer is refused.
 */
#include <gtest/gtest.h>

#include "core/package/export_records.h"
#include "core/package/memory_package_writer.h"

namespace halvorn {
namespace {

TEST(ClosePackage, VoiceExportWithOneWrittenAndOneBlockedBankIsPartial) {
    MemoryPackageWriter writer;
    ExportRequest request;
    request.action = "voice-sysex";
    // The request holds a plain pointer, so the writer is declared first and outlives the
    // closePackage call and the reads after it.
    request.backupFolderName = "Disk_002";
    request.writer = &writer;
    for (const char* path : {"D/VOICE1.T01", "D/VOICE2.T02"}) {
        SourceEntry entry;
        entry.scanned.path = path;
        // Dropping the first two characters removes "D/", so "D/VOICE1.T01" gives the name
        // "VOICE1.T01", whose last three characters give the extension "T01".
        entry.scanned.name = std::string(path).substr(2);
        entry.scanned.extension = entry.scanned.name.substr(entry.scanned.name.size() - 3);
        entry.scanned.signature = "SY1 ALL";
        entry.scanned.detection = {"all-data", "Yamaha All Data", "likely", {}, false, {}, {}};
        request.sourceFiles.push_back(entry);
    }

    ActionOutcome outcome;
    outcome.rawImageFailureReason = "Raw image backup was not requested by Voice SysEx export.";
    // Two banks were attempted: one converted and one unsupported. That mix is what the full
    // export must call partial, while the SysEx section on its own still counts as a success.
    outcome.sysexExported = 1;
    outcome.voiceSoundAttempted = 2;
    outcome.voiceSoundConverted = 1;
    outcome.unsupportedVoiceSound = 1;
    outcome.sysexFiles = {{"D/VOICE1.T01",
                           "sysex/VOICE1.syx",
                           "debug/sy2tg77-safe/VOICE1.syx.manifest.json",
                           "sy2tg77-safe-voice-bank",
                           "medium",
                           {"SY2TG77-safe voice export."}}};
    outcome.debugFilesWritten = std::vector<std::string>{"debug/sy2tg77-safe/VOICE1.sy2tg77-safe.decode.json"};
    outcome.messages = {"started", "done"};

    const ExportResult result = closePackage(request, outcome);

    EXPECT_EQ(result.fullExport.status, "partial");
    EXPECT_EQ(result.fullExport.sysex.unsupportedPreservedAsRaw, 2);
    EXPECT_EQ(result.fullExport.sysex.voiceSoundCandidates, 2);
    EXPECT_EQ(result.fullExport.debug.candidateCount, 4);
    // ASSERT rather than EXPECT, because the next checks index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(result.fullExport.sysex.files.size(), 1u);
    EXPECT_EQ(result.fullExport.sysex.files[0].output, "sysex/VOICE1.syx");
    EXPECT_EQ(result.fullExport.sysex.files[0].category, "sy2tg77-safe-voice-bank");
    EXPECT_EQ(result.fullExport.warnings,
              (std::vector<std::string>{"Single-purpose voice-sysex action; unrelated export families were not run."}));
    EXPECT_EQ(result.sysexExport.status, "success");
    EXPECT_EQ(result.sysexExport.embeddedSysExExported, 0);
    EXPECT_EQ(result.fileBackupStatus, "not-started");

    // The report text is read back from the writer, so these checks also cover the path it was
    // stored under.
    const std::string text = writer.text("reports/disk_report.txt");
    EXPECT_NE(text.find("- D/VOICE1.T01 -> sysex/VOICE1.syx (sy2tg77-safe-voice-bank, medium)\n"
                        "  Manifest: debug/sy2tg77-safe/VOICE1.syx.manifest.json\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Full Export:\n- Status: partial\n"), std::string::npos);
    EXPECT_NE(text.find("- Debug written: debug/sy2tg77-safe/VOICE1.sy2tg77-safe.decode.json\n"), std::string::npos);
    const Json manifest = Json::parse(writer.text("manifest.json"));
    // The first manifest entry belongs to VOICE1.T01, and its status depends on the voice-sysex
    // action as well as on the file.
    EXPECT_EQ(manifest["files"][0]["status"], "SY2TG77-safe Voice SysEx Bank export checked");
    EXPECT_EQ(manifest["summary"]["sysexFiles"], 1);
}

TEST(ClosePackage, MidiDecodeFiguresReachTheFullExportAndTheReport) {
    MemoryPackageWriter writer;
    ExportRequest request;
    request.action = "midi";
    request.writer = &writer;
    ActionOutcome outcome;
    outcome.midiExported = 1;
    outcome.kseqAttempted = 2;
    // Starts from a decode result for two files, then sets one success and one low-confidence
    // result to account for both.
    outcome.midiDecode = emptyMidiDecode(2);
    outcome.midiDecode.successful = 1;
    outcome.midiDecode.lowConfidence = 1;
    outcome.midiDecode.exportedFiles = {
        {"D/A.K01", "midi/A.mid", "debug/A.decode.json", "medium", "mode-a", std::nullopt, 12, 2, 1, {"w"}}};
    outcome.midiDecode.failedFiles = {{"D/B.K02", "low_confidence", "EXPERIMENTAL", std::nullopt}};

    const ExportResult result = closePackage(request, outcome);

    // One exported file plus two KSEQ attempts make 3. The low-confidence file counts as failed
    // here and turns the status to failed, although one MIDI file was written.
    EXPECT_EQ(result.fullExport.midi.attempted, 3);
    EXPECT_EQ(result.fullExport.midi.failed, 1);
    EXPECT_EQ(result.fullExport.status, "failed");
    const std::string text = writer.text("reports/disk_report.txt");
    // The decode section keeps its own tally: low confidence has a separate line, so "MIDI failed"
    // stays 0 where the full export says 1. The absent optional value prints as "chunk: unknown".
    EXPECT_NE(text.find("Experimental MIDI Decode:\nKxx files found: 2\nMIDI exported: 1\nMIDI failed: 0\n"
                        "MIDI low confidence: 1\n- D/A.K01 -> midi/A.mid\n  status: success\n  confidence: medium\n"
                        "  parser: mode-a\n  chunk: unknown\n  notes decoded: 12\n  tracks decoded: 2\n"
                        "  warning: experimental / unverified\n- D/B.K02\n  status: low_confidence\n"
                        "  reason: EXPERIMENTAL\n  raw file preserved\n"),
              std::string::npos)
        << text;
}

TEST(RunExportAction, RequestWithoutWriterIsRejectedBeforeAnyWork) {
    // The writer is left unset on purpose; the action name is filled in so that the request isn't
    // simply blank.
    ExportRequest request;
    request.action = "backup";
    EXPECT_THROW(runExportAction(request), std::invalid_argument);
}

}  // namespace
}  // namespace halvorn
