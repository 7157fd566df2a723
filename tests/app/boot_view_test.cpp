// The LCD's power-up as the real main window draws it, offscreen, on a clock
// moved by hand: the texts per screen in both languages, the greeting, the
// ready display, the sound once per process, and a source read while booting.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <deque>
#include <functional>

#include "app/halvorn_application.h"
#include "tests/app/app_fakes.h"
#include "tests/host/temp_folder.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/manual_scheduler.h"
#include "ui/main_window/panel_display.h"

namespace halvorn {
namespace {

using test::CountingSound;
using test::findItem;
using test::HeldRunner;
using test::NoProgramsLauncher;
using test::SilentClipboard;
using test::TempFolder;

// One running application: its main window on the shared hand-moved clock.
struct RunningApp {
    RunningApp(ManualScheduler& scheduler, HeldRunner& runner, const TempFolder& home) {
        app = std::make_unique<HalvornApplication>(std::make_unique<MemorySettingsBackend>());
        AppHostServices services;
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        services.clipboard = &clipboard;
        services.sound = &sound;
        services.runner = &runner;
        services.scheduler = &scheduler;
        const std::string homePath = home.path().string();
        services.environment = [homePath](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "HOME") return homePath;
            return std::nullopt;
        };
        app->setHostServices(std::move(services));
        const std::optional<QString> failure = app->start();
        EXPECT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
        main = app->windows().findWindow(QStringLiteral("main"));
        controller = app->controller();
    }
    [[nodiscard]] QString text(const char* name) const {
        QQuickItem* found = findItem(main->rootObject(), QString::fromLatin1(name));
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    [[nodiscard]] bool visible(const char* name) const {
        QQuickItem* found = findItem(main->rootObject(), QString::fromLatin1(name));
        return found && found->isVisible();
    }
    // The four LCD lines as drawn, or the greeting.
    [[nodiscard]] std::vector<std::string> lcd() const {
        if (visible("lcdWelcome") && !visible("lcdTitle")) return {text("lcdWelcomeText").toStdString()};
        return {text("lcdTitle").toStdString(), text("lcdMessage").toStdString(), text("lcdStatsLeft").toStdString(),
                text("lcdStatsRight").toStdString()};
    }

    host::FakeHostDialogs dialogs;
    NoProgramsLauncher launcher;
    SilentClipboard clipboard;
    CountingSound sound;
    std::unique_ptr<HalvornApplication> app;
    QQuickView* main = nullptr;
    MainWindowController* controller = nullptr;
};

class BootViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::clearReadySoundPlayedInProcess();
        first = std::make_unique<RunningApp>(scheduler, runner, home);
        ASSERT_NE(first->main, nullptr);
        ASSERT_NE(first->controller, nullptr);
    }
    void TearDown() override {
        runner.waitForDone();
        QCoreApplication::processEvents();
        first.reset();
    }
    // Moves the clock to `ms` after the start, letting the view catch up.
    void at(std::int64_t ms) {
        scheduler.advance(std::chrono::milliseconds(ms - scheduler.nowMs()));
        QCoreApplication::processEvents();
    }

    ManualScheduler scheduler;
    HeldRunner runner;
    TempFolder home;
    std::unique_ptr<RunningApp> first;
};

using Lines = std::vector<std::string>;

TEST_F(BootViewTest, ScreensFollowTheClockAndTheLanguageThenGreetThenReady) {
    struct Moment {
        std::int64_t at;
        const char* language;
        const char* phase;
        Lines lcd;
    };
    const Moment moments[] = {
        {0, "en", "booting", {"HALVORN", "INSERT DISK / SELECT IMAGE", "POWER ON", "00"}},
        {2000, "en", "booting", {"ORVELLE WORKS", "SYSTEM CHECK...", "LCD READY", "01"}},
        // A language change shows the same screen in the other language at once.
        {4000, "ru", "booting", {"YAMAHA SY-SERIES", "ДИСКОВАЯ УТИЛИТА", "ТОЛЬКО ЧТЕНИЕ", "02"}},
        {6000, "ru", "booting", {"ТОЛЬКО ЧТЕНИЕ", "БЕЗОПАСНОЕ КОПИРОВАНИЕ", "ЗАЩИТА НОСИТЕЛЯ", "03"}},
        {8000, "en", "booting", {"VERSION 1.0.0", "BUILD 1.0.0", "Halvorn", "04"}},
        // The last screen has no message of its own: the LCD's message shows.
        {9500, "ru", "booting", {"ГОТОВО", "ВСТАВЬТЕ ДИСК / ВЫБЕРИТЕ ОБРАЗ", "ОЖИДАНИЕ", "05"}},
        {10000, "ru", "welcome", {"Добро пожаловать!"}},
        {14999, "en", "welcome", {"Welcome!"}},
        {15000, "en", "ready", {"HALVORN", "INSERT DISK / SELECT IMAGE", "NO SOURCE", "0 FILES"}},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.at);
        at(moment.at);
        first->controller->setLanguage(QString::fromLatin1(moment.language));
        QCoreApplication::processEvents();
        EXPECT_EQ(first->controller->bootPhase().toStdString(), moment.phase);
        EXPECT_EQ(first->lcd(), moment.lcd);
        EXPECT_EQ(first->sound.played, moment.at < 15000 ? 0 : 1);
    }
    at(60000);
    EXPECT_EQ(first->sound.played, 1);
}

TEST_F(BootViewTest, ASecondMainWindowOfTheProcessBootsSilently) {
    at(5000);
    RunningApp second(scheduler, runner, home);
    ASSERT_NE(second.main, nullptr);
    at(15000);
    EXPECT_EQ(first->sound.played, 1);
    EXPECT_EQ(second.controller->bootPhase(), "welcome");
    at(30000);
    EXPECT_EQ(second.controller->bootPhase(), "ready");
    EXPECT_EQ(second.lcd().front(), "HALVORN");
    EXPECT_EQ(second.sound.played, 0);
    EXPECT_EQ(first->sound.played, 1);
}

TEST_F(BootViewTest, ASourceReadWhileBootingShowsAtOnceButTheLcdBootsOn) {
    at(3000);
    first->controller->loadMockDisk();
    runner.waitForDone();
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->controller->hasSource());
    const int files = first->controller->fileCount();
    ASSERT_GT(files, 0);
    // LEDs and panels follow the source at once.
    EXPECT_EQ(findItem(first->main->rootObject(), QStringLiteral("led.DRIVE"))->property("ledState").toString(),
              "green");
    EXPECT_EQ(first->text("progressStatus"), first->controller->panelMessage());
    // The LCD keeps its boot screens, stats line included.
    EXPECT_EQ(first->lcd(), (Lines{"YAMAHA SY-SERIES", "DISK UTILITY", "READ-ONLY", "02"}));
    const std::string sourceMessage = "SOURCE READY";
    at(9500);
    EXPECT_EQ(first->lcd(), (Lines{"READY", sourceMessage, "STANDBY", "05"}));
    at(10000);
    EXPECT_EQ(first->lcd(), Lines{"Welcome!"});

    // After the greeting the LCD shows the source read meanwhile.
    at(15000);
    const Lines lcd = first->lcd();
    ASSERT_EQ(lcd.size(), 4u);
    EXPECT_EQ(lcd[1], sourceMessage);
    EXPECT_EQ(lcd[2], first->controller->sourceLabel().toStdString());
    EXPECT_EQ(lcd[3], std::to_string(files) + " FILES");
}

}  // namespace
}  // namespace halvorn
