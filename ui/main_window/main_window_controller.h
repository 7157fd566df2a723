#pragma once
// The main window's controller: the one object the main window's views talk
// to. It owns the window's parts (preferences, panel display, session log,
// output folder, browser state, source session, package actions), exposes
// their state as properties with change signals, and forwards every action to
// the part that owns it. Source reads and export actions run on the
// WorkRunner and report back to this object's thread; the source-load
// generation and the activity token decide whether a late answer still applies.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"
#include "core/intake/source_intake.h"
#include "core/package/report_records.h"
#include "ui/main_window/activity_tracker.h"
#include "ui/main_window/browser_state.h"
#include "ui/main_window/front_panel.h"
#include "ui/main_window/list_models.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/main_window/output_folder.h"
#include "ui/main_window/package_actions.h"
#include "ui/main_window/panel_display.h"
#include "ui/main_window/session_log.h"
#include "ui/main_window/source_session.h"
#include "ui/main_window/stage_viewport.h"
#include "ui/main_window/window_preferences.h"
#include "ui/settings/remembered_settings.h"
#include "ui/text/text_table.h"

namespace halvorn {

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
    Q_PROPERTY(bool canOpenImageContents READ canOpenImageContents NOTIFY sourceChanged)
    Q_PROPERTY(QString diskMapUrl READ diskMapUrl NOTIFY sourceChanged)
    Q_PROPERTY(QString diskMapSummary READ diskMapSummary NOTIFY sourceChanged)
    Q_PROPERTY(QString diskMapCounts READ diskMapCounts NOTIFY sourceChanged)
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
    Q_PROPERTY(QString logText READ logText NOTIFY logChanged)
    Q_PROPERTY(QString browserFilter READ browserFilter WRITE setFilter NOTIFY browserChanged)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeId NOTIFY browserChanged)
    Q_PROPERTY(QStringList expandedNodeIds READ expandedNodeIds NOTIFY browserChanged)
    Q_PROPERTY(bool browserDetached READ browserDetached NOTIFY browserDetachedChanged)
    Q_PROPERTY(QObject* rowsModel READ rowsModel CONSTANT)
    Q_PROPERTY(QObject* countersModel READ countersModel CONSTANT)
    Q_PROPERTY(QObject* chipsModel READ chipsModel CONSTANT)
    Q_PROPERTY(QVariantMap browserSelection READ browserSelection NOTIFY browserSelectionChanged)
    Q_PROPERTY(QVariantMap browserSong READ browserSong NOTIFY browserSelectionChanged)
    Q_PROPERTY(bool sysexKeyEnabled READ sysexKeyEnabled NOTIFY testPageChanged)
    Q_PROPERTY(QString sysexTooltip READ sysexTooltip NOTIFY testPageChanged)
    Q_PROPERTY(bool packageFoldersShown READ packageFoldersShown NOTIFY testPageChanged)
    Q_PROPERTY(QVariantList diagnostics READ diagnostics NOTIFY testPageChanged)
    Q_PROPERTY(QVariantMap pageKeys READ pageKeys NOTIFY pageKeysChanged)
    Q_PROPERTY(QVariantList backupModes READ backupModes NOTIFY languageChanged)
    Q_PROPERTY(int backupModeIndex READ backupModeIndex NOTIFY backupModeChanged)
    Q_PROPERTY(QObject* viewport READ viewport CONSTANT)
    Q_PROPERTY(QObject* panel READ panel CONSTANT)

public:
    explicit MainWindowController(MainWindowServices services, QObject* parent = nullptr);
    ~MainWindowController() override;

    // The start-up effects, in order: the first browser snapshot, the default
    // output folder from the host, the boot timers.
    Q_INVOKABLE void start();

    // --- state -------------------------------------------------------------
    [[nodiscard]] static bool hostMode() { return true; }
    [[nodiscard]] QString language() const { return qs(preferences_.language()); }
    [[nodiscard]] const std::string& languageText() const { return preferences_.language(); }
    // The interface text of `key` in the window's language.
    Q_INVOKABLE QString text(const QString& key) const;
    [[nodiscard]] bool hasSource() const { return source_.hasSource(); }
    [[nodiscard]] QString sourceKind() const { return source() ? qs(source()->kind) : QString(); }
    [[nodiscard]] QString sourceLabel() const { return source() ? qs(source()->label) : QString(); }
    [[nodiscard]] const std::optional<SourceDescriptor>& source() const { return source_.descriptor(); }
    [[nodiscard]] const std::vector<ScannedFile>& files() const { return source_.files(); }
    [[nodiscard]] const std::vector<SourceEntry>& entries() const { return source_.entries(); }
    [[nodiscard]] int fileCount() const { return static_cast<int>(files().size()); }
    [[nodiscard]] bool canUseSource() const { return source_.canUseSource(); }
    [[nodiscard]] bool canExportMidi() const { return source_.fileSummary().canExportMidi; }
    [[nodiscard]] bool canRunSysexExport() const { return source_.canRunSysexExport(); }
    [[nodiscard]] int voiceBankFiles() const { return source_.voiceBankFiles(); }
    [[nodiscard]] int unsupportedCount() const { return source_.unsupportedCount(); }
    [[nodiscard]] int kxxCount() const { return source_.kxxCount(); }
    [[nodiscard]] int sequenceLikeCount() const { return source_.sequenceLikeCount(); }
    [[nodiscard]] bool canOpenImageContents() const { return source_.canOpenImageContents(); }
    // The decoded disk's map picture (a file URL) and its one-line summary; empty without a flux image.
    [[nodiscard]] QString diskMapUrl() const {
        return source_.diskMapFile().empty()
                   ? QString()
                   : QUrl::fromLocalFile(QString::fromStdString(source_.diskMapFile())).toString();
    }
    // "1,414 good, 1 bad CRC, 25 missing, 0 disagreeing" in the window's language.
    [[nodiscard]] QString diskMapCounts() const;
    [[nodiscard]] QString diskMapSummary() const {
        return source_.decodedDisk() ? QString::fromStdString(source_.decodedDisk()->summary) : QString();
    }
    [[nodiscard]] const FileSummary& fileSummary() const { return source_.fileSummary(); }
    [[nodiscard]] const SysexExportSummary& sysexSummary() const { return source_.sysexSummary(); }
    [[nodiscard]] int sourceLoadGeneration() const { return source_.generation(); }
    [[nodiscard]] QString page() const { return qs(preferences_.page()); }
    [[nodiscard]] QString uiScale() const { return qs(preferences_.uiScale()); }
    [[nodiscard]] bool recursiveScan() const { return preferences_.recursiveScan(); }
    [[nodiscard]] QString backupMode() const { return qs(preferences_.backupMode()); }
    [[nodiscard]] QString rawImageStatus() const { return qs(package_.rawImageStatus()); }
    [[nodiscard]] QString outputFolderPath() const { return qs(output_.path().value_or("")); }
    [[nodiscard]] QString defaultOutputFolder() const { return qs(output_.defaultFolder()); }
    [[nodiscard]] QString outputDisplayValue() const { return qs(output_.displayValue()); }
    [[nodiscard]] bool hasOutputFolder() const { return output_.hasFolder(); }
    [[nodiscard]] const std::optional<RememberedOutputFolder>& rememberedOutputFolder() const {
        return output_.remembered();
    }
    [[nodiscard]] bool destinationPromptOpen() const { return output_.promptOpen(); }
    [[nodiscard]] QString currentPackageName() const { return qs(package_.packageName().value_or("")); }
    [[nodiscard]] QString currentPackagePath() const { return qs(package_.packagePath().value_or("")); }
    [[nodiscard]] int sessionIndex() const { return package_.sessionIndex(); }
    [[nodiscard]] const PanelProgress& panelProgress() const { return display_.panelProgress(); }
    [[nodiscard]] QString panelPhase() const { return qs(panelProgress().phase); }
    [[nodiscard]] int panelCompleted() const { return static_cast<int>(panelProgress().completed); }
    [[nodiscard]] int panelTotal() const { return static_cast<int>(panelProgress().total); }
    [[nodiscard]] QString panelMessage() const { return qs(panelProgress().message); }
    [[nodiscard]] QString lcdStatus() const { return qs(display_.lcdStatus()); }
    [[nodiscard]] const ProgressState& activity() const { return activity_.activity(); }
    [[nodiscard]] bool busy() const { return activity().busy; }
    [[nodiscard]] QString activityOperation() const { return qs(activity().operation); }
    [[nodiscard]] QString activityMessage() const;
    [[nodiscard]] QString activityDetail() const;
    [[nodiscard]] bool activityActive() const;
    [[nodiscard]] QString bootPhase() const { return qs(display_.bootPhase()); }
    [[nodiscard]] int bootStep() const { return display_.bootStep(); }
    [[nodiscard]] QVariantMap bootScreen() const { return display_.bootScreen(); }
    [[nodiscard]] SessionLogModel* logModel() { return log_.model(); }
    [[nodiscard]] const std::vector<std::string>& logLines() const { return log_.lines(); }
    // The lines joined by line breaks, or "[log cleared]" for an empty log.
    [[nodiscard]] QString logText() const;
    [[nodiscard]] bool logCopied() const { return log_.copied(); }
    [[nodiscard]] QString browserFilter() const { return qs(browser_.filter()); }
    [[nodiscard]] QString selectedNodeId() const { return qs(browser_.selectedId().value_or("")); }
    [[nodiscard]] QStringList expandedNodeIds() const;
    [[nodiscard]] bool browserDetached() const { return browser_.detached(); }
    // A container browser snapshot is being written (it is written on a worker).
    [[nodiscard]] bool snapshotWriting() const;
    [[nodiscard]] BrowserRowsModel* rowsModel() { return browser_.rows(); }
    [[nodiscard]] RecordListModel* countersModel() { return browser_.counters(); }
    [[nodiscard]] RecordListModel* chipsModel() { return browser_.chips(); }
    [[nodiscard]] QVariantMap browserSelection() const { return browser_.selection(); }
    [[nodiscard]] QVariantMap browserSong() const { return browser_.song(); }
    // The TEST page: its voice SysEx key (enabled rule and tooltip), whether
    // its package folder keys show, and the diagnostics rows {label, value}.
    [[nodiscard]] bool sysexKeyEnabled() const { return !busy() && canUseSource() && canRunSysexExport(); }
    [[nodiscard]] QString sysexTooltip() const;
    [[nodiscard]] bool packageFoldersShown() const { return hostMode() && package_.packagePath().has_value(); }
    [[nodiscard]] QVariantList diagnostics() const;
    // What the TEST, LOG and DATA pages' keys say and whether they react:
    // mock, listing, imageContents, packageFolders, saveLog, saveReport (flags),
    // copyLabel and browserKeyLabel (texts).
    [[nodiscard]] QVariantMap pageKeys() const;
    // The back-up modes {mode, label} in their order, and the current one's index.
    [[nodiscard]] QVariantList backupModes() const;
    [[nodiscard]] int backupModeIndex() const;
    [[nodiscard]] const std::optional<BackupSection>& lastBackupSection() const { return package_.lastBackupSection(); }
    [[nodiscard]] const std::vector<BrowserNode>& itemTree() const { return browser_.itemTree(); }
    // The stage's scale for the window's viewport, and the window size the UI scale asks for.
    [[nodiscard]] StageViewport* viewport() { return &viewport_; }
    // The front panel's derived values (LCD, LEDs, export keys, readouts, meter).
    [[nodiscard]] FrontPanel* panel() { return panel_.get(); }
    [[nodiscard]] std::int64_t spinnerTick() const { return activity_.spinnerTick(); }

    // --- actions -----------------------------------------------------------
    // One front-panel action key; refused with a log line while an activity runs.
    Q_INVOKABLE void runAction(const QString& key);
    // Every action below that starts work is refused while an activity runs
    // (the keys are disabled then too, but a press can land before the view
    // sees it); a load may replace a load still reading, the newest wins.
    Q_INVOKABLE void loadFolder(const QString& folderPath) {
        if (!refusedWhileBusy(Start::Load)) source_.loadFolder(folderPath.toStdString());
    }
    Q_INVOKABLE void loadImage(const QString& imagePath) {
        if (!refusedWhileBusy(Start::Load)) source_.loadImage(imagePath.toStdString());
    }
    Q_INVOKABLE void loadMockDisk() {
        if (!refusedWhileBusy(Start::Load)) source_.loadMockSource(false);
    }
    // The TEST page's Open Image Contents: the files inside the loaded image's
    // MS-DOS file system become the source.
    Q_INVOKABLE void openImageContents() {
        if (!refusedWhileBusy(Start::Load)) source_.openImageContents();
    }
    // The source keys' pickers: every file below a chosen folder, or one disk
    // image; choosing the same one again loads it again.
    Q_INVOKABLE void chooseSourceFolder();
    Q_INVOKABLE void chooseDiskImage();
    // Something dropped on the window: one folder loads as the folder picker
    // would, one file as the image picker would. False (nothing loaded) for
    // anything else, or while busy.
    Q_INVOKABLE bool loadDropped(const QList<QUrl>& urls);
    void loadFolderSource(const std::vector<HandedOverFile>& files, bool isRefresh,
                          std::vector<UnreadableFile> listingProblems = {}) {
        source_.loadFolderSource(files, isRefresh, std::move(listingProblems));
    }
    void loadImageSource(std::optional<HandedOverFile> image, bool isRefresh) {
        source_.loadImageSource(std::move(image), isRefresh);
    }
    void loadMockSource(bool isRefresh) { source_.loadMockSource(isRefresh); }
    Q_INVOKABLE void refreshSource() {
        if (!refusedWhileBusy()) source_.refresh();
    }
    Q_INVOKABLE void scanSource() {
        if (!refusedWhileBusy()) source_.scan();
    }
    // The TEST page's SCAN DISK: one log line about the current listing, nothing else.
    Q_INVOKABLE void logCurrentListing();
    Q_INVOKABLE void runMockScan() {
        if (!refusedWhileBusy()) source_.runMockScan();
    }
    // The chosen or resolved folder, or an empty text for none. Chosen from
    // the destination prompt, the action that opened it then runs.
    Q_INVOKABLE QString chooseOutputFolder();
    Q_INVOKABLE QString resolveOutputFolder();
    // Cancel: the prompt closes and the action that opened it is dropped.
    Q_INVOKABLE void closeDestinationPrompt();
    Q_INVOKABLE void appendLog(const QString& message) { log_.append(message.toStdString()); }
    Q_INVOKABLE void appendLogText(const QString& key, const QVariantMap& values = {});
    void appendLogLine(std::string_view message) { log_.append(message); }
    void appendLogKey(std::string_view key, const TextValues& values = {}) { log_.appendKey(key, values); }
    Q_INVOKABLE void clearLog() { log_.clear(); }
    Q_INVOKABLE void saveLog() {
        if (!refusedWhileBusy()) log_.save();
    }
    Q_INVOKABLE void copyLog() { log_.copy(); }
    Q_INVOKABLE void backUpSource() { runAction(QStringLiteral("backupDisk")); }
    Q_INVOKABLE void exportMidiAction() { runAction(QStringLiteral("exportMidi")); }
    Q_INVOKABLE void exportSysexAction() { runAction(QStringLiteral("exportSysex")); }
    Q_INVOKABLE void saveReport() { runAction(QStringLiteral("generateReport")); }
    Q_INVOKABLE void revealFolder(const QString& path, const QString& name, bool onLcd = true) {
        if (!refusedWhileBusy()) package_.revealFolder(path.toStdString(), name.toStdString(), onLcd);
    }
    Q_INVOKABLE void openPackageFolder() {
        if (!refusedWhileBusy()) package_.openPackageFolder();
    }
    Q_INVOKABLE void openPackageSubfolder(const QString& subfolder, const QString& name) {
        if (!refusedWhileBusy()) package_.openPackageSubfolder(subfolder.toStdString(), name.toStdString());
    }
    Q_INVOKABLE void setLanguage(const QString& language) { preferences_.setLanguage(language.toStdString()); }
    Q_INVOKABLE void setUiScale(const QString& scale) { preferences_.setUiScale(scale.toStdString()); }
    Q_INVOKABLE void setRecursiveScan(bool on) { preferences_.setRecursiveScan(on); }
    Q_INVOKABLE void setBackupMode(const QString& mode) { preferences_.setBackupMode(mode.toStdString()); }
    Q_INVOKABLE void showPage(const QString& page) { preferences_.showPage(page.toStdString()); }
    Q_INVOKABLE void setFilter(const QString& key) { browser_.setFilter(key.toStdString()); }
    Q_INVOKABLE void selectNode(const QString& id) { browser_.select(id.toStdString()); }
    Q_INVOKABLE void toggleNode(const QString& id) { browser_.toggle(id.toStdString()); }
    // A row activated in the browser: a node with children opens or closes, then it is selected.
    Q_INVOKABLE void activateNode(const QString& id);
    Q_INVOKABLE void detachBrowser() { browser_.detach(); }
    // The DATA page's browser key: detaches the browser, or brings the detached one forward.
    Q_INVOKABLE void browserKeyActivated() { browser_.detach(); }
    Q_INVOKABLE void setBackupModeAt(int index);
    Q_INVOKABLE void focusBrowser() { browser_.detach(); }
    Q_INVOKABLE void dockBrowser() { browser_.dock(); }
    // Closing the window while work runs, once the user chose to stop it: a
    // source read is dropped at once; a package action is not cut off mid-file,
    // it runs to its end and logs its result. quitReady follows (at once when
    // nothing runs). False while nothing needed stopping.
    Q_INVOKABLE bool stopWorkToQuit();
    [[nodiscard]] bool stoppingToQuit() const { return stoppingToQuit_; }
    // The text of `key` with {operation} the running activity's LCD name.
    [[nodiscard]] QString textAboutRunningWork(const QString& key) const;

    // From the window shell.
    void browserWindowCreated() { browser_.windowCreated(); }
    void browserWindowDestroyed() { browser_.windowDestroyed(); }
    void browserWindowFailed(const QString& payload) { browser_.windowFailed(payload.toStdString()); }
    // From the shared settings store: `key` was changed by another window.
    void sharedSettingChanged(const std::string& key) { browser_.sharedSettingChanged(key); }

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
    void browserSelectionChanged();
    void logChanged();
    void testPageChanged();
    void pageKeysChanged();
    // The work stopped for quitting has ended and its result is logged.
    void quitReady();

private:
    static QString qs(const std::string& text) { return QString::fromStdString(text); }
    enum class Start { Work, Load };
    // True when an activity runs and `start` may not replace it: the refusal
    // is logged once per running activity, however often it is pressed.
    bool refusedWhileBusy(Start start = Start::Work);
    ActivityToken refusalLogged_ = 0;
    bool stoppingToQuit_ = false;
    // The action that opened the destination prompt runs now that a folder is known.
    void continuePromptedAction();
    void finishStopToQuit();
    void forwardPartSignals();

    MainWindowServices services_;
    // Filled with the addresses of the members below before any of them is
    // built; each part is built after the parts it reads at construction.
    MainWindowParts parts_;
    ActivityTracker activity_;
    WindowPreferences preferences_;
    PanelDisplay display_;
    SessionLog log_;
    OutputFolder output_;
    BrowserState browser_;
    SourceSession source_;
    PackageActions package_;
    StageViewport viewport_;
    // Built last: it reads every part above.
    std::unique_ptr<FrontPanel> panel_;
};

}  // namespace halvorn
