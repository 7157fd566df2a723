// The front panel drawn by the real main window view, offscreen: keys found by
// objectName, pressed with real clicks through the scaled stage.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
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

// Creates the parent folders first, since opening a stream does not. The temporary stream closes
// at the end of the statement, so the content is on disk before the controller reads it.
void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Runs the whole application with held background work and a hand-driven clock, so a test can stop
// in the busy state or in the middle of a scan and look at the panel there. The services are raw
// pointers to members declared before app, which therefore outlive it.
class StageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<HalvornApplication>(std::make_unique<MemorySettingsBackend>());
        AppHostServices services;
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        services.clipboard = &clipboard;
        services.sound = &sound;
        services.runner = &runner;
        services.scheduler = &scheduler;
        // Captured by value below, so the lookup owns its string. HOME is a temporary folder,
        // which keeps default output paths away from the real home.
        const std::string home = (home_.path()).string();
        services.environment = [home](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "HOME") return home;
            return std::nullopt;
        };
        app->setHostServices(std::move(services));
        ASSERT_FALSE(app->start().has_value());
        main = app->windows().findWindow(QStringLiteral("main"));
        ASSERT_NE(main, nullptr);
        controller = app->controller();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    // The order matters: held work ends and its posted answers are delivered while the application
    // still exists, and only then is it destroyed.
    void TearDown() override {
        runner.waitForDone();
        QCoreApplication::processEvents();
        app.reset();
    }

    // A missing name is recorded as a failure but does not end the test; null is still returned,
    // which is why press checks the result again.
    [[nodiscard]] QQuickItem* item(const QString& name) const {
        QQuickItem* found = findItem(main->rootObject(), name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        // Item coordinates are mapped to the scene because the stage is scaled. A key of 100 by 40
        // is clicked at its own (50, 20), wherever that lands in the window.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    // Lets the held source read finish and its answer arrive.
    // Runs the held work and what it posts back until none is left: a picked
    // folder is listed first, and its read is posted from there.
    void finishWork() {
        // One round is not enough, because handling an answer may post more work. Four rounds is a
        // fixed bound that covers listing a folder and then reading it.
        for (int round = 0; round < 4; ++round) {
            runner.waitForDone();
            QCoreApplication::processEvents();
        }
    }
    [[nodiscard]] QString ledState(const char* name) const {
        return item(QStringLiteral("led.") + QLatin1String(name))->property("ledState").toString();
    }

    host::FakeHostDialogs dialogs;
    NoProgramsLauncher launcher;
    SilentClipboard clipboard;
    CountingSound sound;
    HeldRunner runner;
    ManualScheduler scheduler;
    TempFolder home_;
    std::unique_ptr<HalvornApplication> app;
    QQuickView* main = nullptr;
    MainWindowController* controller = nullptr;
};

// Name suffixes: the tests put "action." or "source." in front to get the objectName, as in
// "action.scanDisk".
const QStringList kActionKeys{"readDisk", "backupDisk", "scanDisk", "exportMidi", "exportSysex", "generateReport"};
const QStringList kSourceKeys{"sourceFolder", "diskImage", "outputFolder"};

TEST_F(StageViewTest, BusyStopsWorkKeysButNotPageLanguageOrScale) {
    TempFolder source;
    writeFile(source.path() / "DISK" / "SONG.MID", "MThd");
    // The runner holds the read, so the controller stays busy until finishWork; everything checked
    // before that call sees the panel in the middle of a read.
    controller->loadFolder(QString::fromStdString((source.path() / "DISK").string()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller->busy());

    for (const QString& key : kActionKeys) {
        QQuickItem* action = item("action." + key);
        EXPECT_FALSE(action->isEnabled()) << key.toStdString();
        // Disabled and active are separate properties: during the read each action key is both,
        // and afterwards the backup key is enabled and no longer active.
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
    // Emits the list's signal directly instead of clicking an entry, so this covers the path from
    // the choice to the controller and not the popup itself.
    QMetaObject::invokeMethod(item("scaleList"), "chosen", Q_ARG(QString, QStringLiteral("1.2")));
    EXPECT_EQ(controller->uiScale(), "1.2");

    finishWork();
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(controller->fileCount(), 1);
    for (const QString& key : kSourceKeys) EXPECT_TRUE(item("source." + key)->isEnabled()) << key.toStdString();
    EXPECT_TRUE(item("action.backupDisk")->isEnabled());
    EXPECT_FALSE(item("action.backupDisk")->property("active").toBool());
}

// The one file here is counted as loaded but cannot be exported as MIDI. The key must stay enabled
// with an amber strip, so that a press explains the problem through the log, the LCD and the ERROR
// lamp instead of doing nothing.
TEST_F(StageViewTest, AllDataOnlyShowsAnAmberMidiStripThatStillReacts) {
    TempFolder source;
    writeFile(source.path() / "DISK" / "SONG.T01", "SY1 ALL....SY80_SEQALL....SONG....");
    controller->loadFolder(QString::fromStdString((source.path() / "DISK").string()));
    finishWork();
    ASSERT_EQ(controller->fileCount(), 1);
    ASSERT_FALSE(controller->canExportMidi());

    QQuickItem* midi = item("action.exportMidi");
    EXPECT_EQ(midi->property("stripState").toString(), "amber");
    EXPECT_TRUE(midi->isEnabled());
    // The backup needs no route: green.
    EXPECT_EQ(item("action.backupDisk")->property("stripState").toString(), "green");

    // The log already holds lines from start-up and loading, so growth is measured from here.
    const std::size_t before = controller->logLines().size();
    press("action.exportMidi");
    EXPECT_GT(controller->logLines().size(), before);
    EXPECT_EQ(controller->lcdStatus(), "unsupportedFormat");
    EXPECT_EQ(ledState("ERROR"), "red");
}

TEST_F(StageViewTest, LedsFollowNoSourceLoadedAndScanning) {
    struct Expect {
        const char* when;
        std::array<const char*, 5> states;  // DRIVE, READ, WRITE, SCAN, ERROR
    };
    // Names and states are paired by index, so each row must keep the order given at the states
    // field. The trace names the row that failed.
    const auto check = [this](const Expect& expect) {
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
    // The manual clock is not advanced after this press, so the scan stays at its beginning while
    // the lamps are read.
    press("action.scanDisk");
    check({"scanning", {"green", "yellow", "off", "yellow", "off"}});
    const QVariantList leds = controller->panel()->statusLeds();
    // Index 1 is READ. The description spells out name and colour, so the state does not depend on
    // seeing the lamp.
    EXPECT_EQ(leds.at(1).toMap().value("description").toString(), "READ: yellow");
}

// Compares the meter and the numbers with the controller after each step of the clock, 2800 ms in
// all. The expected segment count comes from the shared rule function, so this tests the binding
// and not the rounding.
TEST_F(StageViewTest, MeterFollowsTheMockScan) {
    controller->loadMockDisk();
    finishWork();
    QQuickItem* meter = item("progressMeter");
    ASSERT_NE(meter, nullptr);
    press("action.scanDisk");
    for (int step = 0; step < 4; ++step) {
        scheduler.advance(std::chrono::milliseconds(700));
        QCoreApplication::processEvents();
        const int completed = controller->panelCompleted();
        const int total = controller->panelTotal();
        SCOPED_TRACE(completed);
        EXPECT_EQ(meter->property("litCount").toInt(), meterLitSegments(completed, total));
        EXPECT_EQ(item("progressNumbers")->property("text").toString(),
                  QStringLiteral("%1/%2").arg(completed).arg(total));
    }
    // Without this the loop would also pass if the scan never moved and both sides stayed at zero.
    EXPECT_GT(controller->panelCompleted(), 0);
}

TEST_F(StageViewTest, DroppingAFolderLoadsItAndAFileLoadsAnImage) {
    TempFolder source;
    writeFile(source.path() / "DISK" / "A.MID", "MThd");
    writeFile(source.path() / "DISK" / "SUB" / "B.MID", "MThd");
    writeFile(source.path() / "disk.img", std::string(1024, '\0'));

    // Sends the events straight to the window. The enter event has to come first, since Qt Quick
    // delivers a drop to an item that accepted the drag on entry. The mime data lives on the
    // stack, which is enough because sendEvent returns after delivery.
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
    // Two files, so the one in SUB is counted too: a dropped folder is read with its subfolders.
    EXPECT_EQ(controller->fileCount(), 2);

    // Dropped on the same window with the folder still loaded, so the image must replace that
    // source: the count goes from 2 to 1.
    drop(source.path() / "disk.img");
    EXPECT_EQ(controller->sourceKind(), "image");
    EXPECT_EQ(controller->fileCount(), 1);
}

}  // namespace
}  // namespace halvorn
