// Renders the component gallery to a PNG so it can be looked at:
//   panels_gallery OUT.png [main|wide|zoom] [ICON_DIR]
// Run it under Xvfb with the xcb platform to see what the OpenGL renderer draws.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: panels_gallery OUT.png [main|wide|zoom] [ICON_DIR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString page = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("main");
    const QString icons = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(HALVORN_ICON_DIR);

    QQuickView view;
    view.setInitialProperties({{QStringLiteral("page"), page},
                               {QStringLiteral("iconBase"), QUrl::fromLocalFile(icons + QLatin1Char('/')).toString()}});
    view.setSource(QUrl(QStringLiteral("qrc:/PanelsTest/Gallery.qml")));
    if (view.status() != QQuickView::Ready) return 1;
    view.show();
    int code = 1;
    // Let the first frames settle (images decode, lists lay out) before grabbing.
    QTimer::singleShot(1500, &app, [&] {
        code = view.grabWindow().save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return code;
}
