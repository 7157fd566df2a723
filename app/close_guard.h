#pragma once
// Closing the main window while work runs: the user is asked whether to stop
// it; stopping waits for the controller to end the work and log its result,
// then the window closes for real. Keeping on leaves everything as it was.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWindow;

namespace halvorn {

class MainWindowController;

// Asks; true: stop the work and quit.
using StopQuestion =
    std::function<bool(const QString& title, const QString& question, const QString& stop, const QString& keep)>;

// The native question box.
[[nodiscard]] StopQuestion messageBoxQuestion();

class MainWindowCloseGuard : public QObject {
    Q_OBJECT

public:
    MainWindowCloseGuard(QWindow& window, MainWindowController& controller, StopQuestion ask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
    QPointer<MainWindowController> controller_;
    StopQuestion ask_;
    bool asking_ = false;
    bool closing_ = false;  // the work has ended: the next close goes through
};

}  // namespace halvorn
