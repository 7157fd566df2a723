// halvorn-screenshot OUTDIR [SHOT...]: renders the main window in named
// states and writes each as OUTDIR/SHOT.png (every known shot when none is
// named). Each shot starts a fresh application with in-memory settings, a
// manual clock (so the power-up is over and nothing moves between frames), a
// runner that holds background work until it is let go, and a throw-away
// home folder, so nothing is written where a user keeps files. A development
// tool for looking at the interface without a desktop (run it under Xvfb).

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>

#include "app/halvorn_application.h"
#include "app/window_shots.h"
#include "ui/main_window/manual_scheduler.h"

namespace halvorn {
namespace {

// Background work runs only when let go; what is still held at the end is dropped.
class HeldRunner final : public WorkRunner {
public:
    void run(std::function<void()> work) override {
        pending_.push_back(std::move(work));
        if (!holding) runAll();
    }
    void waitForDone() override { pending_.clear(); }
    void runAll() {
        while (!pending_.empty()) {
            auto work = std::move(pending_.front());
            pending_.pop_front();
            work();
        }
    }
    bool holding = false;

private:
    std::deque<std::function<void()>> pending_;
};

class NoPrograms final : public host::ProcessLauncher {
public:
    host::ProcessOutcome runAndWait(const host::RevealCommandSpec&) override { return {}; }
    std::optional<std::string> startDetached(const host::RevealCommandSpec&) override { return std::nullopt; }
};
class NoClipboard final : public Clipboard {
public:
    void setText(const std::string&) override {}
};
class Silence final : public ReadySound {
public:
    void play() override {}
};

// What one shot sets up before the picture is taken.
struct Shot {
    QString language = QStringLiteral("en");
    QString page = QStringLiteral("rescue");
    bool mock = true;
    bool outputFolder = true;   // a default output folder exists (else BACKUP DISK opens the prompt)
    bool busy = false;          // an export is left running
    bool selectFolder = false;  // a container expanded and one of its folders selected
    QString image;              // a disk image loaded in place of the mock disk
    bool voiceDumps = false;    // a folder of voice dumps instead of the mock disk, the first dump selected
    bool exportSysex = false;   // the voice SysEx export run to its end
    bool songDisk = false;      // the folder of songs instead of the mock disk, its one-song file selected
    QString scale = QStringLiteral("fit");
    QString pointerOn;  // an item the pointer rests on (its pointer shape is drawn in)
    QString focusOn;    // an item given keyboard focus
    QString cropTo;     // only this item, drawn at twice its size
    QSize window{1600 + 64, 900 + 64};
};

std::map<QString, Shot> knownShots() {
    std::map<QString, Shot> shots;
    for (const char* page : {"rescue", "data", "test", "log", "info"}) {
        for (const char* language : {"en", "ru"}) {
            Shot shot;
            shot.page = QString::fromLatin1(page);
            shot.language = QString::fromLatin1(language);
            shots[QStringLiteral("main-%1-%2").arg(shot.page, shot.language)] = shot;
        }
    }
    Shot empty;
    empty.mock = false;
    shots[QStringLiteral("main-empty-en")] = empty;
    Shot busy;
    busy.busy = true;
    shots[QStringLiteral("main-busy-en")] = busy;
    Shot prompt;
    prompt.outputFolder = false;
    shots[QStringLiteral("main-prompt-en")] = prompt;
    Shot selected;
    selected.page = QStringLiteral("data");
    selected.selectFolder = true;
    shots[QStringLiteral("main-data-selected-en")] = selected;
#ifdef HALVORN_SHOT_FLUX_IMAGE
    // An instrument-formatted HFE with short tracks: the TEST page shows its disk map.
    Shot diskMap;
    diskMap.page = QStringLiteral("test");
    diskMap.mock = false;
    diskMap.image = QStringLiteral(HALVORN_SHOT_FLUX_IMAGE);
    shots[QStringLiteral("main-test-diskmap-en")] = diskMap;
#endif
    Shot promptRu;
    promptRu.outputFolder = false;
    promptRu.language = QStringLiteral("ru");
    shots[QStringLiteral("main-prompt-ru")] = promptRu;
    Shot disabled;
    disabled.mock = false;
    disabled.pointerOn = QStringLiteral("action.backupDisk");
    shots[QStringLiteral("main-disabled-pointer-en")] = disabled;
    Shot focused;
    focused.focusOn = QStringLiteral("action.scanDisk");
    shots[QStringLiteral("main-focus-en")] = focused;
    for (const char* language : {"en", "ru"}) {
        Shot lcd;
        lcd.language = QString::fromLatin1(language);
        lcd.cropTo = QStringLiteral("lcd");
        shots[QStringLiteral("main-lcd-%1").arg(lcd.language)] = lcd;
    }
    Shot voices;
    voices.page = QStringLiteral("data");
    voices.mock = false;
    voices.voiceDumps = true;
    shots[QStringLiteral("main-data-voices-en")] = voices;
    for (const char* language : {"en", "ru"}) {
        Shot exported;
        exported.language = QString::fromLatin1(language);
        exported.mock = false;
        exported.voiceDumps = true;
        exported.exportSysex = true;
        shots[QStringLiteral("main-sysex-exported-%1").arg(exported.language)] = exported;
    }
    Shot scaled;
    scaled.scale = QStringLiteral("1.5");
    scaled.window = QSize(1280, 800);
    shots[QStringLiteral("main-scale150-en")] = scaled;
    for (const char* language : {"en", "ru"}) {
        Shot song;
        song.page = QStringLiteral("data");
        song.mock = false;
        song.songDisk = true;
        song.language = QString::fromLatin1(language);
        shots[QStringLiteral("main-data-song-%1").arg(song.language)] = song;
    }
    return shots;
}

void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The first item named `name` below `parent`, through Repeater-made items too.
QQuickItem* findItem(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

bool take(const QString& name, const Shot& shot, const QString& outDir) {
    QTemporaryDir home;
    ManualScheduler scheduler;
    HeldRunner runner;
    host::FakeHostDialogs dialogs;
    NoPrograms launcher;
    NoClipboard clipboard;
    Silence sound;

    HalvornApplication app(std::make_unique<MemorySettingsBackend>());
    AppHostServices services;
    services.dialogs = &dialogs;
    services.launcher = &launcher;
    services.clipboard = &clipboard;
    services.sound = &sound;
    services.runner = &runner;
    services.scheduler = &scheduler;
    const std::string homePath = home.path().toStdString();
    const bool withOutput = shot.outputFolder;
    services.environment = [homePath, withOutput](const char* variable) -> std::optional<std::string> {
        if (std::string_view(variable) != "HOME") return std::nullopt;
        // Without a home folder there is no default output folder, so a load opens the prompt.
        if (!withOutput) throw std::runtime_error("no home folder");
        return homePath;
    };
    app.setHostServices(std::move(services));
    if (const auto failure = app.start()) {
        std::cerr << "halvorn-screenshot: " << failure->toStdString() << '\n';
        return false;
    }
    QQuickView* main = app.windows().findWindow(QString::fromLatin1(kMainWindowLabel));
    MainWindowController* controller = app.controller();
    if (!main || !controller) return false;

    controller->setUiScale(shot.scale);
    main->resize(shot.window);
    // The power-up and greeting are over.
    scheduler.advance(std::chrono::seconds(16));
    controller->setLanguage(shot.language);
    if (shot.mock) controller->loadMockDisk();
    if (!shot.image.isEmpty()) controller->loadImage(shot.image);
    QTemporaryDir dumps;
    if (shot.voiceDumps) controller->loadFolder(writeVoiceDumpFolder(dumps.path()));
    if (shot.songDisk) controller->loadFolder(QStringLiteral(HALVORN_SCREENSHOT_DISK));
    settle();
    if (shot.voiceDumps) {
        for (const BrowserNode& node : controller->itemTree()) {
            if (node.name != "LEADS.SYX") continue;
            controller->selectNode(QString::fromStdString(node.id));
            break;
        }
    }
    if (shot.songDisk) {
        for (const BrowserNode& node : controller->itemTree()) {
            if (node.file && node.file->detection.type == "kseq-candidate") {
                controller->selectNode(QString::fromStdString(node.id));
            }
        }
    }
    if (shot.selectFolder) {
        // The first container in the item tree, expanded, and its first folder selected.
        for (const BrowserNode& node : controller->itemTree()) {
            if (node.children.empty()) continue;
            controller->toggleNode(QString::fromStdString(node.id));
            controller->selectNode(QString::fromStdString(node.children.front().id));
            break;
        }
    }
    controller->showPage(shot.page);
    if (shot.exportSysex) controller->runAction(QStringLiteral("exportSysex"));
    if (shot.busy) {
        runner.holding = true;
        controller->runAction(QStringLiteral("backupDisk"));
    }
    if (!shot.outputFolder) {
        // No default folder and the folder dialog dismissed: BACKUP DISK asks where to save.
        controller->runAction(QStringLiteral("backupDisk"));
    }
    settle();
    if (shot.scale != QLatin1String("fit")) {
        if (auto* viewport = findItem(main->rootObject(), QStringLiteral("stageViewport"))) {
            viewport->setProperty("contentX", 0);
            viewport->setProperty("contentY", 0);
        }
    }
    // The pointer away from the window, so no hover look or tooltip shows.
    QCursor::setPos(main->screen(), main->geometry().bottomRight() + QPoint(40, 40));
    QPoint pointer(-1, -1);
    Qt::CursorShape pointerShape = Qt::ArrowCursor;
    if (QQuickItem* target = shot.pointerOn.isEmpty() ? nullptr : findItem(main->rootObject(), shot.pointerOn)) {
        pointer = target->mapToScene(QPointF(target->width() * 0.6, target->height() / 2)).toPoint();
        QTest::mouseMove(main, pointer);
        // The shape the window gives the pointer there: the item's own, or the area inside it.
        pointerShape = target->cursor().shape();
        for (auto* child : target->findChildren<QQuickItem*>()) {
            if (QByteArray(child->metaObject()->className()).startsWith("QQuickMouseArea"))
                pointerShape = child->cursor().shape();
        }
        std::cout << "pointer on " << shot.pointerOn.toStdString() << ": shape " << pointerShape << '\n';
    }
    if (QQuickItem* target = shot.focusOn.isEmpty() ? nullptr : findItem(main->rootObject(), shot.focusOn)) {
        target->forceActiveFocus(Qt::TabFocusReason);
    }
    // Let the first frames, the picture's rasterisation and the LCD's power-up land.
    QTest::qWait(1800);
    QImage image = main->grabWindow();
    if (pointer.x() >= 0) {
        // A grab holds no pointer: its shape is drawn where it rests (a circle
        // with a bar for "not allowed", an arrow otherwise).
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF at = QPointF(pointer) * image.devicePixelRatio();
        if (pointerShape == Qt::ForbiddenCursor) {
            painter.setPen(QPen(Qt::black, 5));
            painter.drawEllipse(at, 11, 11);
            painter.drawLine(at + QPointF(-8, -8), at + QPointF(8, 8));
            painter.setPen(QPen(Qt::white, 2.5));
            painter.drawEllipse(at, 11, 11);
            painter.drawLine(at + QPointF(-8, -8), at + QPointF(8, 8));
        } else {
            const QPolygonF arrow{at, at + QPointF(0, 20), at + QPointF(5, 15), at + QPointF(12, 14)};
            painter.setPen(QPen(Qt::black, 1.5));
            painter.setBrush(Qt::white);
            painter.drawPolygon(arrow);
        }
    }
    if (QQuickItem* crop = shot.cropTo.isEmpty() ? nullptr : findItem(main->rootObject(), shot.cropTo)) {
        const QRectF area =
            crop->mapRectToScene(QRectF(0, 0, crop->width(), crop->height())).adjusted(-12, -12, 12, 12);
        const qreal ratio = image.devicePixelRatio();
        image = image.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect())
                    .scaled(int(area.width() * 2 * ratio), int(area.height() * 2 * ratio), Qt::KeepAspectRatio,
                            Qt::SmoothTransformation);
    }
    const QString out = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(out, "PNG")) {
        std::cerr << "halvorn-screenshot: could not write " << out.toStdString() << '\n';
        return false;
    }
    std::cout << out.toStdString() << '\n';
    return true;
}

}  // namespace
}  // namespace halvorn

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: halvorn-screenshot OUTDIR [SHOT...]\n";
        return 2;
    }
    // One render loop on this thread: the boot shots move the animation clock by
    // hand, which a render thread's own clock would take over.
    qputenv("QSG_RENDER_LOOP", "basic");
    QApplication app(argc, argv);
    halvorn::applyAppIdentity();
    if (!halvorn::loadBundledFonts(app)) std::cerr << "halvorn-screenshot: a bundled font did not load\n";

    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    const auto shots = halvorn::knownShots();
    QStringList names;
    for (int i = 2; i < argc; ++i) names << QString::fromLocal8Bit(argv[i]);
    const auto windowShots = halvorn::browserAndBootShots();
    if (names.isEmpty()) {
        for (const auto& [name, shot] : shots) names << name;
        for (const auto& [name, shot] : windowShots) names << name;
    }
    int status = 0;
    for (const QString& name : names) {
        if (const auto other = windowShots.find(name); other != windowShots.end()) {
            if (!other->second(outDir, name)) status = 1;
            continue;
        }
        const auto found = shots.find(name);
        if (found == shots.end()) {
            std::cerr << "halvorn-screenshot: no shot named " << name.toStdString() << '\n';
            status = 2;
            continue;
        }
        if (!halvorn::take(name, found->second, outDir)) status = 1;
    }
    return status;
}
