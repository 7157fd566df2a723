#pragma once
// The settings store on disk: QSettings in the platform's per-user place for
// this application, holding texts only.

#include <QSettings>
#include <QString>
#include <memory>

#include "ui/settings/shared_settings.h"

namespace halvorn {

class QSettingsBackend final : public SettingsBackend {
public:
    // The user's settings of this organisation and application.
    QSettingsBackend(const QString& organization, const QString& application);
    // An INI file at `path` (tests, portable set-ups).
    explicit QSettingsBackend(const QString& iniPath);
    ~QSettingsBackend() override;

    [[nodiscard]] std::optional<std::string> read(std::string_view key) const override;
    bool write(std::string_view key, std::string_view value) override;

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace halvorn
