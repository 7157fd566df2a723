/*
 * Holds back a close of the main window while its controller is busy. The event filter swallows
 * the close and puts the question; a yes goes to the controller, whose quitReady later starts a
 * second close that the filter lets through.
 */
#include "app/close_guard.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "ui/main_window/main_window_controller.h"

namespace halvorn {

// Only a click on the stop button gives true. Escape or closing the box counts as keeping on, and
// Enter falls on the keep button by default.
StopQuestion messageBoxQuestion() {
    return [](const QString& title, const QString& question, const QString& stop, const QString& keep) {
        QMessageBox box(QMessageBox::Warning, title, question);
        QPushButton* stopButton = box.addButton(stop, QMessageBox::DestructiveRole);
        QPushButton* keepButton = box.addButton(keep, QMessageBox::RejectRole);
        box.setDefaultButton(keepButton);
        box.exec();
        return box.clickedButton() == stopButton;
    };
}

MainWindowCloseGuard::MainWindowCloseGuard(QWindow& window, MainWindowController& controller, StopQuestion ask)
    : QObject(&window), window_(&window), controller_(&controller), ask_(std::move(ask)) {
    window.installEventFilter(this);
    connect(&controller, &MainWindowController::quitReady, this, [this] {
        closing_ = true;
        // After the call that ended the work has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window_) window_->close();
            },
            Qt::QueuedConnection);
    });
}

bool MainWindowCloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close || closing_ || !controller_) return false;
    if (!controller_->busy() && !controller_->stoppingToQuit()) return false;
    event->ignore();
    // The message box runs its own event loop, so another close can arrive while it is open. That
    // one is swallowed without a second question, as is a close made while the work is being
    // stopped.
    if (asking_ || controller_->stoppingToQuit()) return true;
    asking_ = true;
    const bool stop = ask_(controller_->text(QStringLiteral("prompt.quitTitle")),
                           controller_->textAboutRunningWork(QStringLiteral("prompt.quitQuestion")),
                           controller_->text(QStringLiteral("prompt.quitStop")),
                           controller_->text(QStringLiteral("prompt.quitKeep")));
    asking_ = false;
    // The work may have ended while the question was open.
    if (stop && controller_) controller_->stopWorkToQuit();
    return true;
}

}  // namespace halvorn
