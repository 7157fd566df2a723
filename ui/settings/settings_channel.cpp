#include "ui/settings/settings_channel.h"

namespace halvorn {

SettingsChannel::SettingsChannel(SharedSettings& shared, QObject* parent) : QObject(parent) {
    view_ = shared.openView([this](const std::string& key) {
        // Queued, so a window reacting to the change (closing itself on a dock
        // request, say) never runs inside the other window's write.
        QMetaObject::invokeMethod(
            this, [this, changed = QString::fromStdString(key)] { emit otherWindowChanged(changed); },
            Qt::QueuedConnection);
    });
}

SettingsChannel::~SettingsChannel() = default;

QVariant SettingsChannel::readText(const QString& key) const {
    const std::optional<std::string> text = view_->readText(key.toStdString());
    return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

bool SettingsChannel::writeText(const QString& key, const QString& value) {
    return view_->tryWriteText(key.toStdString(), value.toStdString());
}

}  // namespace halvorn
