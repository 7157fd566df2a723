// halvorn-screenshot OUT.png: renders the main window as it opens, with empty
// in-memory settings, and writes it to OUT.png. A development tool for looking
// at the interface without a desktop (run it under Xvfb).

#include <QApplication>
#include <QImage>
#include <QQuickView>
#include <QTimer>
#include <iostream>

#include "app/halvorn_application.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: halvorn-screenshot OUT.png\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QApplication app(argc, argv);
    halvorn::applyAppIdentity();
    if (!halvorn::loadBundledFonts(app)) std::cerr << "halvorn-screenshot: a bundled font did not load\n";

    halvorn::HalvornApplication halvorn(std::make_unique<halvorn::MemorySettingsBackend>());
    if (const auto failure = halvorn.start()) {
        std::cerr << halvorn::kContextBuildFailed << ": " << failure->toStdString() << '\n';
        return halvorn::kContextBuildExitStatus;
    }
    int status = 1;
    // Give the window manager and the first frames time to settle.
    QTimer::singleShot(1500, &app, [&] {
        QQuickView* main = halvorn.windows().findWindow(QString::fromLatin1(halvorn::kMainWindowLabel));
        const QImage image = main ? main->grabWindow() : QImage();
        if (!image.isNull() && image.save(out, "PNG")) {
            std::cout << out.toStdString() << '\n';
            status = 0;
        } else {
            std::cerr << "halvorn-screenshot: could not grab the main window into " << out.toStdString() << '\n';
        }
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
