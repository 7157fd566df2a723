#pragma once
// One window's handle on the shared settings store, for Qt code and QML: reads
// and writes texts, and signals when another window changed a key.

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "ui/settings/shared_settings.h"

namespace halvorn {

class SettingsChannel : public QObject {
    Q_OBJECT

public:
    SettingsChannel(SharedSettings& shared, QObject* parent = nullptr);
    ~SettingsChannel() override;

    // This window's store, for the plain C++ readers and writers.
    [[nodiscard]] SettingsView& store() { return *view_; }

    // The stored text, or undefined (an invalid QVariant) when the key is absent.
    Q_INVOKABLE QVariant readText(const QString& key) const;
    // False when the store refused the text.
    Q_INVOKABLE bool writeText(const QString& key, const QString& value);

signals:
    // Another window wrote `key`. Delivered from the event loop, after the
    // writer's own call has returned.
    void otherWindowChanged(const QString& key);

private:
    std::unique_ptr<SettingsView> view_;
};

}  // namespace halvorn
