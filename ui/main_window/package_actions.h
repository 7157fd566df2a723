#pragma once
// The rescue packages of the loaded source: the back-up, the MIDI and the
// voice SysEx exports (run on the worker, reported back on this object's
// thread), the saved report, the package just written, and revealing its
// folders. The activity token decides whether a late progress report still shows.

#include <QObject>
#include <functional>
#include <memory>
#include <atomic>
#include <optional>
#include <string>

#include "core/package/export_records.h"
#include "core/package/report_records.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/main_window/progress_pacer.h"
#include "ui/main_window/progress_state.h"

namespace halvorn {

class PackageActions : public QObject {
    Q_OBJECT

public:
    explicit PackageActions(MainWindowParts& parts);
    ~PackageActions() override;

    [[nodiscard]] const std::optional<std::string>& packageName() const { return packageName_; }
    [[nodiscard]] const std::optional<std::string>& packagePath() const { return packagePath_; }
    // Counts up with every package written in this window.
    [[nodiscard]] int sessionIndex() const { return sessionIndex_; }
    [[nodiscard]] const std::string& rawImageStatus() const { return rawImageStatus_; }
    [[nodiscard]] const std::optional<BackupSection>& lastBackupSection() const { return lastBackup_; }

    void setRawImageStatus(std::string status);
    // A new load forgets the previous source's package.
    void resetForLoad();

    void backUp();
    void exportMidi();
    void exportSysex();
    // Asks where to save the disk report and writes it as text.
    void saveReport();
    // `onLcd`: the LCD shows the opening as an activity.
    void revealFolder(const std::string& path, const std::string& name, bool onLcd = true);
    void openPackageFolder();
    void openPackageSubfolder(const std::string& subfolder, const std::string& name);
    // Asks the running package action to stop where it is (the window is
    // closing): its package stays marked incomplete and says why; the result
    // still reaches the log.
    void stopRunningAction();

signals:
    void currentPackageChanged();
    void sessionIndexChanged();
    void rawImageStatusChanged();

private:
    void setCurrentPackage(std::optional<std::string> name, std::optional<std::string> path);
    // Runs the host's export action for `action` on the worker, with the disk
    // report of the source as it is now with `section` (made there too: it
    // reads every file): progress reaches onProgress paced to the frame, the result
    // or the failure text reaches onDone, both on this thread.
    void startPackageAction(const std::string& action, const std::string& folder, std::optional<BackupSection> section,
                            std::function<void(const ProgressEvent&)> onProgress,
                            std::function<void(std::shared_ptr<ExportResult>, const std::string&)> onDone);
    void runExport(const std::string& folder, const std::string& kind);
    void applyPackageResult(const ExportResult& result, const std::string& location);
    void finishExport(const ExportResult& result, const std::string& kind, const std::string& location,
                      ActivityToken token);
    // Tells the log, the LCD and the activity that there is no source to use.
    void refuseWithoutSource(std::string_view message);
    void post(std::function<void()> f);

    MainWindowParts& parts_;
    std::optional<std::string> packageName_;
    std::optional<std::string> packagePath_;
    int sessionIndex_ = 1;
    std::string rawImageStatus_ = "not-available";
    std::optional<BackupSection> lastBackup_;
    std::shared_ptr<ProgressPacer> pacer_;  // the running action's
    // The running action's stop: set here, read on the worker.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace halvorn
