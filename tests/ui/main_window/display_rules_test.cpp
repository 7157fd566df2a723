/*
 * Checks the rules for shortened paths, the LCD status after a load, boot screens and joined
 * folders by calling free functions with fixed inputs. The last test is different: it uses the
 * ControllerTest fakes but swaps in a real thread pool, so the results have to cross threads as
 * posted events before the controller shows them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>

#include "controller_fixture.h"
#include "ui/main_window/boot_sequence.h"
#include "ui/main_window/main_window_texts.h"
#include "ui/main_window/qt_controller_services.h"

namespace halvorn::test {
namespace {

TEST(ShortenPath, KeepsShortTextsAndShowsTheTailOfLongOnes) {
    // 38 and 39 sit on either side of the limit: the first text stays whole, the second is
    // shortened.
    const std::string exactly38(38, 'a');
    const std::string long39(39, 'b');
    std::string cyrillic38;
    // Appended as a string because the letter takes two bytes in UTF-8, so the fill constructor
    // used above cannot repeat it.
    for (int i = 0; i < 38; ++i) cyrillic38 += "д";
    // A long path keeps its last three parts behind ".../". The text without a slash becomes 35
    // characters plus "...", which is 38 again.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {exactly38, exactly38},
        {"/Users/someone/Documents/Halvorn/Exports/Halvorn_Backups", ".../Halvorn/Exports/Halvorn_Backups"},
        // No slash: the tail is the whole text, so it is cut instead.
        {long39, std::string(35, 'b') + "..."},
        // The tail may stay longer than 38 characters.
        {"/x/" + long39 + "/" + long39 + "/" + long39, ".../" + long39 + "/" + long39 + "/" + long39},
        // Code points, not bytes: 38 Cyrillic letters (76 bytes) stay whole.
        {cyrillic38, cyrillic38},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(shortenPath(input), expected) << input;
}

TEST(LcdStatusAfterLoad, KxxAndTNumberContainersWinOverTheOutputFolder) {
    const auto file = [](std::string extension, std::string type) {
        ScannedFile f;
        f.extension = std::move(extension);
        f.detection.type = std::move(type);
        return f;
    };
    struct Case {
        std::vector<ScannedFile> files;
        bool hasFolder;
        std::string expected;
    };
    // A k07 extension or a kseq-candidate type is enough by itself, while T01 also needs the
    // all-data type. Where neither applies, hasFolder alone decides between the other two
    // statuses, even for an empty list.
    const std::vector<Case> cases{
        {{file("MID", "midi")}, true, "sourceSelected"},
        {{file("MID", "midi")}, false, "chooseSaveLocation"},
        {{file("k07", "unknown")}, true, "kseqExperimental"},
        {{file("BIN", "kseq-candidate")}, false, "kseqExperimental"},
        {{file("T01", "all-data")}, true, "kseqExperimental"},
        {{file("T01", "unknown")}, true, "sourceSelected"},
        {{}, true, "sourceSelected"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(lcdStatusAfterLoad(testCase.files, testCase.hasFolder), testCase.expected);
}

TEST(BootScreen, FollowsTheLanguageAndStopsAtTheLastScreen) {
    // The last field is the screen's index in two digits, so 2 gives "02".
    EXPECT_EQ(bootScreenFor(2, "ru"), (BootScreen{"YAMAHA SY-SERIES", "ДИСКОВАЯ УТИЛИТА", "ТОЛЬКО ЧТЕНИЕ", "02"}));
    EXPECT_EQ(bootScreenFor(4, "en"), (BootScreen{"VERSION 1.0.0", "BUILD 1.0.0", "Halvorn", "04"}));
    // An index past the last screen is held at 5.
    EXPECT_EQ(bootScreenFor(9, "en"), bootScreenFor(5, "en"));
    EXPECT_EQ(bootScreenFor(5, "en").message, "");
}

TEST(JoinFolder, DropsTrailingSeparatorsOnce) {
    EXPECT_EQ(joinFolder("/a/b//", "midi"), "/a/b/midi");
    // Only the trailing backslash goes. Those inside the path stay, and the name is always joined
    // with a forward slash.
    EXPECT_EQ(joinFolder("C:\\pkg\\", "sysex"), "C:\\pkg/sysex");
    EXPECT_EQ(joinFolder("", "debug"), "/debug");
}

// The real worker: a folder read on the pool reaches the controller's thread.
TEST_F(ControllerTest, ThreadPoolLoadReportsBackOnTheControllersThread) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    // Declared before the controller so that it is destroyed after it.
    ThreadPoolRunner pool;
    MainWindowServices services = fixtureServices();
    services.runner = &pool;
    // Built directly because make() takes the fixture's services as they are, with the hand-driven
    // runner.
    MainWindowController c(services);
    c.loadFolder(QString::fromStdString((source->path() / "DISK").string()));
    for (int step = 0; step < 2; ++step) {  // the folder's listing, then its read
        pool.waitForDone();
        // Handling the listing here is what queues the read, so waiting on the pool twice without
        // delivering in between would not load the file.
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(c.fileCount(), 1);
    EXPECT_EQ(c.activity().completion, "sourceReady");
}

}  // namespace
}  // namespace halvorn::test
