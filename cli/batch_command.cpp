// halvorn-cli batch SOURCE... --out DIR: every disk of a box in one run, one
// package per disk and action, a catalogue of all of them, and a run that goes
// on where a stopped one left off.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "cli/batch_catalogue.h"
#include "cli/batch_sources.h"
#include "cli/package_check.h"
#include "cli/package_command.h"
#include "cli/registry.h"
#include "cli/source_loading.h"
#include "cli/stop_signals.h"
#include "core/common/parallel.h"
#include "core/intake/image_contents.h"
#include "core/package/package_faults.h"
#include "core/package/report_format.h"
#include "core/package/report_model.h"
#include "host/export_package.h"
#include "host/file_services.h"
#include "host/package_folders.h"

namespace halvorn::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "batch SOURCE... --out DIR [--inside] [--jobs N] [--actions backup,export-midi,export-sysex,report] [--force]";
// Lives in the catalogue folder and holds one JSON object per line, so a finished package is added
// by appending and earlier lines stay untouched.
constexpr const char* kLedgerName = "batch_ledger.jsonl";
// What one disk in work may hold at once, a few times over its size: the
// bound that keeps many jobs from taking more memory than a small machine has.
constexpr std::uint64_t kMemoryBudget = std::uint64_t{160} << 20;

// Ties the word a user types to the action the exporter and the ledger know. With the suffix, a
// disk named DISK1 gets the package name DISK1_MIDI for export-midi and plain DISK1 for backup.
struct BatchAction {
    std::string option;  // as --actions names it
    std::string action;  // the export action, or "report"
    std::string suffix;  // added to the disk's name for the package
};

const std::vector<BatchAction>& knownActions() {
    static const std::vector<BatchAction> actions = {
        {"backup", kActionBackup, ""},
        {"export-midi", kActionMidi, "_MIDI"},
        {"export-sysex", kActionVoiceSysex, "_SysEx"},
        {"report", kBatchReportAction, ""},
    };
    return actions;
}

// Returns the exit status so that a caller can print the message and leave in one statement.
int usage(const std::string& message) {
    std::cerr << "halvorn-cli: batch: " << message << "\nUsage: halvorn-cli " << kUsage << "\n";
    return kExitUsage;
}

// The worse of two exit statuses for a disk: failed over damaged over clean.
int worse(int a, int b) {
    // Any code besides success and damaged ranks as failed, kExitUsage included. On equal rank the
    // first argument stays, so worse(kExitFailed, kExitUsage) is kExitFailed.
    const auto rank = [](int code) { return code == kExitSuccess ? 0 : code == kExitDamaged ? 1 : 2; };
    return rank(b) > rank(a) ? b : a;
}

// The same words go into the progress lines and the catalogue's status field.
std::string statusOf(int exitCode) {
    if (exitCode == kExitSuccess) return "complete";
    if (exitCode == kExitDamaged) return "completed with damage";
    return "failed";
}

// One package a disk has (or had) for one action, as the ledger keeps it.
struct LedgerEntry {
    std::string sha256;
    std::string action;
    std::string package;  // relative to DIR
    int exitCode = 0;
};

// Builds the lookup by disk hash and action. A ledger that does not exist yet gives an empty map,
// which means that nothing has been rescued so far.
std::map<std::pair<std::string, std::string>, LedgerEntry> readLedger(const fs::path& file) {
    std::map<std::pair<std::string, std::string>, LedgerEntry> entries;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const Json j = Json::parse(line, nullptr, false);
        // A line cut short by a run that was killed while writing it is no entry.
        if (!j.is_object() || !j.contains("sha256") || !j.contains("package")) continue;
        LedgerEntry entry{j.value("sha256", ""), j.value("action", ""), j.value("package", ""), j.value("exitCode", 0)};
        // A later line replaces an earlier one with the same key, so after a forced run the newest
        // package is the one considered for reuse.
        entries[{entry.sha256, entry.action}] = entry;
    }
    return entries;
}

// A disk's files read the way the single commands read them, with what they
// would print kept for the disk's own lines.
struct ReadDisk {
    // Empty when the disk could not be read; failure then holds the reason.
    std::optional<LoadedSource> loaded;
    std::vector<std::string> messages;
    std::string failure;
};

// Reads a folder as files, or an image either through its file system (inside) or as one single
// file. Errors come back in failure and do not leave as exceptions, so one bad disk does not end
// the batch for the others.
ReadDisk readDisk(const BatchDisk& disk, bool inside) {
    ReadDisk read;
    ReadOptions options;
    options.workers = 1;  // the batch runs disks side by side instead
    options.stopRequested = stopReason;
    ReadSourceResult result;
    LoadedSource loaded;
    try {
        if (disk.folder) {
            result = readFolderSource(disk.path, options);
        } else {
            // Stays true unless a volume is found inside the image. An image without a readable
            // file system therefore still gets rescued, through the plain image read below.
            bool whole = true;
            if (inside) {
                ImageContentsResult contents = readImageContentsSource(disk.path, options);
                if (contents.flux) {
                    read.messages.push_back("Decoded " + contents.flux->summary + ".");
                    loaded.decodedDisk = decodedDiskOutput(contents, contents.image.has_value() || !contents.volume);
                }
                if (contents.volume) {
                    // The files now come from the volume, and the image they were found in is kept
                    // beside them so that exportOne can put it into a back-up.
                    whole = false;
                    result = std::move(contents.source);
                    loaded.containingImage = std::move(contents.image);
                    loaded.volume = std::move(contents.volume);
                } else {
                    read.messages.push_back(contents.noFileSystemReason + " The image is read as one file.");
                }
            }
            // With inside set but no volume found, this is a second read of the same path, this
            // time as one file.
            if (whole) result = readImageSource(disk.path, options);
        }
    } catch (const std::exception& error) {
        read.failure = std::string("cannot read source: ") + error.what();
        return read;
    }
    for (const auto& file : result.unreadable) {
        // A file passed over because of a stop is not a read error, so it gets no message.
        if (file.reason == kStoppedBeforeRead) continue;
        read.messages.push_back("cannot read " + escapedPath(file.path) + ": " + file.reason);
    }
    for (const auto& file : result.files) {
        if (file.damage) read.messages.push_back(escapedPath(file.path) + ": " + *file.damage);
    }
    // An image with an unreadable part fails as a whole. A folder goes on with the files that
    // could be read, and its unreadable ones are handed to the back-up to be named there.
    if (!disk.folder && !result.unreadable.empty()) {
        read.failure = "cannot read source: " + result.unreadable.front().reason;
        return read;
    }
    // The moves come last because the loops above still read result.
    loaded.descriptor = std::move(result.descriptor);
    loaded.files = std::move(result.files);
    loaded.entries = std::move(result.entries);
    loaded.unreadable = std::move(result.unreadable);
    read.loaded = std::move(loaded);
    return read;
}

struct DiskOutcome {
    bool done = false;     // finished, one way or the other (not left by a stop)
    bool skipped = false;  // every package was there already
    // The worst status met so far over all of the disk's actions.
    int exitCode = kExitSuccess;
    // Set when the disk could not be read at all; trouble with a single package goes to messages
    // instead.
    std::string reason;
    std::vector<std::pair<std::string, std::string>> packages;  // action, path relative to DIR
    std::vector<std::string> messages;
};

// Carries the batch from the list of disks to one outcome per disk. run() hands disks to workers;
// rescue() decides what a disk still needs, reads it and exports it; finish() stores and prints
// the outcome. Workers share the ledger, the counters and stderr under mutex_, while reading and
// exporting run outside it so that disks can proceed side by side.
class BatchRun {
public:
    // The ledger is loaded here, before a worker exists, so this needs no lock.
    BatchRun(fs::path out, std::vector<BatchDisk> disks, std::vector<BatchAction> actions, bool inside, bool force)
        : out_(std::move(out)),
          disks_(std::move(disks)),
          actions_(std::move(actions)),
          inside_(inside),
          force_(force),
          outcomes_(disks_.size()) {
        ledgerPath_ = out_ / kCatalogueFolderName / kLedgerName;
        ledger_ = readLedger(ledgerPath_);
        for (const auto& disk : disks_) totalBytes_ += disk.size;
        // The bar redraws its own line with control codes, so it is used only when stderr is a
        // terminal; otherwise finish() prints one line per disk.
        bar_ = isatty(STDERR_FILENO) != 0;
    }

    // Works through the disks in two rounds. With hashes A, B, A the first round holds disks 0 and
    // 1, and the second holds disk 2, which finds the package of disk 0 in the ledger.
    void run(unsigned jobs) {
        // A disk whose bytes an earlier disk of the batch has waits for it,
        // so it can take that disk's packages instead of making its own.
        std::vector<std::size_t> first;
        std::vector<std::size_t> later;
        std::set<std::string> seen;
        for (std::size_t i = 0; i < disks_.size(); ++i) {
            // A disk without a hash is not a repeat: the empty check comes first, so such disks
            // are not taken for copies of one another.
            const bool repeat = !disks_[i].sha256.empty() && !seen.insert(disks_[i].sha256).second;
            (repeat ? later : first).push_back(i);
        }
        drawBar();
        for (const auto* round : {&first, &later}) {
            forEachInParallel(round->size(), jobs, [&](std::size_t k) {
                // Disks not yet begun when a stop arrives keep their default outcome with done
                // false, and runBatch leaves them out of the catalogue.
                if (stopSignal() != 0) return;
                const std::size_t index = (*round)[k];
                DiskOutcome outcome = rescue(disks_[index]);
                finish(index, std::move(outcome));
            });
        }
        if (bar_) std::cerr << "\n";
    }

    // Returns a reference without taking the lock, so it is meant for use after run() has
    // returned.
    [[nodiscard]] const std::vector<DiskOutcome>& outcomes() const { return outcomes_; }
    [[nodiscard]] std::size_t finished() const { return finished_; }

private:
    // Returns with done false only when a stop cut the work short. A disk that failed is done too,
    // since it has a result to report.
    DiskOutcome rescue(const BatchDisk& disk) {
        DiskOutcome outcome;
        // Trouble found while the disk was being described ends it here, before any reading.
        // runBatch later turns this kExitUsage into kExitFailed for the whole run.
        if (!disk.problem.empty()) {
            outcome.done = true;
            outcome.exitCode = kExitUsage;
            outcome.reason = "cannot read source: " + disk.problem;
            return outcome;
        }
        // What this disk has already, action by action.
        std::vector<const BatchAction*> toDo;
        for (const auto& action : actions_) {
            // Reports have no ledger entry, so they are written anew on each run.
            if (action.action == kBatchReportAction) {
                toDo.push_back(&action);
                continue;
            }
            if (const auto kept = reusablePackage(disk.sha256, action.action)) {
                outcome.packages.emplace_back(action.action, kept->package);
                // The kept package brings its old status along, so a disk that was damaged last
                // time still counts as damaged when it is skipped.
                outcome.exitCode = worse(outcome.exitCode, kept->exitCode);
            } else {
                toDo.push_back(&action);
            }
        }
        const bool onlyReport =
            std::all_of(toDo.begin(), toDo.end(), [](const BatchAction* a) { return a->action == kBatchReportAction; });
        // Without a kept package this is a run that asked for reports alone, and nothing was
        // skipped.
        if (onlyReport && !outcome.packages.empty()) {
            outcome.skipped = true;
            std::string where;
            for (const auto& [action, package] : outcome.packages) where += (where.empty() ? "" : ", ") + package;
            outcome.messages.push_back("skipped: already rescued in " + where);
        }
        // Leaves before the disk is read. A disk that still needs its report passes this point
        // even when marked as skipped.
        if (toDo.empty()) {
            outcome.done = true;
            return outcome;
        }

        ReadDisk read = readDisk(disk, inside_);
        outcome.messages.insert(outcome.messages.end(), read.messages.begin(), read.messages.end());
        if (!read.loaded) {
            // A read that failed while a stop was pending may have failed because of it, so the
            // disk is left unfinished for the next run instead of being reported as unreadable.
            if (stopSignal() != 0) return outcome;
            outcome.done = true;
            outcome.exitCode = kExitUsage;
            outcome.reason = read.failure;
            return outcome;
        }
        const LoadedSource& loaded = *read.loaded;
        for (const BatchAction* action : toDo) {
            // Checked between actions. Packages completed before the stop are already in the
            // ledger, so the next run makes only the others.
            if (stopSignal() != 0) return outcome;
            if (action->action == kBatchReportAction) {
                writeDiskReport(disk, loaded, outcome);
                continue;
            }
            const int code = exportOne(disk, loaded, *action, outcome);
            if (code < 0) return outcome;  // stopped
            outcome.exitCode = worse(outcome.exitCode, code);
        }
        outcome.done = true;
        return outcome;
    }

    // Finds a package that can stand in for a new one. The entry is copied under the lock and the
    // package is checked after releasing it, so a long check does not hold up the other workers.
    std::optional<LedgerEntry> reusablePackage(const std::string& sha256, const std::string& action) {
        LedgerEntry entry;
        {
            std::lock_guard lock(mutex_);
            const auto it = ledger_.find({sha256, action});
            if (it == ledger_.end()) return std::nullopt;
            // Packages made by this very run are reused even with --force: a
            // disk given twice is rescued once.
            if (force_ && madeThisRun_.count(it->second.package) == 0) return std::nullopt;
            entry = it->second;
        }
        // A failed package is made again, while a damaged one may be reused: its damage belongs to
        // the disk, and another copy would not cure it. The ledger alone is not enough, as the
        // package may have been changed or removed since.
        if (entry.exitCode == kExitFailed || !packageVerifies(out_ / entry.package)) return std::nullopt;
        return entry;
    }

    // Writes the report as text and as JSON. The JSON path is what goes into packages, because
    // packageRecords reads that path directly for the report action.
    void writeDiskReport(const BatchDisk& disk, const LoadedSource& loaded, DiskOutcome& outcome) {
        const DiskReport report = mainWindowReport(loaded.descriptor, loaded.files, std::nullopt);
        const fs::path folder = out_ / kCatalogueFolderName / kBatchReportsFolderName;
        try {
            host::createFolder(out_ / kCatalogueFolderName);
            host::createFolder(folder);
            host::writeTextFile(folder / (disk.name + ".txt"), formatReportText(report));
            host::writeTextFile(folder / (disk.name + ".json"), formatReportJson(report));
            // Reached only when both files were written, so the catalogue is not pointed at a
            // report whose writing failed.
            outcome.packages.emplace_back(kBatchReportAction, std::string(kCatalogueFolderName) + "/" +
                                                                  kBatchReportsFolderName + "/" + disk.name + ".json");
            outcome.exitCode = worse(outcome.exitCode, withDamage(kExitSuccess, loaded.files));
        } catch (const std::exception& error) {
            // Nothing ranks above failed, so a plain assignment cannot hide a worse status. The
            // remaining actions still run.
            outcome.exitCode = kExitFailed;
            outcome.messages.push_back("cannot write the report: " + std::string(error.what()));
        }
    }

    // The exit status the single command gives, or -1 when a signal stopped it.
    int exportOne(const BatchDisk& disk, const LoadedSource& loaded, const BatchAction& action, DiskOutcome& outcome) {
        host::ExportPackageArgs args;
        args.action = action.action;
        args.parentDestination = out_;
        args.mode = kModeFile;
        args.sessionLog = sessionLogOf(loaded);
        args.stopRequested = stopReason;
        args.sourceFiles = loaded.entries;
        // Only a back-up carries the image, the decoded disk and the list of unreadable files; the
        // other actions get just the source files.
        if (action.action == kActionBackup) {
            args.unreadableFiles = loaded.unreadable;
            // A plain image is its own first entry. When the files came from a volume inside an
            // image, the entries are those files, so the block below sets imageFile to the
            // containing image instead.
            if (loaded.descriptor.kind == "image" && !loaded.entries.empty()) args.imageFile = loaded.entries.front();
            if (loaded.containingImage) {
                args.containingImage = loaded.containingImage;
                args.imageFile = loaded.containingImage;
            }
            args.decodedDisk = loaded.decodedDisk;
        }
        DiskReport report = mainWindowReport(loaded.descriptor, loaded.files, std::nullopt);
        // An optional, so that the package can be created inside the try block and still be used
        // after it.
        std::optional<host::OpenedPackage> package;
        try {
            package.emplace(
                host::createExportPackage(out_, std::chrono::system_clock::now(), disk.name + action.suffix));
        } catch (const std::exception& error) {
            outcome.messages.push_back("cannot make a package in " + out_.string() + ": " + error.what());
            return kExitFailed;
        }
        // Kept relative to DIR, for example Halvorn_Backups/ followed by the package's folder
        // name. Entries thus still hold after DIR is moved, since reusablePackage joins them to
        // the current output folder.
        const std::string relative =
            std::string(host::kBackupsFolderName) + "/" + fs::path(package->info.package_path).filename().string();
        ExportResult result;
        try {
            result = host::exportPackage(std::move(args), report, &*package);
        } catch (const PackageIncompleteError& error) {
            // An incomplete package is expected after a stop, so it is neither reported nor
            // recorded as a failure of the disk.
            if (stopSignal() != 0) return -1;
            for (const auto& file : error.unwritten())
                outcome.messages.push_back("not written: " + describeUnwritten(file));
            outcome.messages.push_back("package incomplete (" + error.reason() + "): " + relative);
            // Listed for the catalogue but not written to the ledger, so the next run makes a new
            // package.
            outcome.packages.emplace_back(action.action, relative);
            return kExitFailed;
        } catch (const std::exception& error) {
            outcome.messages.push_back(action.option + ": " + error.what());
            return kExitFailed;
        }
        outcome.packages.emplace_back(action.action, relative);
        int code = kExitSuccess;
        // Here the export ran to its end, and the verdict tells how whole the result is. Even an
        // incomplete one is recorded below, but with kExitFailed, which reusablePackage turns
        // down.
        switch (result.verdict) {
            case PackageVerdict::Incomplete:
                for (const auto& file : result.missingFiles) {
                    outcome.messages.push_back("Could not copy " + escapedPath(file.path) + ": " + file.reason);
                }
                code = kExitFailed;
                break;
            case PackageVerdict::CompletedWithDamage:
                code = kExitDamaged;
                break;
            case PackageVerdict::Complete:
                break;
        }
        record({disk.sha256, action.action, relative, code});
        return code;
    }

    // Appended as soon as a package is finished, so a run stopped later still counts it.
    void record(const LedgerEntry& entry) {
        // Held over the map, the set and the append, so that lines from two workers cannot mix in
        // the ledger.
        std::lock_guard lock(mutex_);
        ledger_[{entry.sha256, entry.action}] = entry;
        madeThisRun_.insert(entry.package);
        Json j;
        j["sha256"] = entry.sha256;
        j["action"] = entry.action;
        j["package"] = entry.package;
        j["exitCode"] = entry.exitCode;
        std::error_code ignored;
        // The catalogue itself is written after the last disk, so on a first run its folder may
        // not exist when the first package is recorded.
        fs::create_directories(ledgerPath_.parent_path(), ignored);
        std::ofstream ledger(ledgerPath_, std::ios::app | std::ios::binary);
        // The object must stay on a single line, because readLedger parses the file line by line.
        ledger << dumpJsonCompact(j) << "\n";
        ledger.flush();
    }

    // Holds the lock throughout, which keeps one disk's messages together and the bar's counts in
    // step with the stored outcomes.
    void finish(std::size_t index, DiskOutcome outcome) {
        std::lock_guard lock(mutex_);
        const BatchDisk& disk = disks_[index];
        // A disk left by a stop is not counted, so the closing message gives only finished disks.
        if (outcome.done) {
            ++finished_;
            doneBytes_ += disk.size;
        }
        // Clears the bar first, or the messages would be printed onto the end of it; it is drawn
        // again below them.
        if (bar_) std::cerr << "\r\033[K";
        for (const auto& message : outcome.messages) {
            std::cerr << "halvorn-cli: batch: " << escapedPath(disk.shown) << ": " << message << "\n";
        }
        if (!outcome.done) {
            // Left by a stop: said once, by the run.
        } else if (!bar_ && !outcome.skipped) {
            std::cerr << "halvorn-cli: batch: [" << finished_ << "/" << disks_.size() << "] " << escapedPath(disk.shown)
                      << ": " << statusOf(outcome.exitCode);
            if (!outcome.reason.empty()) std::cerr << " (" << outcome.reason << ")";
            for (std::size_t p = 0; p < outcome.packages.size(); ++p) {
                std::cerr << (p == 0 ? " -> " : ", ") << outcome.packages[p].second;
            }
            std::cerr << "\n";
        } else if (!outcome.reason.empty()) {
            // Reached with a bar on screen or for a skipped disk. The bar shows the progress
            // already, so only a reason for failure gets a line.
            std::cerr << "halvorn-cli: batch: " << escapedPath(disk.shown) << ": " << outcome.reason << "\n";
        }
        // Moved last, since everything above still reads the outcome. Each index belongs to one
        // disk, so no other result is overwritten.
        outcomes_[index] = std::move(outcome);
        drawBarLocked();
    }

    void drawBar() {
        std::lock_guard lock(mutex_);
        drawBarLocked();
    }

    // The caller must hold mutex_. finish() already does, and a std::mutex must not be locked
    // again by the thread that owns it; drawBar() is the way in for callers without the lock.
    void drawBarLocked() {
        if (!bar_) return;
        constexpr std::size_t kWidth = 30;
        // At least 1, so that an empty list of disks does not divide by zero below.
        const std::size_t total = std::max<std::size_t>(disks_.size(), 1);
        // Integer division rounds down: 3 of 7 disks give 90 / 7 = 12 marks and 18 spaces, and the
        // bar is full only when the last disk is done.
        const std::size_t filled = finished_ * kWidth / total;
        std::cerr << "\r\033[K[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << finished_
                  << "/" << disks_.size() << " disks, " << (doneBytes_ >> 10) << "/" << (totalBytes_ >> 10) << " KiB"
                  << std::flush;
    }

    fs::path out_;
    std::vector<BatchDisk> disks_;
    std::vector<BatchAction> actions_;
    bool inside_;
    bool force_;
    // Must stay declared after disks_: members are initialised in this order, and the constructor
    // takes the size from disks_ once the parameter has been moved away.
    std::vector<DiskOutcome> outcomes_;
    fs::path ledgerPath_;
    std::map<std::pair<std::string, std::string>, LedgerEntry> ledger_;
    // Relative package paths recorded since this object was built. They tell packages of this run
    // from those the ledger file brought in, which matters under --force.
    std::set<std::string> madeThisRun_;
    // Guards ledger_, madeThisRun_, finished_, doneBytes_ and outcomes_ while workers run, as well
    // as appends to the ledger file and output to stderr.
    std::mutex mutex_;
    std::size_t finished_ = 0;
    std::uint64_t doneBytes_ = 0;
    std::uint64_t totalBytes_ = 0;
    bool bar_ = false;
};

// Keeps the order typed and drops repeats, so "backup,report,backup" gives backup and report. One
// unknown word rejects the whole list, and so does an empty word as in "backup,,report" or an
// empty text.
std::optional<std::vector<BatchAction>> parseActions(const std::string& text) {
    std::vector<BatchAction> chosen;
    std::stringstream list(text);
    for (std::string word; std::getline(list, word, ',');) {
        const auto& known = knownActions();
        const auto it =
            std::find_if(known.begin(), known.end(), [&](const BatchAction& a) { return a.option == word; });
        if (it == known.end()) return std::nullopt;
        if (std::none_of(chosen.begin(), chosen.end(), [&](const BatchAction& a) { return a.option == word; })) {
            chosen.push_back(*it);
        }
    }
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

// Checks the arguments before touching the disk, then describes and names the disks, rescues them,
// and writes the catalogue from the finished ones. The catalogue comes before the stop check, so a
// stopped run has one too.
int runBatch(const CommandLine& line) {
    const auto out = outputFolderOption(line);
    if (!out || out->empty()) return usage("--out DIR is required");
    if (line.has(kMockSourceArgument)) return usage("a batch reads disks, not --mock");
    if (line.positionals.empty()) return usage("missing SOURCE");
    const auto actions = parseActions(line.option("--actions").value_or("backup"));
    if (!actions) return usage("--actions takes backup, export-midi, export-sysex and report, joined by commas");
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (const auto given = line.option("--jobs")) {
        try {
            std::size_t used = 0;
            const long value = std::stol(*given, &used);
            // stol stops at the first character that is no digit and would read "4x" as 4;
            // comparing used with the length rejects that. The throw shares the handler with
            // stol's own errors for text without a number or out of range.
            if (used != given->size() || value < 1 || value > 256) throw std::invalid_argument(*given);
            jobs = static_cast<unsigned>(value);
        } catch (const std::exception&) {
            return usage("--jobs takes a number from 1 to 256");
        }
    }
    std::error_code error;
    fs::path outFolder = fs::absolute(*out, error);
    fs::create_directories(outFolder, error);
    if (error || !fs::is_directory(outFolder, error)) {
        std::cerr << "halvorn-cli: batch: cannot use " << *out << " as the output folder"
                  << (error ? ": " + error.message() : std::string()) << "\n";
        return kExitFailed;
    }
    // Resolved only now because canonical needs a path that exists.
    outFolder = fs::canonical(outFolder, error);

    const StopOnSignals stopOnSignals;
    reportIncompletePackages("batch", outFolder.string());
    std::vector<BatchDisk> disks = findBatchDisks(line.positionals);
    // Each call changes only its own element, so the workers need no lock. Naming waits until all
    // are described, as it works on the whole list.
    forEachInParallel(disks.size(), jobs, [&](std::size_t i) { describeBatchDisk(disks[i]); });
    nameBatchDisks(disks);
    // Each disk in work holds its image and its records: fewer jobs for large images.
    std::uint64_t largest = 1;
    for (const auto& disk : disks) largest = std::max(largest, disk.size);
    // Allows four times the largest image per job. With 10 MiB images, 160 / 40 gives at most 4
    // jobs; with 100 MiB the division gives 0 and the clamp raises it to 1. largest starts at 1,
    // so empty disks cannot cause a division by zero.
    jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(kMemoryBudget / (4 * largest), 1, jobs));

    // disks is copied into the run, because the loop below pairs it with the outcomes by index.
    BatchRun run(outFolder, disks, *actions, line.has(kInsideFlag), line.has("--force"));
    run.run(jobs);

    std::vector<BatchCatalogueDisk> finished;
    int status = kExitSuccess;
    for (std::size_t i = 0; i < disks.size(); ++i) {
        const DiskOutcome& outcome = run.outcomes()[i];
        if (!outcome.done) continue;
        finished.push_back({disks[i], statusOf(outcome.exitCode), outcome.exitCode, outcome.reason, outcome.packages});
        // For a single disk kExitUsage means that it could not be read. As the status of the
        // command it would mean wrong arguments, so it becomes kExitFailed.
        status = worse(status, outcome.exitCode == kExitUsage ? kExitFailed : outcome.exitCode);
    }
    try {
        writeBatchCatalogue(outFolder, finished);
    } catch (const std::exception& failure) {
        std::cerr << "halvorn-cli: batch: cannot write the catalogue: " << failure.what() << "\n";
        return kExitFailed;
    }
    // A stop takes precedence over the status gathered from the disks, so a caller can tell an
    // interrupted batch from a finished one.
    if (const int signal = stopSignal(); signal != 0) {
        std::cerr.clear();  // a bar cut short by the signal must not silence this line
        std::cerr << "halvorn-cli: batch: " << stopReason().value_or("") << " " << run.finished() << " of "
                  << disks.size() << " disk(s) done; the same command goes on with the rest.\n";
        return stoppedExitStatus(signal);
    }
    std::cout << (outFolder / kCatalogueFolderName).string() << "\n";
    std::cout.flush();
    // Tested after the flush, since a write error on buffered output may show only then. A caller
    // that reads the path from stdout must not get success without it.
    if (!std::cout) return kExitFailed;
    return status;
}

// Building this object at namespace scope hands the command to the registrar, with runBatch as the
// function for its parsed arguments.
const CommandRegistrar registrar(Command{
    .name = "batch",
    .usage = kUsage,
    .help = {.summary = "Rescues every disk of a box in one run: each SOURCE is a disk image file, a folder of disk "
                        "image files (walked), or a folder copied from one disk. Each disk gets one package per "
                        "action below DIR, named after the disk (its volume label, else its file name) and the UTC "
                        "time, with the same checks as the single commands. A disk already rescued into DIR with a "
                        "package that verifies is skipped. DIR/catalogue/ then lists every disk, file, song, voice "
                        "bank and the files found on several disks (disks.csv, disks.json, files.csv, "
                        "duplicates.csv, songs.csv, voices.csv) and index.html shows them in a browser. Prints the "
                        "catalogue's folder.",
             .arguments = {{"SOURCE...", "disk image files and folders; sources are only ever read", {}}},
             .options = {{"--out",
                          "DIR",
                          "the folder the packages (below Halvorn_Backups/) and the catalogue (catalogue/) go in "
                          "(required)",
                          {}},
                         insideOption(),
                         {"--jobs",
                          "N",
                          "disks rescued side by side (default: the number of cores, fewer for large "
                          "images)",
                          {}},
                         {"--actions",
                          "LIST",
                          "what each disk gets, joined by commas: backup (the default), export-midi, export-sysex, "
                          "report (the disk report in DIR/catalogue/reports/, no package)",
                          {}},
                         {"--force", "", "rescue every disk again, even one already rescued into DIR", {}}},
             .exitCodes = {{kExitSuccess, "every disk was rescued whole"},
                           {kExitFailed, "a disk could not be read or rescued (named on stderr)"},
                           {kExitUsage, "usage error"},
                           {kExitDamaged,
                            "every disk was rescued, but some were damaged (every damaged file named "
                            "on stderr)"},
                           {130,
                            "stopped by SIGINT; the finished disks are kept and catalogued, the same command "
                            "goes on with the rest"},
                           {143, "stopped by SIGTERM; as for SIGINT"}},
             .examples = {"halvorn-cli batch /media/gotek --inside --out ~/Rescue",
                          "halvorn-cli batch DISKS/ --out ~/Rescue --actions backup,export-midi,export-sysex"}},
    .parsed = runBatch});

}  // namespace

}  // namespace halvorn::cli
