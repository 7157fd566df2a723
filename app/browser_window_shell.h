#pragma once
// The container browser window as the main window's controller drives it,
// over the window shell: the shell's created / destroyed / failed
// notifications for that window reach the controller.

#include <QMetaObject>
#include <QString>

#include "app/app_config.h"
#include "ui/main_window/controller_services.h"

namespace halvorn {

class MainWindowController;
class WindowService;

class WindowServiceBrowserShell final : public BrowserWindowShell {
public:
    // `spec`: how the window is made (tests use one that cannot load).
    explicit WindowServiceBrowserShell(WindowService& windows, WindowSpec spec = containerBrowserWindowSpec())
        : windows_(windows), spec_(std::move(spec)) {}
    ~WindowServiceBrowserShell() override;
    WindowServiceBrowserShell(const WindowServiceBrowserShell&) = delete;
    WindowServiceBrowserShell& operator=(const WindowServiceBrowserShell&) = delete;

    // Forwards the shell's notifications about the container browser to
    // `controller` until either side goes away.
    void attach(MainWindowController& controller);

    [[nodiscard]] bool exists() const override;
    void showAndFocus() override;
    void create() override;
    void close() override;

private:
    WindowService& windows_;
    WindowSpec spec_;
    QMetaObject::Connection created_;
    QMetaObject::Connection destroyed_;
    QMetaObject::Connection failed_;
    // While create() runs, a failure is its own (thrown to the controller)
    // rather than a late one, so it is logged once.
    bool creating_ = false;
    QString creationError_;
};

}  // namespace halvorn
