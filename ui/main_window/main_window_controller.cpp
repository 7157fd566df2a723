#include "ui/main_window/main_window_controller.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>

#include "core/analysis/item_tree.h"
#include "core/common/iso_time.h"
#include "core/intake/mock_disk.h"
#include "core/package/report_format.h"
#include "core/package/report_model.h"
#include "core/package/report_summary.h"
#include "host/export_package.h"
#include "host/host_error.h"
#include "ui/main_window/boot_sequence.h"
#include "ui/main_window/browser_snapshot.h"
#include "ui/main_window/main_window_texts.h"
#include "ui/text/language.h"
#include "ui/text/source_load_log.h"

namespace halvorn {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> gReadySoundPlayed{false};

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::int64_t toMillis(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

std::chrono::system_clock::time_point timePoint(std::int64_t ms) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

namespace detail {
void clearReadySoundPlayedInProcess() {
    gReadySoundPlayed = false;
}
}  // namespace detail

MainWindowController::MainWindowController(MainWindowServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      activity_(*services_.scheduler, *services_.clock, [this] { emit activityChanged(); }),
      rows_({"id", "name", "kind", "depth", "typeLabel", "status", "exportState", "confidence", "hasChildren",
             "expanded", "selected"}),
      counters_({"key", "label", "count", "active"}) {
    TextStore& settings = *services_.settings;
    language_ = readLanguage(settings, services_.systemLanguageTag);
    uiScale_ = readUiScale(settings);
    remembered_ = readOutputFolder(settings);
    if (remembered_) outputFolderPath_ = remembered_->label;
    defaultOutputFolder_ = std::string(kDefaultOutputFolderText);
    log_.reset(openingLogLines(language_));
    updateRows();
}

MainWindowController::~MainWindowController() {
    // A worker still running would post its answer to a dead object.
    services_.runner->waitForDone();
    stopMockScan();
    for (TimerId id : bootTimers_) services_.scheduler->cancel(id);
    for (TimerId id : logCopiedTimers_) services_.scheduler->cancel(id);
}

void MainWindowController::post(std::function<void()> f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void MainWindowController::start() {
    writeSnapshotIfChanged();
    askDefaultOutputFolderAtStart();
    startBootTimers();
}

// --- derived values ---------------------------------------------------------

QString MainWindowController::sourceKind() const {
    return source_ ? qs(source_->kind) : QString();
}
QString MainWindowController::sourceLabel() const {
    return source_ ? qs(source_->label) : QString();
}

bool MainWindowController::canRunSysexExport() const {
    return sysexSummary_.canExport || voiceBankFiles_ > 0;
}

int MainWindowController::unsupportedCount() const {
    return static_cast<int>(
        std::count_if(files_.begin(), files_.end(), [](const ScannedFile& f) { return f.detection.unsupported; }));
}

int MainWindowController::kxxCount() const {
    return static_cast<int>(std::count_if(files_.begin(), files_.end(), isKxxFile));
}

int MainWindowController::sequenceLikeCount() const {
    return static_cast<int>(std::count_if(files_.begin(), files_.end(), isSequenceLike));
}

bool MainWindowController::hasOutputFolder() const {
    return !outputFolderPath_.value_or("").empty() || !defaultOutputFolder_.empty();
}

QString MainWindowController::outputDisplayValue() const {
    if (outputFolderPath_) return qs(*outputFolderPath_);
    if (remembered_) return qs(remembered_->label + " (last)");
    return qs(defaultOutputFolder_);
}

QString MainWindowController::activityMessage() const {
    return qs(activity_.display(language_).message);
}
QString MainWindowController::activityDetail() const {
    return qs(activity_.display(language_).detail);
}
bool MainWindowController::activityActive() const {
    return activity_.display(language_).active;
}

QVariantMap MainWindowController::bootScreen() const {
    const BootScreen screen = bootScreenFor(bootStep_, language_);
    return {{"title", qs(screen.title)},
            {"message", qs(screen.message)},
            {"left", qs(screen.left)},
            {"right", qs(screen.right)}};
}

QStringList MainWindowController::expandedNodeIds() const {
    QStringList ids;
    for (const auto& id : expanded_) ids << qs(id);
    return ids;
}

// --- state setters (a signal only for a real change) -------------------------

void MainWindowController::setSource(std::optional<SourceDescriptor> source, std::vector<ScannedFile> files,
                                     std::vector<SourceEntry> entries) {
    source_ = std::move(source);
    files_ = std::move(files);
    entries_ = std::move(entries);
    fileSummary_ = summarizeFiles(files_);
    sysexSummary_ = summarizeSysexExport(files_);
    voiceBankFiles_ = static_cast<int>(std::count_if(files_.begin(), files_.end(), isVoiceBankRouteFile));
    tree_ = buildItemTree(files_);
    updateRows();
    emit sourceChanged();
    writeSnapshotIfChanged();
}

void MainWindowController::setPanelProgress(PanelProgress progress) {
    if (progress == panel_) return;
    panel_ = std::move(progress);
    emit panelProgressChanged();
}

void MainWindowController::setLcdStatus(const std::string& status) {
    if (status == lcdStatus_) return;
    lcdStatus_ = status;
    emit lcdStatusChanged();
}

void MainWindowController::setPromptOpen(bool open) {
    if (open == promptOpen_) return;
    promptOpen_ = open;
    emit destinationPromptOpenChanged();
}

void MainWindowController::setOutputFolderPath(std::optional<std::string> path) {
    if (path == outputFolderPath_) return;
    outputFolderPath_ = std::move(path);
    emit outputFolderChanged();
}

void MainWindowController::setDefaultOutputFolder(std::string path) {
    if (path == defaultOutputFolder_) return;
    defaultOutputFolder_ = std::move(path);
    emit outputFolderChanged();
}

void MainWindowController::setCurrentPackage(std::optional<std::string> name, std::optional<std::string> path) {
    if (name == packageName_ && path == packagePath_) return;
    packageName_ = std::move(name);
    packagePath_ = std::move(path);
    emit currentPackageChanged();
    writeSnapshotIfChanged();
}

void MainWindowController::setRawImageStatus(std::string status) {
    if (status == rawImageStatus_) return;
    rawImageStatus_ = std::move(status);
    emit rawImageStatusChanged();
}

void MainWindowController::setSelection(std::optional<std::string> id, std::vector<std::string> expanded) {
    if (id == selectedId_ && expanded == expanded_) return;
    selectedId_ = std::move(id);
    expanded_ = std::move(expanded);
    updateRows();
    emit browserChanged();
    writeSnapshotIfChanged();
}

void MainWindowController::setBrowserDetached(bool detached) {
    if (detached == detached_) return;
    detached_ = detached;
    emit browserDetachedChanged();
}

void MainWindowController::updateRows() {
    const std::set<std::string> expanded(expanded_.begin(), expanded_.end());
    QList<QVariantMap> rows;
    for (const BrowserNode& node : flattenVisible(filterTree(tree_, filter_), expanded)) {
        rows.push_back({{"id", qs(node.id)},
                        {"name", qs(node.name)},
                        {"kind", qs(node.kind)},
                        {"depth", node.depth},
                        {"typeLabel", qs(node.typeLabel)},
                        {"status", qs(node.status)},
                        {"exportState", qs(node.exportState)},
                        {"confidence", qs(node.confidence)},
                        {"hasChildren", !node.children.empty()},
                        {"expanded", expanded.count(node.id) > 0},
                        {"selected", selectedId_ && *selectedId_ == node.id}});
    }
    rows_.setRows(std::move(rows));
    QList<QVariantMap> counters;
    for (const CategoryCounter& counter : categoryCounters(tree_)) {
        counters.push_back({{"key", qs(counter.key)},
                            {"label", qs(counter.label)},
                            {"count", qs(counter.count)},
                            {"active", counter.key == filter_}});
    }
    counters_.setRows(std::move(counters));
}

void MainWindowController::writeSnapshotIfChanged() {
    ContainerBrowserSnapshot snapshot;
    snapshot.source = source_;
    snapshot.files = files_;
    snapshot.selectedId = selectedId_;
    snapshot.expandedIds = expanded_;
    snapshot.language = language_;
    snapshot.currentPackageName = packageName_;
    snapshot.currentPackagePath = packagePath_;
    // The time of writing is left out of the comparison: only the fields count.
    std::string content = dumpJsonCompact(toJson(snapshot));
    if (content == lastSnapshot_) return;
    lastSnapshot_ = std::move(content);
    snapshot.savedAt = isoUtcFromMillis(services_.clock->nowMs());
    writeBrowserSnapshot(*services_.settings, snapshot);
}

// --- session log --------------------------------------------------------------

std::string MainWindowController::stamp() const {
    const std::time_t seconds = static_cast<std::time_t>(services_.clock->nowMs() / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "[%H:%M:%S]", &local);
    return buffer;
}

void MainWindowController::appendLogLine(std::string_view message) {
    log_.append(stamp() + " " + std::string(message));
}

void MainWindowController::appendLogKey(std::string_view key, const TextValues& values) {
    appendLogLine(text(key, values));
}

void MainWindowController::appendLogText(const QString& key, const QVariantMap& values) {
    TextValues textValues;
    for (auto it = values.begin(); it != values.end(); ++it) {
        textValues.emplace_back(it.key().toStdString(), it.value().toString().toStdString());
    }
    appendLogKey(key.toStdString(), textValues);
}

void MainWindowController::logLines(const std::vector<std::string>& messages) {
    for (const auto& message : messages) appendLogLine(message);
}

void MainWindowController::clearLog() {
    log_.reset({stamp() + " " + text("log.logCleared")});
}

void MainWindowController::saveLog() {
    const std::string joined = joinedLog();
    const ActivityToken token = activity_.startActivity("writingLog", 0, 1);
    try {
        const auto path = host::chooseSaveFile(*services_.dialogs, text("log.saveDialogTitle"), "session_log.txt");
        if (!path) {
            activity_.completeActivity(token, "done");
            appendLogKey("log.saveCancelled");
            return;
        }
        host::writeTextFile(*path, joined);
        activity_.completeActivity(token, "done", {.current = 1, .total = 1});
        appendLogKey("log.saved", {{"path", *path}});
    } catch (const std::exception& error) {
        activity_.failActivity(token, error.what());
        appendLogKey("log.saveFailed", {{"reason", std::string(error.what())}});
    }
}

std::string MainWindowController::joinedLog() const {
    std::string joined;
    for (std::size_t i = 0; i < log_.lines().size(); ++i) {
        if (i > 0) joined += '\n';
        joined += log_.lines()[i];
    }
    return joined;
}

void MainWindowController::copyLog() {
    services_.clipboard->setText(joinedLog());
    if (!logCopied_) {
        logCopied_ = true;
        emit logCopiedChanged();
    }
    // Each copy has its own timer; the label comes back when the first one ends.
    logCopiedTimers_.push_back(services_.scheduler->once(kLogCopiedDuration, [this] {
        if (!logCopiedTimers_.empty()) logCopiedTimers_.erase(logCopiedTimers_.begin());
        if (logCopied_) {
            logCopied_ = false;
            emit logCopiedChanged();
        }
    }));
    appendLogKey("log.logCopied");
}

// --- action dispatch ------------------------------------------------------------

void MainWindowController::runAction(const QString& qkey) {
    if (busy()) {
        appendLogKey("lcd.activity.operationInProgress");
        return;
    }
    const std::string key = qkey.toStdString();
    if (key != "scanDisk") stopMockScan();
    if (key == "readDisk") {
        refreshSource();
    } else if (key == "scanDisk") {
        if (source_ && source_->kind == "mock") {
            runMockScan();
        } else {
            scanSource();
        }
    } else if (key == "backupDisk") {
        backUpSource();
    } else if (key == "exportMidi") {
        exportMidiAction();
    } else if (key == "exportSysex") {
        exportSysexAction();
    } else if (key == "generateReport") {
        saveReport();
    }
}

// --- source loading ---------------------------------------------------------------

MainWindowController::LoadTicket MainWindowController::beginSourceLoad(SourceDescriptor descriptor,
                                                                       const std::string& panelMessage,
                                                                       bool isRefresh) {
    stopMockScan();
    const int generation = ++generation_;
    const std::string label = descriptor.label;
    image_.reset();
    lastBackup_.reset();
    setRawImageStatus("not-available");
    setCurrentPackage(std::nullopt, std::nullopt);
    if (filter_ != "all") {
        filter_ = "all";
        emit browserChanged();
    }
    selectedId_.reset();
    expanded_.clear();
    setSource(std::move(descriptor), {}, {});
    emit browserChanged();
    setPanelProgress({"scan", 0, 0, panelMessage});
    setLcdStatus("scanningFiles");
    const ActivityToken token = activity_.startActivity(isRefresh ? "refreshingSource" : "readingSource", std::nullopt,
                                                        std::nullopt, shortenPath(label));
    return {generation, token};
}

void MainWindowController::applyLoadedList(ReadSourceResult result) {
    std::optional<std::string> first;
    if (!result.files.empty()) first = nodeIdForFile(result.files.front());
    setSource(source_, std::move(result.files), std::move(result.entries));
    setSelection(std::move(first), {});
    setLcdStatus(lcdStatusAfterLoad(files_, hasOutputFolder()));
    if (!hasOutputFolder()) setPromptOpen(true);
}

void MainWindowController::logUnreadable(const std::vector<UnreadableFile>& unreadable) {
    for (const auto& file : unreadable)
        appendLogLine("Unreadable file skipped: " + file.path + " (" + file.reason + ")");
}

void MainWindowController::failLoad(LoadTicket ticket, const std::string& error) {
    appendLogLine("Source could not be read: " + error);
    setPanelProgress({"failed", 0, 0, "Source could not be read."});
    setLcdStatus("insertDisk");
    activity_.failActivity(ticket.token, error);
}

void MainWindowController::loadFolder(const QString& folderPath) {
    std::vector<UnreadableFile> problems;
    std::vector<HandedOverFile> files;
    try {
        files = gatherFolderFiles(folderPath.toStdString(), problems);
    } catch (const std::exception& error) {
        appendLogLine("Source folder could not be read: " + std::string(error.what()));
        return;
    }
    if (files.empty()) {
        logUnreadable(problems);
        return;
    }
    // Files the walk could not even list are reported with the load's other unreadable files.
    loadFolderSource(files, false, std::move(problems));
}

void MainWindowController::loadFolderSource(const std::vector<HandedOverFile>& files, bool isRefresh,
                                            std::vector<UnreadableFile> listingProblems) {
    if (files.empty()) return;
    SourceDescriptor descriptor = describeFolderSource(files);
    const LoadTicket ticket =
        beginSourceLoad(descriptor, isRefresh ? "Refreshing source folder." : "Loading source folder.", isRefresh);
    appendLogLine(sourceSelectedMessage(language_, descriptor));
    const bool recursive = recursiveScan_;
    readInBackground(
        ticket,
        [files, recursive, listingProblems] {
            ReadSourceResult result = readSourceFiles(files, ReadOptions{.recursive = recursive});
            result.unreadable.insert(result.unreadable.begin(), listingProblems.begin(), listingProblems.end());
            return result;
        },
        &MainWindowController::finishFolderLoad);
}

void MainWindowController::readInBackground(LoadTicket ticket, std::function<ReadSourceResult()> read,
                                            LoadFinisher finish) {
    services_.runner->run([this, ticket, read = std::move(read), finish] {
        auto result = std::make_shared<ReadSourceResult>();
        std::string error;
        try {
            *result = read();
        } catch (const std::exception& e) {
            error = e.what();
        }
        post([this, ticket, result, error, finish] { (this->*finish)(ticket, result, error); });
    });
}

void MainWindowController::finishFolderLoad(LoadTicket ticket, std::shared_ptr<ReadSourceResult> result,
                                            const std::string& error) {
    if (!isCurrentSourceLoad(ticket.generation)) return;
    if (!error.empty()) {
        failLoad(ticket, error);
        return;
    }
    const auto unreadable = result->unreadable;
    applyLoadedList(std::move(*result));
    appendLogLine(filesDiscoveredMessage(language_, files_.size()));
    logLines(fileClassificationMessages(language_, files_));
    logLines(scanSummaryMessages(language_, files_));
    logUnreadable(unreadable);
    const auto n = static_cast<std::int64_t>(files_.size());
    activity_.completeActivity(ticket.token, "sourceReady", {.current = n, .total = n});
}

void MainWindowController::loadImage(const QString& imagePath) {
    const fs::path path = fs::absolute(fs::path(imagePath.toStdString()));
    std::error_code ec;
    HandedOverFile image;
    image.name = path.filename().string();
    image.file = path;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        appendLogLine("Disk image could not be read: " + ec.message());
        return;
    }
    image.size = static_cast<std::int64_t>(size);
    const auto modified = fs::last_write_time(path, ec);
    if (!ec) image.modifiedMs = toMillis(modified);
    loadImageSource(image, false);
}

// By value: a refresh hands over the held image, which the load resets first.
void MainWindowController::loadImageSource(std::optional<HandedOverFile> image, bool isRefresh) {
    if (!image) return;
    const LoadTicket ticket = beginSourceLoad(describeImageSource(*image),
                                              isRefresh ? "Refreshing disk image." : "Loading disk image.", isRefresh);
    image_ = image;
    const HandedOverFile handed = *image;
    readInBackground(
        ticket, [handed] { return readSourceFiles({handed}, ReadOptions{.recursive = true}); },
        &MainWindowController::finishImageLoad);
}

void MainWindowController::finishImageLoad(LoadTicket ticket, std::shared_ptr<ReadSourceResult> result,
                                           const std::string& error) {
    if (!isCurrentSourceLoad(ticket.generation)) return;
    if (!error.empty()) {
        failLoad(ticket, error);
        return;
    }
    const auto unreadable = result->unreadable;
    applyLoadedList(std::move(*result));
    appendLogLine(sourceSelectedMessage(language_, *source_));
    appendLogLine(filesDiscoveredMessage(language_, files_.size()));
    logLines(fileClassificationMessages(language_, files_));
    logUnreadable(unreadable);
    const auto n = static_cast<std::int64_t>(files_.size());
    activity_.completeActivity(ticket.token, "sourceReady", {.current = n, .total = n});
}

void MainWindowController::loadMockSource(bool isRefresh) {
    std::vector<ScannedFile> list = makeMockFiles();
    const LoadTicket ticket =
        beginSourceLoad(describeMockSource(), isRefresh ? "Refreshing mock source." : "Loading mock disk.", isRefresh);
    ReadSourceResult result;
    result.entries = makeMockEntries(list);
    result.files = std::move(list);
    applyLoadedList(std::move(result));
    setPanelProgress({"idle", 0, kMockScanSteps, "Mock disk ready. Click SCAN DISK to test the meter."});
    appendLogLine(sourceSelectedMessage(language_, *source_));
    appendLogLine(filesDiscoveredMessage(language_, files_.size()));
    logLines(fileClassificationMessages(language_, files_));
    const auto n = static_cast<std::int64_t>(files_.size());
    activity_.completeActivity(ticket.token, "sourceReady", {.current = n, .total = n});
}

void MainWindowController::refreshSource() {
    const auto refuse = [this](std::string_view message) {
        appendLogLine(message);
        setLcdStatus("insertDisk");
        activity_.flashCompletion("selectSourceFirst");
    };
    if (!source_) {
        refuse("Please select source first.");
    } else if (source_->kind == "mock") {
        loadMockSource(true);
    } else if (source_->kind == "image") {
        if (!image_) {
            refuse(
                "Current image source cannot be refreshed because its file handle is unavailable. Select the image "
                "again.");
        } else {
            loadImageSource(image_, true);
        }
    } else {
        // Only what the previous load kept is read again: the refresh never
        // brings back files that were filtered out.
        std::vector<HandedOverFile> handles;
        for (const auto& entry : entries_) {
            if (!entry.file) continue;
            HandedOverFile handed;
            handed.relativePath = entry.scanned.path;
            handed.name = entry.scanned.name;
            handed.size = entry.scanned.size;
            std::error_code ec;
            const auto modified = fs::last_write_time(*entry.file, ec);
            handed.modifiedMs = ec ? 0 : toMillis(modified);
            handed.file = *entry.file;
            handles.push_back(std::move(handed));
        }
        if (handles.empty()) {
            refuse(
                "Current folder source cannot be refreshed because its file handles are unavailable. Select the "
                "source folder again.");
        } else {
            loadFolderSource(handles, true);
        }
    }
}

// --- scan ---------------------------------------------------------------------------

void MainWindowController::scanSource() {
    stopMockScan();
    if (!canUseSource()) {
        appendLogLine("No source selected. Use folder, image, or mock mode.");
        setLcdStatus("insertDisk");
        return;
    }
    const auto n = static_cast<std::int64_t>(files_.size());
    appendLogKey("log.scanStarted");
    appendLogKey("log.scanningFiles", {{"count", n}});
    const ActivityToken token = activity_.startActivity("scanningDisk", 0, n);
    setLcdStatus("scanningFiles");
    setPanelProgress({"scan", 0, n, text("log.scanningFiles", {{"count", n}})});
    logLines(fileClassificationMessages(language_, files_));
    logLines(scanSummaryMessages(language_, files_));
    setPanelProgress({"complete", n, n, "Scan complete."});
    setLcdStatus(unsupportedCount() > 0 ? "unsupportedFormat" : lcdStatusAfterLoad(files_, hasOutputFolder()));
    activity_.completeActivity(token, "scanComplete", {.current = n, .total = n});
}

void MainWindowController::stopMockScan() {
    if (mockTimer_ == 0) return;
    services_.scheduler->cancel(mockTimer_);
    mockTimer_ = 0;
}

void MainWindowController::runMockScan() {
    stopMockScan();
    mockStep_ = 0;
    mockToken_ = activity_.startActivity("scanningDisk", 0, kMockScanSteps);
    appendLogLine("Mock scan started. Progress meter test sequence is safe and uses synthetic data only.");
    setLcdStatus("scanningFiles");
    setPanelProgress({"scan", 0, kMockScanSteps, "Scanning mock disk..."});
    mockTimer_ = services_.scheduler->repeat(kMockScanInterval, [this] { mockScanTick(); });
}

void MainWindowController::mockScanTick() {
    ++mockStep_;
    const std::string message = mockScanMessage(mockStep_, kMockScanSteps);
    setPanelProgress({mockStep_ >= kMockScanSteps ? "complete" : "scan", mockStep_, kMockScanSteps, message});
    activity_.updateActivity(mockToken_, {.current = mockStep_, .total = kMockScanSteps, .detail = message});
    if (mockStep_ < kMockScanSteps) return;
    stopMockScan();
    setLcdStatus(hasOutputFolder() ? "sourceSelected" : "chooseSaveLocation");
    activity_.completeActivity(mockToken_, "scanComplete", {.current = kMockScanSteps, .total = kMockScanSteps});
    appendLogLine("Mock scan complete: " + std::to_string(files_.size()) +
                  " synthetic files classified. Progress meter reached 100%.");
}

// --- output folder ---------------------------------------------------------------------

QString MainWindowController::chooseOutputFolder() {
    std::string path;
    try {
        path = host::chooseBackupDestination(*services_.dialogs);
    } catch (const host::HostCommandError& error) {
        if (std::string_view(error.what()) == host::kFolderSelectionCancelled) {
            appendLogLine("Output folder selection was cancelled.");
        } else {
            appendLogLine("Native output folder picker failed: " + std::string(error.what()));
        }
        return {};
    } catch (const std::exception& error) {
        appendLogLine("Native output folder picker failed: " + std::string(error.what()));
        return {};
    }
    setOutputFolderPath(path);
    remembered_ = rememberOutputFolder(*services_.settings, path, services_.clock->nowMs());
    emit outputFolderChanged();
    setPromptOpen(false);
    if (source_) setLcdStatus("sourceSelected");
    appendLogLine("Output folder selected: " + path + ".");
    return qs(path);
}

QString MainWindowController::resolveOutputFolder() {
    if (outputFolderPath_) {
        setPromptOpen(false);
        appendLogLine("Using output folder: " + *outputFolderPath_ + ".");
        return qs(*outputFolderPath_);
    }
    if (remembered_) {
        setOutputFolderPath(remembered_->label);
        setPromptOpen(false);
        appendLogLine("Using remembered output folder: " + remembered_->label + ".");
        return qs(remembered_->label);
    }
    try {
        const std::string path = host::defaultOutputFolder(services_.environment).string();
        setDefaultOutputFolder(path);
        setOutputFolderPath(path);
        setPromptOpen(false);
        appendLogLine("Using default output folder: " + path + ". Change it with OUTPUT FOLDER.");
        return qs(path);
    } catch (const std::exception& error) {
        appendLogLine("Default output folder unavailable: " + std::string(error.what()));
    }
    return chooseOutputFolder();
}

void MainWindowController::closeDestinationPrompt() {
    setPromptOpen(false);
}

void MainWindowController::askDefaultOutputFolderAtStart() {
    try {
        const std::string path = host::defaultOutputFolder(services_.environment).string();
        setDefaultOutputFolder(path);
        if (!readOutputFolder(*services_.settings)) {
            if (!outputFolderPath_) setOutputFolderPath(path);
            appendLogLine("Using default output folder: " + path + ". Change it with OUTPUT FOLDER.");
        }
    } catch (const std::exception& error) {
        appendLogLine("Default output folder unavailable: " + std::string(error.what()));
    }
}

std::optional<std::string> MainWindowController::outputFolderForAction() {
    if (outputFolderPath_ && !outputFolderPath_->empty()) return outputFolderPath_;
    const QString resolved = resolveOutputFolder();
    if (resolved.isEmpty()) return std::nullopt;
    return resolved.toStdString();
}

// --- package actions ----------------------------------------------------------------------

void MainWindowController::startPackageAction(
    const std::string& action, const std::string& folder, DiskReport report,
    std::function<void(const ProgressEvent&)> onProgressMain,
    std::function<void(std::shared_ptr<ExportResult>, const std::string&)> onDone) {
    auto args = std::make_shared<host::ExportPackageArgs>();
    args->action = action;
    args->parentDestination = folder;
    args->sourceFiles = entries_;
    if (action == kActionBackup) {
        args->mode = backupMode_;
        if (source_ && source_->kind == "image" && image_) {
            SourceEntry imageEntry;
            if (!entries_.empty()) imageEntry.scanned = entries_.front().scanned;
            imageEntry.scanned.name = image_->name;
            imageEntry.file = image_->file;
            args->imageFile = std::move(imageEntry);
        }
    } else {
        args->mode = kModeFile;
    }
    args->sessionLog = log_.lines();
    args->onProgress = [this, onProgressMain](const ProgressEvent& event) {
        post([onProgressMain, event] { onProgressMain(event); });
    };
    auto sharedReport = std::make_shared<DiskReport>(std::move(report));
    services_.runner->run([this, args, sharedReport, onDone] {
        auto result = std::make_shared<ExportResult>();
        std::string error;
        try {
            *result = host::exportPackage(*args, *sharedReport);
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) error = "Export failed.";
        }
        post([onDone, result, error] { onDone(result, error); });
    });
}

void MainWindowController::backUpSource() {
    if (!canUseSource()) {
        appendLogLine("No source selected. Choose a folder, mounted disk, image, or mock source first.");
        setLcdStatus("insertDisk");
        activity_.flashCompletion("selectSourceFirst");
        return;
    }
    const auto folder = outputFolderForAction();
    if (!folder) {
        setLcdStatus("chooseSaveLocation");
        setPromptOpen(true);
        return;
    }
    const auto n = static_cast<std::int64_t>(entries_.size());
    const ActivityToken token = activity_.startActivity("creatingPackage", 0, n);
    setPanelProgress({"backup", 0, n, "Starting backup."});
    appendLogLine(std::string("Backup started in ") +
                  (backupMode_ == kModeFile ? "File Backup" : "File Backup + Raw Image") + " mode.");
    BackupSection section;
    section.fileBackup = FileBackupSection{"running", 0, 0};
    const RawImageOutcome raw = rawImageOutcome(backupMode_);
    section.rawImage = RawImageSection{raw.status, raw.reason.empty() ? std::nullopt : std::optional(raw.reason)};
    section.exports = ExportsSection{0, 0, 0};
    DiskReport report = mainWindowReport(source_, files_, section, timePoint(services_.clock->nowMs()));
    startPackageAction(
        kActionBackup, *folder, std::move(report),
        [this, token](const ProgressEvent& event) {
            if (activity().token != token) return;
            setPanelProgress({event.phase, event.completed, event.total, event.message});
            activity_.updateActivity(token, {.operation = activityForPhase(event.phase),
                                             .current = event.completed,
                                             .total = event.total,
                                             .detail = event.message});
        },
        [this, token, n](std::shared_ptr<ExportResult> result, const std::string& error) {
            if (!error.empty()) {
                setLcdStatus("backupFailed");
                setPanelProgress({"failed", 0, n, "Backup failed."});
                activity_.failActivity(token, error);
                appendLogLine("Backup failed: " + error);
                return;
            }
            const std::string location = result->packageInfo ? result->packageInfo->package_path : std::string();
            applyPackageResult(*result, location);
            activity_.completeActivity(token, "packageCreated", {.current = result->copiedFiles, .total = n});
        });
}

void MainWindowController::exportMidiAction() {
    if (!canUseSource()) {
        appendLogKey("log.midiExportNoSource");
        setLcdStatus("insertDisk");
        activity_.flashCompletion("selectSourceFirst");
        return;
    }
    const auto n = static_cast<std::int64_t>(files_.size());
    if (!fileSummary_.canExportMidi) {
        const auto& states = fileSummary_.states;
        if (std::find(states.begin(), states.end(), "decoder-pending") != states.end()) {
            appendLogKey("log.midiExportT01Unavailable");
            appendLogKey("log.midiExportNextStep");
            setPanelProgress({"failed", 0, n, text("log.midiExportT01Unavailable")});
        } else {
            appendLogKey("log.midiExportNoSupportedData");
            setPanelProgress({"failed", 0, n, text("log.midiExportNoSupportedData")});
        }
        setLcdStatus("unsupportedFormat");
        activity_.flashCompletion("noMidiExported");
        return;
    }
    const auto folder = outputFolderForAction();
    if (!folder) return;
    runExport(*folder, "midi");
}

void MainWindowController::exportSysexAction() {
    if (!canUseSource()) {
        appendLogKey("log.sysexExportNoSource");
        setLcdStatus("insertDisk");
        activity_.flashCompletion("selectSourceFirst");
        return;
    }
    if (!canRunSysexExport()) {
        appendLogKey("log.sysexExportSkipped");
        appendLogKey("log.sysexVoiceSoundCandidates", {{"count", sysexSummary_.voiceSoundCandidates}});
        appendLogKey("log.sysexRawPreserved");
        setLcdStatus("unsupportedFormat");
        setPanelProgress({"failed", 0, static_cast<std::int64_t>(files_.size()),
                          text("sysex.noFilesFound") + " " + text("sysex.rawPreserved") + "."});
        activity_.flashCompletion("noValidSysex", text("sysex.lcdRawPreserved"));
        return;
    }
    const auto folder = outputFolderForAction();
    if (!folder) return;
    runExport(*folder, "sysex");
}

void MainWindowController::runExport(const std::string& folder, const std::string& kind) {
    const bool midi = kind == "midi";
    const ActivityToken token =
        activity_.startActivity(midi ? "decodingKxx" : "exportingSysex", 0, static_cast<std::int64_t>(entries_.size()));
    DiskReport report = mainWindowReport(source_, files_, lastBackup_, timePoint(services_.clock->nowMs()));
    startPackageAction(
        midi ? kActionMidi : kActionVoiceSysex, folder, std::move(report),
        [this, token, midi](const ProgressEvent& event) {
            if (activity().token != token) return;
            setPanelProgress({event.phase, event.completed, event.total, event.message});
            const std::string operation =
                midi ? "decodingKxx" : (event.phase == "export" ? "writingSysex" : "convertingVoices");
            activity_.updateActivity(
                token,
                {.operation = operation, .current = event.completed, .total = event.total, .detail = event.message});
        },
        [this, token, kind](std::shared_ptr<ExportResult> result, const std::string& error) {
            if (!error.empty()) {
                activity_.failActivity(token, error);
                return;
            }
            const std::string location = result->packageInfo ? result->packageInfo->package_path : std::string();
            applyPackageResult(*result, location);
            finishExport(*result, kind, location, token);
        });
}

void MainWindowController::applyPackageResult(const ExportResult& r, const std::string& location) {
    BackupSection section;
    section.backupFolderName = r.backupFolderName;
    section.fileBackup = FileBackupSection{r.fileBackupStatus, r.copiedFiles, r.failedFiles};
    section.rawImage = RawImageSection{
        r.rawImageStatus, r.rawImageFailureReason.empty() ? std::nullopt : std::optional(r.rawImageFailureReason)};
    section.exports = ExportsSection{r.midiExported, r.sysexExported, r.rawExported};
    section.sysexExport = r.sysexExport;
    section.kseq = KseqSection{r.kseqAttempted, r.kseqConverted, r.kseqPreservedRaw, r.kseqFailures};
    section.midiDecode = r.midiDecode;
    lastBackup_ = std::move(section);
    setRawImageStatus(r.rawImageStatus);
    setCurrentPackage(r.backupFolderName, location);
    ++sessionIndex_;
    emit sessionIndexChanged();

    setLcdStatus(r.failedFiles > 0 ? "unsupportedFormat" : "diskPackageCreated");
    setPanelProgress({"complete", r.copiedFiles, static_cast<std::int64_t>(entries_.size()),
                      "Backup complete: " + r.backupFolderName});
    appendLogLine("Backup complete: " + location + ".");
    appendLogLine("File backup " + r.fileBackupStatus + ": " + std::to_string(r.copiedFiles) + " copied, " +
                  std::to_string(r.failedFiles) + " failed.");
    appendLogLine("Exports saved: " + std::to_string(r.midiExported) + " MIDI, " + std::to_string(r.sysexExported) +
                  " SysEx, " + std::to_string(r.rawExported) + " raw unsupported files.");
    if (r.kseqAttempted > 0) {
        appendLogLine("KSEQ conversion attempted: " + std::to_string(r.kseqConverted) + "/" +
                      std::to_string(r.kseqAttempted) + " converted, " + std::to_string(r.kseqPreservedRaw) +
                      " raw preserved.");
    }
    if (r.midiDecode.attempted) {
        appendLogLine("Experimental MIDI export: " + std::to_string(r.midiDecode.successful) + "/" +
                      std::to_string(r.midiDecode.kxxFilesFound) + " Kxx file(s) exported; " +
                      std::to_string(r.midiDecode.failed + r.midiDecode.lowConfidence) + " not exported.");
    }
    std::string raw = "Raw image status: " + rawImageStatusText(r.rawImageStatus);
    if (!r.rawImageFailureReason.empty()) raw += " - " + r.rawImageFailureReason;
    appendLogLine(raw);
    logLines(r.messages);
}

void MainWindowController::finishExport(const ExportResult& r, const std::string& kind, const std::string& location,
                                        ActivityToken token) {
    const bool midi = kind == "midi";
    const auto fileTotal = static_cast<std::int64_t>(files_.size());
    setLcdStatus(midi && r.kseqAttempted > 0 ? "kseqExperimental" : "exportComplete");
    setPanelProgress({"export", midi ? r.midiExported : r.sysexExported, fileTotal, upper(kind) + " export complete."});
    if (midi) {
        const std::int64_t total = r.midiDecode.kxxFilesFound > 0 ? r.midiDecode.kxxFilesFound : fileTotal;
        activity_.updateActivity(token, {.operation = "exportingMidi", .current = r.midiExported, .total = total});
        appendLogLine("MIDI export complete: " + std::to_string(r.midiExported) +
                      " MIDI file(s) available, including " + std::to_string(r.kseqConverted) +
                      " KSEQ conversion(s). " + std::to_string(r.rawExported) + " unsupported/raw file(s) preserved.");
        for (const auto& failure : r.kseqFailures) {
            appendLogLine("KSEQ preserved as raw; conversion unsupported: " + failure);
        }
        if (r.midiExported > 0 && !location.empty()) revealFolder(qs(joinFolder(location, "midi")), "MIDI", false);
        activity_.completeActivity(token, r.midiExported > 0 ? "midiExportComplete" : "noMidiExported",
                                   {.current = r.midiExported, .total = total});
        return;
    }
    const SysexExportReport& s = r.sysexExport;
    appendLogLine("SysEx export started.");
    appendLogLine("Ready SysEx blocks: " + std::to_string(s.readySysExFiles) + ".");
    appendLogLine("Voice/Sound candidates: " + std::to_string(s.voiceSoundCandidates) + ".");
    appendLogLine("Voice/Sound converted: " + std::to_string(s.voiceSoundConverted) + ".");
    appendLogLine("Unsupported Voice/Sound preserved as raw: " + std::to_string(s.unsupportedVoiceSound) + ".");
    if (r.sysexExported > 0) {
        appendLogLine("SysEx export complete: " + std::to_string(r.sysexExported) + " files.");
        if (!location.empty()) revealFolder(qs(joinFolder(location, "sysex")), "SysEx", false);
        activity_.completeActivity(token, "sysexExportComplete",
                                   {.current = r.sysexExported,
                                    .total = fileTotal,
                                    .detail = std::to_string(r.sysexExported) + " FILES EXPORTED"});
        return;
    }
    appendLogKey("sysex.noValidCreated");
    appendLogKey("log.sysexVoiceSoundCandidates", {{"count", s.voiceSoundCandidates}});
    appendLogKey("log.sysexRawPreserved");
    activity_.completeActivity(token, "noValidSysex",
                               {.current = 0, .total = fileTotal, .detail = text("sysex.lcdRawPreserved")});
}

void MainWindowController::saveReport() {
    if (!canUseSource()) {
        appendLogLine("Report save skipped: no source selected.");
        setLcdStatus("insertDisk");
        activity_.flashCompletion("selectSourceFirst");
        return;
    }
    const ActivityToken token = activity_.startActivity("writingReport", 0, 1);
    setPanelProgress({"report", 0, 1, "Saving report files."});
    try {
        BackupSection section = lastBackup_.value_or(BackupSection{});
        if (packageName_) section.backupFolderName = packageName_;
        const DiskReport report = mainWindowReport(source_, files_, section, timePoint(services_.clock->nowMs()));
        const std::string reportText = formatReportText(report);
        const auto path = host::chooseSaveFile(*services_.dialogs, text("report.saveDialogTitle"), "disk_report.txt");
        if (!path) {
            setPanelProgress({"idle", 0, 0, "Report save cancelled."});
            activity_.completeActivity(token, "done");
            appendLogKey("report.saveCancelled");
            return;
        }
        host::writeTextFile(*path, reportText);
        setPanelProgress({"complete", 1, 1, "Report saved."});
        setLcdStatus("reportSaved");
        activity_.completeActivity(token, "done", {.current = 1, .total = 1});
        appendLogKey("report.saved", {{"path", *path}});
    } catch (const std::exception& error) {
        setPanelProgress({"failed", 0, 1, "Report save failed."});
        setLcdStatus("backupFailed");
        activity_.failActivity(token, error.what());
        appendLogKey("report.saveFailed", {{"reason", std::string(error.what())}});
    }
}

void MainWindowController::revealFolder(const QString& qpath, const QString& qname, bool onLcd) {
    const std::string path = qpath.toStdString();
    const std::string name = qname.toStdString();
    std::optional<ActivityToken> token;
    if (onLcd) token = activity_.startActivity("openingMidiFolder", std::nullopt, std::nullopt, upper(name));
    try {
        host::revealInFinder(path, *services_.launcher, services_.platform);
        if (token) activity_.completeActivity(*token, "midiFolderOpened");
        appendLogLine("Opened " + name + " folder: " + path + ".");
    } catch (const std::exception& error) {
        if (token) activity_.completeActivity(*token, "openFolderFailed", {.detail = upper(name)});
        appendLogLine("Export complete; could not open output folder (" + name + "): " + error.what() + ".");
    }
}

void MainWindowController::openPackageFolder() {
    if (packagePath_) revealFolder(qs(*packagePath_), "package");
}

void MainWindowController::openPackageSubfolder(const QString& subfolder, const QString& name) {
    if (packagePath_) revealFolder(qs(joinFolder(*packagePath_, subfolder.toStdString())), name);
}

// --- small settings and the browser -------------------------------------------------------

void MainWindowController::setLanguage(const QString& qlanguage) {
    const std::string language = qlanguage.toStdString();
    if (language != kLanguageEnglish && language != kLanguageRussian) return;
    storeLanguage(*services_.settings, language);
    if (language == language_) return;
    language_ = language;
    emit languageChanged();
    emit activityChanged();
    emit bootChanged();
    emit lcdStatusChanged();
    writeSnapshotIfChanged();
}

void MainWindowController::setUiScale(const QString& qscale) {
    const std::string scale = qscale.toStdString();
    if (!isUiScaleOption(scale)) return;
    storeUiScale(*services_.settings, scale);
    if (scale == uiScale_) return;
    uiScale_ = scale;
    emit uiScaleChanged();
}

void MainWindowController::setRecursiveScan(bool on) {
    if (on == recursiveScan_) return;
    recursiveScan_ = on;
    emit recursiveScanChanged();
}

void MainWindowController::setBackupMode(const QString& qmode) {
    const std::string mode = qmode.toStdString();
    if (mode != kModeFile && mode != kModeFilePlusRaw) return;
    if (mode != backupMode_) {
        backupMode_ = mode;
        emit backupModeChanged();
    }
    setRawImageStatus(rawImageOutcome(mode).status);
}

void MainWindowController::showPage(const QString& qpage) {
    static const std::set<std::string> kPages{"rescue", "data", "test", "log", "info"};
    const std::string page = qpage.toStdString();
    if (!kPages.count(page) || page == page_) return;
    page_ = page;
    emit pageChanged();
}

void MainWindowController::setFilter(const QString& key) {
    if (key.toStdString() == filter_) return;
    filter_ = key.toStdString();
    updateRows();
    emit browserChanged();
}

void MainWindowController::selectNode(const QString& id) {
    setSelection(id.toStdString(), expanded_);
}

void MainWindowController::toggleNode(const QString& qid) {
    const std::string id = qid.toStdString();
    std::vector<std::string> expanded = expanded_;
    const auto it = std::find(expanded.begin(), expanded.end(), id);
    if (it == expanded.end()) {
        expanded.push_back(id);
    } else {
        expanded.erase(it);
    }
    setSelection(selectedId_, std::move(expanded));
}

void MainWindowController::detachBrowser() {
    lastSnapshot_.clear();  // opening always writes a fresh snapshot
    writeSnapshotIfChanged();
    BrowserWindowShell* shell = services_.browserWindows;
    try {
        if (!shell) throw std::runtime_error("No window shell is available.");
        if (shell->exists()) {
            shell->showAndFocus();
            setBrowserDetached(true);
            return;
        }
        shell->create();
    } catch (const std::exception& error) {
        appendLogLine("Detached browser window failed: " + std::string(error.what()));
        setBrowserDetached(false);
    }
}

void MainWindowController::browserWindowCreated() {
    setBrowserDetached(true);
}

void MainWindowController::browserWindowDestroyed() {
    setBrowserDetached(false);
}

void MainWindowController::browserWindowFailed(const QString& payload) {
    appendLogLine("Detached browser window failed: " + payload.toStdString());
    setBrowserDetached(false);
}

void MainWindowController::dockBrowser() {
    setBrowserDetached(false);
    showPage("data");
    services_.settings->writeText(kBrowserDockEventKey, isoUtcFromMillis(services_.clock->nowMs()));
    if (services_.browserWindows) {
        try {
            if (services_.browserWindows->exists()) services_.browserWindows->close();
        } catch (const std::exception&) {
            // A window that will not close stays open; docking is done all the same.
        }
    }
}

void MainWindowController::sharedSettingChanged(const std::string& key) {
    if (key != kBrowserDockEventKey) return;
    setBrowserDetached(false);
    showPage("data");
}

// --- boot -------------------------------------------------------------------------------------

void MainWindowController::setBoot(std::string phase, int step) {
    if (phase == bootPhase_ && step == bootStep_) return;
    bootPhase_ = std::move(phase);
    bootStep_ = step;
    emit bootChanged();
}

void MainWindowController::startBootTimers() {
    for (TimerId id : bootTimers_) services_.scheduler->cancel(id);
    bootTimers_.clear();
    setBoot("booting", 0);
    for (std::size_t i = 0; i < kBootStepTimes.size(); ++i) {
        const int step = static_cast<int>(i) + 1;
        bootTimers_.push_back(services_.scheduler->once(kBootStepTimes[i], [this, step] { setBoot("booting", step); }));
    }
    bootTimers_.push_back(services_.scheduler->once(kBootWelcomeTime, [this] { setBoot("welcome", bootStep_); }));
    bootTimers_.push_back(services_.scheduler->once(kBootReadyTime, [this] {
        playReadySound();
        setBoot("ready", bootStep_);
    }));
}

void MainWindowController::playReadySound() {
    if (readySoundPlayed_) return;
    if (gReadySoundPlayed.exchange(true)) return;
    // Both flags are set before playing, so a failed attempt is never repeated.
    readySoundPlayed_ = true;
    try {
        if (services_.sound) services_.sound->play();
    } catch (...) {
        // The sound is a courtesy; its failure changes nothing.
    }
}

}  // namespace halvorn
