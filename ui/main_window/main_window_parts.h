#pragma once
// What the main window controller's parts share: the services from outside the
// program, and each other. Each part owns one concern of the main window; a
// part that needs another's state or action asks it through MainWindowParts,
// which the controller fills before any part is built.

#include <string>

#include "host/file_services.h"
#include "host/host_dialogs.h"
#include "host/reveal.h"
#include "ui/main_window/controller_services.h"
#include "ui/main_window/scheduler.h"
#include "ui/text/text_store.h"

namespace halvorn {

class ActivityTracker;
class BrowserState;
class OutputFolder;
class PackageActions;
class PanelDisplay;
class SessionLog;
class SourceSession;
class WindowPreferences;

// Everything the controller reaches outside itself. All must outlive it;
// `browserWindows` may be null (then detaching logs a failure).
struct MainWindowServices {
    Scheduler* scheduler = nullptr;
    const Clock* clock = nullptr;
    TextStore* settings = nullptr;
    host::HostDialogs* dialogs = nullptr;
    host::ProcessLauncher* launcher = nullptr;
    host::EnvironmentLookup environment = host::processEnvironment();
    host::DesktopPlatform platform = host::currentDesktopPlatform();
    WorkRunner* runner = nullptr;
    // Where the container browser snapshot is written; null: on the calling thread.
    WorkRunner* snapshotRunner = nullptr;
    Clipboard* clipboard = nullptr;
    ReadySound* sound = nullptr;
    BrowserWindowShell* browserWindows = nullptr;
    std::string systemLanguageTag;
};

struct MainWindowParts {
    MainWindowServices* services = nullptr;
    ActivityTracker* activity = nullptr;
    WindowPreferences* preferences = nullptr;
    PanelDisplay* display = nullptr;
    SessionLog* log = nullptr;
    OutputFolder* output = nullptr;
    BrowserState* browser = nullptr;
    SourceSession* source = nullptr;
    PackageActions* package = nullptr;
};

}  // namespace halvorn
