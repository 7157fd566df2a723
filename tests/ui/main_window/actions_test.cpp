/*
 * Drives the main window's controller from start-up through back-ups, exports, reports and the
 * log, and checks what the user would see: log lines, LCD status, panel message, activity and
 * LEDs. The fixture supplies the settings, dialogs, clock, sound, clipboard, launcher and worker
 * queue, so a test chooses each answer and moves time itself. An action that needs the worker
 * leaves a job pending and the controller busy until settle() lets it finish; a refused action has
 * its full effect at once. Tests therefore take log positions before an action and read files
 * after settle().
 */
#include <sys/stat.h>

#include <regex>
#include <set>

#include "controller_fixture.h"
#include "core/package/report_summary.h"
#include "tests/cli/cli_run.h"
#include "tests/core/image/mtools_image.h"
#include "tests/core/midi/song_encoder.h"
#include "tests/core/voice/voice_dump_fixtures.h"
#include "tests/core/voice/voice_fixtures.h"
#include "ui/main_window/front_panel.h"
#include "ui/main_window/front_panel_rules.h"
#include "ui/settings/browser_snapshot.h"
#include "ui/text/language.h"

namespace halvorn::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string defaultFolderOf(const TempFolder& home) {
    return (home.path() / "Documents/Halvorn/Exports").string();
}

// --- start-up -----------------------------------------------------------------

TEST_F(ControllerTest, StartOpensTheLogAndTakesTheDefaultOutputFolder) {
    auto& c = make();
    const std::string folder = defaultFolderOf(*home);
    // An assertion that stops the test, because the lines below index into the log.
    ASSERT_EQ(c.logLines().size(), 3u);
    EXPECT_EQ(c.logLines()[0], "[00:31:36] Ready. Select a folder, image, or mock disk.");
    EXPECT_EQ(c.logLines()[1], "[00:31:36] Read-only mode is active.");
    EXPECT_EQ(lastMessage(), "Using default output folder: " + folder + ". Change it with OUTPUT FOLDER.");
    EXPECT_EQ(c.outputFolderPath().toStdString(), folder);
    EXPECT_EQ(c.lcdStatus(), "insertDisk");
    EXPECT_EQ(c.panelMessage(), "Awaiting source.");
    // The first snapshot replaces whatever an earlier run left.
    const auto snapshot = Json::parse(*settings.readText(kBrowserSnapshotKey));
    EXPECT_TRUE(snapshot["source"].is_null());
    EXPECT_EQ(snapshot["language"], "en");
}

TEST_F(ControllerTest, StartWithARememberedFolderKeepsItAndLogsNothing) {
    rememberOutputFolder(settings, "/srv/rescues", 0);
    auto& c = make();
    // The same two opening lines as in a plain start. The third, which names the default folder,
    // is left out because a folder was remembered.
    EXPECT_EQ(c.logLines().size(), 2u);
    EXPECT_EQ(c.outputFolderPath(), "/srv/rescues");
    // The default is still worked out from the home folder and offered beside the remembered one.
    EXPECT_EQ(c.defaultOutputFolder().toStdString(), defaultFolderOf(*home));
}

TEST_F(ControllerTest, StartWithoutAHomeFolderSaysSoAndKeepsThePlaceholder) {
    noHome = true;
    auto& c = make();
    EXPECT_EQ(lastMessage(), "Default output folder unavailable: " + std::string(host::kNoHomeDirectory));
    EXPECT_EQ(c.outputDisplayValue().toStdString(), std::string(kDefaultOutputFolderText));
    // The placeholder counts as an output folder, so hasOutputFolder() is true even though no real
    // path could be found.
    EXPECT_TRUE(c.hasOutputFolder());
}

TEST_F(ControllerTest, BootTimelineStepsThenWelcomesThenPlaysTheSoundOnce) {
    auto& c = make();
    // Each row holds the time since the start in milliseconds, then the phase, step and title
    // expected at that time.
    const std::vector<std::tuple<int, std::string, int, std::string>> timeline{
        {0, "booting", 0, "HALVORN"},  {2000, "booting", 1, "ORVELLE WORKS"}, {8000, "booting", 4, "VERSION 1.0.0"},
        {9500, "booting", 5, "READY"}, {10000, "welcome", 5, "READY"},        {15000, "ready", 5, "READY"}};
    std::int64_t at = 0;
    for (const auto& [time, phase, step, title] : timeline) {
        // The table gives absolute times and the clock takes steps, so the difference is advanced:
        // from 2000 to 8000 the step is 6000 ms.
        clock.advance(std::chrono::milliseconds(time - at));
        at = time;
        SCOPED_TRACE(time);
        EXPECT_EQ(c.bootPhase().toStdString(), phase);
        EXPECT_EQ(c.bootStep(), step);
        EXPECT_EQ(c.bootScreen().value("title").toString().toStdString(), title);
    }
    EXPECT_EQ(sound.plays, 1);

    // A second main window of the same process stays silent.
    CountingSound second;
    // Takes the same services as the first window except for the sound, so a play by this window
    // would show up in its own counter.
    MainWindowServices services = fixtureServices();
    services.sound = &second;
    MainWindowController other(services);
    other.start();
    clock.advance(std::chrono::seconds(15));
    EXPECT_EQ(second.plays, 0);
    EXPECT_EQ(other.bootPhase(), "ready");
}

TEST_F(ControllerTest, AFailingSoundLeavesTheBootAlone) {
    sound.fail = true;
    auto& c = make();
    clock.advance(std::chrono::seconds(16));
    EXPECT_EQ(c.bootPhase(), "ready");
    // The failed attempt counts as the one play. It is not tried again during the rest of the
    // boot.
    EXPECT_EQ(sound.plays, 1);
}

TEST_F(ControllerTest, SnapshotFollowsItsFieldsAndDockSignalShowsTheDataPage) {
    auto& c = make();
    // Counting writes shows that a change outside the snapshot does not cause one. Comparing the
    // stored text would not reveal a second write of the same content.
    const int writes = settings.writeCount();
    c.setBackupMode("file-plus-raw");  // not a snapshot field
    EXPECT_EQ(settings.writeCount(), writes);
    c.loadMockDisk();
    auto snapshot = Json::parse(*settings.readText(kBrowserSnapshotKey));
    EXPECT_EQ(snapshot["source"]["kind"], "mock");
    EXPECT_EQ(snapshot["files"].size(), 7u);
    EXPECT_EQ(snapshot["selectedId"], c.selectedNodeId().toStdString());
    // A language change goes to two places, the snapshot and its own settings key, and both are
    // read back.
    c.setLanguage("ru");
    snapshot = Json::parse(*settings.readText(kBrowserSnapshotKey));
    EXPECT_EQ(snapshot["language"], "ru");
    EXPECT_EQ(settings.readText(kLanguageSettingKey), "ru");

    c.sharedSettingChanged(std::string(kBrowserDockEventKey));
    EXPECT_EQ(c.page(), "data");
    EXPECT_FALSE(c.browserDetached());
}

// --- output folder --------------------------------------------------------------

TEST_F(ControllerTest, ChoosingTheOutputFolderHandlesPathCancelAndFailure) {
    // The three dialog answers come in turn on one controller. Cancel and failure both return an
    // empty path and differ in the logged message alone.
    auto& c = make();
    dialogs.folder = Answer::Cancel;
    EXPECT_TRUE(c.chooseOutputFolder().isEmpty());
    EXPECT_EQ(lastMessage(), "Output folder selection was cancelled.");

    dialogs.folder = Answer::Fail;
    EXPECT_TRUE(c.chooseOutputFolder().isEmpty());
    EXPECT_EQ(lastMessage(), "Native output folder picker failed: Dialog service unavailable.");

    dialogs.folder = Answer::Path;
    dialogs.folderPath = "/srv/out";
    // A source is loaded first, so the LCD shows sourceSelected after the choice and not
    // insertDisk.
    c.loadMockDisk();
    EXPECT_EQ(c.chooseOutputFolder(), "/srv/out");
    EXPECT_EQ(lastMessage(), "Output folder selected: /srv/out.");
    EXPECT_EQ(c.lcdStatus(), "sourceSelected");
    EXPECT_EQ(readOutputFolder(settings)->label, "/srv/out");
    // Resolving afterwards returns the stored choice, so the folder does not have to be asked for
    // again.
    EXPECT_EQ(c.resolveOutputFolder(), "/srv/out");
    EXPECT_EQ(lastMessage(), "Using output folder: /srv/out.");
}

// --- package actions ---------------------------------------------------------------

class PackageTest : public ControllerTest {
protected:
    // Reads the controller's current package at each call. Before a package exists the path is
    // empty and joining to it gives a relative path, so tests assert that a package was made
    // before they read from it.
    fs::path packagePath() const { return controller->currentPackagePath().toStdString(); }
    std::string sessionLogOfPackage() const { return readFile(packagePath() / "logs" / "session_log.txt"); }

    // The package's log begins with exactly the lines the controller had when
    // the action started, stamps included, and goes on with the action's own.
    void expectPackageLogStartsWith(const std::vector<std::string>& controllerLines) {
        const std::string text = sessionLogOfPackage();
        std::string expected;
        // In the package's log each line ends with a line feed, the last one included, unlike the
        // text that saveLog writes.
        for (const auto& line : controllerLines) expected += line + "\n";
        // If the file is shorter than expected, substr returns what there is, so the comparison
        // fails and shows both texts.
        ASSERT_EQ(text.substr(0, expected.size()), expected);
        EXPECT_GT(text.size(), expected.size());
    }
};

TEST_F(PackageTest, BackUpWritesAPackageAndLogsItsResult) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    writeFile(source->path() / "DISK" / "OTHER.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // Taken before the action, so that messages() can start at this position and leave out the
    // lines from start-up and loading.
    const std::size_t before = logSize();
    c.runAction("backupDisk");
    EXPECT_EQ(lastMessage(), "Backup started in File Backup mode.");
    // Taken after the start message is logged but before settle(), while the job is still waiting.
    // These are the lines the package's log must open with.
    const auto linesAtStart = c.logLines();
    EXPECT_TRUE(c.busy());
    settle();

    ASSERT_FALSE(c.currentPackagePath().isEmpty());
    EXPECT_EQ(readFile(packagePath() / "original_files" / "DISK" / "SONG.MID"), smallMidi());
    expectPackageLogStartsWith(linesAtStart);
    // One position further, to pass over the start message checked above. The results then begin
    // at index 0.
    const auto lines = messages(before + 1);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Backup complete: " + packagePath().string() + ".");
    EXPECT_EQ(lines[1], "File backup completed: 2 copied, 0 failed.");
    // The two MIDI files count as copied and not as exported, because a back-up by itself converts
    // nothing.
    EXPECT_EQ(lines[2], "Exports saved: 0 MIDI, 0 SysEx, 0 raw unsupported files.");
    // rfind with start 0 can match at the very beginning alone, so this tests for a prefix. The
    // reason that follows is left open.
    EXPECT_EQ(lines[3].rfind("Raw image status: Not available - ", 0), 0u);
    EXPECT_EQ(c.lcdStatus(), "diskPackageCreated");
    EXPECT_EQ(c.activity().completion, "packageCreated");
    EXPECT_EQ(c.activity().current, 2);
    EXPECT_EQ(c.sessionIndex(), 2);
    EXPECT_EQ(c.panelMessage().toStdString(), "Backup complete: " + c.currentPackageName().toStdString());
    EXPECT_EQ(c.lastBackupSection()->fileBackup->copiedFiles, 2);
}

TEST_F(PackageTest, AOneSongFileShowsItsSongAndExportMidiNamesWhatTheSongDecoderWrote) {
    testing::EncSong song;
    song.name = "DUET";
    // The first track has two notes and the second has one, which gives the 2 tracks and 3 notes
    // expected in the heading and in the export line.
    song.tracks = {testing::EncTrack{1, 0, {{0, 96, 60, 100}, {96, 96, 62, 90}}, {}, {}},
                   testing::EncTrack{2, 9, {{0, 8, 36, 120}}, {}, {}}};
    const Bytes block = testing::encodeSongFile(song);
    writeFile(source->path() / "DISK" / "DUET.M01", std::string(block.begin(), block.end()));
    writeFile(source->path() / "DISK" / "OTHER.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // One-song files open EXPORT MIDI and name the song decoder.
    EXPECT_TRUE(c.canExportMidi());
    std::string songNode;
    std::string midiNode;
    // The conditional chooses which string is assigned. Each node not called DUET.M01 goes to
    // midiNode, so the last of them is the one kept.
    for (const BrowserNode& node : c.itemTree()) (node.name == "DUET.M01" ? songNode : midiNode) = node.id;
    c.selectNode(QString::fromStdString(songNode));
    QVariantMap view = c.browserSong();
    EXPECT_TRUE(view.value("shown").toBool());
    EXPECT_EQ(view.value("heading").toString().toStdString(),
              "Song: DUET \u2014 2 track(s), 3 note(s), 1 measure(s), 120 BPM");
    EXPECT_EQ(view.value("tracks").toList().size(), 2);
    // The selection stays the same, so the heading has to be built again in the new language when
    // it is asked for.
    c.setLanguage("ru");
    EXPECT_EQ(c.browserSong().value("heading").toString().toStdString(),
              "Песня: DUET \u2014 дорожек 2, нот 3, тактов 1, 120 BPM");
    c.setLanguage("en");
    c.selectNode(QString::fromStdString(midiNode));
    // An ordinary MIDI file has no song view, so selecting it must hide the one shown before.
    EXPECT_FALSE(c.browserSong().value("shown").toBool());

    const std::size_t before = logSize();
    c.runAction("exportMidi");
    settle();
    const auto lines = messages(before);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Song decoder: DISK/DUET.M01 -> midi/DUET.mid: 3 note(s) on 2 track(s), 1 measure(s)."),
              lines.end())
        << ::testing::PrintToString(lines);
    // Nothing experimental was written, so the LCD does not say so.
    EXPECT_EQ(c.lcdStatus(), "exportComplete");
    EXPECT_TRUE(fs::is_regular_file(packagePath() / "midi" / "DUET.mid"));
}

TEST_F(PackageTest, BackUpWithAFailedCopySaysWhatIsMissingAndLightsError) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    writeFile(source->path() / "DISK" / "GONE.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // Deleted after the folder was loaded: the controller still lists the file, but the copy no
    // longer finds it.
    fs::remove(source->path() / "DISK" / "GONE.MID");
    const std::size_t before = logSize();
    c.backUpSource();
    settle();
    EXPECT_EQ(c.lcdStatus(), "unsupportedFormat");
    // Nothing calls the package created or complete.
    EXPECT_EQ(c.activityOperation(), "error");
    EXPECT_NE(c.activity().completion, "packageCreated");
    EXPECT_EQ(c.panelPhase(), "failed");
    EXPECT_EQ(c.panelMessage().toStdString(),
              "Backup incomplete: " + c.currentPackageName().toStdString() + " (1 file(s) missing from the package)");
    // Here the start message is included, so the verdict is at index 1.
    const auto lines = messages(before);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Backup incomplete: " + packagePath().string() + ": 1 file(s) missing from the package.");
    // Looks through the whole log, so a line announcing success fails the test wherever it stands.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Backup complete", 0) == 0; }),
              0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "File backup completed-with-errors: 1 copied, 1 failed."),
              lines.end());
    EXPECT_NE(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.rfind("Could not copy DISK/GONE.MID: ", 0) == 0; }),
        lines.end());
    // The LEDs are worked out from the source flag, the LCD status and the panel phase. ERROR is
    // the entry at index 4, which the later tests rely on without checking its name again.
    const auto leds = statusLeds(c.hasSource(), c.lcdStatus().toStdString(), c.panelPhase().toStdString());
    EXPECT_EQ(leds[4].name, "ERROR");
    EXPECT_EQ(leds[4].state, "red");
}

// One source, two faces: the application's back-up and the command line's
// give the same verdict and name the same missing files, for the same reasons.
TEST_F(PackageTest, BackUpTellsTheSameStoryAsTheCommandLine) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    // Two entries that cannot be copied as files: a pipe, and a link whose target is not created.
    // SONG.MID beside them is the one that can.
    ASSERT_EQ(::mkfifo((source->path() / "DISK" / "PIPE").c_str(), 0600), 0);
    fs::create_symlink(source->path() / "nowhere", source->path() / "DISK" / "LINK");
    auto& c = make();
    loadFolder(source->path() / "DISK");
    const std::size_t before = logSize();
    c.backUpSource();
    settle();
    std::set<std::string> appMissing;
    for (const auto& line : messages(before)) {
        // "Could not copy " is 15 characters long, so what remains is the name together with the
        // reason.
        if (line.rfind("Could not copy ", 0) == 0) appMissing.insert(line.substr(15));
    }
    EXPECT_EQ(c.activityOperation(), "error");
    EXPECT_EQ(c.lcdStatus(), "unsupportedFormat");

    // The command line writes its package beside DISK and not inside it, so its output does not
    // become part of the source being backed up.
    const auto cli = test_support::runCli(
        {"backup", (source->path() / "DISK").string(), "--out", (source->path() / "cli-out").string()});
    EXPECT_EQ(cli.exitCode, 1);
    std::set<std::string> cliMissing;
    // The captured part is again the name with its reason. The two sets are equal only if both
    // sides also explain each failure in the same words.
    const std::regex line("halvorn-cli: backup: Could not copy (.*)");
    std::istringstream err(cli.err);
    for (std::string text; std::getline(err, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line)) cliMissing.insert(match[1]);
    }
    // Without this count, two empty sets would compare equal and the test would show nothing.
    EXPECT_EQ(appMissing.size(), 2u) << cli.err;
    EXPECT_EQ(appMissing, cliMissing) << cli.err;
    // And the two manifests say the same of every file.
    const auto statuses = [](const fs::path& package) {
        // Package names and times may differ between the two runs, so just the status of each path
        // is compared.
        std::map<std::string, std::string> byPath;
        const Json manifest = Json::parse(test_support::slurp(package / "manifest.json"));
        for (const auto& entry : manifest["files"]) {
            byPath[entry["path"]] = entry["status"];
        }
        return byPath;
    };
    // The command line prints the package's path, which is usable as a folder name once the line
    // end is trimmed.
    EXPECT_EQ(statuses(packagePath()), statuses(test_support::trimmed(cli.out)));
}

TEST_F(PackageTest, BackUpOfADamagedImageSaysSoAndLightsError) {
    const test_support::TempFolder imageFolder;
    const auto image = test_support::buildImage(imageFolder, "D.IMG", "720", "DAMAGE",
                                                {{"SONG.K01", test_support::patternBytes(5120, 4)}});
    Bytes bytes = test_support::slurpBytes(image);
    // The root entry claims 8000 bytes where the chain holds 5 clusters of 1024.
    for (std::size_t at = 512 * 7;; at += 32) {
        // Byte 11 holds the attributes: 0x0F marks a long-name entry and 0x08 the volume label.
        // Both are passed over, so the entry changed is that of the file.
        if (bytes[at + 11] != 0x0F && (bytes[at + 11] & 0x08) == 0) {
            // The size is stored with its low byte first: 8000 is 0x1F40, so 0x40 goes to byte 28
            // and 0x1F to byte 29. The two higher bytes are already zero, since 5120 fits into the
            // lower two.
            bytes[at + 28] = 8000 & 0xFF;
            bytes[at + 29] = 8000 >> 8;
            break;
        }
    }
    // Written back under the same name, so the path loaded below leads to the changed image.
    imageFolder.write("D.IMG", bytes);
    auto& c = make();
    c.loadImage(QString::fromStdString(image.string()));
    // Each step works on the result of the one before, so the load has to finish before the
    // contents are opened, and the opening before the back-up starts.
    settle();
    c.openImageContents();
    settle();
    c.backUpSource();
    settle();
    // Damage is a result of its own: the package exists and has a manifest, and yet the ERROR LED
    // lights as it does for a failure.
    EXPECT_EQ(c.lcdStatus(), "packageDamaged");
    EXPECT_EQ(c.activity().completion, "packageDamaged");
    const auto leds = statusLeds(c.hasSource(), c.lcdStatus().toStdString(), c.panelPhase().toStdString());
    EXPECT_EQ(leds[4].state, "red");
    EXPECT_EQ(c.panelMessage().toStdString().rfind("Completed with damage: ", 0), 0u) << c.panelMessage().toStdString();
    EXPECT_EQ(Json::parse(test_support::slurp(packagePath() / "manifest.json"))["status"], "completed with damage");
}

TEST_F(PackageTest, BackUpOfImageContentsKeepsTheImageWholeBesideItsFiles) {
    const test_support::TempFolder imageFolder;
    const auto files = test_support::fixtureFiles();
    const auto image = test_support::buildImage(imageFolder, "DISK.IMG", "720", "SONGS", files);
    auto& c = make();
    c.loadImage(QString::fromStdString(image.string()));
    settle();
    c.openImageContents();
    settle();
    ASSERT_EQ(c.sourceKind(), "image-contents");
    c.backUpSource();
    settle();
    ASSERT_FALSE(c.currentPackagePath().isEmpty());
    EXPECT_EQ(c.activity().completion, "packageCreated");
    // Inside original_files the image's name becomes a folder. It holds the whole image and,
    // beside it, the files read from it under their own paths.
    const fs::path originals = packagePath() / "original_files" / "DISK.IMG";
    EXPECT_EQ(test_support::slurpBytes(originals / "DISK.IMG"), test_support::slurpBytes(image));
    // The positions in files belong to these names: entry 3 is DEMO_ALL.T01 in the folder SONGS,
    // and entry 0 is PERFORM1.X01 in the root.
    EXPECT_EQ(test_support::slurpBytes(originals / "SONGS" / "DEMO_ALL.T01"), files[3].content);
    EXPECT_EQ(test_support::slurpBytes(originals / "PERFORM1.X01"), files[0].content);
}

TEST_F(PackageTest, ExportsThatCannotWriteTheirPackageSayWhyAndLightError) {
    for (const char* action : {"exportMidi", "exportSysex"}) {
        SCOPED_TRACE(action);
        TempFolder out;
        writeFile(out.path() / "occupied", "a file where the output folder should be");
        // The path goes into the JSON text as it stands, so it must not contain quotes or
        // backslashes.
        settings.writeText(kOutputFolderKey, R"({"label":")" + (out.path() / "occupied").string() +
                                                 R"(","savedAt":"2026-01-01T00:00:00.000Z"})");
        // The source holds something for each of the two exports. Without it the action would be
        // refused before any writing, with a different message.
        writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
        const Bytes dump = testing::instrumentVoiceBank(2);
        writeFile(source->path() / "DISK" / "BULK.SYX", std::string(dump.begin(), dump.end()));
        auto& c = make();
        loadFolder(source->path() / "DISK");
        c.runAction(action);
        settle();
        const std::string what = std::string(action) == "exportMidi" ? "MIDI export failed" : "SysEx export failed";
        // Just the prefix is compared, because the rest is the reason reported for the failed
        // write.
        EXPECT_EQ(lastMessage().rfind(what + ": ", 0), 0u) << lastMessage();
        EXPECT_EQ(c.panelPhase(), "failed");
        EXPECT_EQ(c.activityOperation(), "error");
        const auto leds = statusLeds(c.hasSource(), c.lcdStatus().toStdString(), c.panelPhase().toStdString());
        EXPECT_EQ(leds[4].state, "red");
    }
}

TEST_F(PackageTest, BackUpFailureIsLoggedAndShown) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    writeFile(home->path() / "occupied", "a file where the output folder should be");
    settings.writeText(kOutputFolderKey, R"({"label":")" + (home->path() / "occupied").string() +
                                             R"(","savedAt":"2026-01-01T00:00:00.000Z"})");
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // Kept in order to show that a failed back-up does not move the session on, whereas a
    // successful one does.
    const int index = c.sessionIndex();
    c.backUpSource();
    settle();
    EXPECT_EQ(c.lcdStatus(), "backupFailed");
    EXPECT_EQ(c.panelPhase(), "failed");
    EXPECT_EQ(c.panelMessage(), "Backup failed.");
    EXPECT_EQ(c.activityOperation(), "error");
    EXPECT_EQ(lastMessage().rfind("Backup failed: ", 0), 0u);
    EXPECT_EQ(c.sessionIndex(), index);
    // No package path may remain after the failure, because other actions would take it for a
    // finished package.
    EXPECT_TRUE(c.currentPackagePath().isEmpty());
}

TEST_F(PackageTest, ActionsWithoutASourceOnlyExplain) {
    auto& c = make();
    const std::vector<std::pair<const char*, std::string>> cases{
        {"backupDisk", "No source selected. Choose a folder, mounted disk, image, or mock source first."},
        {"exportMidi", "MIDI export cancelled: no source selected."},
        {"exportSysex", "SysEx export cancelled: no source selected."},
        {"generateReport", "Report save skipped: no source selected."},
    };
    for (const auto& [key, message] : cases) {
        SCOPED_TRACE(key);
        c.runAction(key);
        EXPECT_EQ(lastMessage(), message);
        EXPECT_EQ(c.lcdStatus(), "insertDisk");
        EXPECT_EQ(c.activity().completion, "selectSourceFirst");
        // Checked without settle(): the refusal happens inside runAction and leaves nothing for
        // the worker.
        EXPECT_TRUE(runner.pending.empty());
    }
}

TEST_F(PackageTest, MidiExportRefusesT01OnlyAndNothingToExport) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"T01 only",
         "SONG.T01",
         "SY1 ALL....SY80_SEQALL....SONG....",
         {lookupText("en", "log.midiExportT01Unavailable"), lookupText("en", "log.midiExportNextStep")}},
        {"nothing", "NOTES.BIN", "plain bytes", {"MIDI export unavailable: no supported MIDI or sequence data found."}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TempFolder folder;
        writeFile(folder.path() / "DISK" / testCase.file, testCase.content);
        auto& c = make();
        loadFolder(folder.path() / "DISK");
        const std::size_t before = logSize();
        c.runAction("exportMidi");
        // The whole list is compared, so a line beyond the expected ones fails as well.
        EXPECT_EQ(messages(before), testCase.lines);
        EXPECT_EQ(c.lcdStatus(), "unsupportedFormat");
        EXPECT_EQ(c.panelPhase(), "failed");
        // The panel has room for one message and shows the first of the logged lines.
        EXPECT_EQ(c.panelMessage().toStdString(), testCase.lines.front());
        EXPECT_EQ(c.activity().completion, "noMidiExported");
        EXPECT_TRUE(runner.pending.empty());
    }
}

TEST_F(PackageTest, MidiExportWritesThePackageAndOpensItsMidiFolder) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    c.runAction("exportMidi");
    // Read before settle(), because this operation is shown just while the job is waiting or
    // running.
    EXPECT_EQ(c.activityOperation(), "decodingKxx");
    const auto linesAtStart = c.logLines();
    settle();

    ASSERT_FALSE(c.currentPackagePath().isEmpty());
    expectPackageLogStartsWith(linesAtStart);
    const auto lines = messages();
    // An export creates a package without copying the source, and the log says so instead of
    // leaving the back-up out.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "File backup not-started: 0 copied, 0 failed."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "MIDI export complete: 1 MIDI file(s) available, including 0 KSEQ conversion(s). 0 "
                        "unsupported/raw file(s) preserved."),
              lines.end());
    EXPECT_EQ(lastMessage(), "Opened MIDI folder: " + packagePath().string() + "/midi.");
    // The folder is opened once, and the path comes last among the launcher's arguments.
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].args.back(), packagePath().string() + "/midi");
    EXPECT_EQ(c.lcdStatus(), "exportComplete");
    EXPECT_EQ(c.panelMessage(), "MIDI export complete.");
    EXPECT_EQ(c.activity().completion, "midiExportComplete");
    EXPECT_EQ(c.activity().current, 1);
}

TEST_F(PackageTest, SysexExportRefusesWithoutVoiceData) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    const std::size_t before = logSize();
    c.runAction("exportSysex");
    // Three lines in this order: the export is skipped, no candidates were found, and the raw data
    // is kept. Together they tell the user that nothing was lost.
    EXPECT_EQ(messages(before),
              (std::vector<std::string>{lookupText("en", "log.sysexExportSkipped"),
                                        lookupText("en", "log.sysexVoiceSoundCandidates", {{"count", 0}}),
                                        lookupText("en", "log.sysexRawPreserved")}));
    EXPECT_EQ(c.lcdStatus(), "unsupportedFormat");
    EXPECT_EQ(c.activity().completion, "noValidSysex");
    EXPECT_EQ(c.activityDetail().toStdString(), lookupText("en", "sysex.lcdRawPreserved"));
    EXPECT_TRUE(runner.pending.empty());
}

TEST_F(PackageTest, SysexExportOfThreeBanksCompletesWithThreeFiles) {
    const Bytes bank = testing::makeVoiceBank(testing::convertibleModes());
    const std::string bankText(bank.begin(), bank.end());
    for (const char* name : {"BANK.J01", "BANK.J02", "BANK.J03"}) writeFile(source->path() / "DISK" / name, bankText);
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // Guards the counts below: if the files were not recognised as banks, the export would be
    // refused.
    ASSERT_EQ(c.voiceBankFiles(), 3);
    c.runAction("exportSysex");
    EXPECT_EQ(c.activityOperation(), "exportingSysex");
    const auto linesAtStart = c.logLines();
    settle();

    expectPackageLogStartsWith(linesAtStart);
    EXPECT_EQ(c.activity().completion, "sysexExportComplete");
    // Each bank holds 64 voices, so three of them give 192.
    EXPECT_EQ(c.activityDetail(), "3 BANKS 192 VOICES 0 REFUSED");
    EXPECT_EQ(c.lcdStatus(), "exportComplete");
    EXPECT_EQ(c.panelMessage(), "SYSEX export complete.");
    const auto lines = messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SysEx export complete: 3 files."), lines.end());
    // The sysex folder is opened without touching the LCD.
    EXPECT_EQ(lastMessage(), "Opened SysEx folder: " + packagePath().string() + "/sysex.");
    int banks = 0;
    // The comparison yields 0 or 1, so the sum counts the .syx files and leaves other files out.
    for (const auto& file : fs::directory_iterator(packagePath() / "sysex")) banks += file.path().extension() == ".syx";
    EXPECT_EQ(banks, 3);
}

// Returns the first entry whose field has the given text, or an empty map when there is none.
// Values read from an empty map come out as false, 0 or empty text.
QVariantMap byField(const QVariantList& list, const char* field, const char* value) {
    for (const QVariant& item : list) {
        if (item.toMap().value(field).toString() == value) return item.toMap();
    }
    return {};
}

// The key's LED, the SysEx counter, the report's ready count and the files the
// report calls exportable all count what the export then writes.
TEST_F(PackageTest, SysexCountsAgreeWithWhatTheExportWrites) {
    const Bytes dump = testing::instrumentVoiceBank(4);
    Bytes damaged = testing::instrumentVoiceBank(3);
    // Flips one bit in the byte before the dump's last one, which spoils the final voice alone. Of
    // the three voices two stay valid and one frame is refused.
    damaged[damaged.size() - 2] ^= 0x01;
    // A complete SysEx frame, from 0xF0 to 0xF7, that is no voice. It has to be counted as refused
    // and must not produce a file.
    const Bytes noise = {0xF0, 0x43, 0x10, 0x7E, 0x00, 0x01, 0xF7};
    const Bytes native = testing::makeVoiceBank(testing::convertibleModes());
    struct Scenario {
        std::string name;
        std::vector<std::pair<std::string, Bytes>> files;
        int banks;      // .syx files the export writes
        int dumpBanks;  // of those, from the instruments' dumps
        std::string detail;
    };
    // In the first row, 4 voices from A.SYX and 2 from B.SYX make 6, and the spoiled voice and the
    // noise frame make 2 refused. In "both", 64 and 4 voices make 68.
    const std::vector<Scenario> scenarios = {
        {"dumps", {{"A.SYX", dump}, {"B.SYX", damaged}, {"N.SYX", noise}}, 2, 2, "2 BANKS 6 VOICES 2 REFUSED"},
        // The noise file's one frame is refused, not written.
        {"native", {{"BANK.J01", native}, {"N.SYX", noise}}, 1, 0, "1 BANKS 64 VOICES 1 REFUSED"},
        {"both", {{"BANK.J01", native}, {"A.SYX", dump}}, 2, 1, "2 BANKS 68 VOICES 0 REFUSED"},
        {"neither", {{"N.SYX", noise}, {"SONG.MID", bytesOf(smallMidi())}}, 0, 0, ""},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const fs::path folder = source->path() / scenario.name;
        for (const auto& [name, bytes] : scenario.files)
            writeFile(folder / name, std::string(bytes.begin(), bytes.end()));
        // Each scenario gets its own controller, so counts and package paths do not carry over
        // from the one before.
        auto& c = make();
        loadFolder(folder);

        const QVariantMap key = byField(c.panel()->exportActions(), "key", "exportSysex");
        EXPECT_EQ(key.value("available").toBool(), scenario.banks > 0);
        EXPECT_EQ(byField(c.panel()->counters(), "label", "SysEx").value("value").toInt(), scenario.banks);
        // Counts the instruments' dumps and not the native banks, so in "both" it is 1 while the
        // SysEx counter shows 2.
        EXPECT_EQ(c.sysexSummary().readySysExFiles, scenario.dumpBanks);
        int exportable = 0;
        // The text is compared exactly, with its leading space. Without that space nothing would
        // match and the sum would stay 0.
        for (const ScannedFile& file : c.files()) exportable += fileExportability(file) == " SysEx exportable";
        EXPECT_EQ(exportable, scenario.dumpBanks);

        c.runAction("exportSysex");
        settle();
        if (scenario.banks == 0) {
            // A refused export must not leave a package behind, not even an empty one.
            EXPECT_TRUE(c.currentPackagePath().isEmpty());
            EXPECT_EQ(c.activity().completion, "noValidSysex");
            continue;
        }
        int written = 0;
        for (const auto& file : fs::directory_iterator(packagePath() / "sysex")) {
            written += file.path().extension() == ".syx";
        }
        EXPECT_EQ(written, scenario.banks);
        EXPECT_EQ(c.activityDetail(), QString::fromStdString(scenario.detail));
        const auto lines = messages();
        // Takes the one character after "VOICES ", which is 7 long. This works while the refused
        // counts in the table stay below ten.
        const std::string refused = scenario.detail.substr(scenario.detail.find("VOICES ") + 7, 1);
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) {
                                   // Compares the start and the end of the line. The voice count
                                   // in between is already covered by the activity detail.
                                   return line.rfind("SysEx export wrote " + std::to_string(scenario.banks) +
                                                         " bank(s) holding ",
                                                     0) == 0 &&
                                          line.ends_with("; " + refused + " frame(s) refused.");
                               }),
                  lines.end());
    }
}

TEST_F(PackageTest, RevealFailureIsLoggedOnTheLcd) {
    auto& c = make();
    // A program that starts but ends with a code other than 0 counts as a failure to open the
    // folder.
    launcher.outcome.exitCode = 3;
    c.revealFolder("/srv/pkg", "package");
    EXPECT_EQ(c.activity().completion, "openFolderFailed");
    // The LCD shows the label in capitals, while the log line keeps it as it was passed in.
    EXPECT_EQ(c.activityDetail(), "PACKAGE");
    EXPECT_EQ(lastMessage().rfind("Export complete; could not open output folder (package): ", 0), 0u);
}

// --- report and log ---------------------------------------------------------------------

TEST_F(ControllerTest, SaveReportWritesTheTextOrLogsTheCancel) {
    auto& c = make();
    c.loadMockDisk();
    // The three answers run on one controller, so each result must replace the messages of the one
    // before.
    dialogs.save = Answer::Cancel;
    c.runAction("generateReport");
    EXPECT_EQ(lastMessage(), lookupText("en", "report.saveCancelled"));
    EXPECT_EQ(c.panelMessage(), "Report save cancelled.");
    EXPECT_EQ(c.activity().completion, "done");

    dialogs.save = Answer::Path;
    dialogs.savePath = (home->path() / "saved" / "report.txt").string();
    c.runAction("generateReport");
    EXPECT_EQ(lastMessage(), "Report saved: " + dialogs.savePath);
    EXPECT_EQ(c.lcdStatus(), "reportSaved");
    EXPECT_EQ(c.panelMessage(), "Report saved.");
    EXPECT_NE(readFile(dialogs.savePath).find("MOCK_DISK"), std::string::npos);
    // Two entries, because a cancelled dialog was also offered the standard name. The failing call
    // comes after this check and is not counted.
    EXPECT_THAT(dialogs.proposedNames, ElementsAre("disk_report.txt", "disk_report.txt"));

    dialogs.save = Answer::Fail;
    c.runAction("generateReport");
    EXPECT_EQ(lastMessage(), "Report save failed: Dialog service unavailable.");
    EXPECT_EQ(c.lcdStatus(), "backupFailed");
    EXPECT_EQ(c.activityOperation(), "error");
}

TEST_F(ControllerTest, SaveLogWritesTheLinesOrEndsOnDoneWhenCancelled) {
    auto& c = make();
    dialogs.save = Answer::Cancel;
    c.saveLog();
    EXPECT_EQ(lastMessage(), "Log save cancelled.");
    EXPECT_EQ(c.activityMessage(), "DONE");

    dialogs.save = Answer::Path;
    dialogs.savePath = (home->path() / "log.txt").string();
    // Copied before the call, because saveLog adds its own closing line to the log after writing,
    // and that line is not in the file.
    const auto lines = c.logLines();
    c.saveLog();
    std::string expected;
    for (const auto& line : lines) expected += (expected.empty() ? "" : "\n") + line;
    EXPECT_EQ(readFile(dialogs.savePath), expected);  // no line feed at the end
    EXPECT_EQ(lastMessage(), "Log saved: " + dialogs.savePath);
    EXPECT_EQ(dialogs.proposedNames.back(), "session_log.txt");
}

TEST_F(ControllerTest, ClearAndCopyTheLog) {
    auto& c = make();
    c.loadMockDisk();
    c.copyLog();
    ASSERT_EQ(clipboard.texts.size(), 1u);
    // The stamp with its brackets and the space is 11 characters long, so the lines are copied
    // together with their times.
    EXPECT_EQ(clipboard.texts[0].substr(0, 11), "[00:31:36] ");
    EXPECT_EQ(lastMessage(), "Log copied.");
    EXPECT_TRUE(c.logCopied());
    // The second copy comes 600 ms after the first. Another 600 ms later the mark is gone,
    // although the second copy is just 600 ms old: it does not start the time again.
    clock.advance(std::chrono::milliseconds(600));
    c.copyLog();
    clock.advance(std::chrono::milliseconds(600));  // the first copy's timer ends
    EXPECT_FALSE(c.logCopied());

    c.clearLog();
    // Clearing removes the earlier lines and then logs itself, so one line is left and not none.
    ASSERT_EQ(c.logLines().size(), 1u);
    EXPECT_EQ(lastMessage(), "Log cleared.");
}

// Every way work can start is refused while an export runs: nothing new is
// handed to the worker, no dialog opens, the LCD stays, and the log says so
// once however often it is tried.
TEST_F(ControllerTest, NothingStartsWhileBusyAndTheRefusalIsLoggedOnce) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    // Not settled on purpose: the job stays pending, which keeps the controller busy through all
    // the attempts below.
    c.runAction("backupDisk");
    ASSERT_TRUE(c.busy());
    const auto lines = c.logLines();
    const auto lcd = c.lcdStatus();
    const auto folder = QString::fromStdString((source->path() / "DISK").string());
    // The list covers the action keys and also the direct methods, because the window can reach
    // the same work both ways and each way has to refuse.
    const std::vector<std::function<void()>> starts = {
        [&] { c.runAction("readDisk"); },
        [&] { c.runAction("scanDisk"); },
        [&] { c.runAction("backupDisk"); },
        [&] { c.runAction("exportMidi"); },
        [&] { c.runAction("exportSysex"); },
        [&] { c.runAction("generateReport"); },
        [&] { c.backUpSource(); },
        [&] { c.exportSysexAction(); },
        [&] { c.saveReport(); },
        [&] { c.saveLog(); },
        [&] { c.loadFolder(folder); },
        [&] { c.loadMockDisk(); },
        [&] { c.chooseSourceFolder(); },
        [&] { c.chooseDiskImage(); },
        [&] { c.runMockScan(); },
        [&] { c.openPackageFolder(); },
        [&] { c.chooseOutputFolder(); },
        [&] { c.resolveOutputFolder(); },
    };
    for (const auto& start : starts) start();
    // Eighteen attempts add a single line to the log.
    ASSERT_EQ(logSize(), lines.size() + 1);
    EXPECT_EQ(lastMessage(), "OPERATION IN PROGRESS");
    EXPECT_EQ(c.lcdStatus(), lcd);
    // The one pending job is still the back-up from the beginning.
    EXPECT_EQ(runner.pending.size(), 1u);
    EXPECT_EQ(dialogs.asked, 0);

    // The next activity gets its own refusal line.
    settle();
    const std::size_t before = logSize();
    // This call starts the export and the two after it are refused. One refusal line again shows
    // that the limit applies to each activity and not to the whole session.
    c.runAction("exportMidi");
    c.runAction("exportMidi");
    c.runAction("exportMidi");
    const auto after = messages(before);
    EXPECT_EQ(std::count(after.begin(), after.end(), "OPERATION IN PROGRESS"), 1);
    EXPECT_EQ(runner.pending.size(), 1u);
}

// Each kind of dialog opens where that kind of choice was last made, across
// runs; the kinds do not share a folder, and a dismissed dialog changes nothing.
TEST_F(ControllerTest, DialogsOpenWhereTheLastChoiceOfTheirKindWasMade) {
    writeFile(source->path() / "BOX" / "DISK1" / "SONG.MID", smallMidi());
    const std::string disk = (source->path() / "BOX" / "DISK1").string();
    const std::string saved = (source->path() / "REPORTS").string();
    auto& c = make();
    dialogs.folder = Answer::Path;
    dialogs.folderPath = disk;
    c.chooseSourceFolder();
    settle();
    dialogs.save = Answer::Path;
    dialogs.savePath = saved + "/disk_report.txt";
    std::filesystem::create_directories(saved);
    c.saveReport();
    // The log dialog comes right after a saved report and still starts without a folder, because
    // reports and logs are remembered separately.
    dialogs.save = Answer::Cancel;
    c.saveLog();
    dialogs.openAnswer.reset();
    c.chooseDiskImage();
    ASSERT_EQ(dialogs.startedIn, (std::vector<std::string>{"", "", "", ""}));

    // A later run of the window: the same store.
    auto& again = make();
    dialogs.folder = Answer::Cancel;
    again.chooseSourceFolder();
    // The dialog above was cancelled and left no source, and a report is skipped without one.
    // Loading directly supplies it without opening another dialog.
    again.loadFolder(QString::fromStdString(disk));
    settle();
    again.saveReport();
    again.saveLog();
    // The folder dialog starts in the folder chosen before, and the report dialog in the folder
    // that holds the saved file, not at the file itself. The log dialog was cancelled last time,
    // so it has nothing to start from.
    EXPECT_EQ(dialogs.startedIn, (std::vector<std::string>{"", "", "", "", disk, saved, ""}));
}

// A voice bank detected as one is a voice/sound candidate and passes the voice
// bank route too: the SysEx counter counts it once, and says what it counts.
TEST_F(ControllerTest, TheSysexCounterCountsAVoiceBankOnce) {
    // The string is built with a count because a literal would end at its first zero byte and the
    // padding would be lost.
    writeFile(source->path() / "DISK" / "VOICES.J01", "SY1 SYNALL" + std::string(64, '\0'));
    auto& c = make();
    loadFolder(source->path() / "DISK");
    ASSERT_EQ(c.fileCount(), 1);
    ASSERT_EQ(c.files()[0].detection.type, "voice-bank");
    // Checks that the file really passes the second route too. Otherwise a count of 1 would not
    // show that a double count is avoided.
    ASSERT_EQ(c.voiceBankFiles(), 1);
    QVariantMap sysex;
    for (const QVariant& counter : c.panel()->counters()) {
        if (counter.toMap().value("label") == "SysEx") sysex = counter.toMap();
    }
    EXPECT_EQ(sysex.value("value").toString(), "1");
    EXPECT_TRUE(sysex.value("title").toString().startsWith("What the voice SysEx export takes"));
}

}  // namespace
}  // namespace halvorn::test
