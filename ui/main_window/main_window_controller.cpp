/*
 * Joins the main window's parts into the one object the interface talks to. Changes in a part come
 * up as the controller's own signals, some of which set off further ones for values drawn from
 * several parts. User actions go down the other way: most pass the busy check, then reach the
 * source, output, package or browser part that does the work. Quitting during work is a two-step
 * affair, where stopWorkToQuit() asks for the stop and quitReady reports its end. Destruction
 * waits for the worker, because its answers are meant for the parts.
 */
#include "ui/main_window/main_window_controller.h"

#include <filesystem>
#include <system_error>

#include "core/common/json.h"
#include "core/flux/flux_disk.h"
#include "core/analysis/item_tree.h"
#include "host/host_error.h"
#include "ui/main_window/dialog_start.h"
#include "ui/main_window/test_page_texts.h"
#include "ui/text/text_table.h"

namespace halvorn {

// parts_ collects the addresses of members that may not be constructed yet. Taking an address is
// fine at that point, but a part's constructor must not reach through the table to a part built
// later; the order is that of the member declarations in the class, not of this list. The
// scheduler and the clock are dereferenced here, so both services have to be set.
MainWindowController::MainWindowController(MainWindowServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      parts_{&services_, &activity_, &preferences_, &display_, &log_, &output_, &browser_, &source_, &package_},
      activity_(*services_.scheduler, *services_.clock, [this] { emit activityChanged(); }),
      preferences_(parts_),
      display_(parts_),
      log_(parts_),
      output_(parts_),
      browser_(parts_),
      source_(parts_),
      package_(parts_),
      viewport_(preferences_) {
    forwardPartSignals();
    // Comes last: the panel's constructor connects to this object's signals and reads the parts
    // through its getters.
    panel_ = std::make_unique<FrontPanel>(*this);
}

MainWindowController::~MainWindowController() {
    // A worker still running would post its answer to a dead part.
    services_.runner->waitForDone();
    // The parts are still alive here, as members are destroyed after this body has ended.
    source_.stopMockScan();
}

// A browser part without a snapshot writer counts as not writing.
bool MainWindowController::snapshotWriting() const {
    const SnapshotWriter* writer = browser_.snapshotWriter();
    return writer && writer->writing();
}

void MainWindowController::forwardPartSignals() {
    // The language changes every text the window shows, and the snapshot.
    connect(&preferences_, &WindowPreferences::languageChanged, this, [this] {
        // Activity, boot and LCD texts are translated when they are read. Their state has not
        // changed, but views must read them again to show the new language.
        emit languageChanged();
        emit activityChanged();
        emit bootChanged();
        emit lcdStatusChanged();
        browser_.writeSnapshotIfChanged();
    });
    connect(&preferences_, &WindowPreferences::uiScaleChanged, this, &MainWindowController::uiScaleChanged);
    connect(&preferences_, &WindowPreferences::pageChanged, this, &MainWindowController::pageChanged);
    connect(&preferences_, &WindowPreferences::recursiveScanChanged, this, &MainWindowController::recursiveScanChanged);
    connect(&preferences_, &WindowPreferences::backupModeChanged, this, &MainWindowController::backupModeChanged);
    connect(&display_, &PanelDisplay::panelProgressChanged, this, &MainWindowController::panelProgressChanged);
    connect(&display_, &PanelDisplay::lcdStatusChanged, this, &MainWindowController::lcdStatusChanged);
    connect(&display_, &PanelDisplay::bootChanged, this, &MainWindowController::bootChanged);
    connect(&log_, &SessionLog::copiedChanged, this, &MainWindowController::logCopiedChanged);
    connect(&output_, &OutputFolder::changed, this, &MainWindowController::outputFolderChanged);
    connect(&output_, &OutputFolder::promptOpenChanged, this, &MainWindowController::destinationPromptOpenChanged);
    connect(&browser_, &BrowserState::changed, this, &MainWindowController::browserChanged);
    connect(&browser_, &BrowserState::detachedChanged, this, &MainWindowController::browserDetachedChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(logModel(), signal, this, &MainWindowController::logChanged);
    }
    connect(logModel(), &QAbstractItemModel::modelReset, this, &MainWindowController::logChanged);
    // An empty log is shown as a translated text, so the log view depends on the language as well.
    connect(this, &MainWindowController::languageChanged, this, &MainWindowController::logChanged);
    // The selection panel and the TEST page read several parts and the language.
    for (auto signal : {&MainWindowController::browserChanged, &MainWindowController::sourceChanged,
                        &MainWindowController::languageChanged}) {
        connect(this, signal, this, &MainWindowController::browserSelectionChanged);
    }
    for (auto signal : {&MainWindowController::sourceChanged, &MainWindowController::activityChanged,
                        &MainWindowController::languageChanged, &MainWindowController::currentPackageChanged}) {
        // A language change also emits activityChanged, so testPageChanged fires more than once
        // for it. Slots connected here should tolerate repeats.
        connect(this, signal, this, &MainWindowController::testPageChanged);
    }
    connect(&source_, &SourceSession::changed, this, &MainWindowController::sourceChanged);
    connect(&package_, &PackageActions::currentPackageChanged, this, &MainWindowController::currentPackageChanged);
    connect(&package_, &PackageActions::sessionIndexChanged, this, &MainWindowController::sessionIndexChanged);
    connect(&package_, &PackageActions::rawImageStatusChanged, this, &MainWindowController::rawImageStatusChanged);
    // Covers what pageKeys() reads: busy state, source and language arrive through
    // testPageChanged, the copied mark and the detached browser directly.
    for (auto signal : {&MainWindowController::testPageChanged, &MainWindowController::logCopiedChanged,
                        &MainWindowController::browserDetachedChanged}) {
        connect(this, signal, this, &MainWindowController::pageKeysChanged);
    }
    // Queued: the action's last log lines follow its completion in the same call.
    connect(this, &MainWindowController::activityChanged, this, &MainWindowController::finishStopToQuit,
            Qt::QueuedConnection);
}

// Returns false if nothing was running, and true if work had to be stopped. In both cases
// quitReady is the sign to close, and it may already have been emitted when this returns.
bool MainWindowController::stopWorkToQuit() {
    if (!busy()) {
        emit quitReady();
        return false;
    }
    // A second request during the stop neither logs nor stops anything again.
    if (stoppingToQuit_) return true;
    stoppingToQuit_ = true;
    // A copy, because the calls below can end the activity this name is read from.
    const std::string operation = activity().operation;
    if (operation == "readingSource" || operation == "refreshingSource" || operation == "scanningDisk") {
        // Nothing has been written: the read is simply no longer waited for.
        log_.append("Quit requested: the source read was stopped.");
        source_.abandonLoad("Stopped because the window was closed.");
    } else {
        // The action stops at its next step; what it wrote stays, marked incomplete.
        log_.append("Quit requested: the running " + preferences_.text(activityTextKey(operation)) +
                    " stops at its next step; Halvorn closes once it has ended.");
        package_.stopRunningAction();
    }
    // The stop may take effect at once. Otherwise the queued activityChanged connection gets to
    // finishStopToQuit() later; if both happen, the cleared flag turns the second call into
    // nothing.
    if (!busy()) finishStopToQuit();
    return true;
}

// Runs after every activity change, so in normal use the flag is unset and it returns at once. The
// flag is cleared before the signal, which keeps a nested call from emitting quitReady twice.
void MainWindowController::finishStopToQuit() {
    if (!stoppingToQuit_ || busy()) return;
    stoppingToQuit_ = false;
    emit quitReady();
}

// Two lookups: the inner one translates the name of the running operation, the outer one puts it
// into the sentence for the key.
QString MainWindowController::textAboutRunningWork(const QString& key) const {
    return qs(preferences_.text(key.toStdString(),
                                {{"operation", preferences_.text(activityTextKey(activity().operation))}}));
}

void MainWindowController::start() {
    browser_.writeSnapshotIfChanged();
    output_.askDefaultAtStart();
    display_.startBootTimers();
}

QString MainWindowController::text(const QString& key) const {
    return qs(preferences_.text(key.toStdString()));
}

QString MainWindowController::sysexTooltip() const {
    return qs(preferences_.text(canRunSysexExport() ? "sysex.readyTooltip" : "sysex.noReadyTooltip"));
}

QVariantList MainWindowController::diagnostics() const {
    const auto& backup = package_.lastBackupSection();
    // Stays 0 when no backup has been made or the last one has no MIDI decoding result.
    const std::int64_t midiExported = backup && backup->midiDecode ? backup->midiDecode->successful : 0;
    QVariantList rows;
    for (const DiagnosticRow& row : diagnosticRows(files(), midiExported, TranslateUi(preferences_.language()))) {
        rows.push_back(QVariantMap{{"label", qs(row.label)}, {"value", qs(row.value)}});
    }
    return rows;
}

// While work is running every flag here is false; the two labels do not depend on it.
QVariantMap MainWindowController::pageKeys() const {
    const bool idle = !busy();
    return {
        {"mock", idle},
        {"listing", idle},
        {"imageContents", idle && canOpenImageContents()},
        {"packageFolders", idle},
        {"saveLog", idle},
        {"saveReport", idle && canUseSource()},
        {"copyLabel", text(logCopied() ? QStringLiteral("log.copied") : QStringLiteral("log.copy"))},
        // Fixed texts, the same in both languages.
        {"browserKeyLabel", browserDetached() ? QStringLiteral("FOCUS BROWSER") : QStringLiteral("DETACH")},
    };
}

namespace {
// Pairs of mode name and text key. The position in this table is the index that the three
// functions below exchange with the interface, so index 1 means "file-plus-raw", and reordering
// the rows changes what an index selects.
const char* const kBackupModes[][2] = {{"file", "backup.file"}, {"file-plus-raw", "backup.filePlusRaw"}};
}  // namespace

QVariantList MainWindowController::backupModes() const {
    QVariantList modes;
    for (const auto& [mode, label] : kBackupModes) {
        modes.push_back(QVariantMap{{"mode", QString::fromLatin1(mode)}, {"label", text(QString::fromLatin1(label))}});
    }
    return modes;
}

int MainWindowController::backupModeIndex() const {
    for (int i = 0; i < static_cast<int>(std::size(kBackupModes)); ++i) {
        if (preferences_.backupMode() == kBackupModes[i][0]) return i;
    }
    // A stored mode that is not in the table is shown as the first entry.
    return 0;
}

// An index outside the table, such as -1 for no selection, leaves the mode as it was.
void MainWindowController::setBackupModeAt(int index) {
    if (index >= 0 && index < static_cast<int>(std::size(kBackupModes))) {
        preferences_.setBackupMode(kBackupModes[index][0]);
    }
}

void MainWindowController::activateNode(const QString& qid) {
    const std::string id = qid.toStdString();
    const BrowserNode* node = findNode(itemTree(), id);
    // A node with children opens or closes and is selected as well; a leaf is just selected. An id
    // not found in the tree skips the toggle but is still passed on as the selection.
    if (node && !node->children.empty()) browser_.toggle(id);
    browser_.select(id);
}

// Lines are joined with a line break between them and none after the last.
QString MainWindowController::logText() const {
    const auto& lines = logLines();
    if (lines.empty()) return qs(preferences_.text("log.cleared"));
    std::string text = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) text += "\n" + lines[i];
    return qs(text);
}

void MainWindowController::logCurrentListing() {
    log_.append(currentListingLine(files()));
}

QString MainWindowController::activityMessage() const {
    return qs(activity_.display(preferences_.language()).message);
}
QString MainWindowController::activityDetail() const {
    return qs(activity_.display(preferences_.language()).detail);
}
bool MainWindowController::activityActive() const {
    return activity_.display(preferences_.language()).active;
}

QStringList MainWindowController::expandedNodeIds() const {
    QStringList ids;
    for (const auto& id : browser_.expandedIds()) ids << qs(id);
    return ids;
}

// Values of any variant type are passed on as strings, so a number 12 fills its placeholder as
// "12".
void MainWindowController::appendLogText(const QString& key, const QVariantMap& values) {
    TextValues textValues;
    for (auto it = values.begin(); it != values.end(); ++it) {
        textValues.emplace_back(it.key().toStdString(), it.value().toString().toStdString());
    }
    log_.appendKey(key.toStdString(), textValues);
}

namespace {

// The disk image picker's file types.
const std::vector<std::string> kDiskImageExtensions{".img", ".ima", ".dsk", ".hfe", ".scp", ".bin", ".raw"};

}  // namespace

// True means that the caller must give up. It also writes the refusal to the log, so it should be
// called just when a start is really wanted, not to query the state.
bool MainWindowController::refusedWhileBusy(Start start) {
    if (!busy()) return false;
    const std::string& operation = activity().operation;
    // A newer load replaces a read still running, and the mock disk's meter test.
    if (start == Start::Load &&
        (operation == "readingSource" || operation == "refreshingSource" || operation == "scanningDisk")) {
        return false;
    }
    // One log line per activity: three presses during the activity with token 5 log once, and a
    // refusal under another token logs again.
    if (refusalLogged_ != activity().token) {
        refusalLogged_ = activity().token;
        log_.appendKey("lcd.activity.operationInProgress");
    }
    return true;
}

void MainWindowController::chooseSourceFolder() {
    if (refusedWhileBusy(Start::Load)) return;
    std::optional<std::string> folder;
    // Covers the start folder as well as the dialog itself. Other exception types are not caught
    // here and reach the caller.
    try {
        startDialogIn(services_, DialogKind::SourceFolder);
        folder = services_.dialogs->chooseFolder(preferences_.text("input.folderTitle"));
    } catch (const host::HostCommandError& error) {
        log_.append(std::string("Source folder could not be chosen: ") + error.what());
        return;
    }
    // No folder means the choice was cancelled: nothing is logged, remembered or loaded, and the
    // current source stays.
    if (!folder) return;
    rememberDialog(services_, DialogKind::SourceFolder, *folder);
    source_.loadFolder(*folder);
}

void MainWindowController::chooseDiskImage() {
    if (refusedWhileBusy(Start::Load)) return;
    std::optional<std::string> image;
    try {
        startDialogIn(services_, DialogKind::DiskImage);
        image = services_.dialogs->chooseOpenFile(preferences_.text("input.imageTitle"), kDiskImageExtensions);
    } catch (const host::HostCommandError& error) {
        log_.append(std::string("Disk image could not be chosen: ") + error.what());
        return;
    }
    if (!image) return;
    // Remembered before loading, so the next dialog opens there even if this image turns out to be
    // unreadable.
    rememberDialog(services_, DialogKind::DiskImage, *image);
    source_.loadImage(*image);
}

// The result tells whether the drop was accepted, not whether the load succeeded.
bool MainWindowController::loadDropped(const QList<QUrl>& urls) {
    // The order matters: the size test guards front(), and the busy test is last so that a drop
    // which could not be used anyway logs no refusal.
    if (urls.size() != 1 || !urls.front().isLocalFile() || refusedWhileBusy(Start::Load)) return false;
    const std::string path = urls.front().toLocalFile().toStdString();
    std::error_code error;
    // This overload reports trouble through `error` instead of throwing. A path that does not
    // exist ends in false, and a link is judged by what it points to.
    const auto status = std::filesystem::status(path, error);
    if (error) return false;
    if (std::filesystem::is_directory(status)) {
        source_.loadFolder(path);
        return true;
    }
    // The picker's extension list is not applied to drops: any regular file is tried as an image.
    if (std::filesystem::is_regular_file(status)) {
        source_.loadImage(path);
        return true;
    }
    return false;
}

// Returns the chosen folder, or an empty string when refused or when no folder came back. An
// action that was waiting for a folder is started before this returns.
QString MainWindowController::chooseOutputFolder() {
    if (refusedWhileBusy()) return {};
    const auto folder = output_.choose();
    if (folder) continuePromptedAction();
    return qs(folder.value_or(""));
}

// Same course as chooseOutputFolder(), except that the output part finds the folder by resolve()
// instead of choose().
QString MainWindowController::resolveOutputFolder() {
    if (refusedWhileBusy()) return {};
    const auto folder = output_.resolve();
    if (folder) continuePromptedAction();
    return qs(folder.value_or(""));
}

void MainWindowController::closeDestinationPrompt() {
    // The result is dropped on purpose: closing the prompt gives up the waiting action, so a
    // folder chosen later does not start it.
    output_.takePromptedAction();
    output_.setPromptOpen(false);
}

void MainWindowController::continuePromptedAction() {
    // The action is taken out before it runs and goes through runAction(), so it meets the same
    // busy check as a pressed key.
    if (const auto action = output_.takePromptedAction()) runAction(qs(*action));
}

void MainWindowController::runAction(const QString& qkey) {
    if (refusedWhileBusy()) return;
    // Another action pressed while the prompt waits replaces the one it waited for.
    output_.takePromptedAction();
    const std::string key = qkey.toStdString();
    // Any other action ends a mock scan first; scanDisk is left out because it may start one
    // itself.
    if (key != "scanDisk") source_.stopMockScan();
    if (key == "readDisk") {
        source_.refresh();
    } else if (key == "scanDisk") {
        // The mock disk has its own scan. With no source loaded the test fails and scan() is
        // called, leaving that case to the source part.
        if (source() && source()->kind == "mock") {
            source_.runMockScan();
        } else {
            source_.scan();
        }
    } else if (key == "backupDisk") {
        package_.backUp();
    } else if (key == "exportMidi") {
        package_.exportMidi();
    } else if (key == "exportSysex") {
        package_.exportSysex();
    } else if (key == "generateReport") {
        package_.saveReport();
    }
}

// Gives an empty text when there is no decoded disk or it has no sector map. The map is parsed
// anew on each call and has to hold the four counts as numbers; its "badCrc" fills the placeholder
// "bad".
QString MainWindowController::diskMapCounts() const {
    const auto& disk = source_.decodedDisk();
    if (!disk || disk->sectorMapJson.empty()) return {};
    const Json map = Json::parse(disk->sectorMapJson);
    const Json& counts = map["counts"];
    return qs(lookupText(preferences_.language(), "page.diskMapCounts",
                         {{"good", groupedNumber(counts["good"].get<long long>())},
                          {"bad", groupedNumber(counts["badCrc"].get<long long>())},
                          {"missing", groupedNumber(counts["missing"].get<long long>())},
                          {"disagreeing", groupedNumber(counts["disagreeing"].get<long long>())}}));
}

}  // namespace halvorn
