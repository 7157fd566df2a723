/*
 * Runs the whole MIDI export over made-up source entries, with a package writer that keeps
 * everything in memory, and checks the files, their order, the messages, the counters and the
 * progress events. Each test builds an ExportRun, which fills in the request, then calls run and
 * reads what the writer and the callback recorded. The closing files are filtered out in most
 * checks, so a test lists just the files its own sources caused. The cases cover a mixed disk,
 * name clashes, sources with nothing to export, sources that cannot be read and a write that
 * fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/common/errors.h"
#include "core/midi/midi_export.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/smf_writer.h"
#include "core/package/memory_package_writer.h"

namespace halvorn {
namespace {

using testing::kseqFile;
using testing::sourceEntry;
using testing::twentyNoteStream;

// Kept in the order they are written, because one test compares the full write order with this
// list.
const std::vector<std::string> kClosingFiles = {"reports/disk_report.txt", "reports/disk_report.json",
                                                "logs/session_log.txt", "manifest.json"};

// Sixteen bytes: long enough to be analyzed, but scored too low for MIDI, so the export writes its
// two reports and nothing under midi/.
Bytes lowScoreKxx() {
    Bytes bytes = {0xC2, 0x3C, 0x64};
    bytes.insert(bytes.end(), 13, 0x01);
    return bytes;
}

// The request points to this object's own writer and the callback captures this, so an ExportRun
// must stay where it was built. A copy or a move would leave both referring to the old object.
struct ExportRun {
    MemoryPackageWriter writer;
    std::vector<ProgressEvent> progress;
    ExportRequest request;

    explicit ExportRun(std::vector<SourceEntry> sources, const std::string& action = "midi") {
        request.action = action;
        request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
        request.sourceFiles = std::move(sources);
        request.mode = "file";
        request.sessionLog = {"[00:31:36] ready"};
        request.onProgress = [this](const ProgressEvent& e) { progress.push_back(e); };
        request.writer = &writer;
    }

    // The export also fills in request.report, so the request is a member that tests can read
    // after the run.
    ExportResult run() { return runExportAction(request); }

    // Keeps the write order, so callers check the sequence as well as the set of files.
    [[nodiscard]] std::vector<std::string> ownFiles() const {
        std::vector<std::string> own;
        for (const std::string& path : writer.writeOrder) {
            if (std::find(kClosingFiles.begin(), kClosingFiles.end(), path) == kClosingFiles.end()) own.push_back(path);
        }
        return own;
    }

    // Every written MIDI file must be one an independent reader accepts.
    void expectEveryMidiReadable() const {
        for (const auto& [path, bytes] : writer.files) {
            if (path.rfind("midi/", 0) != 0) continue;
            const auto reading = testing::readWithMidicsv(bytes);
            EXPECT_EQ(reading.exitStatus, 0) << path << "\n" << reading.output;
            // A file that parses but holds no notes fails too.
            EXPECT_FALSE(reading.notes.empty()) << path;
        }
    }
};

TEST(ExportMidiOnly, MixedSourceWritesExactlyItsFilesMessagesAndSummary) {
    // One note, on at 0 and off at 48. The export must pass these bytes through unchanged.
    const Bytes smf = writeSingleTrackMidi(96, {{0, "noteOn", 0, 64, 90}, {48, "noteOff", 0, 64, 0}});
    // One source for each outcome: copied, too small, decoded, low score, no bytes, KSEQ
    // converted, KSEQ without a marker, a type that is not exported, and a "midi" entry flagged as
    // unsupported. Order matters, since files, messages and progress are all expected in source
    // order.
    ExportRun run({
        sourceEntry("DISK/SONG.MID", "midi", smf),
        sourceEntry("DISK/TINY.K01", "sequence", Bytes(10, 0xC2)),
        sourceEntry("DISK/GOOD.K02", "sequence", twentyNoteStream()),
        sourceEntry("DISK/LOW.K03", "sequence", lowScoreKxx()),
        sourceEntry("DISK/GONE.K04", "sequence", std::nullopt),
        sourceEntry("DISK/ONE.M01", "kseq-candidate", kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF1})),
        sourceEntry("DISK/BAD.M02", "kseq-candidate", Bytes(64, 0x00)),
        sourceEntry("DISK/ALL.T01", "all-data", Bytes(32, 0x00)),
        sourceEntry("DISK/ODD.X01", "midi", Bytes(32, 0x00), /*unsupported=*/true),
    });
    const ExportResult result = run.run();

    // A Kxx source writes its two reports before any MIDI file, and keeps them when no MIDI
    // follows. The KSEQ sources write no reports.
    EXPECT_EQ(run.ownFiles(),
              (std::vector<std::string>{"midi/SONG.MID", "debug/TINY.decode.json", "debug/TINY.decode.txt",
                                        "debug/GOOD.decode.json", "debug/GOOD.decode.txt", "midi/GOOD.mid",
                                        "debug/LOW.decode.json", "debug/LOW.decode.txt", "midi/ONE.mid"}));
    EXPECT_EQ(run.writer.files.at("midi/SONG.MID"), smf);
    run.expectEveryMidiReadable();

    // GONE.K04, ALL.T01 and ODD.X01 leave no message at all.
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{
                  "MIDI-only export started. SysEx, raw backup, and disk image outputs were not created.",
                  "DISK/SONG.MID: Standard MIDI copied.",
                  "DISK/TINY.K01: MIDI not exported (failed); no raw/SysEx side output was created.",
                  "DISK/GOOD.K02: Experimental MIDI exported: midi/GOOD.mid",
                  "DISK/LOW.K03: MIDI not exported (low_confidence); no raw/SysEx side output was created.",
                  "DISK/ONE.M01: KSEQ converted to MIDI: midi/ONE.mid",
                  "DISK/BAD.M02: MIDI not exported: No known KSEQ marker candidate found.",
                  "MIDI-only export complete: 3 file(s).",
              }));
    EXPECT_EQ(result.midiExported, 3);
    // The kseq counters take in Kxx files too: TINY, GOOD, LOW, ONE and BAD were attempted, and
    // GOOD and ONE were converted.
    EXPECT_EQ(result.kseqAttempted, 5);
    EXPECT_EQ(result.kseqConverted, 2);
    // For a Kxx file the text is the first warning of its result, not the reason, which is in the
    // debug report.
    EXPECT_EQ(result.kseqFailures,
              (std::vector<std::string>{"DISK/TINY.K01: Experimental decoder", "DISK/LOW.K03: EXPERIMENTAL",
                                        "DISK/BAD.M02: No known KSEQ marker candidate found."}));
    EXPECT_EQ(result.rawImageStatus, "not-available");
    EXPECT_EQ(result.rawImageFailureReason, "Raw image backup was not requested by MIDI export.");
    EXPECT_EQ(result.copiedFiles, 0);

    const MidiDecodeSummary& decode = result.midiDecode;
    EXPECT_TRUE(decode.attempted);
    // Counts GONE.K04 although it has no bytes, so the three outcomes below add up to 3 and not 4.
    EXPECT_EQ(decode.kxxFilesFound, 4);
    EXPECT_EQ(decode.successful, 1);
    EXPECT_EQ(decode.failed, 1);
    EXPECT_EQ(decode.lowConfidence, 1);
    ASSERT_EQ(decode.exportedFiles.size(), 1u);
    const MidiDecodeExportedFile& good = decode.exportedFiles[0];
    EXPECT_EQ(good.source, "DISK/GOOD.K02");
    EXPECT_EQ(good.midi, "midi/GOOD.mid");
    EXPECT_EQ(good.debug, "debug/GOOD.decode.json");
    EXPECT_EQ(good.confidence, "high");
    EXPECT_EQ(good.parserMode, "loose-resync");
    EXPECT_EQ(good.chunkId, "chunk_001");
    EXPECT_EQ(good.notesDecoded, 20);
    EXPECT_EQ(good.tracksDecoded, 1);
    EXPECT_EQ(good.midiFormat, 0);
    EXPECT_EQ(good.warnings.size(), 7u);
    // Low-confidence files are listed here with the failed ones; the status tells them apart.
    ASSERT_EQ(decode.failedFiles.size(), 2u);
    EXPECT_EQ(decode.failedFiles[0].source, "DISK/TINY.K01");
    EXPECT_EQ(decode.failedFiles[0].status, "failed");
    EXPECT_EQ(decode.failedFiles[0].reason, "Experimental decoder");
    EXPECT_EQ(decode.failedFiles[0].debug, "debug/TINY.decode.json");
    EXPECT_EQ(decode.failedFiles[1].status, "low_confidence");

    // The small file's reports, with the final line feed on the JSON only.
    const Json tiny = Json::parse(run.writer.text("debug/TINY.decode.json"));
    EXPECT_EQ(tiny["status"], "failed");
    EXPECT_EQ(tiny["reason"], "File is too small to analyze as a Yamaha Kxx sequence container.");
    EXPECT_EQ(run.writer.text("debug/TINY.decode.json").back(), '\n');
    EXPECT_NE(run.writer.text("debug/TINY.decode.txt").back(), '\n');
    EXPECT_NE(run.writer.text("debug/LOW.decode.txt").find("\nMIDI format: -\n"), std::string::npos);

    // Progress for every source with bytes (not GONE.K04, the fifth).
    std::vector<std::int64_t> completed;
    for (const ProgressEvent& e : run.progress) {
        EXPECT_EQ(e.phase, "export");
        EXPECT_EQ(e.total, 9);
        completed.push_back(e.completed);
    }
    // The number is the position of the source in the list, not a running count, so the skipped
    // fifth source leaves a gap and the last event still reaches the total.
    EXPECT_EQ(completed, (std::vector<std::int64_t>{1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(run.progress.front().message, "MIDI export checked DISK/SONG.MID");

    // The closing step received the summary.
    ASSERT_TRUE(run.request.report.backup && run.request.report.backup->midiDecode);
    EXPECT_EQ(run.request.report.backup->midiDecode->successful, 1);
    const std::string log = run.writer.text("logs/session_log.txt");
    EXPECT_NE(log.find("\nMIDI-only export complete: 3 file(s)."), std::string::npos);
}

TEST(ExportMidiOnly, KxxFileCopiedAsMidiStillNamesItsSibling) {
    const Bytes smf = writeSingleTrackMidi(96, {{0, "noteOn", 0, 64, 90}, {48, "noteOff", 0, 64, 0}});
    // SONG.K01 is copied, not decoded, yet it still counts when clashes are looked for. That is
    // why its sibling becomes "SONG K02.mid" and not "SONG.mid".
    ExportRun run({sourceEntry("SONG.K01", "midi", smf), sourceEntry("SONG.K02", "sequence", twentyNoteStream()),
                   sourceEntry("PERFORM1.X01", "midi", smf)});
    const ExportResult result = run.run();
    EXPECT_EQ(run.ownFiles(),
              (std::vector<std::string>{"midi/SONG.mid", "debug/SONG K02.decode.json", "debug/SONG K02.decode.txt",
                                        "midi/SONG K02.mid", "midi/PERFORM1.mid"}));
    // Counted by extension and not by detected type: the copied SONG.K01 is included, PERFORM1.X01
    // is not.
    EXPECT_EQ(result.midiDecode.kxxFilesFound, 2);
    EXPECT_EQ(Json::parse(run.writer.text("debug/SONG K02.decode.json"))["cleanMidiFileName"], "SONG K02.mid");
    EXPECT_NE(run.writer.text("debug/SONG K02.decode.txt").find("\nClean MIDI: SONG K02.mid\n"), std::string::npos);
}

TEST(ExportMidiOnly, SameOutputNameNeverReplacesAnEarlierFile) {
    const Bytes smf = writeSingleTrackMidi(96, {{0, "noteOn", 0, 64, 90}, {48, "noteOff", 0, 64, 0}});
    const Bytes kseq = kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF1});
    // The three SONG.K01 files all ask for "SONG K01.mid", and both TRACK files ask for a name
    // that is the same once case is ignored.
    ExportRun run({
        sourceEntry("A/SONG.K01", "sequence", twentyNoteStream()),
        sourceEntry("B/SONG.K01", "sequence", Bytes(10, 0)),
        sourceEntry("C/SONG.K01", "sequence", twentyNoteStream()),
        sourceEntry("A/TRACK.M01", "kseq-candidate", kseq),
        sourceEntry("B/TRACK.MID", "midi", smf),
    });
    const ExportResult result = run.run();
    // The second SONG.K01 fails to decode and writes no MIDI, but its reports use up number 2. The
    // third therefore gets number 3 for its reports and its MIDI alike, which keeps the files of
    // one source together.
    EXPECT_EQ(run.ownFiles(),
              (std::vector<std::string>{"debug/SONG K01.decode.json", "debug/SONG K01.decode.txt", "midi/SONG K01.mid",
                                        "debug/SONG K01 (2).decode.json", "debug/SONG K01 (2).decode.txt",
                                        "debug/SONG K01 (3).decode.json", "debug/SONG K01 (3).decode.txt",
                                        "midi/SONG K01 (3).mid", "midi/TRACK.mid", "midi/TRACK (2).MID"}));
    // Checks the write order and not the file map, since a map would hide a second write to the
    // same path. Lower case makes names that differ only in case count as equal.
    std::set<std::string> folded;
    for (const std::string& path : run.writer.writeOrder) {
        std::string lower = path;
        // Takes unsigned char because tolower is undefined for negative values other than EOF.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(folded.insert(lower).second) << "written twice: " << path;
    }
    EXPECT_EQ(run.writer.files.at("midi/TRACK (2).MID"), smf);
    // Index 1 is the third source: failed files go to their own list and leave no gap here.
    EXPECT_EQ(result.midiDecode.exportedFiles.at(1).midi, "midi/SONG K01 (3).mid");
    EXPECT_EQ(result.midiDecode.exportedFiles.at(1).debug, "debug/SONG K01 (3).decode.json");
    EXPECT_EQ(result.midiDecode.failedFiles.at(0).debug, "debug/SONG K01 (2).decode.json");
    EXPECT_EQ(Json::parse(run.writer.text("debug/SONG K01 (3).decode.json"))["cleanMidiFileName"], "SONG K01 (3).mid");
    run.expectEveryMidiReadable();
}

TEST(ExportMidiOnly, NothingToExportWritesOnlyTheClosingFiles) {
    // Both sources have bytes but no type that is exported. The unknown action name still leads to
    // the MIDI export.
    ExportRun run({sourceEntry("ALL.T01", "all-data", Bytes(64, 0)), sourceEntry("V.J01", "voice-bank", Bytes(8, 0))},
                  "anything-else");
    const ExportResult result = run.run();
    EXPECT_EQ(run.writer.writeOrder, kClosingFiles);
    EXPECT_EQ(result.messages.back(), "No exportable MIDI data found.");
    EXPECT_FALSE(result.midiDecode.attempted);
    // Sources that give no output are still reported as checked.
    EXPECT_EQ(run.progress.size(), 2u);
}

TEST(ExportMidiOnly, UnreadableSourceIsReportedNotSkipped) {
    SourceEntry vanished = sourceEntry("DISK/LOST.K01", "sequence", std::nullopt);
    // A path without bytes differs from GONE.K04 above, which has neither and is passed over. Here
    // the export tries to read the file, and the failure must be recorded.
    vanished.file = std::filesystem::path("/nonexistent/halvorn/LOST.K01");
    SourceEntry vanishedSong = sourceEntry("DISK/LOST.M01", "kseq-candidate", std::nullopt);
    vanishedSong.file = std::filesystem::path("/nonexistent/halvorn/LOST.M01");
    ExportRun run({vanished, vanishedSong});
    const ExportResult result = run.run();
    // The lost Kxx file still gets both reports; the lost KSEQ file appears only in the failure
    // list.
    EXPECT_EQ(run.ownFiles(), (std::vector<std::string>{"debug/LOST.decode.json", "debug/LOST.decode.txt"}));
    // This counter covers Kxx files only, while the two kseq counters below cover both sources.
    EXPECT_EQ(result.midiDecode.failed, 1);
    EXPECT_EQ(result.kseqAttempted, 2);
    EXPECT_EQ(result.kseqFailures.size(), 2u);
    EXPECT_EQ(Json::parse(run.writer.text("debug/LOST.decode.json"))["status"], "failed");
    EXPECT_EQ(run.progress.size(), 2u);
}

TEST(ExportMidiOnly, FailedWriteStopsTheExport) {
    // The order is needed: the file whose write fails comes first, so a later MIDI file would show
    // that the export had gone on.
    ExportRun run({sourceEntry("GOOD.K02", "sequence", twentyNoteStream()),
                   sourceEntry("ONE.M01", "kseq-candidate", kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64}))});
    run.writer.failingPaths = {"midi/GOOD.mid"};
    // The error must reach the caller and not become a message. No manifest may follow, or a
    // broken package would look complete.
    EXPECT_THROW(run.run(), FileSystemError);
    EXPECT_FALSE(run.writer.has("midi/ONE.mid"));
    EXPECT_FALSE(run.writer.has("manifest.json"));
}

}  // namespace
}  // namespace halvorn
