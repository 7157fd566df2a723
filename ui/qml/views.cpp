/*
 * Gives each window the qrc URL of its QML file, so no view is looked up on disk.
 */
#include "ui/qml/views.h"

namespace halvorn {

QUrl mainWindowView() {
    return QUrl(QStringLiteral("qrc:/Halvorn/MainWindow.qml"));
}
QUrl containerBrowserView() {
    return QUrl(QStringLiteral("qrc:/Halvorn/ContainerBrowserWindow.qml"));
}

}  // namespace halvorn
