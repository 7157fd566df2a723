/*
 * Runs compare-midi on small generated MIDI files and checks its exit code and the start of its
 * output. One reference song is compared with variants that differ in a single respect, where 0
 * means the files agree and 1 that they differ. Bad arguments and unreadable files have to give 2,
 * with the message on stderr and nothing on stdout.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "core/midi/smf_builder.h"

namespace halvorn {
namespace {

using test_support::runCli;
using test_support::TempFolder;
using testing::buildSmf;
using testing::SmfSpec;

// 16 notes that alternate between channels 0 and 1, go up a key at a time from 48 and start 48
// ticks apart. Note 13, for example, has channel 1, key 61 and tick 13 * 48 = 624.
SmfSpec song() {
    SmfSpec spec;
    for (int i = 0; i < 16; ++i) spec.notes.push_back({i % 2, 48 + i, i * 48, 40, 100});
    return spec;
}

TEST(CompareMidiCli, PrintsTheSummaryFirstAndExitsByTheVerdict) {
    TempFolder temp;
    const auto reference = temp.write("played.mid", buildSmf(song())).string();
    SmfSpec shifted = song();
    // Channels 0 and 1 become 1 and 2. The output counts channels from 1, so it reports them as 2
    // and 3 against 1 and 2.
    for (auto& n : shifted.notes) n.channel += 1;
    SmfSpec missing = song();
    // Drops notes 13 to 15. The first one gone is what the expected text calls channel 2, key 61,
    // tick 624.
    missing.notes.resize(13);
    SmfSpec fine = song();
    // 384 is four times the 96 of the reference, so ticks and lengths are multiplied by 4 to keep
    // the music the same: 624 becomes 2496 and is scaled back when compared.
    fine.ticksPerQuarter = 384;
    for (auto& n : fine.notes) {
        n.tick *= 4;
        n.length *= 4;
    }
    struct Case {
        const char* name;
        SmfSpec candidate;
        std::vector<std::string> extra;
        int exit;
        std::string firstLines;
    };
    // In the shifted case all 16 notes agree and the exit code is still 1: a match that needs
    // channels renumbered does not count as equal.
    const std::vector<Case> cases = {
        {"agree", song(), {}, 0, "notes: 16/16 agree, 0 missing, 0 extra; tempo map equal\nmeters: equal\n"},
        {"shifted channel",
         shifted,
         {},
         1,
         "notes: 16/16 agree, 0 missing, 0 extra; tempo map equal\nmeters: equal\n"
         "channels: candidate 2 = reference 1, candidate 3 = reference 2 (notes matched after renumbering)\n"},
        {"missing notes",
         missing,
         {},
         1,
         "notes: 13/16 agree, 3 missing, 0 extra; tempo map equal\nmeters: equal\nfirst differences:\n"
         "  missing: channel 2 key 61 at tick 624\n"},
        {"another resolution",
         fine,
         {},
         0,
         "notes: 16/16 agree, 0 missing, 0 extra; tempo map equal\nmeters: equal\n"
         "resolution: reference 96 ticks per quarter, candidate 384; candidate times scaled to the reference's\n"},
        {"late within tolerance",
         [] {
             SmfSpec late = song();
             // Exactly as late as the tolerance given below, so this also shows that the limit
             // itself is allowed.
             for (auto& n : late.notes) n.tick += 3;
             return late;
         }(),
         {"--tolerance", "3"},
         0,
         "notes: 16/16 agree, 0 missing, 0 extra; tempo map equal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto candidate = temp.write(std::string(c.name) + ".mid", buildSmf(c.candidate)).string();
        std::vector<std::string> args = {"compare-midi", reference, candidate};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto result = runCli(args);
        EXPECT_EQ(result.exitCode, c.exit) << result.out << result.err;
        // rfind with position 0 can match only at the start, so this is a prefix test; the output
        // may go on after these lines.
        EXPECT_EQ(result.out.rfind(c.firstLines, 0), 0U) << result.out;
        // Differences are a result and not an error, so they leave stderr empty even when the exit
        // code is 1.
        EXPECT_EQ(result.err, "");
    }
}

TEST(CompareMidiCli, UsageAndUnreadableFilesExit2) {
    TempFolder temp;
    const auto midi = temp.write("a.mid", buildSmf(song())).string();
    const auto text = temp.write("notes.txt", std::string_view("not a MIDI file")).string();
    // "3x" begins with a valid number, so the whole argument has to be read as one. The text file
    // stands in the place of the reference, with a good candidate after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"compare-midi", midi}, "REFERENCE.mid and CANDIDATE.mid are required"},
        {{"compare-midi", midi, midi, "--tolerance", "-1"}, "--tolerance takes a number of ticks"},
        {{"compare-midi", midi, midi, "--tolerance", "3x"}, "--tolerance takes a number of ticks"},
        {{"compare-midi", midi, (temp.path() / "gone.mid").string()}, "cannot read"},
        {{"compare-midi", text, midi}, "Not a readable Standard MIDI File: it does not start with MThd."},
    };
    for (const auto& [args, message] : cases) {
        const auto result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Help that was asked for is no usage error: it goes to stdout with 0.
    const auto help = runCli({"compare-midi", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: halvorn-cli compare-midi REFERENCE.mid CANDIDATE.mid [--tolerance TICKS]\n", 0),
              0U);
}

}  // namespace
}  // namespace halvorn
