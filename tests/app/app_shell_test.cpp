/*
 * Starts a whole HalvornApplication on an in-memory settings store and checks its windows,
 * settings channels, stage scale and console warnings from outside. The fixture gives the store to
 * the application and keeps a plain pointer to it, so a test can read what was really stored
 * behind the controllers. Closing, resizing and telling other windows finish through the event
 * loop, so the tests run posted events before they look at the result. QApplication and the fonts
 * are set up once for the process, while each test builds its own application on a fresh store.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/halvorn_application.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/settings/settings_channel.h"

namespace halvorn {
namespace {

// Written by main() before the tests run and read by the first of them, which turns a failed font
// load into an ordinary test failure.
bool gFontsLoaded = false;

const QString kMain = QStringLiteral("main");
const QString kBrowser = QStringLiteral("container-browser");

class AppShellTest : public ::testing::Test {
protected:
    // An ASSERT here leaves this function alone, not its caller. Called from SetUp it is still
    // enough: gtest skips the test body after a fatal failure in SetUp, so the tests can use main
    // without a null check.
    void startWith(std::unique_ptr<MemorySettingsBackend> backend) {
        // The pointer is taken before the move, which leaves backend empty. The application owns
        // the store from then on, so settings is valid only while app lives.
        settings = backend.get();
        app = std::make_unique<HalvornApplication>(std::move(backend));
        const std::optional<QString> failure = app->start();
        ASSERT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
        main = app->windows().findWindow(kMain);
        ASSERT_NE(main, nullptr);
    }
    void SetUp() override { startWith(std::make_unique<MemorySettingsBackend>()); }

    // Deferred deletions (a closed window) happen here.
    static void settle() {
        // No exec() loop runs in these tests, and processEvents() alone leaves deleteLater()
        // requests pending in that case, so they are sent by hand first. The second call then
        // delivers whatever the deletions posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    MemorySettingsBackend* settings = nullptr;
    std::unique_ptr<HalvornApplication> app;
    QQuickView* main = nullptr;
};

TEST_F(AppShellTest, MainWindowOpensShownWithItsIdentity) {
    EXPECT_TRUE(gFontsLoaded);
    EXPECT_EQ(main->title(), "Halvorn");
    EXPECT_EQ(main->minimumSize(), QSize(820, 560));
    EXPECT_TRUE(main->isVisible());
    // Exposure and activation are reported by the platform some time after show(), so both are
    // waited for, not read at once.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_EQ(main->status(), QQuickView::Ready);
    // A fresh store gets the scale repaired to "fit" at start.
    EXPECT_EQ(settings->read("halvorn.uiScale"), "fit");
}

TEST_F(AppShellTest, DetachOpensOneContainerBrowser) {
    // The spies start after SetUp has created the main window, so every count below concerns the
    // browser alone.
    QSignalSpy created(&app->windows(), &WindowService::windowCreated);
    QSignalSpy destroyed(&app->windows(), &WindowService::windowDestroyed);

    ASSERT_TRUE(app->windows().openContainerBrowser());
    QQuickView* browser = app->windows().findWindow(kBrowser);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toString(), kBrowser);
    EXPECT_EQ(browser->title(), QString::fromUtf8("Halvorn \u2014 Container Browser"));
    EXPECT_EQ(browser->minimumSize(), QSize(900, 600));
    EXPECT_EQ(browser->size(), QSize(1350, 860));
    EXPECT_TRUE(browser->flags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(app->windows().findWindow(kMain), main);

    // A second request shows the same window.
    ASSERT_TRUE(app->windows().openContainerBrowser());
    EXPECT_EQ(app->windows().findWindow(kBrowser), browser);
    EXPECT_EQ(created.count(), 1);

    // Closed means gone; the next request builds it again.
    ASSERT_TRUE(app->windows().closeWindow(kBrowser));
    settle();
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_EQ(app->windows().findWindow(kBrowser), nullptr);
    EXPECT_FALSE(app->windows().focusWindow(kBrowser));
    ASSERT_TRUE(app->windows().openContainerBrowser());
    // Two in all: the first browser and the rebuilt one. The repeated request and the refused
    // focusWindow added none.
    EXPECT_EQ(created.count(), 2);
    // Compared with null and not with the old pointer, because a new window may be allocated at
    // the address of the deleted one.
    EXPECT_NE(app->windows().findWindow(kBrowser), nullptr);
}

TEST_F(AppShellTest, WindowsShareTheSettingsStoreAndHearEachOther) {
    ASSERT_TRUE(app->windows().openContainerBrowser());
    QQuickView* browser = app->windows().findWindow(kBrowser);
    // The QML root carries its window's channel as a plain QObject property; qobject_cast gives
    // null if it is missing or of another type.
    auto* browserSettings =
        qobject_cast<SettingsChannel*>(browser->rootObject()->property("settings").value<QObject*>());
    auto* mainSettings = qobject_cast<SettingsChannel*>(main->rootObject()->property("settings").value<QObject*>());
    ASSERT_NE(browserSettings, nullptr);
    ASSERT_EQ(mainSettings, app->mainSettings());

    QSignalSpy browserHeard(browserSettings, &SettingsChannel::otherWindowChanged);
    QSignalSpy mainHeard(mainSettings, &SettingsChannel::otherWindowChanged);
    ASSERT_TRUE(mainSettings->writeText(QStringLiteral("halvorn.containerBrowserSnapshot"), QStringLiteral("{}")));
    EXPECT_EQ(browserHeard.count(), 0);  // told from the event loop, not inside the write
    QCoreApplication::processEvents();
    ASSERT_EQ(browserHeard.count(), 1);
    EXPECT_EQ(browserHeard.at(0).at(0).toString(), "halvorn.containerBrowserSnapshot");
    EXPECT_EQ(browserSettings->readText(QStringLiteral("halvorn.containerBrowserSnapshot")).toString(), "{}");
    // The writer is not told of its own change, so a window cannot answer its own write in a loop.
    EXPECT_EQ(mainHeard.count(), 0);

    // A closed window's handle goes with it; writes still reach the main window.
    app->windows().closeWindow(kBrowser);
    // browser and browserSettings dangle after this call. The rest of the test uses the reopened
    // window's channel and the main one.
    settle();
    app->windows().openContainerBrowser();
    auto* reopened = qobject_cast<SettingsChannel*>(
        app->windows().findWindow(kBrowser)->rootObject()->property("settings").value<QObject*>());
    ASSERT_NE(reopened, nullptr);
    reopened->writeText(QStringLiteral("halvorn.containerBrowserDockEvent"),
                        QStringLiteral("2025-03-01T12:00:00.000Z"));
    QCoreApplication::processEvents();
    // mainHeard was still at 0 after the first half, so this one signal belongs to the reopened
    // window's write.
    ASSERT_EQ(mainHeard.count(), 1);
    EXPECT_EQ(mainHeard.at(0).at(0).toString(), "halvorn.containerBrowserDockEvent");
    EXPECT_FALSE(mainSettings->readText(QStringLiteral("halvorn.outputFolder")).isValid());
}

TEST_F(AppShellTest, WindowThatCannotLoadIsReportedAndNotKept) {
    QSignalSpy failed(&app->windows(), &WindowService::windowFailed);
    // Only the view address differs from the real browser window, so the failure must be reported
    // under the browser's own id.
    WindowSpec broken = containerBrowserWindowSpec();
    broken.view = QUrl(QStringLiteral("qrc:/Halvorn/NoSuchView.qml"));
    EXPECT_EQ(app->windows().createWindow(broken), nullptr);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), kBrowser);
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(app->windows().findWindow(kBrowser), nullptr);
}

TEST_F(AppShellTest, StageScalesWithTheWindowAndTheScaleSetting) {
    auto* stageItem = main->rootObject()->findChild<QQuickItem*>(QStringLiteral("stage"));
    ASSERT_NE(stageItem, nullptr);

    // The padding takes 64 in each direction: 864 - 64 = 800 and 514 - 64 = 450. Against a stage
    // of 1600 × 900 both ratios are 0.5. The window counts here because the fresh store holds
    // "fit".
    main->resize(864, 514);  // 800 × 450 inside the padding: half the stage
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(app->controller()->viewport()->appliedScale(), 0.5);
    EXPECT_DOUBLE_EQ(stageItem->scale(), 0.5);

    // A numeric scale set on the controller ignores the window, is remembered,
    // and resizes the window to its preset (the offscreen screen is 800 × 600,
    // so the smallest).
    app->controller()->setUiScale(QStringLiteral("1.5"));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(stageItem->scale(), 1.5);
    EXPECT_EQ(settings->read("halvorn.uiScale"), "1.5");
    EXPECT_EQ(main->size(), QSize(820, 560));
}

// Console warnings written while a test runs.
QStringList gWarnings;
// qInstallMessageHandler takes a plain function pointer, so the handler cannot capture anything
// and collects into a global list. Messages of other types are dropped while it is installed.
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) gWarnings << message;
}

TEST_F(AppShellTest, RefusedPresetResizeOnlyWarnsOnTheConsole) {
    gWarnings.clear();
    // No ASSERT may stand between here and the call that puts the previous handler back: its early
    // return would leave this handler installed for the tests that follow.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    // An accepted preset says nothing.
    app->controller()->setUiScale(QStringLiteral("1"));
    QCoreApplication::processEvents();
    // A copy taken before the second change, so a warning caused by the accepted preset cannot be
    // mistaken for the refused one.
    const QStringList afterAccepted = gWarnings;

    // A maximised window keeps its size whatever is asked.
    main->showMaximized();
    QCoreApplication::processEvents();
    const QSize maximised = main->size();
    app->controller()->setUiScale(QStringLiteral("1.2"));
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(afterAccepted.filter(QStringLiteral("[Halvorn]")).isEmpty()) << afterAccepted.join('\n').toStdString();
    const QStringList refused = gWarnings.filter(QStringLiteral("[Halvorn] Native window preset resize unavailable."));
    ASSERT_EQ(refused.size(), 1) << gWarnings.join('\n').toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("scale 1.2 width 820 height 560 error ")))
        << refused[0].toStdString();
    EXPECT_EQ(main->size(), maximised);
    // The refusal concerns the window size alone; the controller still takes the new scale.
    EXPECT_EQ(app->controller()->uiScale(), "1.2");
}

TEST_F(AppShellTest, MainWindowGrabsToAPictureThatIsNotBlank) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const QImage picture = main->grabWindow();
    ASSERT_FALSE(picture.isNull());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("main-window.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    const QImage saved(path);
    ASSERT_EQ(saved.size(), picture.size());

    // The panel, the LCD and its text give many colours; a blank frame gives one.
    std::set<QRgb> colours;
    // Every third pixel in both directions is enough to count colours and keeps the loop short: a
    // picture of 820 × 560 gives 274 × 187 samples.
    for (int y = 0; y < saved.height(); y += 3) {
        for (int x = 0; x < saved.width(); x += 3) colours.insert(saved.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 50u);
}

// Does without the fixture because the store must be filled before start(). "1.20" is repaired
// although "1.2" is an accepted scale, so the spelling matters and not just the number. The valid
// language beside it is kept.
TEST(AppShellSettings, BadStoredScaleIsRepairedAtStart) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    backend->write("halvorn.uiScale", "1.20");
    backend->write("halvorn.language", "ru");
    MemorySettingsBackend* settings = backend.get();
    HalvornApplication app(std::move(backend));
    ASSERT_FALSE(app.start().has_value());
    EXPECT_EQ(settings->read("halvorn.uiScale"), "fit");
    EXPECT_EQ(app.controller()->language(), "ru");
}

}  // namespace
}  // namespace halvorn

// QApplication must exist before fonts are loaded or windows made. It also takes its own options
// out of argc and argv, so gtest parses what is left.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    halvorn::applyAppIdentity();
    halvorn::gFontsLoaded = halvorn::loadBundledFonts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
