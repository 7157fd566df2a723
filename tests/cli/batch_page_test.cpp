/*
 * Checks how songs and voice banks reach the catalogue, first in its CSV files and then in the
 * page as a browser shows it. The fixture builds two disk images and runs one batch with three
 * actions over them, anew for each test, so the tests share no output. The page test loads
 * index.html in headless Chromium with a search in the URL fragment, then looks in the dumped DOM
 * for which disk cards are hidden.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "batch_support.h"
#include "cli_run.h"
#include "core/midi/song_fixtures.h"
#include "core/voice/voice_fixtures.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::runCli;
using test_support::shellQuote;
using test_support::slurp;
using test_support::TempFolder;

// The name matters to the tests: songs.csv has to give it back as MOONDUET, and the page search is
// given it in lower case.
testing::SongBlock duet() {
    testing::SongBlock song;
    song.name = "MOONDUET";
    song.usage = 0x0003;
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF2, 0xF0, 0x01, 0x88, 0xC4, 0x24, 0x50, 0xF4, 0xF2};
    return song;
}

// Two disks: one with a song and a voice bank, one with neither.
class BatchPage : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path box = temp_.path() / "box";
        // mformat -C creates the image but not the folder it goes in, so the folder has to be
        // there first.
        fs::create_directories(box);
        const std::string songs = (box / "songs.img").string();
        test_support::runMtools({"mformat", "-C", "-f", "720", "-v", "SONGS", "-i", songs, "::"});
        // The song and the bank are written under in/, beside the box and not inside it, so the
        // batch meets them only within songs.img.
        const auto song = temp_.write("in/DUET.M01", testing::songFile(duet().build()));
        const auto bank = temp_.write("in/BANK.J01", testing::makeVoiceBank(testing::convertibleModes()));
        test_support::runMtools({"mcopy", "-i", songs, song.string(), bank.string(), "::"});
        test_support::makeBoxImage(temp_, box / "other.img", "OTHER", "other", false);
        // The exit code is kept and not checked here; the tests assert it is 0 before they read
        // any output.
        result_ = runCli({"batch", box.string(), "--inside", "--out", out().string(), "--actions",
                          "backup,export-midi,export-sysex"});
    }
    [[nodiscard]] fs::path out() const { return temp_.path() / "out"; }

    // The page as headless Chromium has it once its script has run.
    [[nodiscard]] std::string renderedPage(const std::string& fragment) const {
        // A new profile folder for each call keeps one Chromium run from finding the state or the
        // lock of the one before.
        const fs::path profile = temp_.path() / ("chromium-profile-" + std::to_string(++profiles_));
        std::string command =
            "timeout 120 chromium --headless --disable-gpu --no-first-run "
            "--disable-background-networking --disable-component-update --disable-sync "
            "--user-data-dir=" +
            shellQuote(profile.string());
        // Chromium refuses to start as root with its sandbox on.
        if (::geteuid() == 0) command += " --no-sandbox";
        command += " --dump-dom " + shellQuote("file://" + (out() / "catalogue" / "index.html").string() + fragment) +
                   " 2>/dev/null >" + shellQuote((temp_.path() / "dom.html").string());
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. A browser
        // stopped by the timeout also gives a status other than 0 and fails here.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return slurp(temp_.path() / "dom.html");
    }

    // The opening tag of the disk's card.
    static std::string cardTag(const std::string& dom, const std::string& disk) {
        // [^>]* keeps the match within one tag, so the attributes of a neighbouring card cannot
        // slip in. A disk without a card gives an empty string.
        std::smatch match;
        const std::regex tag("<section[^>]*data-disk=\"" + disk + "\"[^>]*>");
        return std::regex_search(dom, match, tag) ? match.str() : std::string();
    }

    TempFolder temp_;
    test_support::CliResult result_;
    // Mutable because renderedPage is const yet has to count its calls.
    mutable int profiles_ = 0;
};

TEST_F(BatchPage, SongsAndVoiceBanksAreListedWithTheirDisks) {
    ASSERT_EQ(result_.exitCode, 0) << result_.err;
    const auto songs = test_support::readCsv(slurp(out() / "catalogue" / "songs.csv"));
    // The header and one row: the disk OTHER must add no song.
    ASSERT_EQ(songs.size(), 2u) << slurp(out() / "catalogue" / "songs.csv");
    EXPECT_EQ(songs[0], (std::vector<std::string>{"disk", "source", "name", "status", "midi", "piano_roll"}));
    EXPECT_EQ(songs[1][0], "SONGS");
    EXPECT_EQ(songs[1][2], "MOONDUET");
    EXPECT_EQ(songs[1][3], "decoded");
    // The MIDI and piano roll cells are paths relative to the output folder, so they are joined to
    // it before the check.
    EXPECT_TRUE(fs::is_regular_file(out() / songs[1][4])) << songs[1][4];
    EXPECT_TRUE(songs[1][5].ends_with(".pianoroll.svg") && fs::is_regular_file(out() / songs[1][5])) << songs[1][5];

    const auto voices = test_support::readCsv(slurp(out() / "catalogue" / "voices.csv"));
    ASSERT_EQ(voices.size(), 2u) << slurp(out() / "catalogue" / "voices.csv");
    EXPECT_EQ(voices[1][0], "SONGS");
    EXPECT_EQ(voices[1][1], "songs.img/BANK.J01");
    EXPECT_TRUE(fs::is_regular_file(out() / voices[1][2])) << voices[1][2];
    EXPECT_EQ(voices[1][3], "64");

    const auto disks = test_support::readCsv(slurp(out() / "catalogue" / "disks.csv"));
    ASSERT_EQ(disks.size(), 3u);
    // SONGS is in the second row after the header, as other.img comes before songs.img.
    EXPECT_EQ(disks[2][0], "SONGS");
    EXPECT_EQ(disks[2][9], "1");                                                              // songs
    EXPECT_EQ(disks[2][10], "64");                                                            // voices
    // The packages of a disk share one cell, split by semicolons: two of them for the three
    // actions, backup, export-midi and export-sysex.
    EXPECT_EQ(std::count(disks[2][11].begin(), disks[2][11].end(), ';'), 2) << disks[2][11];  // three packages
}

TEST_F(BatchPage, ThePageListsEveryDiskAndItsSearchFindsASong) {
    ASSERT_EQ(result_.exitCode, 0) << result_.err;
    const std::string all = renderedPage("");
    for (const char* disk : {"SONGS", "OTHER"}) {
        const std::string tag = cardTag(all, disk);
        // This has to come before the search for " hidden", because find on an empty tag gives
        // npos just as it does for a visible card.
        ASSERT_FALSE(tag.empty()) << disk << "\n" << all.substr(0, 2000);
        EXPECT_EQ(tag.find(" hidden"), std::string::npos) << tag;
    }
    EXPECT_NE(all.find("2 disks"), std::string::npos);
    EXPECT_NE(all.find(".pianoroll.svg"), std::string::npos);

    // The fragment starts the search as the page loads, so no typing has to be simulated. SONGS
    // must stay visible through its song, as neither disk name contains "moonduet".
    const std::string found = renderedPage("#search=moonduet");
    EXPECT_EQ(cardTag(found, "SONGS").find(" hidden"), std::string::npos) << cardTag(found, "SONGS");
    EXPECT_NE(cardTag(found, "OTHER").find(" hidden"), std::string::npos) << cardTag(found, "OTHER");
    EXPECT_NE(found.find("class=\"song found\""), std::string::npos);

    const std::string none = renderedPage("#search=no-such-name");
    EXPECT_NE(cardTag(none, "SONGS").find(" hidden"), std::string::npos);
    // The tag is matched up to its closing bracket, so the paragraph must carry no further
    // attribute such as hidden.
    EXPECT_NE(none.find("<p id=\"nothing\">"), std::string::npos);
}

}  // namespace
}  // namespace halvorn
