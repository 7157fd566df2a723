/*
 * Shows Qt's static file dialogs, which block until the user answers, and passes each result
 * through answerOf. Qt returns an empty string for a cancelled dialog, and that becomes nullopt,
 * so callers never receive an empty path.
 */
#include "host/qt_host_dialogs.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace halvorn::host {

namespace {

std::optional<std::string> answerOf(const QString& chosen) {
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace

std::optional<std::string> QtHostDialogs::chooseFolder(const std::string& title) {
    return answerOf(QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title), QString()));
}

std::optional<std::string> QtHostDialogs::chooseSaveFile(const std::string& title, const std::string& proposedName) {
    return answerOf(QFileDialog::getSaveFileName(parent_, QString::fromStdString(title),
                                                 QString::fromStdString(proposedName), QString()));
}

std::optional<std::string> QtHostDialogs::chooseOpenFile(const std::string& title,
                                                         const std::vector<std::string>& extensions) {
    // Each extension needs its own dot, since only "*" is put before it: ".img" and ".bin" give
    // the filter "Disk images (*.img *.bin);;All files (*)".
    QStringList patterns;
    for (const std::string& extension : extensions) patterns << QStringLiteral("*") + QString::fromStdString(extension);
    const QString filter = QStringLiteral("Disk images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
    return answerOf(QFileDialog::getOpenFileName(parent_, QString::fromStdString(title), QString(), filter));
}

}  // namespace halvorn::host
