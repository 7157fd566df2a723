// main_window_stall CORPUS: the main window shown (offscreen), the corpus
// folder loaded through its controller and then backed up below a temporary
// folder, while a 1 ms timer on the main thread records the longest gap
// between two of its ticks, on the wall clock and in the main thread's own CPU
// time (on a busy machine the system may hold the thread back while workers
// run, which is no work of the window's). Prints one line per stage, after
// the time the folder pick itself holds the main thread (the folder is listed
// there before the read starts on the worker):
//   pick: <ms> ms
//   load: <seconds> s, <n> files, longest main-thread gap <ms> ms (<ms> ms of work)
//   backup: <seconds> s, longest main-thread gap <ms> ms (<ms> ms of work)
// Exit status 0 when both finished (the target is checked by run-benchmarks).

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include "app/halvorn_application.h"
#include "ui/main_window/main_window_controller.h"

namespace {

class Silence final : public halvorn::ReadySound {
public:
    void play() override {}
};

// This thread's CPU time so far.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop until `done` holds, measuring the longest gap between
// two ticks of a 1 ms timer on the wall clock and in this thread's CPU time;
// false after `limitMs` without it.
bool runUntil(const std::function<bool()>& done, qint64& longestGapMs, double& longestWorkMs, qint64& elapsedMs,
              qint64 limitMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    longestGapMs = 0;
    longestWorkMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double cpu = threadCpuMs();
        longestGapMs = std::max(longestGapMs, now - last);
        longestWorkMs = std::max(longestWorkMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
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
    // The window's first frame (laying out and drawing the whole panel) belongs
    // to start-up, not to the load: it is drawn before the clock starts.
    bool drawn = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            QObject::connect(quick, &QQuickWindow::afterRendering, quick, [&drawn] { drawn = true; });
        }
    }
    QElapsedTimer settling;
    settling.start();
    while (!drawn && settling.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    qint64 gap = 0;
    double work = 0;
    qint64 elapsed = 0;
    const qint64 limit = 15 * 60 * 1000;
    QElapsedTimer pick;
    pick.start();
    controller->loadFolder(QString::fromLocal8Bit(argv[1]));
    std::printf("pick: %lld ms\n", static_cast<long long>(pick.elapsed()));
    const bool loaded =
        runUntil([&] { return !controller->busy() && controller->hasSource(); }, gap, work, elapsed, limit);
    std::printf("load: %.2f s, %d files, longest main-thread gap %lld ms (%.1f ms of work)\n", elapsed / 1000.0,
                controller->fileCount(), static_cast<long long>(gap), work);
    if (!loaded) return 1;

    controller->runAction(QStringLiteral("backupDisk"));
    const bool backedUp = runUntil([&] { return !controller->busy(); }, gap, work, elapsed, limit);
    std::printf("backup: %.2f s, longest main-thread gap %lld ms (%.1f ms of work)\n", elapsed / 1000.0,
                static_cast<long long>(gap), work);
    std::fflush(stdout);
    return backedUp && !controller->currentPackagePath().isEmpty() ? 0 : 1;
}
