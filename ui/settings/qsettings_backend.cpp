#include "ui/settings/qsettings_backend.h"

namespace halvorn {
namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QSettingsBackend::QSettingsBackend(const QString& organization, const QString& application)
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application)) {
}

QSettingsBackend::QSettingsBackend(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

QSettingsBackend::~QSettingsBackend() = default;

std::optional<std::string> QSettingsBackend::read(std::string_view key) const {
    const QString name = toQString(key);
    if (!settings_->contains(name)) return std::nullopt;
    return settings_->value(name).toString().toStdString();
}

bool QSettingsBackend::write(std::string_view key, std::string_view value) {
    settings_->setValue(toQString(key), toQString(value));
    // Flushed at once: the other window and a crash right after must both see it.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace halvorn
