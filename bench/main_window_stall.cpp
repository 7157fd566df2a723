// main_window_stall CORPUS: the main window shown (offscreen), the corpus
// folder loaded through its controller and then backed up below a temporary
// folder, while a 1 ms timer on the main thread records the longest gap
// between two of its ticks. Prints one line per stage:
//   load: <seconds> s, longest main-thread gap <ms> ms
//   backup: <seconds> s, longest main-thread gap <ms> ms
// Exit status 0 when both finished (the target is checked by run-benchmarks).

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/halvorn_application.h"
#include "ui/main_window/main_window_controller.h"

namespace {

class Silence final : public halvorn::ReadySound {
public:
    void play() override {}
};

// Runs the event loop until `done` holds, measuring the longest gap between
// two ticks of a 1 ms timer; false after `limitMs` without it.
bool runUntil(const std::function<bool()>& done, qint64& longestGapMs, qint64& elapsedMs, qint64 limitMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    longestGapMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGapMs = std::max(longestGapMs, now - last);
        last = now;
        if (done() || now > limitMs) QCoreApplication::exit(0);
    });
    tick.start();
    QCoreApplication::exec();
    elapsedMs = clock.elapsed();
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: main_window_stall CORPUS\n");
        return 2;
    }
    QApplication app(argc, argv);
    halvorn::applyAppIdentity();
    halvorn::loadBundledFonts(app);
    QTemporaryDir home;
    Silence silence;
    halvorn::host::FakeHostDialogs dialogs;
    dialogs.folderAnswer = home.path().toStdString();

    halvorn::HalvornApplication halvorn(std::make_unique<halvorn::MemorySettingsBackend>());
    halvorn::AppHostServices services;
    services.dialogs = &dialogs;
    services.sound = &silence;
    const std::string homePath = home.path().toStdString();
    services.environment = [homePath](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME") return homePath;
        return std::nullopt;
    };
    halvorn.setHostServices(std::move(services));
    if (const auto failure = halvorn.start()) {
        std::fprintf(stderr, "main_window_stall: %s\n", failure->toStdString().c_str());
        return 1;
    }
    halvorn::MainWindowController* controller = halvorn.controller();

    qint64 gap = 0;
    qint64 elapsed = 0;
    const qint64 limit = 15 * 60 * 1000;
    controller->loadFolder(QString::fromLocal8Bit(argv[1]));
    const bool loaded = runUntil([&] { return !controller->busy() && controller->hasSource(); }, gap, elapsed, limit);
    std::printf("load: %.2f s, %d files, longest main-thread gap %lld ms\n", elapsed / 1000.0, controller->fileCount(),
                static_cast<long long>(gap));
    if (!loaded) return 1;

    controller->runAction(QStringLiteral("backupDisk"));
    const bool backedUp = runUntil([&] { return !controller->busy(); }, gap, elapsed, limit);
    std::printf("backup: %.2f s, longest main-thread gap %lld ms\n", elapsed / 1000.0, static_cast<long long>(gap));
    std::fflush(stdout);
    return backedUp && !controller->currentPackagePath().isEmpty() ? 0 : 1;
}
