#pragma once
// The application object: fonts, the shared settings store, the QML engine and
// the window shell, the main window shown at start and its controller with the
// real services.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/window_service.h"
#include "host/file_services.h"
#include "host/host_dialogs.h"
#include "host/reveal.h"
#include "ui/main_window/controller_services.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/scheduler.h"
#include "ui/settings/shared_settings.h"

class QGuiApplication;
class QQmlEngine;

namespace halvorn {

class ContainerBrowserController;
class SettingsChannel;
class WindowServiceBrowserShell;

// What the main window's controller reaches outside the program. A null member
// gets the real one (native dialogs, QProcess, the system clipboard, the
// silent ready sound, the process environment); tests hand in fakes so that
// no dialog opens and no program starts. Given objects must outlive the
// application object.
struct AppHostServices {
    host::HostDialogs* dialogs = nullptr;
    host::ProcessLauncher* launcher = nullptr;
    Clipboard* clipboard = nullptr;
    ReadySound* sound = nullptr;
    std::optional<host::EnvironmentLookup> environment;
    // Background work and timers: tests and the screenshot program hold an
    // export running or step the clock by hand.
    WorkRunner* runner = nullptr;
    Scheduler* scheduler = nullptr;
    // Asked when the main window is closed while work runs; unset: a message box.
    std::function<bool(const QString& title, const QString& question, const QString& stop, const QString& keep)>
        askToStop;
};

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

    // Replaces real services by the given ones; takes effect at start().
    void setHostServices(AppHostServices services) { overrides_ = std::move(services); }

    // Holds the decorative animations still (the desktop's or the user's wish).
    // Takes effect at start() and at once on a running application.
    void setReducedMotion(bool reduced);
    // What the style of the running windows says; the requested value before start().
    [[nodiscard]] bool reducedMotion() const;

    // Builds the engine and shows the main window, focused. On failure returns
    // the reason and leaves nothing shown.
    [[nodiscard]] std::optional<QString> start();

    [[nodiscard]] WindowService& windows() { return *windows_; }
    [[nodiscard]] SharedSettings& settings() { return settings_; }
    // The main window's handle on the settings store.
    [[nodiscard]] SettingsChannel* mainSettings() const { return mainSettings_; }
    // The main window's controller; null before start() and after the main window is gone.
    [[nodiscard]] MainWindowController* controller() const { return controller_; }

private:
    void resizeMainWindowToScale();
    void applyReducedMotion();
    void makeServices();
    MainWindowController* makeController(SettingsChannel& settings, const QString& systemLanguage, QObject& window);
    ContainerBrowserController* makeBrowserController(SettingsChannel& settings, const QString& systemLanguage,
                                                      QObject& window);

    SharedSettings settings_;
    AppHostServices overrides_;
    bool reducedMotion_ = false;
    // The controller's services outlive it: it waits for the runner and
    // cancels its timers when it goes with the main window.
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<WorkRunner> runner_;
    // The container browser snapshot is written here, apart from the reads and exports.
    std::unique_ptr<WorkRunner> snapshotRunner_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<ReadySound> sound_;
    std::unique_ptr<host::HostDialogs> dialogs_;
    std::unique_ptr<host::ProcessLauncher> launcher_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<WindowService> windows_;
    SettingsChannel* mainSettings_ = nullptr;
    std::unique_ptr<WindowServiceBrowserShell> browserShell_;
    QPointer<MainWindowController> controller_;
};

}  // namespace halvorn
