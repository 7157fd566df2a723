#pragma once
// What the front panel shows beside the activity: the progress panel, the LCD
// status, and the power-up sequence with its timers and the ready sound.

#include <QObject>
#include <QVariantMap>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/main_window/main_window_parts.h"

namespace halvorn {

struct PanelProgress {
    std::string phase = "idle";  // idle, scan, backup, file-backup, export, report, complete, failed
    std::int64_t completed = 0;
    std::int64_t total = 0;
    std::string message = "Awaiting source.";

    bool operator==(const PanelProgress&) const = default;
};

class PanelDisplay : public QObject {
    Q_OBJECT

public:
    explicit PanelDisplay(MainWindowParts& parts);
    ~PanelDisplay() override;

    [[nodiscard]] const PanelProgress& panelProgress() const { return panel_; }
    [[nodiscard]] const std::string& lcdStatus() const { return lcdStatus_; }
    [[nodiscard]] const std::string& bootPhase() const { return bootPhase_; }
    [[nodiscard]] int bootStep() const { return bootStep_; }
    // The current boot screen's texts in the window's language.
    [[nodiscard]] QVariantMap bootScreen() const;

    // Each announces only a real change.
    void setPanelProgress(PanelProgress progress);
    void setLcdStatus(const std::string& status);

    // Starts the power-up sequence over from its first screen; the ready sound
    // plays once per process.
    void startBootTimers();

signals:
    void panelProgressChanged();
    void lcdStatusChanged();
    void bootChanged();

private:
    void setBoot(std::string phase, int step);
    void playReadySound();

    MainWindowParts& parts_;
    PanelProgress panel_;
    std::string lcdStatus_ = "insertDisk";
    std::string bootPhase_ = "booting";
    int bootStep_ = 0;
    std::vector<TimerId> bootTimers_;
    bool readySoundPlayed_ = false;
};

namespace detail {
// The process-wide "ready sound played" flag, for tests that start several windows.
void clearReadySoundPlayedInProcess();
}  // namespace detail

}  // namespace halvorn
