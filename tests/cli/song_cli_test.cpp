/*
 * Writes small song files, runs inspect and export-midi on them and compares the results with
 * values known from how the songs were built. The two-track song serves both tests, so a change to
 * its bytes alters the expected channels, note counts and unplaced byte in each. The exported MIDI
 * file is also read back with midicsv, which checks it apart from the program's own code.
 */
#include <gtest/gtest.h>

#include <set>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/song_fixtures.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;

testing::SongBlock twoTrackSong() {
    testing::SongBlock song;
    song.name = "DUET";
    song.usage = 0x0003;
    // Counted from 0 here and from 1 in the output: 9 on the second track is shown as channel 10.
    song.channels[1] = 9;
    // The tests expect the 0xF4 near the end to come back as the single unplaced byte.
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF2, 0xF0, 0x01, 0x88, 0xC4, 0x24, 0x50, 0xF4, 0xF2};
    return song;
}

TEST(SongCli, InspectShowsEverySongBlock) {
    TempFolder temp;
    const fs::path file = temp.write("DUET.M01", testing::songFile(twoTrackSong().build()));
    const auto json = runCli({"inspect", file.string(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json song = Json::parse(json.out)["kseqSong"]["songs"][0];
    // The whole object is compared, so a field added to the output has to be added here too.
    EXPECT_EQ(song, Json::parse(R"({"blockOffset": 0, "status": "decoded", "name": "DUET", "tempo": 120.0,
        "measures": 1, "tracks": [{"track": 1, "channel": 1, "notes": 1}, {"track": 2, "channel": 10, "notes": 1}],
        "unplacedBytes": 1})"));

    const auto text = runCli({"inspect", file.string()});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("[kseqSong]\nSong at 0: decoded\nName:       DUET\nTempo:      120.0 BPM\n"
                            "Measures:   1\n  track=1 channel=1 notes=1\n  track=2 channel=10 notes=1\n"
                            "Unplaced:   1 byte(s)\n"),
              std::string::npos)
        << text.out;
}

TEST(SongCli, ExportMidiWritesTheSongTheJsonAndThePianoRoll) {
    TempFolder temp;
    temp.write("Disk/DUET.M01", testing::songFile(twoTrackSong().build()));
    temp.write("Disk/SEQ.K01", testing::songFile(testing::oneNoteSong().build(), 0x400, "SY1_SEQALL"));
    const auto result =
        runCli({"export-midi", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The path is printed with a newline after it, which would otherwise become part of the folder
    // name.
    std::string packageText = result.out;
    while (!packageText.empty() && packageText.back() == '\n') packageText.pop_back();
    const fs::path package = packageText;
    // Each song yields three files under one base name, and that name may hold a space, as "SEQ
    // song" does.
    for (const char* file : {"midi/DUET.mid", "debug/DUET.song.json", "debug/DUET.pianoroll.svg", "midi/SEQ song.mid",
                             "debug/SEQ song.song.json", "debug/SEQ song.pianoroll.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(package / file)) << file;
    }
    const auto reading = testing::readWithMidicsv(bytesOf(slurp(package / "midi" / "DUET.mid")));
    EXPECT_EQ(reading.exitStatus, 0) << reading.output;
    // Inspect counts two notes in this song, while the list read back holds four entries for them.
    EXPECT_EQ(reading.notes.size(), 4U);
    EXPECT_EQ(Json::parse(slurp(package / "debug" / "DUET.song.json"))["unplaced"][0]["byte"], "F4");
    const std::string log = slurp(package / "logs" / "session_log.txt");
    EXPECT_NE(log.find("Disk/DUET.M01: KSEQ song decoded to MIDI: midi/DUET.mid"), std::string::npos) << log;
}

}  // namespace
}  // namespace halvorn
