#include "ui/main_window/qt_controller_services.h"

#include <QAudioDevice>
#include <QClipboard>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QSoundEffect>

namespace halvorn {

void QtClipboard::setText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

QtReadySound::QtReadySound(QUrl source) : source_(std::move(source)) {}

QtReadySound::~QtReadySound() = default;

void QtReadySound::play() {
    try {
        // Without an output QSoundEffect reports "playing" forever; never start it then.
        if (QMediaDevices::audioOutputs().isEmpty()) return;
        if (!effect_) {
            effect_ = std::make_unique<QSoundEffect>();
            effect_->setSource(source_);
            effect_->setVolume(0.45f);
        }
        effect_->play();
    } catch (...) {
        // A sound that cannot be set up stays silent; start-up goes on.
    }
}

ThreadPoolRunner::ThreadPoolRunner() {
    pool_.setMaxThreadCount(2);
}

ThreadPoolRunner::~ThreadPoolRunner() {
    pool_.waitForDone();
}

void ThreadPoolRunner::run(std::function<void()> work) {
    pool_.start(std::move(work));
}

void ThreadPoolRunner::waitForDone() {
    pool_.waitForDone();
}

}  // namespace halvorn
