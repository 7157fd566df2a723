#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/browser_window_shell.h"
#include "app/halvorn_application.h"
#include "tests/app/app_fakes.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/manual_scheduler.h"
#include "ui/main_window/qt_controller_services.h"
#include "ui/settings/settings_channel.h"
#include "ui/text/source_load_log.h"

namespace halvorn {
namespace {

using test::CountingSound;
using test::findItem;
using test::NoProgramsLauncher;
using test::SilentClipboard;

const QString kBrowser = QStringLiteral("container-browser");
constexpr const char* kHome = "/home/h11-test";
const std::string kDefaultFolder = "/home/h11-test/Documents/Halvorn/Exports";

// The real application with every outside effect replaced: no dialog opens,
// no program starts, and HOME is fixed.
class ControllerWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<HalvornApplication>(std::make_unique<MemorySettingsBackend>());
        AppHostServices services;
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        services.clipboard = &clipboard;
        services.sound = &sound;
        services.environment = [](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "HOME") return kHome;
            return std::nullopt;
        };
        app->setHostServices(std::move(services));
        const std::optional<QString> failure = app->start();
        ASSERT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
        main = app->windows().findWindow(QStringLiteral("main"));
        ASSERT_NE(main, nullptr);
        controller = app->controller();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }

    // Searched through the visual tree: items a Repeater makes are not QObject children.
    [[nodiscard]] QQuickItem* item(const char* objectName) const {
        return findItem(main->rootObject(), QString::fromLatin1(objectName));
    }
    [[nodiscard]] QString lcdText(const char* line = "message") const {
        QQuickItem* lcd = item("lcd");
        return lcd ? lcd->property(line).toString() : QStringLiteral("<no LCD>");
    }
    // A real click in the middle of a key, through the scaled stage.
    void press(const char* key) {
        QQuickItem* target = item(key);
        ASSERT_NE(target, nullptr) << key;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    host::FakeHostDialogs dialogs;
    NoProgramsLauncher launcher;
    SilentClipboard clipboard;
    CountingSound sound;
    std::unique_ptr<HalvornApplication> app;
    QQuickView* main = nullptr;
    MainWindowController* controller = nullptr;
};

TEST_F(ControllerWiringTest, MainWindowOpensOnItsControllerAfterStartUp) {
    EXPECT_EQ(main->rootObject()->property("controller").value<QObject*>(), controller);
    EXPECT_EQ(controller->parent(), main);

    EXPECT_EQ(controller->lcdStatus(), "insertDisk");
    EXPECT_EQ(lcdText(), "INSERT DISK / SELECT IMAGE");
    // Booting: the boot screen's stats line, else the status line's "NO SOURCE".
    EXPECT_EQ(lcdText("statsLeft"), controller->panel()->lcdLeft());

    // The opening lines, then the start-up's default output folder from HOME.
    const std::vector<std::string> opening = openingLogLines(controller->languageText());
    ASSERT_EQ(opening.size(), 2u);
    ASSERT_EQ(controller->logLines().size(), 3u);
    EXPECT_EQ(controller->logLines()[0], opening[0]);
    EXPECT_EQ(controller->logLines()[1], opening[1]);
    EXPECT_EQ(controller->logLines()[2].substr(11),
              "Using default output folder: " + kDefaultFolder + ". Change it with OUTPUT FOLDER.");
    EXPECT_EQ(controller->outputFolderPath().toStdString(), kDefaultFolder);
    EXPECT_EQ(controller->bootPhase(), "booting");

    // The RESCUE page's status line shows the last log line while nothing runs.
    QQuickItem* status = item("progressStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString().toStdString(), controller->panelMessage().isEmpty()
                                                                     ? controller->logLines().back()
                                                                     : controller->panelMessage().toStdString());
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ControllerWiringTest, KeysDriveTheControllerAndTheLcdFollows) {
    // A state change updates the keys in place: a rebuilt key would lose the
    // keyboard focus, and until the next frame sits where its first sibling is.
    QQuickItem* scanKey = item("action.scanDisk");
    ASSERT_NE(scanKey, nullptr);
    controller->loadMockDisk();
    // The read runs on the real pool; the keys wait for it.
    for (int i = 0; i < 500 && controller->busy(); ++i) QTest::qWait(10);
    ASSERT_FALSE(controller->busy());
    ASSERT_TRUE(controller->hasSource());
    EXPECT_EQ(controller->sourceKind(), "mock");
    EXPECT_NE(controller->lcdStatus(), "insertDisk");
    EXPECT_EQ(controller->lcdStatus(), "kseqExperimental");  // the mock disk holds Kxx files
    EXPECT_EQ(lcdText(), controller->panel()->lcdMessage());
    ASSERT_EQ(item("action.scanDisk"), scanKey);

    // The output key goes through the injected dialogs, never a real one.
    dialogs.folderAnswer = "/home/h11-test/rescue";
    press("source.outputFolder");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, "folder");
    EXPECT_EQ(controller->outputFolderPath(), "/home/h11-test/rescue");

    press("action.scanDisk");
    EXPECT_EQ(controller->lcdStatus(), "scanningFiles");
    EXPECT_EQ(lcdText(), controller->panel()->lcdMessage());
    EXPECT_TRUE(controller->panel()->lcdLit());
    // While the scan runs the source keys do not react.
    ASSERT_TRUE(controller->busy());
    press("source.outputFolder");
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(launcher.started, 0);
}

TEST_F(ControllerWiringTest, StageTextsFollowTheControllersLanguage) {
    EXPECT_EQ(lcdText(), controller->panel()->lcdMessage());
    controller->setLanguage(QStringLiteral("ru"));
    QCoreApplication::processEvents();
    EXPECT_EQ(lcdText(), controller->panel()->lcdMessage());
    EXPECT_EQ(lcdText("statsRight"), controller->panel()->lcdRight());
    // A fixed label follows too, not only the texts whose state changed.
    EXPECT_EQ(item("page.rescue")->property("text").toString(), controller->text(QStringLiteral("page.rescue")));
    EXPECT_EQ(item("source.diskImage")->property("text").toString(), controller->text(QStringLiteral("input.image")));
    controller->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(item("page.rescue")->property("text").toString(), "RESCUE");
}

TEST_F(ControllerWiringTest, BrowserWindowLifecycleReachesTheController) {
    controller->detachBrowser();
    QQuickView* browser = app->windows().findWindow(kBrowser);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(controller->browserDetached());

    // Asking again focuses the same window.
    controller->focusBrowser();
    EXPECT_EQ(app->windows().findWindow(kBrowser), browser);

    // Closed by the user: no longer detached, and the page stays.
    app->windows().closeWindow(kBrowser);
    settle();
    EXPECT_FALSE(controller->browserDetached());
    EXPECT_EQ(controller->page(), "rescue");

    // The browser docks itself through the shared store; the main window follows.
    controller->detachBrowser();
    auto* browserSettings = qobject_cast<SettingsChannel*>(
        app->windows().findWindow(kBrowser)->rootObject()->property("settings").value<QObject*>());
    ASSERT_NE(browserSettings, nullptr);
    browserSettings->writeText(QStringLiteral("halvorn.containerBrowserDockEvent"),
                               QStringLiteral("2026-01-01T00:00:00.000Z"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->browserDetached());
    EXPECT_EQ(controller->page(), "data");

    // Docking from the main window closes the browser.
    controller->detachBrowser();
    ASSERT_TRUE(controller->browserDetached());
    controller->dockBrowser();
    settle();
    EXPECT_EQ(app->windows().findWindow(kBrowser), nullptr);
    EXPECT_FALSE(controller->browserDetached());
}

TEST_F(ControllerWiringTest, BrowserWindowFailuresAreLoggedOnce) {
    // A failure the shell reports on its own, outside a detach request.
    WindowSpec broken = containerBrowserWindowSpec();
    broken.view = QUrl(QStringLiteral("qrc:/Halvorn/NoSuchView.qml"));
    const std::size_t before = controller->logLines().size();
    EXPECT_EQ(app->windows().createWindow(broken), nullptr);
    ASSERT_EQ(controller->logLines().size(), before + 1);
    EXPECT_TRUE(controller->logLines().back().substr(11).starts_with("Detached browser window failed: "));
    EXPECT_FALSE(controller->browserDetached());
}

TEST_F(ControllerWiringTest, BrowserWindowThatCannotBeCreatedIsLoggedOnceByTheDetach) {
    // A second controller on the same shell, whose browser window cannot load.
    WindowSpec broken = containerBrowserWindowSpec();
    broken.label = QStringLiteral("broken-browser");
    broken.view = QUrl(QStringLiteral("qrc:/Halvorn/NoSuchView.qml"));
    WindowServiceBrowserShell shell(app->windows(), broken);
    SharedSettings store(std::make_unique<MemorySettingsBackend>());
    std::unique_ptr<SettingsView> view = store.openView();
    ManualScheduler scheduler;
    ThreadPoolRunner runner;
    MainWindowServices services;
    services.scheduler = &scheduler;
    services.clock = &scheduler;
    services.settings = view.get();
    services.dialogs = &dialogs;
    services.launcher = &launcher;
    services.runner = &runner;
    services.clipboard = &clipboard;
    services.sound = &sound;
    services.browserWindows = &shell;
    MainWindowController other(std::move(services));
    shell.attach(other);

    const std::size_t before = other.logLines().size();
    other.detachBrowser();
    ASSERT_EQ(other.logLines().size(), before + 1);
    EXPECT_TRUE(
        other.logLines().back().substr(11).starts_with("Detached browser window failed: qrc:/Halvorn/NoSuchView.qml"))
        << other.logLines().back();
    EXPECT_FALSE(other.browserDetached());
    EXPECT_EQ(app->windows().findWindow(broken.label), nullptr);
}

}  // namespace
}  // namespace halvorn
