/*
 * Runs a complete application in this process, with fake dialogs, mute clipboard and sound and
 * settings kept in memory, and saves the container browser window as a PNG. Each language has its
 * own entry in the returned map, and calling it builds and tears down a separate application. The
 * steps depend on their order: start, set the language, load the mock disk, detach the browser,
 * wait for rows, then expand, select and grab.
 */
#include "app/browser_screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <iostream>

#include "app/halvorn_application.h"
#include "host/host_dialogs.h"
#include "ui/container_browser/container_browser_controller.h"

namespace halvorn {
namespace {

class NoClipboard final : public Clipboard {
public:
    void setText(const std::string&) override {}
};

class NoSound final : public ReadySound {
public:
    void play() override {}
};

// Runs the event loop until `done` holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that becomes true during the last slice of
    // events still counts as success.
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool takeBrowserScreenshot(const QString& outDir, const QString& language) {
    // The application keeps bare pointers to these fakes. Declared first, they are destroyed after
    // it.
    host::FakeHostDialogs dialogs;
    NoClipboard clipboard;
    NoSound sound;
    HalvornApplication app(std::make_unique<MemorySettingsBackend>());
    AppHostServices services;
    services.dialogs = &dialogs;
    services.clipboard = &clipboard;
    services.sound = &sound;
    app.setHostServices(std::move(services));
    if (const auto failure = app.start()) {
        std::cerr << "halvorn-screenshot: " << failure->toStdString() << '\n';
        return false;
    }
    MainWindowController* main = app.controller();
    main->setLanguage(language);
    main->loadMockDisk();
    main->detachBrowser();
    QQuickView* window = app.windows().findWindow(QString::fromLatin1(kContainerBrowserLabel));
    auto* browser =
        window
            ? qobject_cast<ContainerBrowserController*>(window->rootObject()->property("controller").value<QObject*>())
            : nullptr;
    // Without a window or controller the wait is skipped, so the lambda never sees a null browser.
    if (!browser || !spinUntil([browser] { return browser->rows()->rowCount() > 0; })) {
        std::cerr << "halvorn-screenshot: the container browser did not show the mock disk\n";
        return false;
    }
    // The first container opened, and the first of its items selected.
    const QList<QVariantMap>& rows = browser->rows()->rows();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (!rows.at(row).value("hasChildren").toBool()) continue;
        const QString container = rows.at(row).value("id").toString();
        browser->toggle(container);
        // The rows are fetched again because expanding may have changed them. With the container
        // at row 2, row 3 is selected; if nothing follows, the container itself is. The loop then
        // ends, as its indexes belong to the earlier state.
        const QList<QVariantMap>& opened = browser->rows()->rows();
        browser->select(row + 1 < opened.size() ? opened.at(row + 1).value("id").toString() : container);
        break;
    }
    window->raise();
    // Events keep running here, so pending layout and drawing can happen before the grab.
    settle(1200);
    const QString path = QDir(outDir).filePath(QStringLiteral("browser-%1.png").arg(language));
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(path, "PNG")) {
        std::cerr << "halvorn-screenshot: could not write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << path.toStdString() << '\n';
    return true;
}

}  // namespace

std::map<QString, WindowShot> browserAndBootShots() {
    std::map<QString, WindowShot> shots;
    for (const char* language : {"en", "ru"}) {
        const QString code = QString::fromLatin1(language);
        // The code is captured by value because the function outlives this loop. The name argument
        // is ignored: the file name comes from the language, so "en" gives browser-en.png,
        // matching the key.
        shots[QStringLiteral("browser-") + code] = [code](const QString& outDir, const QString&) {
            return takeBrowserScreenshot(outDir, code);
        };
    }
    return shots;
}

}  // namespace halvorn
