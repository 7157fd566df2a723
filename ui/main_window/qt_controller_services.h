#pragma once
// Qt implementations of the controller's clipboard, ready sound and worker.

#include <QThreadPool>
#include <QUrl>
#include <memory>

#include "ui/main_window/controller_services.h"

class QSoundEffect;

namespace halvorn {

class QtClipboard final : public Clipboard {
public:
    void setText(const std::string& text) override;
};

// Plays a WAV resource at volume 0.45 when the system has an audio output.
class QtReadySound final : public ReadySound {
public:
    explicit QtReadySound(QUrl source);
    ~QtReadySound() override;
    QtReadySound(const QtReadySound&) = delete;
    QtReadySound& operator=(const QtReadySound&) = delete;
    void play() override;

private:
    QUrl source_;
    std::unique_ptr<QSoundEffect> effect_;
};

// A small pool of its own (two threads: the machine has two cores), so source
// reads and exports never queue behind other users of the global pool. Its
// threads run at a lower scheduling priority than the interface thread: with
// both cores reading and copying, the windows still get the processor the
// moment they have something to draw.
class ThreadPoolRunner final : public WorkRunner {
public:
    ThreadPoolRunner();
    ~ThreadPoolRunner() override;
    ThreadPoolRunner(const ThreadPoolRunner&) = delete;
    ThreadPoolRunner& operator=(const ThreadPoolRunner&) = delete;
    void run(std::function<void()> work) override;
    void waitForDone() override;

private:
    QThreadPool pool_;
};

}  // namespace halvorn
