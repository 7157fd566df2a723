/*
 * Turns the window service's label-based calls and signals into operations on one window, the one
 * named in the spec. Signals for other labels are dropped; matching ones go to the attached
 * controller. Failures of the operations are thrown as exceptions, and attach() must come before
 * create() for the service's own error text to be caught.
 */
#include "app/browser_window_shell.h"

#include <stdexcept>

#include "app/window_service.h"
#include "ui/main_window/main_window_controller.h"

namespace halvorn {
// The connected lambdas hold this object's address, while the connections' context is the
// controller, which may live longer. They must be cut by hand.
WindowServiceBrowserShell::~WindowServiceBrowserShell() {
    QObject::disconnect(created_);
    QObject::disconnect(destroyed_);
    QObject::disconnect(failed_);
}

// Earlier connections are dropped first, so attaching again does not deliver a notification twice.
void WindowServiceBrowserShell::attach(MainWindowController& controller) {
    QObject::disconnect(created_);
    QObject::disconnect(destroyed_);
    QObject::disconnect(failed_);
    // The controller is the context: its connections end with it.
    created_ = QObject::connect(&windows_, &WindowService::windowCreated, &controller,
                                [this, &controller](const QString& label) {
                                    if (label == spec_.label) controller.browserWindowCreated();
                                });
    destroyed_ = QObject::connect(&windows_, &WindowService::windowDestroyed, &controller,
                                  [this, &controller](const QString& label) {
                                      if (label == spec_.label) controller.browserWindowDestroyed();
                                  });
    failed_ = QObject::connect(&windows_, &WindowService::windowFailed, &controller,
                               [this, &controller](const QString& label, const QString& error) {
                                   if (label != spec_.label) return;
                                   // A failure signalled inside createWindow() is kept for
                                   // create() to throw; at any other time it goes straight to the
                                   // controller.
                                   if (creating_) {
                                       creationError_ = error;
                                   } else {
                                       controller.browserWindowFailed(error);
                                   }
                               });
}

bool WindowServiceBrowserShell::exists() const {
    return windows_.findWindow(spec_.label) != nullptr;
}

void WindowServiceBrowserShell::showAndFocus() {
    if (!windows_.showWindow(spec_.label) || !windows_.focusWindow(spec_.label)) {
        throw std::runtime_error("The container browser window is not open.");
    }
}

void WindowServiceBrowserShell::create() {
    creating_ = true;
    // Text left from an earlier failure must not be reported for this attempt.
    creationError_.clear();
    QQuickView* window = windows_.createWindow(spec_);
    creating_ = false;
    if (!window) {
        const QString error = creationError_.isEmpty()
                                  ? QStringLiteral("The container browser window could not be created.")
                                  : creationError_;
        creationError_.clear();
        throw std::runtime_error(error.toStdString());
    }
    // A new window that cannot be shown or focused also makes create() throw.
    showAndFocus();
}

void WindowServiceBrowserShell::close() {
    if (!windows_.closeWindow(spec_.label)) throw std::runtime_error("The container browser window is not open.");
}

}  // namespace halvorn
