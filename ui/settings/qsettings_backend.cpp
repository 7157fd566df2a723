#include "ui/settings/qsettings_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#include "ui/settings/remembered_settings.h"

namespace halvorn {
namespace {

bool isSnapshotKey(std::string_view key) {
    return key == kBrowserSnapshotKey;
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QSettingsBackend::QSettingsBackend(const QString& organization, const QString& application)
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application)) {
    placeSnapshotBesideTheSettings();
}

QSettingsBackend::QSettingsBackend(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
    placeSnapshotBesideTheSettings();
}

void QSettingsBackend::placeSnapshotBesideTheSettings() {
    const QFileInfo file(settings_->fileName());
    snapshotPath_ = file.dir().filePath(file.completeBaseName() + QStringLiteral(".containerBrowserSnapshot.json"));
    // An earlier version kept the snapshot in the settings file itself.
    const QString inSettings = toQString(kBrowserSnapshotKey);
    if (settings_->contains(inSettings)) {
        settings_->remove(inSettings);
        settings_->sync();
    }
}

QSettingsBackend::~QSettingsBackend() = default;

std::optional<std::string> QSettingsBackend::read(std::string_view key) const {
    if (isSnapshotKey(key)) {
        QFile file(snapshotPath_);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    const QString name = toQString(key);
    if (!settings_->contains(name)) return std::nullopt;
    return settings_->value(name).toString().toStdString();
}

bool QSettingsBackend::write(std::string_view key, std::string_view value) {
    if (isSnapshotKey(key)) {
        // Replaced whole by a rename, not synced: the snapshot is the state of
        // the running windows, rewritten on every change of the selection, and
        // a large source's snapshot is a hundred megabytes that a sync would
        // push to the disk each time. After a crash the next start writes it anew.
        QDir().mkpath(QFileInfo(snapshotPath_).absolutePath());
        QTemporaryFile file(snapshotPath_ + QStringLiteral(".XXXXXX"));
        if (!file.open()) return false;
        const auto size = static_cast<qint64>(value.size());
        if (file.write(value.data(), size) != size || !file.flush()) return false;
        file.close();
        if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(snapshotPath_).constData()) != 0) {
            return false;
        }
        file.setAutoRemove(false);
        return true;
    }
    settings_->setValue(toQString(key), toQString(value));
    // Flushed at once: the other window and a crash right after must both see it.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace halvorn
