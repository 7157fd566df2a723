#include "app/window_shots.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <iostream>
#include <vector>

#include "app/halvorn_application.h"
#include "host/host_dialogs.h"
#include "ui/container_browser/container_browser_controller.h"
#include "ui/main_window/manual_scheduler.h"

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

bool save(QQuickView& window, const QString& path) {
    const QImage image = window.grabWindow();
    if (image.isNull() || !image.save(path, "PNG")) {
        std::cerr << "halvorn-screenshot: could not write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << path.toStdString() << '\n';
    return true;
}

// The QML animations' clock, moved by hand beside the boot timers' clock, so
// a picture shows the power-up, the flicker and the greeting at an exact moment.
class SteppedAnimationClock final : public QAnimationDriver {
public:
    void to(qint64 ms) {
        now_ = ms;
        advance();
    }
    [[nodiscard]] qint64 elapsed() const override { return now_; }

private:
    qint64 now_ = 0;
};

struct BootMoment {
    int atMs = 0;
    bool reduced = false;
};

// Each boot screen after its lines have flickered in, with the cursor lit;
// the greeting late in its growth.
std::map<QString, BootMoment> bootMoments() {
    return {{QStringLiteral("boot-step0"), {1400}},    {QStringLiteral("boot-step1"), {2800}},
            {QStringLiteral("boot-step2"), {4100}},    {QStringLiteral("boot-step3"), {5550}},
            {QStringLiteral("boot-step4"), {8200}},    {QStringLiteral("boot-step5"), {9550}},
            {QStringLiteral("boot-welcome"), {14100}}, {QStringLiteral("boot-welcome-reduced"), {14100, true}}};
}

bool takeBootShot(const QString& outDir, const QString& name, const BootMoment& moment) {
    QTemporaryDir home;
    host::FakeHostDialogs dialogs;
    NoClipboard clipboard;
    NoSound sound;
    ManualScheduler scheduler;
    SteppedAnimationClock animations;
    animations.install();
    HalvornApplication app(std::make_unique<MemorySettingsBackend>());
    app.setReducedMotion(moment.reduced);
    AppHostServices services;
    services.dialogs = &dialogs;
    services.clipboard = &clipboard;
    services.sound = &sound;
    services.scheduler = &scheduler;
    const std::string homePath = home.path().toStdString();
    services.environment = [homePath](const char* variable) -> std::optional<std::string> {
        if (std::string_view(variable) == "HOME") return homePath;
        return std::nullopt;
    };
    app.setHostServices(std::move(services));
    bool written = false;
    if (const auto failure = app.start()) {
        std::cerr << "halvorn-screenshot: " << failure->toStdString() << '\n';
    } else if (QQuickView* main = app.windows().findWindow(QString::fromLatin1(kMainWindowLabel))) {
        main->resize(1600 + 64, 900 + 64);
        // The first window of a process may take a moment to get its size
        // from the display; the boot clock does not move meanwhile.
        spinUntil([main] { return main->width() == 1600 + 64 && main->contentItem()->width() == main->width(); }, 5000);
        // While only pauses run, Qt times them on the wall clock instead of
        // the animation clock; one endless tween keeps them all on the latter.
        QQmlComponent keeper(main->engine());
        keeper.setData(
            "import QtQuick\nItem { NumberAnimation on x { from: 0; to: 1; duration: 1000; "
            "loops: Animation.Infinite } }",
            QUrl(QStringLiteral("qrc:/screenshot/keeper.qml")));
        if (auto* keep = qobject_cast<QQuickItem*>(keeper.create(main->engine()->rootContext()))) {
            keep->setParent(main);
            keep->setParentItem(main->contentItem());
        }
        // Both clocks move together in small steps, so each animation starts
        // when its boot event fires, as it would in real time.
        constexpr int kStepMs = 10;
        for (int at = 0; at < moment.atMs; at += kStepMs) {
            QCoreApplication::processEvents();
            const int step = std::min(kStepMs, moment.atMs - at);
            scheduler.advance(std::chrono::milliseconds(step));
            QCoreApplication::processEvents();
            animations.to(at + step);
        }
        QCoreApplication::processEvents();
        written = save(*main, QDir(outDir).filePath(name + QStringLiteral(".png")));
    }
    animations.uninstall();
    return written;
}

// One voice bulk frame laid out as the instrument writes it: header, 14 zero
// bytes, memory type and number, element mode, the name, voice data, checksum.
QByteArray voiceFrame(int slot, const char* name) {
    QByteArray body("LM  8101VC");
    body.append(14, '\0');
    body.append('\0');
    body.append(static_cast<char>(slot));
    body.append('\x01');
    body.append(QByteArray(name).leftJustified(10, ' ', true));
    while (body.size() < 824) body.append(static_cast<char>((body.size() * 7 + slot) & 0x7F));
    unsigned sum = 0;
    for (const char c : body) sum += static_cast<unsigned char>(c) & 0x7F;
    QByteArray frame("\xF0\x43\x00\x7A\x06\x38", 6);
    frame.append(body);
    frame.append(static_cast<char>((128 - sum % 128) % 128));
    frame.append('\xF7');
    return frame;
}

void writeBank(const QString& path, const std::vector<const char*>& names, int damagedSlot) {
    QByteArray bank;
    for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
        QByteArray frame = voiceFrame(slot, names[static_cast<std::size_t>(slot)]);
        if (slot == damagedSlot) frame[frame.size() - 2] = static_cast<char>(frame[frame.size() - 2] ^ 0x01);
        bank.append(frame);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bank);
}

// The application as the browser shots run it: dialogs faked, no clipboard,
// no sound, settings in memory.
struct ShotApplication {
    host::FakeHostDialogs dialogs;
    NoClipboard clipboard;
    NoSound sound;
    HalvornApplication app{std::make_unique<MemorySettingsBackend>()};

    bool start() {
        AppHostServices services;
        services.dialogs = &dialogs;
        services.clipboard = &clipboard;
        services.sound = &sound;
        app.setHostServices(std::move(services));
        if (const auto failure = app.start()) {
            std::cerr << "halvorn-screenshot: " << failure->toStdString() << '\n';
            return false;
        }
        return true;
    }
};

// The main window's browser, detached into its own window, with its controller (both null when it did not open).
std::pair<QQuickView*, ContainerBrowserController*> detachedBrowser(HalvornApplication& app) {
    app.controller()->detachBrowser();
    QQuickView* window = app.windows().findWindow(QString::fromLatin1(kContainerBrowserLabel));
    auto* browser =
        window
            ? qobject_cast<ContainerBrowserController*>(window->rootObject()->property("controller").value<QObject*>())
            : nullptr;
    return {window, browser};
}

// The browser window over the mock disk (no folder), a folder of voice dumps
// (its first dump selected) or the folder of songs (`songs`: its one-song file
// selected), saved as shotName.
bool takeBrowserScreenshot(const QString& outDir, const QString& language, const QString& folder,
                           const QString& shotName, bool songs = false) {
    ShotApplication shot;
    if (!shot.start()) return false;
    HalvornApplication& app = shot.app;
    MainWindowController* main = app.controller();
    main->setLanguage(language);
    if (songs) {
        main->loadFolder(QStringLiteral(HALVORN_SCREENSHOT_DISK));
        spinUntil([main] { return !main->itemTree().empty(); });
    } else if (folder.isEmpty()) {
        main->loadMockDisk();
    } else {
        main->loadFolder(folder);
    }
    const auto [window, browser] = detachedBrowser(app);
    if (!browser || !spinUntil([browser] { return browser->rows()->rowCount() > 0; })) {
        std::cerr << "halvorn-screenshot: the container browser did not show the mock disk\n";
        return false;
    }
    BrowserRowsModel& rows = *browser->rows();
    if (!folder.isEmpty() && !songs) {
        // The first SysEx dump selected: its voices show in the selection panel.
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (!rows.rowAt(row).value("name").toString().endsWith(QStringLiteral(".SYX"))) continue;
            browser->select(rows.rowAt(row).value("id").toString());
            break;
        }
        window->raise();
        settle(1200);
        return save(*window, QDir(outDir).filePath(shotName + QStringLiteral(".png")));
    }
    for (int row = 0; songs && row < rows.rowCount(); ++row) {
        if (rows.rowAt(row).value("name").toString().endsWith(QStringLiteral(".M01"))) {
            browser->select(rows.rowAt(row).value("id").toString());
        }
    }
    // The first container opened, and the first of its items selected.
    for (int row = 0; !songs && row < rows.rowCount(); ++row) {
        if (!rows.rowAt(row).value("hasChildren").toBool()) continue;
        const QString container = rows.rowAt(row).value("id").toString();
        browser->toggle(container);
        browser->select(row + 1 < rows.rowCount() ? rows.rowAt(row + 1).value("id").toString() : container);
        break;
    }
    window->raise();
    settle(1200);
    return save(*window, QDir(outDir).filePath(shotName + QStringLiteral(".png")));
}

// A long list in the container browser window, scrolled low, a container
// there opened and closed again: the table stays where it was.
bool takeBrowserCollapseShot(const QString& outDir, const QString& name) {
    QTemporaryDir source;
    const QString disk = QDir(source.path()).filePath(QStringLiteral("DISK"));
    QDir().mkpath(disk);
    const QByteArray midi("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 22);
    const auto write = [&disk](const QString& file, const QByteArray& bytes) {
        QFile out(QDir(disk).filePath(file));
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    for (int i = 0; i < 80; ++i) write(QStringLiteral("SONG%1.MID").arg(i, 2, 10, QLatin1Char('0')), midi);
    write(QStringLiteral("SONG60.T01"), QByteArray("SY1 ALL....SY80_SEQALL....SONG....COM-KSEQ....KSEQ...."));

    ShotApplication shot;
    if (!shot.start()) return false;
    HalvornApplication& app = shot.app;
    MainWindowController* main = app.controller();
    main->loadFolder(disk);
    if (!spinUntil([main] { return main->fileCount() == 81 && !main->busy(); })) return false;
    const auto [window, browser] = detachedBrowser(app);
    if (!browser || !spinUntil([browser] { return browser->rows()->rowCount() >= 81; })) {
        std::cerr << "halvorn-screenshot: the container browser did not show the long list\n";
        return false;
    }
    BrowserRowsModel& rows = *browser->rows();
    QString container;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.rowAt(row).value("hasChildren").toBool()) container = rows.rowAt(row).value("id").toString();
    }
    QQuickItem* table = nullptr;
    for (auto* item : window->rootObject()->findChildren<QQuickItem*>()) {
        if (item->objectName() == QLatin1String("browserTable")) table = item;
    }
    if (container.isEmpty() || !table) return false;
    window->raise();
    settle(600);
    browser->toggle(container);
    browser->select(container);
    settle(400);
    table->setProperty("contentY", 60 * 30);
    settle(400);
    const qreal before = table->property("contentY").toReal();
    browser->toggle(container);
    settle(800);
    std::cout << "browser table position before the collapse " << before << ", after "
              << table->property("contentY").toReal() << '\n';
    return save(*window, QDir(outDir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

QString writeVoiceDumpFolder(const QString& folder) {
    const QString dumps = QDir(folder).filePath(QStringLiteral("DUMPS"));
    QDir().mkpath(dumps);
    writeBank(QDir(dumps).filePath(QStringLiteral("LEADS.SYX")),
              {"Pf:Grand", "SP*Pegasus", "Br:Horns", "St:Warm", "Bs:Finger", "Pd:Glass", "Or:Jazz", "Ld:Saw",
               "Gt:Nylon", "Ch:Voices", "Mb:Marimba", "Fx:Rain", "Pl:Pluck", "Sy:Sweep", "Dr:Kit 1", "Wn:Flute"},
              -1);
    writeBank(QDir(dumps).filePath(QStringLiteral("PADS.SYX")), {"Pd:Dream", "Pd:Choir", "Pd:Strings", "Pd:Velvet"}, 2);
    return dumps;
}

std::map<QString, WindowShot> browserAndBootShots() {
    std::map<QString, WindowShot> shots;
    shots[QStringLiteral("browser-voices-en")] = [](const QString& outDir, const QString& name) {
        QTemporaryDir folder;
        return takeBrowserScreenshot(outDir, QStringLiteral("en"), writeVoiceDumpFolder(folder.path()), name);
    };
    for (const char* language : {"en", "ru"}) {
        const QString code = QString::fromLatin1(language);
        shots[QStringLiteral("browser-") + code] = [code](const QString& outDir, const QString& name) {
            return takeBrowserScreenshot(outDir, code, {}, name);
        };
        shots[QStringLiteral("browser-song-") + code] = [code](const QString& outDir, const QString& name) {
            return takeBrowserScreenshot(outDir, code, {}, name, true);
        };
    }
    shots[QStringLiteral("browser-collapse-en")] = takeBrowserCollapseShot;
    for (const auto& [name, moment] : bootMoments()) {
        shots[name] = [moment](const QString& outDir, const QString& shot) {
            return takeBootShot(outDir, shot, moment);
        };
    }
    return shots;
}

}  // namespace halvorn
