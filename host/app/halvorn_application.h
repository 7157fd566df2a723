#pragma once
// The application object: fonts, the shared settings store, the QML engine and
// the window shell, and the main window shown at start.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "host/app/window_service.h"
#include "ui/settings/shared_settings.h"

class QGuiApplication;
class QQmlEngine;

namespace halvorn {

class SettingsChannel;
class StageModel;

// Sets the product name, version and organisation on the running application;
// call before anything reads QSettings or shows a window.
void applyAppIdentity();

// Loads the bundled sans and monospace faces and makes the sans face the default.
// False when a face could not be loaded (the interface still works with the system's).
bool loadBundledFonts(QGuiApplication& app);

class HalvornApplication : public QObject {
    Q_OBJECT

public:
    // `settings` null: the user's settings store of this application.
    explicit HalvornApplication(std::unique_ptr<SettingsBackend> settings = nullptr, QObject* parent = nullptr);
    ~HalvornApplication() override;

    // Builds the engine and shows the main window, focused. On failure returns
    // the reason and leaves nothing shown.
    [[nodiscard]] std::optional<QString> start();

    [[nodiscard]] WindowService& windows() { return *windows_; }
    [[nodiscard]] SharedSettings& settings() { return settings_; }
    [[nodiscard]] StageModel* stage() const { return stage_; }
    // The main window's handle on the settings store.
    [[nodiscard]] SettingsChannel* mainSettings() const { return mainSettings_; }

private:
    void resizeMainWindowToScale();

    SharedSettings settings_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<WindowService> windows_;
    SettingsChannel* mainSettings_ = nullptr;
    StageModel* stage_ = nullptr;
};

}  // namespace halvorn
