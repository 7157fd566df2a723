#include "ui/main_window/qt_controller_services.h"

#include <QAudioDevice>
#include <QClipboard>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <cerrno>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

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
    // Threads stay once started: starting one maps its stack, which waits on
    // whatever a worker is doing to the address space (a large free, say) and
    // would hold the interface thread that asked for it.
    pool_.setExpiryTimeout(-1);
}

ThreadPoolRunner::~ThreadPoolRunner() {
    pool_.waitForDone();
}

namespace {

// Once per pool thread. Linux ignores thread priorities under its default
// policy, so there the thread's own nice value is raised instead; a refusal
// leaves the thread as it was.
void lowerThisThreadsPriority() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
#if defined(__linux__)
    constexpr int kWorkerNice = 5;
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && current < kWorkerNice) (void)setpriority(PRIO_PROCESS, self, kWorkerNice);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

}  // namespace

void ThreadPoolRunner::run(std::function<void()> work) {
    pool_.start([work = std::move(work)] {
        lowerThisThreadsPriority();
        work();
    });
}

void ThreadPoolRunner::waitForDone() {
    pool_.waitForDone();
}

}  // namespace halvorn
