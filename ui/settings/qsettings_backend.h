#pragma once
// The settings store on disk: QSettings in the platform's per-user place for
// this application, holding texts only. The container browser snapshot lives
// in a file of its own beside the settings file: QSettings rewrites its whole
// file on every sync, so a large source's snapshot (tens of megabytes) there
// would make every small setting cost seconds. That file is replaced whole, so
// a reader never sees half a snapshot (it is not synced to the disk), and it
// may be read and written from a worker thread; every other key belongs to the
// thread that made the backend.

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

    // Where the snapshot is kept.
    [[nodiscard]] const QString& snapshotPath() const { return snapshotPath_; }

private:
    void placeSnapshotBesideTheSettings();

    std::unique_ptr<QSettings> settings_;
    QString snapshotPath_;
};

}  // namespace halvorn
