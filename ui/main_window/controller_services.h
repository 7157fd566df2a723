#pragma once
// What the main window controller reaches outside itself, each behind a small
// interface: the clipboard, the ready sound and the worker that reads sources
// and runs export actions. The application uses the Qt implementations
// (qt_controller_services.h); tests use fakes.

#include <functional>
#include <string>

namespace halvorn {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts plain text on the system clipboard; failures are not reported.
    virtual void setText(const std::string& text) = 0;
};

class ReadySound {
public:
    virtual ~ReadySound() = default;
    // Starts the start-up sound and returns at once. Must never throw and never
    // wait: no audio device or a refused playback is silently ignored.
    virtual void play() = 0;
};

class WorkRunner {
public:
    virtual ~WorkRunner() = default;
    // Runs `work` away from the interface thread. The work reports back itself
    // (by queued call), so the runner only has to run it, once.
    virtual void run(std::function<void()> work) = 0;
    // Returns when every work handed over so far has finished.
    virtual void waitForDone() = 0;
};

}  // namespace halvorn

namespace halvorn {

// The second window as the main window's controller drives it. The shell tells
// the controller about creation, destruction and failure through the
// controller's browserWindowCreated / Destroyed / Failed calls.
class BrowserWindowShell {
public:
    virtual ~BrowserWindowShell() = default;
    [[nodiscard]] virtual bool exists() const = 0;
    // Each throws std::exception with the shell's message when it fails.
    virtual void showAndFocus() = 0;
    virtual void create() = 0;
    virtual void close() = 0;
};

}  // namespace halvorn
