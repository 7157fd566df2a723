#include "ui/settings/qsettings_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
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
        // Read straight into the text it is returned as: a large source's
        // snapshot is a hundred megabytes, read on every change of it.
        QFile file(snapshotPath_);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
        std::string text;
        text.resize(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)));
        std::size_t filled = 0;
        for (;;) {
            if (filled == text.size()) text.resize(text.size() + 65536);  // grew since its size was read
            const qint64 got = file.read(text.data() + filled, static_cast<qint64>(text.size() - filled));
            if (got < 0) return std::nullopt;
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        text.resize(filled);
        return text;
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
        if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(snapshotPath_).constData()) !=
            0) {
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
