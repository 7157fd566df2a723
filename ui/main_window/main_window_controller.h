#pragma once
// The main window's controller: owns every piece of the main window's state,
// computes what is derived from it and runs every action of the front panel.
// Views bind to its properties and call its invokables; nothing else decides.
// Source reads and export actions run on the WorkRunner and report back to
// this object's thread; the source-load generation and the activity token
// decide whether a late answer still applies.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"
#include "core/intake/source_intake.h"
#include "core/package/export_records.h"
#include "core/package/report_records.h"
#include "host/file_services.h"
#include "host/host_dialogs.h"
#include "host/reveal.h"
#include "ui/main_window/activity_tracker.h"
#include "ui/main_window/controller_services.h"
#include "ui/main_window/list_models.h"
#include "ui/main_window/scheduler.h"
#include "ui/settings/remembered_settings.h"
#include "ui/text/text_store.h"
#include "ui/text/text_table.h"

namespace halvorn {

struct PanelProgress {
    std::string phase = "idle";  // idle, scan, backup, file-backup, export, report, complete, failed
    std::int64_t completed = 0;
    std::int64_t total = 0;
    std::string message = "Awaiting source.";

    bool operator==(const PanelProgress&) const = default;
};

inline constexpr int kMockScanSteps = 48;
inline constexpr std::chrono::milliseconds kMockScanInterval{125};
inline constexpr std::chrono::milliseconds kLogCopiedDuration{1200};
// The fixed stamp of the two opening lines of every new log.
inline constexpr std::string_view kOpeningLogStamp = "[00:31:36]";

// Everything the controller reaches outside itself. All must outlive it;
// `browserWindows` may be null (then detaching logs a failure).
struct MainWindowServices {
    Scheduler* scheduler = nullptr;
    const Clock* clock = nullptr;
    TextStore* settings = nullptr;
    host::HostDialogs* dialogs = nullptr;
    host::ProcessLauncher* launcher = nullptr;
    host::EnvironmentLookup environment = host::processEnvironment();
    host::DesktopPlatform platform = host::currentDesktopPlatform();
    WorkRunner* runner = nullptr;
    Clipboard* clipboard = nullptr;
    ReadySound* sound = nullptr;
    BrowserWindowShell* browserWindows = nullptr;
    std::string systemLanguageTag;
};

class MainWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hostMode READ hostMode CONSTANT)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY sourceChanged)
    Q_PROPERTY(QString sourceKind READ sourceKind NOTIFY sourceChanged)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY sourceChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY sourceChanged)
    Q_PROPERTY(bool canUseSource READ canUseSource NOTIFY sourceChanged)
    Q_PROPERTY(bool canExportMidi READ canExportMidi NOTIFY sourceChanged)
    Q_PROPERTY(bool canRunSysexExport READ canRunSysexExport NOTIFY sourceChanged)
    Q_PROPERTY(int voiceBankFiles READ voiceBankFiles NOTIFY sourceChanged)
    Q_PROPERTY(int unsupportedCount READ unsupportedCount NOTIFY sourceChanged)
    Q_PROPERTY(int kxxCount READ kxxCount NOTIFY sourceChanged)
    Q_PROPERTY(int sequenceLikeCount READ sequenceLikeCount NOTIFY sourceChanged)
    Q_PROPERTY(int sourceLoadGeneration READ sourceLoadGeneration NOTIFY sourceChanged)
    Q_PROPERTY(QString page READ page WRITE showPage NOTIFY pageChanged)
    Q_PROPERTY(QString uiScale READ uiScale WRITE setUiScale NOTIFY uiScaleChanged)
    Q_PROPERTY(bool recursiveScan READ recursiveScan WRITE setRecursiveScan NOTIFY recursiveScanChanged)
    Q_PROPERTY(QString backupMode READ backupMode WRITE setBackupMode NOTIFY backupModeChanged)
    Q_PROPERTY(QString rawImageStatus READ rawImageStatus NOTIFY rawImageStatusChanged)
    Q_PROPERTY(QString outputFolderPath READ outputFolderPath NOTIFY outputFolderChanged)
    Q_PROPERTY(QString defaultOutputFolder READ defaultOutputFolder NOTIFY outputFolderChanged)
    Q_PROPERTY(QString outputDisplayValue READ outputDisplayValue NOTIFY outputFolderChanged)
    Q_PROPERTY(bool hasOutputFolder READ hasOutputFolder NOTIFY outputFolderChanged)
    Q_PROPERTY(bool destinationPromptOpen READ destinationPromptOpen NOTIFY destinationPromptOpenChanged)
    Q_PROPERTY(QString currentPackageName READ currentPackageName NOTIFY currentPackageChanged)
    Q_PROPERTY(QString currentPackagePath READ currentPackagePath NOTIFY currentPackageChanged)
    Q_PROPERTY(int sessionIndex READ sessionIndex NOTIFY sessionIndexChanged)
    Q_PROPERTY(QString panelPhase READ panelPhase NOTIFY panelProgressChanged)
    Q_PROPERTY(int panelCompleted READ panelCompleted NOTIFY panelProgressChanged)
    Q_PROPERTY(int panelTotal READ panelTotal NOTIFY panelProgressChanged)
    Q_PROPERTY(QString panelMessage READ panelMessage NOTIFY panelProgressChanged)
    Q_PROPERTY(QString lcdStatus READ lcdStatus NOTIFY lcdStatusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY activityChanged)
    Q_PROPERTY(QString activityOperation READ activityOperation NOTIFY activityChanged)
    Q_PROPERTY(QString activityMessage READ activityMessage NOTIFY activityChanged)
    Q_PROPERTY(QString activityDetail READ activityDetail NOTIFY activityChanged)
    Q_PROPERTY(bool activityActive READ activityActive NOTIFY activityChanged)
    Q_PROPERTY(QString bootPhase READ bootPhase NOTIFY bootChanged)
    Q_PROPERTY(int bootStep READ bootStep NOTIFY bootChanged)
    Q_PROPERTY(QVariantMap bootScreen READ bootScreen NOTIFY bootChanged)
    Q_PROPERTY(QObject* logModel READ logModel CONSTANT)
    Q_PROPERTY(bool logCopied READ logCopied NOTIFY logCopiedChanged)
    Q_PROPERTY(QString browserFilter READ browserFilter WRITE setFilter NOTIFY browserChanged)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeId NOTIFY browserChanged)
    Q_PROPERTY(QStringList expandedNodeIds READ expandedNodeIds NOTIFY browserChanged)
    Q_PROPERTY(bool browserDetached READ browserDetached NOTIFY browserDetachedChanged)
    Q_PROPERTY(QObject* rowsModel READ rowsModel CONSTANT)
    Q_PROPERTY(QObject* countersModel READ countersModel CONSTANT)

public:
    explicit MainWindowController(MainWindowServices services, QObject* parent = nullptr);
    ~MainWindowController() override;

    // The start-up effects, in order: the first browser snapshot, the default
    // output folder from the host, the boot timers.
    Q_INVOKABLE void start();

    // --- state -------------------------------------------------------------
    [[nodiscard]] static bool hostMode() { return true; }
    [[nodiscard]] QString language() const { return QString::fromStdString(language_); }
    [[nodiscard]] const std::string& languageText() const { return language_; }
    [[nodiscard]] bool hasSource() const { return source_.has_value(); }
    [[nodiscard]] QString sourceKind() const;
    [[nodiscard]] QString sourceLabel() const;
    [[nodiscard]] const std::optional<SourceDescriptor>& source() const { return source_; }
    [[nodiscard]] const std::vector<ScannedFile>& files() const { return files_; }
    [[nodiscard]] const std::vector<SourceEntry>& entries() const { return entries_; }
    [[nodiscard]] int fileCount() const { return static_cast<int>(files_.size()); }
    [[nodiscard]] bool canUseSource() const { return source_ && !files_.empty(); }
    [[nodiscard]] bool canExportMidi() const { return fileSummary_.canExportMidi; }
    [[nodiscard]] bool canRunSysexExport() const;
    [[nodiscard]] int voiceBankFiles() const { return voiceBankFiles_; }
    [[nodiscard]] int unsupportedCount() const;
    [[nodiscard]] int kxxCount() const;
    [[nodiscard]] int sequenceLikeCount() const;
    [[nodiscard]] const FileSummary& fileSummary() const { return fileSummary_; }
    [[nodiscard]] const SysexExportSummary& sysexSummary() const { return sysexSummary_; }
    [[nodiscard]] int sourceLoadGeneration() const { return generation_; }
    [[nodiscard]] QString page() const { return QString::fromStdString(page_); }
    [[nodiscard]] QString uiScale() const { return QString::fromStdString(uiScale_); }
    [[nodiscard]] bool recursiveScan() const { return recursiveScan_; }
    [[nodiscard]] QString backupMode() const { return QString::fromStdString(backupMode_); }
    [[nodiscard]] QString rawImageStatus() const { return QString::fromStdString(rawImageStatus_); }
    [[nodiscard]] QString outputFolderPath() const { return QString::fromStdString(outputFolderPath_.value_or("")); }
    [[nodiscard]] QString defaultOutputFolder() const { return QString::fromStdString(defaultOutputFolder_); }
    [[nodiscard]] QString outputDisplayValue() const;
    [[nodiscard]] bool hasOutputFolder() const;
    [[nodiscard]] const std::optional<RememberedOutputFolder>& rememberedOutputFolder() const { return remembered_; }
    [[nodiscard]] bool destinationPromptOpen() const { return promptOpen_; }
    [[nodiscard]] QString currentPackageName() const { return QString::fromStdString(packageName_.value_or("")); }
    [[nodiscard]] QString currentPackagePath() const { return QString::fromStdString(packagePath_.value_or("")); }
    [[nodiscard]] int sessionIndex() const { return sessionIndex_; }
    [[nodiscard]] const PanelProgress& panelProgress() const { return panel_; }
    [[nodiscard]] QString panelPhase() const { return QString::fromStdString(panel_.phase); }
    [[nodiscard]] int panelCompleted() const { return static_cast<int>(panel_.completed); }
    [[nodiscard]] int panelTotal() const { return static_cast<int>(panel_.total); }
    [[nodiscard]] QString panelMessage() const { return QString::fromStdString(panel_.message); }
    [[nodiscard]] QString lcdStatus() const { return QString::fromStdString(lcdStatus_); }
    [[nodiscard]] const ProgressState& activity() const { return activity_.activity(); }
    [[nodiscard]] bool busy() const { return activity_.activity().busy; }
    [[nodiscard]] QString activityOperation() const { return QString::fromStdString(activity().operation); }
    [[nodiscard]] QString activityMessage() const;
    [[nodiscard]] QString activityDetail() const;
    [[nodiscard]] bool activityActive() const;
    [[nodiscard]] QString bootPhase() const { return QString::fromStdString(bootPhase_); }
    [[nodiscard]] int bootStep() const { return bootStep_; }
    [[nodiscard]] QVariantMap bootScreen() const;
    [[nodiscard]] SessionLogModel* logModel() { return &log_; }
    [[nodiscard]] const std::vector<std::string>& logLines() const { return log_.lines(); }
    [[nodiscard]] bool logCopied() const { return logCopied_; }
    [[nodiscard]] QString browserFilter() const { return QString::fromStdString(filter_); }
    [[nodiscard]] QString selectedNodeId() const { return QString::fromStdString(selectedId_.value_or("")); }
    [[nodiscard]] QStringList expandedNodeIds() const;
    [[nodiscard]] bool browserDetached() const { return detached_; }
    [[nodiscard]] RecordListModel* rowsModel() { return &rows_; }
    [[nodiscard]] RecordListModel* countersModel() { return &counters_; }
    [[nodiscard]] const std::optional<BackupSection>& lastBackupSection() const { return lastBackup_; }
    [[nodiscard]] const std::vector<BrowserNode>& itemTree() const { return tree_; }

    // --- actions -----------------------------------------------------------
    Q_INVOKABLE void runAction(const QString& key);
    // The folder and image pickers hand over a path; a folder is listed here
    // (names and sizes only) and read on the worker.
    Q_INVOKABLE void loadFolder(const QString& folderPath);
    Q_INVOKABLE void loadImage(const QString& imagePath);
    Q_INVOKABLE void loadMockDisk() { loadMockSource(false); }
    // `listingProblems`: files the folder walk could not list, logged with the load.
    void loadFolderSource(const std::vector<HandedOverFile>& files, bool isRefresh,
                          std::vector<UnreadableFile> listingProblems = {});
    void loadImageSource(std::optional<HandedOverFile> image, bool isRefresh);
    void loadMockSource(bool isRefresh);
    Q_INVOKABLE void refreshSource();
    Q_INVOKABLE void scanSource();
    Q_INVOKABLE void runMockScan();
    // The chosen or resolved folder, or an empty text for none.
    Q_INVOKABLE QString chooseOutputFolder();
    Q_INVOKABLE QString resolveOutputFolder();
    Q_INVOKABLE void closeDestinationPrompt();
    Q_INVOKABLE void appendLog(const QString& message) { appendLogLine(message.toStdString()); }
    Q_INVOKABLE void appendLogText(const QString& key, const QVariantMap& values = {});
    void appendLogLine(std::string_view message);
    void appendLogKey(std::string_view key, const TextValues& values = {});
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void saveLog();
    Q_INVOKABLE void copyLog();
    Q_INVOKABLE void backUpSource();
    Q_INVOKABLE void exportMidiAction();
    Q_INVOKABLE void exportSysexAction();
    Q_INVOKABLE void saveReport();
    void runExport(const std::string& folder, const std::string& kind);
    void finishExport(const ExportResult& result, const std::string& kind, const std::string& location,
                      ActivityToken token);
    void applyPackageResult(const ExportResult& result, const std::string& location);
    Q_INVOKABLE void revealFolder(const QString& path, const QString& name, bool onLcd = true);
    Q_INVOKABLE void openPackageFolder();
    Q_INVOKABLE void openPackageSubfolder(const QString& subfolder, const QString& name);
    Q_INVOKABLE void setLanguage(const QString& language);
    Q_INVOKABLE void setUiScale(const QString& scale);
    Q_INVOKABLE void setRecursiveScan(bool on);
    Q_INVOKABLE void setBackupMode(const QString& mode);
    Q_INVOKABLE void showPage(const QString& page);
    Q_INVOKABLE void setFilter(const QString& key);
    Q_INVOKABLE void selectNode(const QString& id);
    Q_INVOKABLE void toggleNode(const QString& id);
    Q_INVOKABLE void detachBrowser();
    Q_INVOKABLE void focusBrowser() { detachBrowser(); }
    Q_INVOKABLE void dockBrowser();
    // From the window shell.
    void browserWindowCreated();
    void browserWindowDestroyed();
    void browserWindowFailed(const QString& payload);
    // From the shared settings store: `key` was changed by another window.
    void sharedSettingChanged(const std::string& key);

signals:
    void languageChanged();
    void sourceChanged();
    void pageChanged();
    void uiScaleChanged();
    void recursiveScanChanged();
    void backupModeChanged();
    void rawImageStatusChanged();
    void outputFolderChanged();
    void destinationPromptOpenChanged();
    void currentPackageChanged();
    void sessionIndexChanged();
    void panelProgressChanged();
    void lcdStatusChanged();
    void activityChanged();
    void bootChanged();
    void logCopiedChanged();
    void browserChanged();
    void browserDetachedChanged();

private:
    struct LoadTicket {
        int generation = 0;
        ActivityToken token = 0;
    };
    LoadTicket beginSourceLoad(SourceDescriptor descriptor, const std::string& panelMessage, bool isRefresh);
    [[nodiscard]] bool isCurrentSourceLoad(int generation) const { return generation == generation_; }
    void applyLoadedList(ReadSourceResult result);
    void finishFolderLoad(LoadTicket ticket, std::shared_ptr<ReadSourceResult> result, const std::string& error);
    void finishImageLoad(LoadTicket ticket, std::shared_ptr<ReadSourceResult> result, const std::string& error);
    using LoadFinisher = void (MainWindowController::*)(LoadTicket, std::shared_ptr<ReadSourceResult>,
                                                        const std::string&);
    // Runs read on the worker and hands its result, or its failure text, to
    // finish on the controller's thread.
    void readInBackground(LoadTicket ticket, std::function<ReadSourceResult()> read, LoadFinisher finish);
    void logUnreadable(const std::vector<UnreadableFile>& unreadable);
    void failLoad(LoadTicket ticket, const std::string& error);
    void logLines(const std::vector<std::string>& messages);
    void stopMockScan();
    void mockScanTick();
    std::optional<std::string> outputFolderForAction();
    void startPackageAction(const std::string& action, const std::string& folder, DiskReport report,
                            std::function<void(const ProgressEvent&)> onProgressMain,
                            std::function<void(std::shared_ptr<ExportResult>, const std::string&)> onDone);
    void setSource(std::optional<SourceDescriptor> source, std::vector<ScannedFile> files,
                   std::vector<SourceEntry> entries);
    void setPanelProgress(PanelProgress progress);
    void setLcdStatus(const std::string& status);
    void setPromptOpen(bool open);
    void setOutputFolderPath(std::optional<std::string> path);
    void setDefaultOutputFolder(std::string path);
    void setCurrentPackage(std::optional<std::string> name, std::optional<std::string> path);
    void setRawImageStatus(std::string status);
    void setSelection(std::optional<std::string> id, std::vector<std::string> expanded);
    void setBrowserDetached(bool detached);
    void askDefaultOutputFolderAtStart();
    void startBootTimers();
    void setBoot(std::string phase, int step);
    void playReadySound();
    void updateRows();
    void writeSnapshotIfChanged();
    [[nodiscard]] std::string stamp() const;
    [[nodiscard]] std::string joinedLog() const;
    [[nodiscard]] std::string text(std::string_view key, const TextValues& values = {}) const {
        return lookupText(language_, key, values);
    }
    // Calls `f` later on this object's thread; safe from any thread.
    void post(std::function<void()> f);

    MainWindowServices services_;
    ActivityTracker activity_;
    SessionLogModel log_;
    RecordListModel rows_;
    RecordListModel counters_;

    std::string language_;
    std::optional<SourceDescriptor> source_;
    std::vector<ScannedFile> files_;
    std::vector<SourceEntry> entries_;
    std::optional<HandedOverFile> image_;
    int generation_ = 0;
    std::optional<std::string> selectedId_;
    std::vector<std::string> expanded_;  // in the order the ids were expanded
    std::string filter_ = "all";
    bool detached_ = false;
    std::string page_ = "rescue";
    std::string uiScale_;
    bool recursiveScan_ = true;
    std::string backupMode_ = "file";
    std::optional<RememberedOutputFolder> remembered_;
    std::optional<std::string> outputFolderPath_;
    std::string defaultOutputFolder_;
    bool promptOpen_ = false;
    std::optional<std::string> packageName_;
    std::optional<std::string> packagePath_;
    int sessionIndex_ = 1;
    PanelProgress panel_;
    std::string lcdStatus_ = "insertDisk";
    std::string bootPhase_ = "booting";
    int bootStep_ = 0;
    std::optional<BackupSection> lastBackup_;
    std::string rawImageStatus_ = "not-available";
    bool logCopied_ = false;
    TimerId mockTimer_ = 0;
    int mockStep_ = 0;
    ActivityToken mockToken_ = 0;
    std::vector<TimerId> bootTimers_;
    std::vector<TimerId> logCopiedTimers_;
    bool readySoundPlayed_ = false;
    bool browserCreationPending_ = false;

    // Derived from files_, recomputed when they change.
    FileSummary fileSummary_;
    SysexExportSummary sysexSummary_;
    int voiceBankFiles_ = 0;
    std::vector<BrowserNode> tree_;
    std::string lastSnapshot_;
};

namespace detail {
// The process-wide "ready sound played" flag, for tests that start several windows.
void clearReadySoundPlayedInProcess();
}  // namespace detail

}  // namespace halvorn
