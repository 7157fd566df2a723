/*
 * Tests the MIDI side of the command-line program: export-midi on a folder of mixed sources, and
 * the MIDI sections that inspect adds for a single file. The sources are made by the fixtures and
 * the project's own MIDI writer, and the exported files are read back with midicsv, so their
 * validity does not rest on the project's own code. Sources are decoded, converted or copied as
 * they are, and the tests check which of these happened by the files, report counts and JSON
 * sections left behind.
 */
#include <gtest/gtest.h>

#include <set>

#include "cli_run.h"
#include "core/common/json.h"
#include "core/midi/midi_fixtures.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/smf_writer.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::slurp;
using test_support::TempFolder;
using test_support::trimmed;

// Paths relative to root with forward slashes. A set makes the comparison independent of the order
// in which the folder is walked.
std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) files.insert(fs::relative(item.path(), root).generic_string());
    }
    return files;
}

TEST(MidiCli, ExportMidiWritesReadableFilesAndKeepsSameNamedSourcesApart) {
    TempFolder temp;
    const Bytes smf = writeSingleTrackMidi(96, {{0, "noteOn", 1, 64, 90}, {48, "noteOff", 1, 64, 0}});
    temp.write("Disk/A/SONG.K01", testing::twentyNoteStream());
    // The same name and content in another folder, so both exports would land on one file name if
    // they were not numbered.
    temp.write("Disk/B/SONG.K01", testing::twentyNoteStream());
    // Ten equal bytes that give no usable result: this source counts as failed and leaves debug
    // files but no MIDI file.
    temp.write("Disk/TINY.K02", Bytes(10, 0xC2));
    temp.write("Disk/ONE.M01", testing::kseqFile({0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF1}));
    temp.write("Disk/ONE.MID", smf);

    const auto result =
        runCli({"export-midi", (temp.path() / "Disk").string(), "--out", (temp.path() / "out").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path package = trimmed(result.out);
    ASSERT_TRUE(fs::is_directory(package)) << result.out;

    // The package also holds reports and a log, so only what lies below midi/ and debug/ is kept
    // for the comparison.
    std::set<std::string> own;
    for (const std::string& file : filesBelow(package)) {
        if (file.rfind("midi/", 0) == 0 || file.rfind("debug/", 0) == 0) own.insert(file);
    }
    // Source order is path order: A/SONG.K01, B/SONG.K01, ONE.M01, ONE.MID, TINY.K02.
    EXPECT_EQ(own, (std::set<std::string>{
                       "midi/SONG K01.mid", "debug/SONG K01.decode.json", "debug/SONG K01.decode.txt",
                       "midi/SONG K01 (2).mid", "debug/SONG K01 (2).decode.json", "debug/SONG K01 (2).decode.txt",
                       "midi/ONE.mid", "midi/ONE (2).MID", "debug/TINY.decode.json", "debug/TINY.decode.txt"}));
    // The source that already is a Standard MIDI File is copied byte for byte. ONE.M01 came first
    // and took the plain name, so this one gets the (2) and keeps its upper-case extension.
    EXPECT_EQ(bytesOf(slurp(package / "midi" / "ONE (2).MID")), smf);
    for (const std::string& file : own) {
        if (file.rfind("midi/", 0) != 0) continue;
        const auto reading = testing::readWithMidicsv(bytesOf(slurp(package / file)));
        EXPECT_EQ(reading.exitStatus, 0) << file << "\n" << reading.output;
        // A file can be well formed and still empty, so at least one note is required as well.
        EXPECT_FALSE(reading.notes.empty()) << file;
    }

    const Json report = Json::parse(slurp(package / "reports" / "disk_report.json"));
    const Json& decode = report["backup"]["midiDecode"];
    // The two SONG.K01 files and TINY.K02 are counted, of which TINY.K02 fails. ONE.M01 goes
    // through the other conversion and is not part of these numbers.
    EXPECT_EQ(decode["kxxFilesFound"], 3);
    EXPECT_EQ(decode["successful"], 2);
    EXPECT_EQ(decode["failed"], 1);
    EXPECT_EQ(decode["exportedFiles"][1]["midi"], "midi/SONG K01 (2).mid");
    const std::string log = slurp(package / "logs" / "session_log.txt");
    // Four files: two decoded, one converted from ONE.M01 and one copied from ONE.MID.
    EXPECT_TRUE(log.ends_with("MIDI-only export complete: 4 file(s).")) << log;
}

TEST(MidiCli, InspectJsonCarriesTheMidiSections) {
    TempFolder temp;
    const fs::path kxx = temp.write("GOOD.K02", testing::twentyNoteStream());
    // A file without any events, so the conversion has nothing to work on; inspect still exits
    // with 0 and gives the reason in its output.
    const fs::path song = temp.write("ONE.M01", testing::kseqFile({}));

    const auto decoded = runCli({"inspect", kxx.string(), "--json"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    const Json kxxJson = Json::parse(decoded.out);
    EXPECT_EQ(kxxJson["kxxDecode"]["warning"], "EXPERIMENTAL / UNVERIFIED / MAY BE WRONG");
    EXPECT_EQ(kxxJson["kxxDecode"]["status"], "success");
    EXPECT_FALSE(kxxJson.contains("kseqConversion"));

    const auto converted = runCli({"inspect", song.string(), "--json"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const Json songJson = Json::parse(converted.out);
    // The whole object is compared, so an unsupported file must carry a status and a reason and
    // nothing else.
    EXPECT_EQ(songJson["kseqConversion"],
              (Json{{"status", "unsupported"},
                    {"reason", "No KSEQ track events found at the expected Phase 4 track-data offset."}}));
    EXPECT_FALSE(songJson.contains("kxxDecode"));

    // A Standard MIDI File with a K name is copied by the export, not decoded.
    const fs::path copied = temp.write("SMF.K03", writeSingleTrackMidi(96, {}));
    const auto smf = runCli({"inspect", copied.string(), "--json"});
    ASSERT_EQ(smf.exitCode, 0) << smf.err;
    EXPECT_FALSE(Json::parse(smf.out).contains("kxxDecode")) << smf.out;

    const auto text = runCli({"inspect", kxx.string()});
    EXPECT_NE(text.out.find("[kxxDecode]\nEXPERIMENTAL / UNVERIFIED / MAY BE WRONG\n"), std::string::npos) << text.out;
}

TEST(MidiCli, ExportMidiUsage) {
    // The mock disk is given without a destination, which is a usage error.
    EXPECT_EQ(runCli({"export-midi", "--mock"}).exitCode, 2);
    TempFolder temp;
    EXPECT_EQ(runCli({"export-midi", (temp.path() / "missing").string(), "--out", temp.path().string()}).exitCode, 2);
}

}  // namespace
}  // namespace halvorn
