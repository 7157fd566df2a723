/*
 * Holds the progress panel, the LCD status and the boot phase, and emits a signal when one of them
 * changes. startBootTimers schedules the steps, the welcome and the ready phase, each of which
 * ends in setBoot.
 */
#include "ui/main_window/panel_display.h"

#include <atomic>

#include "ui/main_window/boot_sequence.h"
#include "ui/main_window/window_preferences.h"

namespace halvorn {

namespace {
// Shared by all windows of the process; atomic, so exchange lets just one caller see false.
std::atomic<bool> gReadySoundPlayed{false};
}  // namespace

namespace detail {
void clearReadySoundPlayedInProcess() {
    gReadySoundPlayed = false;
}
}  // namespace detail

PanelDisplay::PanelDisplay(MainWindowParts& parts) : parts_(parts) {}

PanelDisplay::~PanelDisplay() {
    // The callbacks capture `this`, so none may fire after destruction.
    for (TimerId id : bootTimers_) parts_.services->scheduler->cancel(id);
}

QVariantMap PanelDisplay::bootScreen() const {
    const BootScreen screen = bootScreenFor(bootStep_, parts_.preferences->language());
    return {{"title", QString::fromStdString(screen.title)},
            {"message", QString::fromStdString(screen.message)},
            {"left", QString::fromStdString(screen.left)},
            {"right", QString::fromStdString(screen.right)}};
}

void PanelDisplay::setPanelProgress(PanelProgress progress) {
    if (progress == panel_) return;
    panel_ = std::move(progress);
    emit panelProgressChanged();
}

void PanelDisplay::setLcdStatus(const std::string& status) {
    if (status == lcdStatus_) return;
    lcdStatus_ = status;
    emit lcdStatusChanged();
}

void PanelDisplay::setBoot(std::string phase, int step) {
    if (phase == bootPhase_ && step == bootStep_) return;
    bootPhase_ = std::move(phase);
    bootStep_ = step;
    emit bootChanged();
}

void PanelDisplay::startBootTimers() {
    Scheduler& scheduler = *parts_.services->scheduler;
    // Without this, steps left from an earlier start would mix with the new sequence.
    for (TimerId id : bootTimers_) scheduler.cancel(id);
    bootTimers_.clear();
    setBoot("booting", 0);
    for (std::size_t i = 0; i < kBootStepTimes.size(); ++i) {
        // Step 0 is shown at once, so the first timer brings step 1.
        const int step = static_cast<int>(i) + 1;
        bootTimers_.push_back(scheduler.once(kBootStepTimes[i], [this, step] { setBoot("booting", step); }));
    }
    // bootStep_ is read when the timer fires, so the last step reached is kept.
    bootTimers_.push_back(scheduler.once(kBootWelcomeTime, [this] { setBoot("welcome", bootStep_); }));
    bootTimers_.push_back(scheduler.once(kBootReadyTime, [this] {
        playReadySound();
        setBoot("ready", bootStep_);
    }));
}

void PanelDisplay::playReadySound() {
    if (readySoundPlayed_) return;
    if (gReadySoundPlayed.exchange(true)) return;
    // Both flags are set before playing, so a failed attempt is never repeated.
    readySoundPlayed_ = true;
    try {
        if (parts_.services->sound) parts_.services->sound->play();
    } catch (...) {
        // The sound is a courtesy; its failure changes nothing.
    }
}

}  // namespace halvorn
