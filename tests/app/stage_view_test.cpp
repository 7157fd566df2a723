// The front panel drawn by the real main window view, offscreen: keys found by
// objectName, pressed with real clicks through the scaled stage.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>

#include "app/halvorn_application.h"
#include "tests/app/app_fakes.h"
#include "tests/host/temp_folder.h"
#include "ui/main_window/front_panel.h"
#include "ui/main_window/front_panel_rules.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/manual_scheduler.h"

namespace halvorn {
namespace {

using test::CountingSound;
using test::findItem;
using test::HeldRunner;
using test::NoProgramsLauncher;
using test::SilentClipboard;
using test::TempFolder;

// Parent folders are made first because an output stream creates a file but not its folders.
// Binary mode keeps the bytes as given, and the unnamed stream closes at the end of the statement,
// so the content is on disk when the call returns.
void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Each test gets a freshly started application whose outside services are the fakes below, handed
// over as plain pointers. Tests act through press() or the controller, let held work run with
// finishWork(), then read the result from the drawn items, the controller or the disk.
class StageViewTest : public ::testing::Test {
protected:
    // The services go in before start(), and the window and controller are fetched only after it.
    // A fatal failure here makes GoogleTest skip the test body, so bodies can use main without
    // checking it for null.
    void SetUp() override {
        app = std::make_unique<HalvornApplication>(std::make_unique<MemorySettingsBackend>());
        AppHostServices services;
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        services.clipboard = &clipboard;
        services.sound = &sound;
        services.runner = &runner;
        services.scheduler = &scheduler;
        const std::string home = (home_.path()).string();
        // Only HOME gets an answer and every other variable looks unset, so the machine's real
        // environment cannot influence a test. The path is captured by value, while noHome is read
        // through this at each call and so can change between two starts.
        services.environment = [this, home](const char* name) -> std::optional<std::string> {
            if (!noHome && std::string_view(name) == "HOME") return home;
            return std::nullopt;
        };
        // Stands in for the stop question: it records the text and answers at once with the
        // current stopWhenAsked, so a test sets that flag before it closes the window.
        services.askToStop = [this](const QString&, const QString& question, const QString&, const QString&) {
            questions << question;
            return stopWhenAsked;
        };
        app->setHostServices(std::move(services));
        // start() returns an optional, and an empty one counts as success here.
        ASSERT_FALSE(app->start().has_value());
        main = app->windows().findWindow(QStringLiteral("main"));
        ASSERT_NE(main, nullptr);
        controller = app->controller();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    // Work is drained and its posted answers delivered while the application still exists; only
    // then is it destroyed. One test also calls this in mid-body to start again, after which main
    // and controller must not be used until SetUp() has filled them anew.
    void TearDown() override {
        runner.waitForDone();
        QCoreApplication::processEvents();
        app.reset();
    }

    // Searches from the root on each call, so items that appear later are found too. A miss is
    // recorded with EXPECT because ASSERT cannot be used in a function that returns a value; the
    // caller then receives null.
    [[nodiscard]] QQuickItem* item(const QString& name) const {
        QQuickItem* found = findItem(main->rootObject(), name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The click goes to the window, not to the item, so it tests what really lies at that point.
    // The ASSERT ends only this helper; the test itself carries on after a missing key.
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        // mapToScene applies the stage's position and scale. A key of 100 by 40 has its centre at
        // (50, 20); with its origin at scene point (30, 60) and a scale of 1.5 the click lands at
        // (105, 90).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    // Lets the held source read finish and its answer arrive.
    // Runs the held work and what it posts back until none is left: a picked
    // folder is listed first, and its read is posted from there.
    void finishWork() {
        // A picked folder needs two rounds: the first lists it and delivers the answer that posts
        // the read, the second runs that read. The fixed limit of four leaves room for longer
        // chains and still ends if work keeps posting more.
        for (int round = 0; round < 4; ++round) {
            runner.waitForDone();
            QCoreApplication::processEvents();
        }
    }
    // An item without the property yields an empty string, so a renamed property shows up as a
    // failed comparison and not as a crash.
    [[nodiscard]] QString ledState(const char* name) const {
        return item(QStringLiteral("led.") + QLatin1String(name))->property("ledState").toString();
    }

    // The package folders (each holds its logs/ folder) below the default output folder.
    [[nodiscard]] std::vector<std::filesystem::path> packageFolders() const {
        std::vector<std::filesystem::path> found;
        const auto folder = home_.path() / "Documents" / "Halvorn" / "Exports";
        // Before the first export the folder may not exist, and the recursive iterator would throw
        // on it; no folder means no packages.
        if (!std::filesystem::exists(folder)) return found;
        // Directory iteration has no defined order, so front() of the result means something only
        // when exactly one package was found.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_directory() && std::filesystem::is_directory(entry.path() / "logs"))
                found.push_back(entry.path());
        }
        return found;
    }
    [[nodiscard]] int packages() const { return static_cast<int>(packageFolders().size()); }
    // Leaves the controller idle with one loaded file, the usual starting point for the export and
    // back-up tests. The disk is a subfolder of the given one, so the source is named DISK and not
    // after the temporary folder.
    void loadSong(const TempFolder& source) {
        // The length is passed explicitly because the bytes contain zeros: a string built from the
        // pointer alone would end after MThd.
        writeFile(source.path() / "DISK" / "SONG.MID",
                  std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 22));
        controller->loadFolder(QString::fromStdString((source.path() / "DISK").string()));
        finishWork();
        ASSERT_EQ(controller->fileCount(), 1);
    }
    // Messages start at index 11 of a log line, behind a prefix of fixed width. The first match
    // must sit exactly there, so "Backup complete: " quoted further along in another message does
    // not count.
    [[nodiscard]] bool logHas(const std::string& start) const {
        const auto& lines = controller->logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(start) == 11; });
    }

    // Takes effect when the application asks for HOME, so it has to be set before SetUp() runs.
    bool noHome = false;
    bool stopWhenAsked = true;
    // Grows by one for each stop question, so its size also proves that no further question was
    // asked.
    QStringList questions;
    host::FakeHostDialogs dialogs;
    NoProgramsLauncher launcher;
    SilentClipboard clipboard;
    CountingSound sound;
    HeldRunner runner;
    ManualScheduler scheduler;
    TempFolder home_;
    // Declared after the fakes and the home folder. Members are destroyed in reverse order, so
    // even without TearDown() the application goes before the objects it holds pointers to.
    std::unique_ptr<HalvornApplication> app;
    // Borrowed from the application's window list, never deleted here.
    QQuickView* main = nullptr;
    MainWindowController* controller = nullptr;
};

// Joined with "action." these give the objectNames of the keys; the list below is joined with
// "source." in the same way.
const QStringList kActionKeys{"readDisk", "backupDisk", "scanDisk", "exportMidi", "exportSysex", "generateReport"};
const QStringList kSourceKeys{"sourceFolder", "diskImage", "outputFolder"};

TEST_F(StageViewTest, BusyStopsWorkKeysButNotPageLanguageOrScale) {
    TempFolder source;
    writeFile(source.path() / "DISK" / "SONG.MID", "MThd");
    controller->loadFolder(QString::fromStdString((source.path() / "DISK").string()));
    // Only posted events run here. The runner is not drained, so the folder read stays held and
    // the panel stays busy for all the checks that follow.
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller->busy());

    for (const QString& key : kActionKeys) {
        QQuickItem* action = item("action." + key);
        EXPECT_FALSE(action->isEnabled()) << key.toStdString();
        // While busy, all six action keys are disabled and marked active together, whichever job
        // is running. The end of the test checks on backupDisk that both marks are taken back.
        EXPECT_TRUE(action->property("active").toBool()) << key.toStdString();
    }
    for (const QString& key : kSourceKeys) EXPECT_FALSE(item("source." + key)->isEnabled()) << key.toStdString();

    // Page, language and scale controls still work while the read runs.
    press("page.log");
    EXPECT_EQ(controller->page(), "log");
    press("page.rescue");
    press("language.ru");
    EXPECT_EQ(controller->language(), "ru");
    press("language.en");
    EXPECT_TRUE(item("scaleList")->isEnabled());
    // Calls chosen by name with a QString instead of clicking through the list. The scale travels
    // as text, and uiScale() hands back the same "1.2".
    QMetaObject::invokeMethod(item("scaleList"), "chosen", Q_ARG(QString, QStringLiteral("1.2")));
    EXPECT_EQ(controller->uiScale(), "1.2");

    finishWork();
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(controller->fileCount(), 1);
    for (const QString& key : kSourceKeys) EXPECT_TRUE(item("source." + key)->isEnabled()) << key.toStdString();
    EXPECT_TRUE(item("action.backupDisk")->isEnabled());
    EXPECT_FALSE(item("action.backupDisk")->property("active").toBool());
}

TEST_F(StageViewTest, AllDataOnlyShowsAnAmberMidiStripThatStillReacts) {
    TempFolder source;
    // A source that loads as one file but offers nothing for MIDI export, which the two ASSERTs
    // below confirm before the strip is looked at.
    writeFile(source.path() / "DISK" / "SONG.T01", "SY1 ALL....SY80_SEQALL....SONG....");
    controller->loadFolder(QString::fromStdString((source.path() / "DISK").string()));
    finishWork();
    ASSERT_EQ(controller->fileCount(), 1);
    ASSERT_FALSE(controller->canExportMidi());

    QQuickItem* midi = item("action.exportMidi");
    EXPECT_EQ(midi->property("stripState").toString(), "amber");
    // Amber must not mean disabled: the key has to take the click so that the press can explain
    // itself through the log, the LCD status and the ERROR lamp.
    EXPECT_TRUE(midi->isEnabled());
    // The backup needs no route: green.
    EXPECT_EQ(item("action.backupDisk")->property("stripState").toString(), "green");

    // Only growth is checked, so the wording of the refusal can change without breaking this test.
    const std::size_t before = controller->logLines().size();
    press("action.exportMidi");
    EXPECT_GT(controller->logLines().size(), before);
    EXPECT_EQ(controller->lcdStatus(), "unsupportedFormat");
    EXPECT_EQ(ledState("ERROR"), "red");
}

TEST_F(StageViewTest, LedsFollowNoSourceLoadedAndScanning) {
    struct Expect {
        const char* when;
        // The order must match the names array in the lambda below, because the two are paired by
        // index.
        std::array<const char*, 5> states;  // DRIVE, READ, WRITE, SCAN, ERROR
    };
    const auto check = [this](const Expect& expect) {
        // Adds the situation to each failure message, since the same five comparisons run three
        // times.
        SCOPED_TRACE(expect.when);
        const char* names[] = {"DRIVE", "READ", "WRITE", "SCAN", "ERROR"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ledState(names[i]).toStdString(), expect.states[static_cast<std::size_t>(i)]) << names[i];
        }
    };
    check({"no source", {"off", "off", "off", "off", "off"}});
    controller->loadMockDisk();
    finishWork();
    check({"loaded", {"green", "off", "off", "green", "off"}});
    // The mock scan moves only when the test's scheduler is advanced. Nothing advances it here, so
    // the scan stays at its start and the lamps can be read in mid-job.
    press("action.scanDisk");
    check({"scanning", {"green", "yellow", "off", "yellow", "off"}});
    const QVariantList leds = controller->panel()->statusLeds();
    // Index 1 is READ, the second lamp in the same order as above. The description carries name
    // and state as words, not only as a colour.
    EXPECT_EQ(leds.at(1).toMap().value("description").toString(), "READ: yellow");
}

TEST_F(StageViewTest, MeterFollowsTheMockScan) {
    controller->loadMockDisk();
    finishWork();
    QQuickItem* meter = item("progressMeter");
    ASSERT_NE(meter, nullptr);
    press("action.scanDisk");
    for (int step = 0; step < 4; ++step) {
        // Test time moves only through this call, so the four steps cover 2,800 ms of scan without
        // any real waiting.
        scheduler.advance(std::chrono::milliseconds(700));
        QCoreApplication::processEvents();
        const int completed = controller->panelCompleted();
        const int total = controller->panelTotal();
        SCOPED_TRACE(completed);
        // The expected count comes from the same rule function the panel code offers, so the test
        // checks that the drawn meter follows the counters and does not repeat the number of
        // segments.
        EXPECT_EQ(meter->property("litCount").toInt(), meterLitSegments(completed, total));
        EXPECT_EQ(item("progressNumbers")->property("text").toString(),
                  QStringLiteral("%1/%2").arg(completed).arg(total));
    }
    // Without this, a scan that never moved would pass each round with equal values on both sides.
    EXPECT_GT(controller->panelCompleted(), 0);
}

TEST_F(StageViewTest, DroppingAFolderLoadsItAndAFileLoadsAnImage) {
    TempFolder source;
    writeFile(source.path() / "DISK" / "A.MID", "MThd");
    // A file one level down: the count of 2 after the drop shows that subfolders are read as well.
    writeFile(source.path() / "DISK" / "SUB" / "B.MID", "MThd");
    writeFile(source.path() / "disk.img", std::string(1024, '\0'));

    // Sends the enter event before the drop because Qt Quick delivers a drop to the items that
    // accepted the drag. sendEvent() returns only after delivery, so the mime data on the stack
    // outlives both events.
    const auto drop = [this](const std::filesystem::path& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        const QPoint at(main->width() / 2, main->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main, &dropped);
        finishWork();
    };
    drop(source.path() / "DISK");
    EXPECT_EQ(controller->sourceKind(), "folder");
    EXPECT_EQ(controller->fileCount(), 2);

    // The second drop replaces the first source instead of adding to it: the count goes from 2 to
    // 1, with the image as a single file.
    drop(source.path() / "disk.img");
    EXPECT_EQ(controller->sourceKind(), "image");
    EXPECT_EQ(controller->fileCount(), 1);
}

// Two presses of one key inside one turn of the event loop, no frame drawn
// between them: one package. (The controller's own refusal of a second start
// is shown for every entry point by NothingStartsWhileBusyAndTheRefusalIsLoggedOnce.)
TEST_F(StageViewTest, TwoPressesInOneTurnMakeOnePackage) {
    TempFolder source;
    loadSong(source);
    QQuickItem* key = item("action.backupDisk");
    // The point is worked out once and used for both clicks. press() is avoided because its own
    // pass through the event loop would come between them.
    const QPoint centre = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
    for (int press = 0; press < 2; ++press) {
        QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, centre);
    }
    QCoreApplication::processEvents();
    finishWork();
    EXPECT_EQ(packages(), 1);
    EXPECT_TRUE(logHas("Backup complete: "));
    const auto& lines = controller->logLines();
    // The second press may be swallowed by the key or refused by the controller. Both are
    // accepted, so the refusal line may appear once or not at all.
    EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("OPERATION IN PROGRESS") == 11; }),
              1);
}

// Every job ends with the lamps at rest: DRIVE and SCAN green, READ and WRITE
// off, ERROR only for a failure; the LCD and the RESCUE line say how it ended.
TEST_F(StageViewTest, LampsRestWhenAJobEnds) {
    TempFolder source;
    // Joins the five states into one string with a space after each, which is why the expected
    // texts below end in a space.
    const auto lamps = [this] {
        std::string states;
        for (const char* name : {"DRIVE", "READ", "WRITE", "SCAN", "ERROR"})
            states += ledState(name).toStdString() + " ";
        return states;
    };
    loadSong(source);
    EXPECT_EQ(lamps(), "green off off green off ") << "after load";
    EXPECT_EQ(controller->panelMessage(), "Source ready: 1 file.");
    EXPECT_EQ(controller->activityMessage(), "SOURCE READY");

    // Scanning a loaded folder has ended by the time press() returns, unlike the mock scan, so no
    // finishWork() is needed before the lamps are read.
    press("action.scanDisk");
    EXPECT_EQ(lamps(), "green off off green off ") << "after scan";
    EXPECT_EQ(controller->panelMessage(), "Scan complete.");

    press("action.exportMidi");
    // The export is still held by the runner at this point; after finishWork() the yellow state
    // would already be gone.
    EXPECT_EQ(ledState("WRITE"), "yellow") << "while exporting";
    finishWork();
    EXPECT_EQ(lamps(), "green off off green off ") << "after export";
    EXPECT_EQ(controller->panelMessage(), "MIDI export complete.");
    EXPECT_EQ(controller->activityMessage(), "MIDI EXPORT COMPLETE");

    // The output folder turns into a file: the next export cannot write.
    const auto exports = home_.path() / "Documents" / "Halvorn" / "Exports";
    // The first export created this folder, so it has to go before a file can take its name. A
    // file in the way also stops a user with full rights, which a read-only folder would not.
    std::filesystem::remove_all(exports);
    writeFile(exports, "not a folder");
    press("action.exportMidi");
    finishWork();
    // DRIVE and SCAN stay green because the source is still loaded; the failure shows in ERROR
    // alone.
    EXPECT_EQ(lamps(), "green off off green red ") << "after a failed export";
    EXPECT_EQ(controller->panelMessage(), "MIDI export failed.");
    EXPECT_EQ(controller->activityMessage(), "ERROR");
}

TEST_F(StageViewTest, AnEmptyFolderPickSaysSo) {
    TempFolder source;
    std::filesystem::create_directories(source.path() / "EMPTY");
    // The fake picker gives this answer when the key is pressed, so it is set first.
    dialogs.folderAnswer = (source.path() / "EMPTY").string();
    press("source.sourceFolder");
    finishWork();
    EXPECT_FALSE(controller->hasSource());
    EXPECT_EQ(controller->activityMessage(), "FOLDER EMPTY");
    // The detail is the folder's own name, not its path.
    EXPECT_EQ(controller->activityDetail(), "EMPTY");
    EXPECT_TRUE(logHas("Source folder has no files to load: "));
}

// No default folder and the picker dismissed: BACKUP asks with the prompt,
// and the folder chosen there carries the back-up on, once.
TEST_F(StageViewTest, TheDestinationPromptCarriesTheBackupOn) {
    TempFolder source;
    TempFolder output;
    // Started afresh without a home folder: there is no default output folder.
    TearDown();
    // The fakes and the temporary home survive the restart; only the application is new.
    // GoogleTest calls TearDown() once more at the end for this second one.
    noHome = true;
    SetUp();
    loadSong(source);
    // The fake picker has no answer yet, which counts as dismissed, so the press ends in the
    // prompt and no job starts.
    press("action.backupDisk");
    ASSERT_TRUE(controller->destinationPromptOpen());
    EXPECT_FALSE(controller->busy());

    dialogs.folderAnswer = output.path().string();
    press("prompt.choose");
    EXPECT_FALSE(controller->destinationPromptOpen());
    finishWork();
    // Counts only the direct children of the chosen folder, so one package is one entry however
    // many files it holds.
    const auto entries = std::distance(std::filesystem::directory_iterator(output.path()), {});
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(logHas("Backup complete: "));

    // Cancel drops the waiting action: a later folder choice starts nothing.
    dialogs.folderAnswer.reset();
    controller->closeDestinationPrompt();
    press("action.exportSysex");  // no voice banks: refused with its reason, no prompt
    press("source.outputFolder");
    finishWork();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output.path()), {}), 1);
}

// Closing the window during a back-up asks; stopping stops the back-up at its
// next step, its package left marked incomplete, logs that, and only then does
// the window go.
TEST_F(StageViewTest, ClosingDuringAJobAsksStopsAndLogs) {
    TempFolder source;
    loadSong(source);
    press("action.backupDisk");
    ASSERT_TRUE(controller->busy());

    stopWhenAsked = false;
    // First close, answered with no: the question is recorded, the window stays and the back-up
    // goes on.
    main->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().startsWith("CREATING PACKAGE is still running")) << questions.front().toStdString();
    ASSERT_NE(app->windows().findWindow(QStringLiteral("main")), nullptr);

    stopWhenAsked = true;
    main->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions.size(), 2);
    // Even after a yes the window has to stay, because the runner still holds the job and its
    // result has not been logged.
    ASSERT_NE(app->windows().findWindow(QStringLiteral("main")), nullptr);  // the back-up still runs
    EXPECT_TRUE(
        logHas("Quit requested: the running CREATING PACKAGE stops at its next step; Halvorn closes once "
               "it has ended."));

    bool resultLoggedFirst = false;
    // The log is searched at the moment quitReady is emitted. A search after finishWork() would
    // find the line too, but could not show that it was written before the window was allowed to
    // go.
    QObject::connect(controller, &MainWindowController::quitReady, [&] {
        const auto& lines = controller->logLines();
        resultLoggedFirst = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Backup failed: ") == 11 &&
                   line.find("Stopped because the window was closed.") != std::string::npos;
        });
    });
    finishWork();
    // processEvents() does not carry out deleteLater() requests made at this loop level, so they
    // are sent explicitly; otherwise the window could still be listed below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(resultLoggedFirst);
    // The package begun is marked incomplete.
    ASSERT_EQ(packages(), 1);
    // front() relies on the ASSERT above it, which has made sure that there is exactly one
    // package.
    EXPECT_TRUE(std::filesystem::exists(packageFolders().front() / "INCOMPLETE.txt"));
    EXPECT_EQ(app->windows().findWindow(QStringLiteral("main")), nullptr);
    EXPECT_EQ(questions.size(), 2);
    // Cleared with the window gone, so nothing later can reach through it; TearDown() does not
    // need it.
    controller = nullptr;
}

// Low in a long list, collapsing a container or choosing another category
// leaves the table where it was.
TEST_F(StageViewTest, CollapseAndFilterKeepTheScrollPosition) {
    TempFolder source;
    const std::string midi("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 22);
    for (int i = 0; i < 60; ++i) {
        // Two digits with a leading zero give S00 to S59, so sorting by name equals sorting by
        // number and S40.T01 lands well down the list.
        writeFile(source.path() / "DISK" / QStringLiteral("S%1.MID").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                  midi);
    }
    writeFile(source.path() / "DISK" / "S40.T01", "SY1 ALL....SY80_SEQALL....SONG....COM-KSEQ....KSEQ....");
    controller->loadFolder(QString::fromStdString((source.path() / "DISK").string()));
    finishWork();
    ASSERT_EQ(controller->fileCount(), 61);
    press("page.data");
    QQuickItem* table = item("browserTable");
    ASSERT_NE(table, nullptr);
    // Sets the offset directly and then runs events, so that the rows for the new position exist
    // before anyone looks them up.
    const auto scrollTo = [&](qreal y) {
        table->setProperty("contentY", y);
        QCoreApplication::processEvents();
    };
    const auto contentY = [&] { return table->property("contentY").toReal(); };

    std::string container;
    for (const auto& node : controller->itemTree()) {
        if (node.kind == "container") container = node.id;
    }
    ASSERT_FALSE(container.empty());
    // Rows carry the node's id in their objectName, so the container's row can be pressed like any
    // key.
    const QString rowName = QStringLiteral("row:") + QString::fromStdString(container);
    scrollTo(1100);
    ASSERT_NE(findItem(main->rootObject(), rowName), nullptr) << "the container row is on screen";
    press(rowName);  // expands
    ASSERT_EQ(controller->expandedNodeIds(), QStringList{QString::fromStdString(container)});
    const qreal before = contentY();
    // Guards the comparison that follows: had the table jumped to the top on expanding,
    // "unchanged" after collapsing would prove little.
    ASSERT_GT(before, 1000);
    press(rowName);  // collapses
    EXPECT_TRUE(controller->expandedNodeIds().isEmpty());
    EXPECT_NEAR(contentY(), before, 1);

    scrollTo(600);
    controller->setFilter("midi-ready");

    QCoreApplication::processEvents();
    // An offset of 600 can only survive while the filtered list is still tall enough for it, which
    // is one reason for so many songs.
    EXPECT_NEAR(contentY(), 600, 1);
}

// The details a musician notices, read back from the drawn panel.
TEST_F(StageViewTest, TheDrawnPanelKeepsItsDetails) {
    // The window is cleared to the panel's ground, never white, before the view paints.
    EXPECT_EQ(main->color(), QColor(QStringLiteral("#0a0b0a")));

    // The LCD's title and message are drawn in the monospaced face.
    for (const char* line : {"lcdTitle", "lcdMessage"}) {
        EXPECT_EQ(item(QString::fromLatin1(line))->property("font").value<QFont>().family(), "JetBrains Mono") << line;
    }

    // A disabled key answers the pointer with "not allowed"; an enabled one with the hand.
    const auto cursorOf = [](QQuickItem* key) {
        for (QQuickItem* child : key->childItems()) {
            if (QByteArray(child->metaObject()->className()).startsWith("QQuickMouseArea"))
                return child->cursor().shape();
        }
        return Qt::ArrowCursor;
    };
    // No source is loaded in this test, so backupDisk is the disabled example and readDisk the
    // enabled one.
    ASSERT_FALSE(item("action.backupDisk")->isEnabled());
    EXPECT_EQ(cursorOf(item("action.backupDisk")), Qt::ForbiddenCursor);
    EXPECT_EQ(cursorOf(item("action.readDisk")), Qt::PointingHandCursor);

    // The focused key shows its ring.
    QQuickItem* key = item("action.readDisk");
    key->forceActiveFocus(Qt::TabFocusReason);
    // Searched from the key and not from the root, so a ring belonging to another item cannot be
    // picked up.
    QQuickItem* ring = findItem(key, QStringLiteral("focusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());

    // The log wraps at words, 1.45 lines apart.
    press("page.log");
    QQuickItem* log = item("logText");
    EXPECT_EQ(log->property("wrapMode").toInt(), 4);  // Text.Wrap; WrapAnywhere (3) splits words
    EXPECT_DOUBLE_EQ(log->property("lineHeight").toDouble(), 1.45);

    // In Russian the prompt's keys show their whole texts.
    controller->setLanguage("ru");
    press("page.rescue");
    // The prompt is never opened here: its keys exist in the item tree all the same and can be
    // measured.
    for (const char* name : {"prompt.choose", "prompt.useLast", "prompt.cancel"}) {
        QQuickItem* promptKey = item(QString::fromLatin1(name));
        QQuickItem* label = nullptr;
        // The label is recognised by showing the same text as its key, so it needs no objectName
        // of its own.
        for (QQuickItem* text : promptKey->findChildren<QQuickItem*>()) {
            if (text->property("text").toString() == promptKey->property("text").toString()) label = text;
        }
        ASSERT_NE(label, nullptr) << name;
        // A Text item sets truncated when it had to cut its content, so this catches a translation
        // that is too long for its key.
        EXPECT_FALSE(label->property("truncated").toBool()) << name;
    }
}

}  // namespace
}  // namespace halvorn
