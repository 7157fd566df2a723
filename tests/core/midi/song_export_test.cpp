/*
 * Runs the export action over small hand-built disk files, keeps the output in memory, and checks
 * file names, write order, messages, counters and report contents. Each test passes its source
 * entries to a SongExport, whose constructor does the whole run, and then reads the writer and the
 * result it left behind. The first test mixes complete song blocks, a truncated one and a file
 * with nothing but marker text; the second makes two songs compete for one name. Expected lists
 * follow write order, so a changed order fails just as a missing file does.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/common/json.h"
#include "core/midi/midi_export.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/song_fixtures.h"
#include "core/package/memory_package_writer.h"

namespace halvorn {
namespace {

using testing::oneNoteSong;
using testing::songFile;
using testing::sourceEntry;

// Reports, log and manifest that ownFiles leaves out, so the expected lists name only what the
// songs produced. A new output that belongs to the run as a whole has to be added here, or it
// turns up in those lists.
const std::vector<std::string> kClosingFiles = {"reports/disk_report.txt", "reports/disk_report.json",
                                                "logs/session_log.txt", "manifest.json"};

// request.writer points at the writer in this same object, so a copy would hold a request that
// still points into the original. The tests build it in place and only read it afterwards.
struct SongExport {
    MemoryPackageWriter writer;
    ExportRequest request;
    ExportResult result;

    explicit SongExport(std::vector<SourceEntry> sources) {
        request.action = "midi";
        request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
        request.sourceFiles = std::move(sources);
        request.mode = "file";
        request.writer = &writer;
        result = runExportAction(request);
    }

    // Filters writeOrder without sorting, so comparing with a fixed list also checks that a song's
    // debug files are written before its MIDI file.
    [[nodiscard]] std::vector<std::string> ownFiles() const {
        std::vector<std::string> own;
        for (const std::string& path : writer.writeOrder) {
            if (std::find(kClosingFiles.begin(), kClosingFiles.end(), path) == kClosingFiles.end()) own.push_back(path);
        }
        return own;
    }

    // at() throws for a path that was never written, so a missing report ends the test instead of
    // reading as empty text.
    [[nodiscard]] std::string text(const std::string& path) const {
        const Bytes& bytes = writer.files.at(path);
        return {bytes.begin(), bytes.end()};
    }
};

Bytes twoTrackBlock() {
    testing::SongBlock song;
    song.name = "DUET";
    // Bits 0 and 1 mark tracks 1 and 2 as used, matching the F0 00 and F0 01 sections in the track
    // data below.
    song.usage = 0x0003;
    // Entry 1 belongs to track 2 and is 0-based, so this 9 comes back as channel 10 in the debug
    // JSON.
    song.channels[1] = 9;
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF2, 0xF0, 0x01, 0x88, 0xC4, 0x24, 0x50, 0xF2};
    return song.build();
}

TEST(SongExport, OneSongSequencerAndAllDataFilesGetTheirSongsWithDebugFiles) {
    Bytes cut = oneNoteSong().build();
    cut.pop_back();  // no end-of-sequence mark
    // DUET's block is 0xC00 bytes plus 13 of track data and the F1, 3,086 in all, so the tail adds
    // 1,010 zeros.
    SongExport run({
        // A one-song file as the instruments save it: 4,096 bytes, block at 0.
        sourceEntry("DISK/DUET.M01", "kseq-candidate",
                    songFile(twoTrackBlock(), 0, "", 0x1000 - twoTrackBlock().size())),
        sourceEntry("DISK/SEQ.K01", "sequence", songFile(oneNoteSong().build(), 0x400, "SY1_SEQALL")),
        sourceEntry("DISK/ALL.T01", "all-data", songFile(oneNoteSong().build(), 0x800, "SY1 ALL", 0x100)),
        sourceEntry("DISK/CUT.M02", "kseq-candidate", songFile(cut)),
        // A marker text in a container's directory is no song.
        sourceEntry("DISK/MOCK.T02", "all-data", bytesOf("SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ")),
    });
    const ExportResult& result = run.result;

    EXPECT_EQ(run.ownFiles(),
              (std::vector<std::string>{"debug/DUET.song.json", "debug/DUET.pianoroll.svg", "midi/DUET.mid",
                                        "debug/SEQ song.song.json", "debug/SEQ song.pianoroll.svg", "midi/SEQ song.mid",
                                        "debug/SEQ.decode.json", "debug/SEQ.decode.txt", "debug/ALL song.song.json",
                                        "debug/ALL song.pianoroll.svg", "midi/ALL song.mid", "debug/CUT.song.json"}));
    // The track data starts at 0xC00 and holds six bytes, so without its F1 the block ends at
    // 0xC06.
    const std::string truncated =
        "The track data ends at offset 0xC06 without the end-of-sequence mark (F1): the block is truncated.";
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{
                  "MIDI-only export started. SysEx, raw backup, and disk image outputs were not created.",
                  "DISK/DUET.M01: KSEQ song decoded to MIDI: midi/DUET.mid (2 note(s) on 2 track(s), song decoder)",
                  "DISK/SEQ.K01: KSEQ song decoded to MIDI: midi/SEQ song.mid (1 note(s) on 1 track(s), song decoder)",
                  "DISK/SEQ.K01: MIDI not exported (failed); no raw/SysEx side output was created.",
                  "DISK/ALL.T01: KSEQ song decoded to MIDI: midi/ALL song.mid (1 note(s) on 1 track(s), song decoder)",
                  "DISK/CUT.M02: KSEQ song not decoded: " + truncated,
                  "DISK/CUT.M02: MIDI not exported: " + truncated,
                  "MIDI-only export complete: 3 file(s).",
              }));
    EXPECT_EQ(result.midiExported, 3);
    EXPECT_EQ(result.kseqAttempted, 4);
    EXPECT_EQ(result.kseqConverted, 3);
    // SEQ.K01 is listed here although its song was converted: the experimental decoder's result is
    // recorded too, so conversions and failures add up to five over four attempts.
    EXPECT_EQ(result.kseqFailures,
              (std::vector<std::string>{"DISK/SEQ.K01: EXPERIMENTAL", "DISK/CUT.M02: " + truncated}));

    // The experimental decoder's reports point at the file to trust.
    EXPECT_NE(
        run.text("debug/SEQ.decode.txt").find("KSEQ song decoder: midi/SEQ song.mid. Trust the song decoder's file"),
        std::string::npos);
    EXPECT_EQ(Json::parse(run.text("debug/SEQ.decode.json"))["songDecoder"]["midi"],
              Json::array({"midi/SEQ song.mid"}));

    const Json duet = Json::parse(run.text("debug/DUET.song.json"));
    EXPECT_EQ(duet["name"], "DUET");
    EXPECT_EQ(duet["status"], "decoded");
    EXPECT_EQ(duet["tracks"][1]["channel"], 10);
    EXPECT_EQ(duet["tracks"][1]["notes"], 1);
    EXPECT_EQ(duet["unplacedBytes"], 0);
    EXPECT_EQ(duet["source"], "DISK/DUET.M01");
    EXPECT_EQ(duet["validation"]["valid"], true);
    EXPECT_EQ(Json::parse(run.text("debug/CUT.song.json"))["reason"], truncated);

    const std::string svg = run.text("debug/DUET.pianoroll.svg");
    // rfind with position 0 looks only at the start of the text, so this is a starts-with check.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0U);
    EXPECT_NE(svg.find(">DUET</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Track 2</text>"), std::string::npos);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n') > 0, true);

    for (const char* midi : {"midi/DUET.mid", "midi/SEQ song.mid", "midi/ALL song.mid"}) {
        const auto reading = testing::readWithMidicsv(run.writer.files.at(midi));
        EXPECT_EQ(reading.exitStatus, 0) << midi << "\n" << reading.output;
        EXPECT_EQ(reading.format, 1) << midi;
        EXPECT_FALSE(reading.notes.empty()) << midi;
    }

    const auto& songs = result.midiDecode.songDecodes;
    // An ASSERT, because the lines below index up to songs[3].
    ASSERT_EQ(songs.size(), 4U);
    EXPECT_EQ(songs[0].midi, "midi/DUET.mid");
    EXPECT_EQ(songs[0].pianoRoll, "debug/DUET.pianoroll.svg");
    EXPECT_EQ(songs[0].tracks, 2);
    EXPECT_EQ(songs[3].status, "unsupported");
    EXPECT_EQ(songs[3].midi, std::nullopt);
    EXPECT_EQ(songs[3].debug, "debug/CUT.song.json");
    // The report carries the songs after every key it had before.
    const Json report = Json::parse(run.text("reports/disk_report.json"));
    const Json& decode = report["backup"]["midiDecode"];
    EXPECT_EQ(decode.items().begin().key(), "attempted");
    // Compared by position, so a key that lands after songDecodes fails here.
    EXPECT_EQ(std::prev(decode.end()).key(), "songDecodes");
    EXPECT_NE(run.text("reports/disk_report.txt").find("  KSEQ song decoder: decoded"), std::string::npos);
}

TEST(SongExport, ASongNameTakenByAnotherOutputGetsItsOwnNumber) {
    SongExport run({
        sourceEntry("A/SONG.M01", "kseq-candidate", songFile(oneNoteSong().build())),
        sourceEntry("B/SONG.M01", "kseq-candidate", songFile(oneNoteSong().build())),
    });
    // Both files reduce to the name SONG once their directories are dropped. The number goes on
    // all three outputs of the second song, which keeps its debug files matched to its MIDI file.
    EXPECT_EQ(run.ownFiles(), (std::vector<std::string>{"debug/SONG.song.json", "debug/SONG.pianoroll.svg",
                                                        "midi/SONG.mid", "debug/SONG (2).song.json",
                                                        "debug/SONG (2).pianoroll.svg", "midi/SONG (2).mid"}));
}

}  // namespace
}  // namespace halvorn
