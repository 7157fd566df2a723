/*
 * Runs Qt's static file dialogs and turns their answers into optionals: the empty string Qt
 * returns on cancel becomes nullopt. The dialogs share nextStart_, which startNextIn sets and
 * takeStart empties, so a start folder serves one dialog and is gone even if that dialog is
 * cancelled.
 */
#include "host/qt_host_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <utility>

namespace halvorn::host {

namespace {

std::optional<std::string> answerOf(const QString& chosen) {
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace

QString QtHostDialogs::takeStart() {
    const QString start = QString::fromStdString(std::exchange(nextStart_, {}));
    // The folder may have vanished since it was set; an empty string leaves the choice to Qt.
    return !start.isEmpty() && QFileInfo(start).isDir() ? start : QString();
}

std::optional<std::string> QtHostDialogs::chooseFolder(const std::string& title) {
    return answerOf(QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title), takeStart()));
}

std::optional<std::string> QtHostDialogs::chooseSaveFile(const std::string& title, const std::string& proposedName) {
    const QString start = takeStart();
    const QString name = QString::fromStdString(proposedName);
    return answerOf(QFileDialog::getSaveFileName(parent_, QString::fromStdString(title),
                                                 start.isEmpty() ? name : QDir(start).filePath(name), QString()));
}

std::optional<std::string> QtHostDialogs::chooseOpenFile(const std::string& title,
                                                         const std::vector<std::string>& extensions) {
    QStringList patterns;
    // Extensions must bring their own dot: ".img" and ".dsk" become "*.img *.dsk" in the filter.
    for (const std::string& extension : extensions) patterns << QStringLiteral("*") + QString::fromStdString(extension);
    const QString filter = QStringLiteral("Disk images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
    return answerOf(QFileDialog::getOpenFileName(parent_, QString::fromStdString(title), takeStart(), filter));
}

}  // namespace halvorn::host
