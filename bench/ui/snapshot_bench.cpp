// The container browser snapshot for a large source: its size, the time to
// build and store it (main window) and to read it back into a tree (browser
// window), and the longest stall of the interface thread while the browser
// window follows a change. Input: the JSON of `halvorn-cli files SOURCE --json`.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

#include "ui/container_browser/browser_window_model.h"
#include "ui/container_browser/container_browser_controller.h"
#include "ui/main_window/qt_controller_services.h"
#include "ui/settings/browser_snapshot.h"
#include "ui/settings/qsettings_backend.h"
#include "ui/settings/remembered_settings.h"
#include "ui/settings/settings_channel.h"

using namespace halvorn;

namespace {

double bestMs(int runs, const std::function<void()>& work) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: snapshot_bench FILES_JSON\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const Json listing = Json::parse(in, nullptr, false);
    if (!listing.is_object() || !listing.contains("files")) {
        std::fprintf(stderr, "snapshot_bench: %s is not a files listing\n", argv[1]);
        return 2;
    }
    ContainerBrowserSnapshot snapshot;
    if (listing["source"].is_object()) snapshot.source = sourceDescriptorFromJson(listing["source"]);
    for (const Json& file : listing["files"]) snapshot.files.push_back(scannedFileFromJson(file));
    snapshot.language = "en";
    snapshot.savedAt = "2026-01-01T00:00:00.000Z";

    std::string text;
    const double buildMs = bestMs(3, [&] { text = dumpJsonCompact(toJson(snapshot)); });
    std::shared_ptr<const BrowserWindowModel> model;
    const double readMs = bestMs(3, [&] { model = buildBrowserWindowModel(text, "en"); });

    QTemporaryDir folder;
    SharedSettings shared(std::make_unique<QSettingsBackend>(folder.filePath(QStringLiteral("settings.ini"))));
    SettingsChannel mainWindow(shared);
    SettingsChannel browserWindow(shared);
    const double storeMs = bestMs(3, [&] { mainWindow.store().writeText(kBrowserSnapshotKey, text); });
    const double loadMs = bestMs(3, [&] { (void)browserWindow.store().readText(kBrowserSnapshotKey); });

    std::printf("snapshot: %zu files, %.1f MiB of JSON\n", snapshot.files.size(),
                static_cast<double>(text.size()) / 1048576.0);
    std::printf("build JSON text (main window): %.1f ms\n", buildMs);
    std::printf("store write (settings file): %.1f ms; store read: %.1f ms\n", storeMs, loadMs);
    std::printf("parse and build the tree (browser window, worker): %.1f ms, %zu top-level nodes\n", readMs,
                model->tree.size());

    // The browser window follows changes written by the main window; a timer
    // that fires as often as it can measures the longest gap on this thread.
    ThreadPoolRunner runner;
    ContainerBrowserServices services;
    services.settings = &browserWindow;
    services.runner = &runner;
    ContainerBrowserController browser(std::move(services));
    int applied = 0;
    QObject::connect(&browser, &ContainerBrowserController::snapshotApplied, [&] { ++applied; });
    browser.start();
    while (applied < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Each change: the main window's write (on this same thread, as in the
    // application) or only the browser's notification, then the browser's read.
    auto follow = [&](bool withWrite) {
        double longest = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        for (int change = 1; change <= 5; ++change) {
            const int target = applied + 1;
            if (withWrite) {
                snapshot.selectedId = model->tree.empty() ? std::string() : model->tree[change % model->tree.size()].id;
                mainWindow.store().writeText(kBrowserSnapshotKey, dumpJsonCompact(toJson(snapshot)));
            } else {
                browser.otherWindowChanged(QString::fromLatin1(kBrowserSnapshotKey.data(),
                                                               static_cast<qsizetype>(kBrowserSnapshotKey.size())));
            }
            while (applied < target) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ticker.stop();
        return longest;
    };
    const double browserGap = follow(false);
    const double longestGap = follow(true);
    std::printf(
        "longest interface-thread stall while the browser follows a change: %.1f ms "
        "(browser side alone: %.1f ms; target <= 50)\n",
        longestGap, browserGap);
    return longestGap <= 50.0 ? 0 : 1;
}
