/*
 * Runs the back-up, the MIDI and SysEx exports, the report save and the opening of package
 * folders. The first three share one route: the arguments are gathered on the calling side, a
 * runner does the work, and the outcome comes back through Qt's event queue before the panel is
 * touched. An activity token ties progress to the action that started it, so late reports of an
 * older action are dropped. The last package's results, name and path are kept and feed later
 * exports and reports until a new load resets them. The stop flag and the progress pacer belong to
 * the newest action.
 */
#include "ui/main_window/package_actions.h"

#include <QMetaObject>
#include <algorithm>
#include <cctype>
#include <utility>

#include "core/package/report_format.h"
#include "core/package/report_model.h"
#include "host/export_package.h"
#include "host/file_services.h"
#include "host/package_folders.h"
#include "host/reveal.h"
#include "ui/main_window/activity_tracker.h"
#include "ui/main_window/browser_state.h"
#include "ui/main_window/dialog_start.h"
#include "ui/main_window/main_window_texts.h"
#include "ui/main_window/output_folder.h"
#include "ui/main_window/panel_display.h"
#include "ui/main_window/session_log.h"
#include "ui/main_window/source_session.h"
#include "ui/main_window/window_preferences.h"

namespace halvorn {

namespace {

std::chrono::system_clock::time_point timePoint(std::int64_t ms) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
}

std::string upper(std::string text) {
    // Works byte by byte, which suits ASCII names such as "midi" to "MIDI". The unsigned parameter
    // matters: std::toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

PackageActions::PackageActions(MainWindowParts& parts) : parts_(parts) {}

PackageActions::~PackageActions() {
    // A paced delivery still timed would reach a dead object.
    if (pacer_) pacer_->finish();
}

// Hands work from the runner to the thread this object lives in. The queued call runs later, from
// that thread's event loop, and calls posted from one thread keep their order. Qt discards calls
// still queued when this object is destroyed.
void PackageActions::post(std::function<void()> f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void PackageActions::setRawImageStatus(std::string status) {
    if (status == rawImageStatus_) return;
    rawImageStatus_ = std::move(status);
    emit rawImageStatusChanged();
}

void PackageActions::setCurrentPackage(std::optional<std::string> name, std::optional<std::string> path) {
    // Name and path are one pair: a change in either replaces both and gives a single signal, so
    // listeners do not see a new name with an old path.
    if (name == packageName_ && path == packagePath_) return;
    packageName_ = std::move(name);
    packagePath_ = std::move(path);
    emit currentPackageChanged();
    parts_.browser->writeSnapshotIfChanged();
}

// Forgets the previous package, so that a report or export made after a new load does not carry
// the results of the source before it.
void PackageActions::resetForLoad() {
    lastBackup_.reset();
    setRawImageStatus("not-available");
    setCurrentPackage(std::nullopt, std::nullopt);
}

// The common answer of the actions to a missing source. It is given before a token is taken, so
// there is no activity to close afterwards.
void PackageActions::refuseWithoutSource(std::string_view message) {
    parts_.log->append(message);
    parts_.display->setLcdStatus("insertDisk");
    parts_.activity->flashCompletion("selectSourceFirst");
}

// Gathers the arguments, starts the worker and returns; the outcome arrives through onDone on this
// object's thread. The result pointer is set in both cases, but its content counts only when the
// error text is empty. Callers have checked the source and the folder beforehand.
void PackageActions::startPackageAction(const std::string& action, const std::string& folder,
                                        std::optional<BackupSection> section,
                                        std::function<void(const ProgressEvent&)> onProgress,
                                        std::function<void(std::shared_ptr<ExportResult>, const std::string&)> onDone) {
    const SourceSession& source = *parts_.source;
    auto args = std::make_shared<host::ExportPackageArgs>();
    args->action = action;
    args->parentDestination = folder;
    if (action == kActionBackup) {
        args->mode = parts_.preferences->backupMode();
        if (source.descriptor() && source.descriptor()->kind == "image" && source.image()) {
            // The image is described by the scan of the first entry, with name and file replaced
            // by the image's own. Without entries the other scan fields keep their defaults.
            SourceEntry imageEntry;
            if (!source.entries().empty()) imageEntry.scanned = source.entries().front().scanned;
            imageEntry.scanned.name = source.image()->name;
            imageEntry.file = source.image()->file;
            args->imageFile = std::move(imageEntry);
        }
        // Files read from inside a disk image: the back-up keeps the image whole beside them.
        if (source.containingImage()) {
            // This replaces an image file set just above, so the outer image wins when both are
            // present.
            args->containingImage = source.containingImage();
            args->imageFile = source.containingImage();
        }
        // A disk decoded from flux: its sector image, sector map and disk map go in too.
        args->decodedDisk = source.decodedDisk();
        // The files the load could not read are missing from the package,
        // and it says so, as the command line's back-up does.
        args->unreadableFiles = source.unreadable();
    } else {
        // Exports use file mode whatever the back-up preference says, so they do not ask for a raw
        // image.
        args->mode = kModeFile;
    }
    args->sessionLog = parts_.log->lines();
    // Each action gets a flag of its own, and the lambda below holds a share of it. Starting
    // another action replaces stop_ but leaves the earlier flag as it was. It is atomic because it
    // is set on one thread and may be read on another.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    args->stopRequested = [stop = stop_]() -> std::optional<std::string> {
        if (!stop->load()) return std::nullopt;
        return std::string("Stopped because the window was closed.");
    };
    // pacer_ holds one pacer only, so the old one is ended before it is replaced; the destructor
    // could no longer reach it.
    if (pacer_) pacer_->finish();
    auto pacer = std::make_shared<ProgressPacer>(*this, *parts_.services->scheduler, *parts_.services->clock,
                                                 std::move(onProgress));
    // The worker's progress callback and the final posted call hold shares as well, so the pacer
    // outlives a replacement of pacer_ while its action still runs.
    pacer_ = pacer;
    args->onProgress = [pacer](const ProgressEvent& event) { pacer->report(event); };
    // The lists and the report of a large source take long to copy and to
    // make: the worker does both.
    auto report = [descriptor = source.descriptor(), files = source.sharedFiles(), section = std::move(section),
                   nowMs = parts_.services->clock->nowMs()] {
        // The time was read when the action was started, so the report carries that moment and not
        // the one at which the worker gets here. The section is likewise the state known at the
        // start.
        return mainWindowReport(descriptor, *files, section, timePoint(nowMs));
    };
    // This function can return before the work is done, so what the worker needs is captured by
    // value or as a shared pointer. The worker touches the panel's parts only through post; using
    // the log or the display directly here would reach them from the wrong thread.
    parts_.services->runner->run(
        [this, args, entries = source.sharedEntries(), report = std::move(report), onDone, pacer] {
            auto result = std::make_shared<ExportResult>();
            std::string error;
            std::vector<host::IncompletePackage> left;
            try {
                // Packages earlier runs left unfinished in this folder are named once, before a new one is made.
                left = host::sweepIncompletePackages(args->parentDestination, std::chrono::system_clock::now());
            } catch (const std::exception&) {
                // Only a report; the export goes on.
            }
            if (!left.empty()) {
                std::string names;
                for (const auto& package : left) names += (names.empty() ? "" : ", ") + package.name;
                // The whole line is put together here and moved into the posted function: args is
                // moved from further down, and the list of names ends with the worker, so neither
                // could be read later. Two packages A and B give "2 incomplete package(s) … : A,
                // B".
                post([this, line = std::to_string(left.size()) + " incomplete package(s) from runs that did not finish in " +
                                   args->parentDestination.string() + ": " + names] { parts_.log->append(line); });
            }
            try {
                // The list is copied here and not at the start, which keeps the panel responsive
                // with a large source.
                args->sourceFiles = *entries;
                // Built inside the try block, so a report that cannot be made ends the action as
                // an ordinary failure. After the next line args is moved from and must not be
                // read.
                DiskReport diskReport = report();
                *result = host::exportPackage(std::move(*args), diskReport);
            } catch (const std::exception& e) {
                error = e.what();
                // The callbacks take an empty error text as success, so a failure with a blank
                // message needs some text.
                if (error.empty()) error = "Export failed.";
            }
            post([onDone, result, error, pacer] {
                // The result tells where the action ended: a progress report still waiting is older.
                pacer->finish();
                onDone(result, error);
            });
        });
}

void PackageActions::stopRunningAction() {
    // Only raises the flag of the newest action and does not wait; the export ends when it next
    // asks stopRequested.
    stop_->store(true);
}

// --- back-up ------------------------------------------------------------------------

void PackageActions::backUp() {
    const SourceSession& source = *parts_.source;
    PanelDisplay& display = *parts_.display;
    ActivityTracker& activity = *parts_.activity;
    // The source is checked before the folder, so nobody is asked for a destination when there is
    // nothing to write.
    if (!source.canUseSource()) {
        refuseWithoutSource("No source selected. Choose a folder, mounted disk, image, or mock source first.");
        return;
    }
    const auto folder = parts_.output->forAction();
    if (!folder) {
        display.setLcdStatus("chooseSaveLocation");
        // The key waits in the output folder object until a folder is chosen; the action itself
        // simply ends here, without a token.
        parts_.output->askForFolderFor("backupDisk");
        return;
    }
    const std::string& mode = parts_.preferences->backupMode();
    const auto n = static_cast<std::int64_t>(source.entries().size());
    // Taken only after both checks have passed. From here on each path has to complete or fail
    // this token, or the panel would go on showing a running activity.
    const ActivityToken token = activity.startActivity("creatingPackage", 0, n);
    display.setPanelProgress({"backup", 0, n, "Starting backup."});
    parts_.log->append(std::string("Backup started in ") +
                       (mode == kModeFile ? "File Backup" : "File Backup + Raw Image") + " mode.");
    BackupSection section;
    // The report is built before the export runs, so the section starts as "running" with zero
    // counts; the real figures follow in applyPackageResult.
    section.fileBackup = FileBackupSection{"running", 0, 0};
    const RawImageOutcome raw = rawImageOutcome(mode);
    // An empty reason becomes no value at all, so that "no reason" and an empty text are not two
    // separate cases.
    section.rawImage = RawImageSection{raw.status, raw.reason.empty() ? std::nullopt : std::optional(raw.reason)};
    section.exports = ExportsSection{0, 0, 0};
    startPackageAction(
        kActionBackup, *folder, std::move(section),
        [this, token](const ProgressEvent& event) {
            // Once another activity has started, the current token differs and this report is
            // dropped; otherwise an older action would overwrite the newer one's progress.
            if (parts_.activity->activity().token != token) return;
            parts_.display->setPanelProgress({event.phase, event.completed, event.total, event.message});
            parts_.activity->updateActivity(token, {.operation = activityForPhase(event.phase),
                                                    .current = event.completed,
                                                    .total = event.total,
                                                    .detail = event.message});
        },
        [this, token, n](std::shared_ptr<ExportResult> result, const std::string& error) {
            // A failed run does not reach applyPackageResult, so the last package's results, name
            // and path stay as they were.
            if (!error.empty()) {
                parts_.display->setLcdStatus("backupFailed");
                parts_.display->setPanelProgress({"failed", 0, n, "Backup failed."});
                parts_.activity->failActivity(token, error);
                parts_.log->append("Backup failed: " + error);
                return;
            }
            // Without package details the location is empty; it is then kept and logged as an
            // empty text.
            const std::string location = result->packageInfo ? result->packageInfo->package_path : std::string();
            // Sets the LCD, the panel and the log before the activity is closed below, so the
            // final states agree on one verdict.
            applyPackageResult(*result, location);
            if (result->verdict == PackageVerdict::Incomplete) {
                // The package exists but lacks files: it must not read as created.
                parts_.activity->failActivity(token, "Backup incomplete: " + std::to_string(result->failedFiles) +
                                                         " file(s) missing from the package.");
            } else if (result->verdict == PackageVerdict::CompletedWithDamage) {
                // Damage still counts as completed: with 10 entries and 9 files copied the
                // activity ends at 9 of 10, under its own key instead of the plain success one.
                parts_.activity->completeActivity(token, "packageDamaged",
                                                  {.current = result->copiedFiles, .total = n});
            } else {
                parts_.activity->completeActivity(token, "packageCreated",
                                                  {.current = result->copiedFiles, .total = n});
            }
        });
}

// Takes over a finished run for the back-up and both exports: keeps its results, updates the panel
// and writes the log. It expects a run without an error text. For an export, finishExport then
// replaces the LCD status and panel progress set here.
void PackageActions::applyPackageResult(const ExportResult& r, const std::string& location) {
    BackupSection section;
    section.backupFolderName = r.backupFolderName;
    section.fileBackup = FileBackupSection{r.fileBackupStatus, r.copiedFiles, r.failedFiles};
    section.rawImage = RawImageSection{
        r.rawImageStatus, r.rawImageFailureReason.empty() ? std::nullopt : std::optional(r.rawImageFailureReason)};
    section.exports = ExportsSection{r.midiExported, r.sysexExported, r.rawExported};
    section.sysexExport = r.sysexExport;
    section.kseq = KseqSection{r.kseqAttempted, r.kseqConverted, r.kseqPreservedRaw, r.kseqFailures};
    section.midiDecode = r.midiDecode;
    // Replaces the earlier section as a whole. Later exports start from it and saveReport writes
    // it, so figures of two runs are not mixed.
    lastBackup_ = std::move(section);
    setRawImageStatus(r.rawImageStatus);
    setCurrentPackage(r.backupFolderName, location);
    // Goes up by one for each finished package, incomplete ones included, and not for a run that
    // failed with an error.
    ++sessionIndex_;
    emit sessionIndexChanged();

    SessionLog& log = *parts_.log;
    // Incomplete is tested first and damage second; whatever is left counts as a created package.
    parts_.display->setLcdStatus(r.verdict == PackageVerdict::Incomplete            ? "unsupportedFormat"
                                 : r.verdict == PackageVerdict::CompletedWithDamage ? "packageDamaged"
                                                                                    : "diskPackageCreated");
    // Counts the source's entries at this moment, so the panel shows copied files against what was
    // there to copy.
    const auto total = static_cast<std::int64_t>(parts_.source->entries().size());
    if (r.verdict == PackageVerdict::Incomplete) {
        // Which files are missing follows in the action's own messages ("Could not copy …").
        const std::string missing = std::to_string(r.failedFiles) + " file(s) missing from the package";
        // The phase is "failed" although a package exists, because files are missing from it.
        parts_.display->setPanelProgress(
            {"failed", r.copiedFiles, total, "Backup incomplete: " + r.backupFolderName + " (" + missing + ")"});
        log.append("Backup incomplete: " + location + ": " + missing + ".");
    } else if (r.verdict == PackageVerdict::CompletedWithDamage) {
        const std::string damaged =
            std::to_string(r.damagedFiles) + " damaged file(s) hold only the bytes that could be read";
        // Damaged files are in the package with the bytes that could be read, so the phase is
        // "complete" and only the text tells of the damage.
        parts_.display->setPanelProgress(
            {"complete", r.copiedFiles, total, "Completed with damage: " + r.backupFolderName + " (" + damaged + ")"});
        log.append("Package completed with damage: " + location + ": " + damaged + ".");
    } else {
        parts_.display->setPanelProgress({"complete", r.copiedFiles, total, "Backup complete: " + r.backupFolderName});
        log.append("Backup complete: " + location + ".");
    }
    log.append("File backup " + r.fileBackupStatus + ": " + std::to_string(r.copiedFiles) + " copied, " +
               std::to_string(r.failedFiles) + " failed.");
    log.append("Exports saved: " + std::to_string(r.midiExported) + " MIDI, " + std::to_string(r.sysexExported) +
               " SysEx, " + std::to_string(r.rawExported) + " raw unsupported files.");
    // Skipped when nothing was attempted, which spares other sources a meaningless "0/0 converted"
    // line.
    if (r.kseqAttempted > 0) {
        log.append("KSEQ conversion attempted: " + std::to_string(r.kseqConverted) + "/" +
                   std::to_string(r.kseqAttempted) + " converted, " + std::to_string(r.kseqPreservedRaw) +
                   " raw preserved.");
    }
    if (r.midiDecode.attempted) {
        // Low-confidence results count as not exported: 5 files found with 3 successful, 1 failed
        // and 1 of low confidence read "3/5 Kxx file(s) exported; 2 not exported".
        log.append("Experimental MIDI export: " + std::to_string(r.midiDecode.successful) + "/" +
                   std::to_string(r.midiDecode.kxxFilesFound) + " Kxx file(s) exported; " +
                   std::to_string(r.midiDecode.failed + r.midiDecode.lowConfidence) + " not exported.");
    }
    std::string raw = "Raw image status: " + rawImageStatusText(r.rawImageStatus);
    if (!r.rawImageFailureReason.empty()) raw += " - " + r.rawImageFailureReason;
    log.append(raw);
    // The messages on single files come last, after the totals they explain.
    log.appendAll(r.messages);
}

// --- MIDI and SysEx exports ----------------------------------------------------------

void PackageActions::exportMidi() {
    const SourceSession& source = *parts_.source;
    const WindowPreferences& preferences = *parts_.preferences;
    SessionLog& log = *parts_.log;
    if (!source.canUseSource()) {
        refuseWithoutSource(preferences.text("log.midiExportNoSource"));
        return;
    }
    const auto n = static_cast<std::int64_t>(source.files().size());
    // Tested before the folder is resolved, since that may open a picker for an export that cannot
    // run.
    if (!source.fileSummary().canExportMidi) {
        const auto& states = source.fileSummary().states;
        // One file whose decoder is pending is enough for the more specific message and the hint
        // on what to do next; otherwise the log only says that no supported data was found.
        if (std::find(states.begin(), states.end(), "decoder-pending") != states.end()) {
            log.appendKey("log.midiExportT01Unavailable");
            log.appendKey("log.midiExportNextStep");
            parts_.display->setPanelProgress({"failed", 0, n, preferences.text("log.midiExportT01Unavailable")});
        } else {
            log.appendKey("log.midiExportNoSupportedData");
            parts_.display->setPanelProgress({"failed", 0, n, preferences.text("log.midiExportNoSupportedData")});
        }
        parts_.display->setLcdStatus("unsupportedFormat");
        parts_.activity->flashCompletion("noMidiExported");
        return;
    }
    const auto folder = parts_.output->forAction();
    if (!folder) {
        parts_.display->setLcdStatus("chooseSaveLocation");
        // The prompt keeps this key, so the export can be started again from the top, with its
        // checks repeated, once a folder is known.
        parts_.output->askForFolderFor("exportMidi");
        return;
    }
    runExport(*folder, "midi");
}

void PackageActions::exportSysex() {
    const SourceSession& source = *parts_.source;
    const WindowPreferences& preferences = *parts_.preferences;
    SessionLog& log = *parts_.log;
    if (!source.canUseSource()) {
        refuseWithoutSource(preferences.text("log.sysexExportNoSource"));
        return;
    }
    // As with MIDI, the refusal comes before the folder question. The number of voice candidates
    // is still logged, so the user can see that such data was found though it cannot be exported.
    if (!source.canRunSysexExport()) {
        log.appendKey("log.sysexExportSkipped");
        log.appendKey("log.sysexVoiceSoundCandidates", {{"count", source.sysexSummary().voiceSoundCandidates}});
        log.appendKey("log.sysexRawPreserved");
        parts_.display->setLcdStatus("unsupportedFormat");
        parts_.display->setPanelProgress(
            {"failed", 0, static_cast<std::int64_t>(source.files().size()),
             preferences.text("sysex.noFilesFound") + " " + preferences.text("sysex.rawPreserved") + "."});
        // No activity was started, so this shows a finished state directly instead of closing a
        // token.
        parts_.activity->flashCompletion("noValidSysex", preferences.text("sysex.lcdRawPreserved"));
        return;
    }
    const auto folder = parts_.output->forAction();
    if (!folder) {
        parts_.display->setLcdStatus("chooseSaveLocation");
        parts_.output->askForFolderFor("exportSysex");
        return;
    }
    runExport(*folder, "sysex");
}

// Starts either export through the shared worker route. Only "midi" selects the MIDI branch; any
// other kind is handled as SysEx, so a new kind needs its own case here and in finishExport.
void PackageActions::runExport(const std::string& folder, const std::string& kind) {
    const SourceSession& source = *parts_.source;
    const bool midi = kind == "midi";
    const ActivityToken token = parts_.activity->startActivity(midi ? "decodingKxx" : "exportingSysex", 0,
                                                               static_cast<std::int64_t>(source.entries().size()));
    // WRITE lights from the start, not only from the first progress report.
    parts_.display->setPanelProgress({"export", 0, static_cast<std::int64_t>(source.entries().size()),
                                      midi ? "Starting MIDI export." : "Starting SysEx export."});
    // Passes the results of the last package as the report's section, so an export made after a
    // back-up still describes that back-up. After a fresh load there is no section.
    startPackageAction(
        midi ? kActionMidi : kActionVoiceSysex, folder, lastBackup_,
        [this, token, midi](const ProgressEvent& event) {
            if (parts_.activity->activity().token != token) return;
            parts_.display->setPanelProgress({event.phase, event.completed, event.total, event.message});
            // For SysEx, the "export" phase shows as writing and each other phase as converting;
            // MIDI keeps one label throughout.
            const std::string operation =
                midi ? "decodingKxx" : (event.phase == "export" ? "writingSysex" : "convertingVoices");
            parts_.activity->updateActivity(
                token,
                {.operation = operation, .current = event.completed, .total = event.total, .detail = event.message});
        },
        [this, token, kind](std::shared_ptr<ExportResult> result, const std::string& error) {
            if (!error.empty()) {
                // The error names the files that did not land (an incomplete package says so).
                const std::string what = kind == "midi" ? "MIDI export failed" : "SysEx export failed";
                parts_.display->setPanelProgress(
                    {"failed", 0, static_cast<std::int64_t>(parts_.source->entries().size()), what + "."});
                parts_.log->append(what + ": " + error);
                parts_.activity->failActivity(token, error);
                return;
            }
            const std::string location = result->packageInfo ? result->packageInfo->package_path : std::string();
            // This order matters: finishExport sets the LCD and the panel again, and the other way
            // round "diskPackageCreated" would cover the export's own status.
            applyPackageResult(*result, location);
            finishExport(*result, kind, location, token);
        });
}

// Gives an export its own ending on top of the general package result: status, log lines, the
// opened folder and the closed activity. The MIDI and SysEx branches each complete the token
// exactly once.
void PackageActions::finishExport(const ExportResult& r, const std::string& kind, const std::string& location,
                                  ActivityToken token) {
    ActivityTracker& activity = *parts_.activity;
    SessionLog& log = *parts_.log;
    const bool midi = kind == "midi";
    const auto fileTotal = static_cast<std::int64_t>(parts_.source->files().size());
    // "Experimental" only when the experimental decoder's MIDI is in the package:
    // the song decoder's files are no guess.
    parts_.display->setLcdStatus(midi && r.midiDecode.successful > 0 ? "kseqExperimental" : "exportComplete");
    // The export has ended: the panel leaves its writing phase, so WRITE goes out.
    parts_.display->setPanelProgress(
        {"complete", midi ? r.midiExported : r.sysexExported, fileTotal, upper(kind) + " export complete."});
    if (midi) {
        // Counts against the Kxx files when there are some, else against all files: 3 Kxx files
        // among 20 make a total of 3, and none make it 20.
        const std::int64_t total = r.midiDecode.kxxFilesFound > 0 ? r.midiDecode.kxxFilesFound : fileTotal;
        activity.updateActivity(token, {.operation = "exportingMidi", .current = r.midiExported, .total = total});
        log.append("MIDI export complete: " + std::to_string(r.midiExported) + " MIDI file(s) available, including " +
                   std::to_string(r.kseqConverted) + " KSEQ conversion(s). " + std::to_string(r.rawExported) +
                   " unsupported/raw file(s) preserved.");
        for (const MidiSongDecode& song : r.midiDecode.songDecodes) {
            // A song with a MIDI path was decoded and is logged with its figures. Without one the
            // reason is logged, or the bare status when no reason was given.
            if (song.midi) {
                log.appendKey("log.songDecoded", {{"path", song.source},
                                                  {"midi", *song.midi},
                                                  {"notes", song.notes},
                                                  {"tracks", song.tracks},
                                                  {"measures", song.measures}});
            } else {
                log.appendKey("log.songNotDecoded",
                              {{"path", song.source}, {"reason", song.reason.value_or(song.status)}});
            }
        }
        for (const auto& failure : r.kseqFailures) {
            log.append("KSEQ preserved as raw; conversion unsupported: " + failure);
        }
        // Opens the folder only when something was written and its place is known. The last
        // argument keeps revealFolder from starting an activity of its own while this token is
        // still to be completed.
        if (r.midiExported > 0 && !location.empty()) revealFolder(joinFolder(location, "midi"), "MIDI", false);
        // Reached with zero files too: the run itself succeeded, so it completes under a key that
        // says nothing was exported, and does not fail.
        activity.completeActivity(token, r.midiExported > 0 ? "midiExportComplete" : "noMidiExported",
                                  {.current = r.midiExported, .total = total});
        return;
    }
    const SysexExportReport& s = r.sysexExport;
    log.append("SysEx export started.");
    log.append("Ready SysEx blocks: " + std::to_string(s.readySysExFiles) + ".");
    log.append("Voice/Sound candidates: " + std::to_string(s.voiceSoundCandidates) + ".");
    log.append("Voice/Sound converted: " + std::to_string(s.voiceSoundConverted) + ".");
    log.append("Unsupported Voice/Sound preserved as raw: " + std::to_string(s.unsupportedVoiceSound) + ".");
    // What the export wrote, counted by what it wrote: banks, the voices in them,
    // and the dump frames it refused.
    const TextValues written = {
        {"banks", r.sysexExported}, {"voices", r.sysexVoicesWritten}, {"refused", r.sysexFramesRefused}};
    // The same values fill the LCD detail further down, so the log and the LCD cannot disagree.
    log.appendKey("log.sysexExportWritten", written);
    // Decided by the number of banks written, not by the candidates found, so a disk with
    // candidates but no written bank ends in the part below.
    if (r.sysexExported > 0) {
        log.append("SysEx export complete: " + std::to_string(r.sysexExported) + " files.");
        if (!location.empty()) revealFolder(joinFolder(location, "sysex"), "SysEx", false);
        activity.completeActivity(token, "sysexExportComplete",
                                  {.current = r.sysexExported,
                                   .total = fileTotal,
                                   .detail = parts_.preferences->text("sysex.lcdWritten", written)});
        return;
    }
    // Nothing was written, yet the run had no error: the activity completes with 0 files and the
    // log says that the raw data was kept.
    log.appendKey("sysex.noValidCreated");
    log.appendKey("log.sysexVoiceSoundCandidates", {{"count", s.voiceSoundCandidates}});
    log.appendKey("log.sysexRawPreserved");
    activity.completeActivity(
        token, "noValidSysex",
        {.current = 0, .total = fileTotal, .detail = parts_.preferences->text("sysex.lcdRawPreserved")});
}

// --- report and folders --------------------------------------------------------------

void PackageActions::saveReport() {
    // Runs to its end on the calling thread, without the runner. Building the report, the dialog
    // and the write share one try block, so a failure in any of them closes the token in the same
    // way.
    const SourceSession& source = *parts_.source;
    PanelDisplay& display = *parts_.display;
    ActivityTracker& activity = *parts_.activity;
    SessionLog& log = *parts_.log;
    if (!source.canUseSource()) {
        refuseWithoutSource("Report save skipped: no source selected.");
        return;
    }
    const ActivityToken token = activity.startActivity("writingReport", 0, 1);
    display.setPanelProgress({"report", 0, 1, "Saving report files."});
    try {
        // Without an earlier package the report gets an empty section, so a report can be saved
        // before any back-up.
        BackupSection section = lastBackup_.value_or(BackupSection{});
        if (packageName_) section.backupFolderName = packageName_;
        // Made before the dialog opens, so its time and content are those of the request, however
        // long the user takes to pick a file.
        const DiskReport report =
            mainWindowReport(source.descriptor(), source.files(), section, timePoint(parts_.services->clock->nowMs()));
        const std::string reportText = formatReportText(report);
        // Has to come before chooseSaveFile, as it prepares the dialog opened there. The path is
        // remembered only when one was chosen.
        startDialogIn(*parts_.services, DialogKind::Report);
        const auto path = host::chooseSaveFile(*parts_.services->dialogs,
                                               parts_.preferences->text("report.saveDialogTitle"), "disk_report.txt");
        if (path) rememberDialog(*parts_.services, DialogKind::Report, *path);
        // Cancelling is not a failure: the panel goes back to idle, the activity ends as done and
        // the LCD status is left alone.
        if (!path) {
            display.setPanelProgress({"idle", 0, 0, "Report save cancelled."});
            activity.completeActivity(token, "done");
            log.appendKey("report.saveCancelled");
            return;
        }
        // An exception from the write goes to the handler below, so "Report saved." appears only
        // after this call has returned.
        host::writeTextFile(*path, reportText);
        display.setPanelProgress({"complete", 1, 1, "Report saved."});
        display.setLcdStatus("reportSaved");
        activity.completeActivity(token, "done", {.current = 1, .total = 1});
        log.appendKey("report.saved", {{"path", *path}});
    } catch (const std::exception& error) {
        display.setPanelProgress({"failed", 0, 1, "Report save failed."});
        display.setLcdStatus("backupFailed");
        activity.failActivity(token, error.what());
        log.appendKey("report.saveFailed", {{"reason", std::string(error.what())}});
    }
}

// Opens a folder for the user and logs how it went. Exceptions of the standard kind stop here, so
// a folder that will not open cannot turn a finished export into a failed one; finishExport goes
// on and completes its token.
void PackageActions::revealFolder(const std::string& path, const std::string& name, bool onLcd) {
    ActivityTracker& activity = *parts_.activity;
    // Holds a value only when onLcd is set. Without it the outcome goes to the log alone, and the
    // LCD keeps the export's own result.
    std::optional<ActivityToken> token;
    if (onLcd) token = activity.startActivity("openingMidiFolder", std::nullopt, std::nullopt, upper(name));
    try {
        host::revealInFinder(path, *parts_.services->launcher, parts_.services->platform);
        if (token) activity.completeActivity(*token, "midiFolderOpened");
        parts_.log->append("Opened " + name + " folder: " + path + ".");
    } catch (const std::exception& error) {
        // The activity is completed and not failed, under a key that tells of the trouble, with
        // the upper-case folder name as detail.
        if (token) activity.completeActivity(*token, "openFolderFailed", {.detail = upper(name)});
        parts_.log->append("Export complete; could not open output folder (" + name + "): " + error.what() + ".");
    }
}

void PackageActions::openPackageFolder() {
    // Does nothing until a package has been made since the last load; resetForLoad clears the
    // path.
    if (packagePath_) revealFolder(*packagePath_, "package");
}

void PackageActions::openPackageSubfolder(const std::string& subfolder, const std::string& name) {
    // Package path "/out/P" and subfolder "midi" open "/out/P/midi"; the name serves only for the
    // texts shown.
    if (packagePath_) revealFolder(joinFolder(*packagePath_, subfolder), name);
}

}  // namespace halvorn
