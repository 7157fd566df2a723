/*
 * Turns a loaded source into a package on disk and reports the outcome to the terminal and as an
 * exit status. The session log is made from the loaded source before its files and entries are
 * moved into the report and the export arguments, so the source cannot be exported a second time.
 * The package path goes to stdout, while progress, warnings and failures go to stderr, which lets
 * a script capture the path alone. Unfinished packages from earlier runs are mentioned first,
 * unless the caller brings a package that is already open.
 */
#include "cli/package_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "cli/registry.h"
#include "cli/stop_signals.h"
#include "host/package_folders.h"
#include "core/package/package_faults.h"
#include "core/package/report_model.h"
#include "core/package/session_log.h"
#include "ui/text/source_load_log.h"
#include "ui/text/text_table.h"

namespace halvorn::cli {

namespace {

// A bar only when a person watches stderr; scripts get nothing there.
std::function<void(const ProgressEvent&)> progressBar() {
    // The empty function tests false; runPackageExport relies on that to know whether a bar's line
    // has to be ended.
    if (isatty(STDERR_FILENO) == 0) return {};
    return [](const ProgressEvent& event) {
        constexpr std::int64_t kWidth = 30;
        // Integer share of 30 columns: 5 of 20 gives 150 / 20 = 7. A total of zero shows a full
        // bar instead of dividing by it, and the cap keeps the padding below from going negative
        // when completed exceeds the total.
        const std::int64_t filled =
            event.total <= 0 ? kWidth : std::min(kWidth, event.completed * kWidth / event.total);
        // Returns to the start of the line and erases it, so a shorter message leaves no remains
        // of a longer one.
        std::cerr << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << event.completed << "/"
                  << event.total << " " << event.message << std::flush;
    };
}

}  // namespace

// The log reads like the application's: its opening lines, then the load.
// English always, so the CLI's packages are the same on every machine.
std::vector<std::string> sessionLogOf(const LoadedSource& loaded) {
    const std::string language(kLanguageEnglish);
    std::vector<std::string> sessionLog = openingLogLines(language);
    for (const auto& message : sourceLoadMessages(language, loaded.descriptor, loaded.files)) {
        sessionLog.push_back(stampedLogLine(message));
    }
    return sessionLog;
}

// Informs only: it returns nothing and does not change the exit status. The sweep may remove
// leftover temporary files, and the packages themselves are named so that the user can look at
// them.
void reportIncompletePackages(const std::string& command, const std::string& destination) {
    std::error_code ignored;
    const auto found =
        host::sweepIncompletePackages(std::filesystem::absolute(destination, ignored), std::chrono::system_clock::now());
    if (found.empty()) return;
    std::size_t removed = 0;
    std::string names;
    for (const auto& package : found) {
        removed += package.temporariesRemoved;
        if (!names.empty()) names += ", ";
        names += package.name;
    }
    std::cerr << "halvorn-cli: " << command << ": " << found.size() << " incomplete package(s) from runs that did not "
              << "finish in " << (std::filesystem::path(destination) / host::kBackupsFolderName).string() << ": "
              << names;
    if (removed > 0) std::cerr << " (" << removed << " temporary file(s) of theirs removed)";
    std::cerr << "\n";
}

int runPackageExport(const std::string& command, LoadedSource& loaded, host::ExportPackageArgs exportArgs,
                     ExportResult& result, host::OpenedPackage* package) {
    if (package == nullptr) reportIncompletePackages(command, exportArgs.parentDestination);
    exportArgs.stopRequested = stopReason;
    // Has to run before loaded.files is moved into the report below; afterwards the log would have
    // no files to describe.
    exportArgs.sessionLog = sessionLogOf(loaded);
    // A copy stays here because exportArgs is moved into the export, and the code after it still
    // has to know whether a bar was drawn.
    const auto bar = progressBar();
    exportArgs.onProgress = bar;

    DiskReport report = mainWindowReport(loaded.descriptor, std::move(loaded.files), std::nullopt);
    exportArgs.sourceFiles = std::move(loaded.entries);
    // A back-up must hold every file of the source: the ones that could not
    // be read are its missing files. The exports copy no originals.
    if (exportArgs.action == kActionBackup) exportArgs.unreadableFiles = loaded.unreadable;
    // Copied for the error message below, as exportArgs has been moved from by then.
    const std::string destination = exportArgs.parentDestination;
    try {
        result = host::exportPackage(std::move(exportArgs), report, package);
    } catch (const PackageIncompleteError& error) {
        if (stopSignal() != 0) std::cerr.clear();  // a bar cut short by the signal must not silence what follows
        if (bar) std::cerr << "\n";
        // A stop by signal is told apart from a failure: it gives the stop reason and an exit
        // status derived from the signal, without listing the unwritten files.
        if (const int signal = stopSignal(); signal != 0) {
            std::cerr << "halvorn-cli: " << command << ": " << stopReason().value_or("") << " The package is incomplete: "
                      << error.packagePath << "\n";
            return stoppedExitStatus(signal);
        }
        for (const auto& file : error.unwritten()) {
            std::cerr << "halvorn-cli: " << command << ": not written: " << describeUnwritten(file) << "\n";
        }
        std::cerr << "halvorn-cli: " << command << ": package incomplete (" << error.reason()
                  << "): " << error.packagePath << "\n";
        return kExitFailed;
    } catch (const std::exception& error) {
        if (bar) std::cerr << "\n";
        std::cerr << "halvorn-cli: " << command << ": ";
        // Before the package exists the failure is about the output folder: named, so a person knows which.
        if (package == nullptr) std::cerr << "cannot make a package in " << destination << ": ";
        std::cerr << error.what() << "\n";
        return kExitFailed;
    }
    if (bar) std::cerr << "\n";
    if (!result.packageInfo) {
        std::cerr << "halvorn-cli: " << command << ": the package folder was not reported\n";
        return kExitFailed;
    }
    // Printed before the verdict is looked at, so a damaged or incomplete package can still be
    // found from stdout.
    std::cout << result.packageInfo->package_path << "\n";
    std::cout.flush();
    if (!std::cout) return kExitFailed;
    // The package's own verdict decides, the same one its log and report give.
    switch (result.verdict) {
        case PackageVerdict::Incomplete:
            for (const auto& file : result.missingFiles) {
                std::cerr << "halvorn-cli: " << command << ": Could not copy " << escapedPath(file.path) << ": "
                          << file.reason << "\n";
            }
            std::cerr << "halvorn-cli: " << command << ": package incomplete: " << result.missingFiles.size()
                      << " file(s) missing from the package\n";
            return kExitFailed;
        // Damage has its own exit status, so a script can tell a package with partly readable
        // files from one that lacks files.
        case PackageVerdict::CompletedWithDamage:
            std::cerr << "halvorn-cli: " << command << ": package completed with damage: " << result.damagedFiles
                      << " damaged file(s) hold only the bytes that could be read\n";
            return kExitDamaged;
        case PackageVerdict::Complete:
            break;
    }
    return kExitSuccess;
}

}  // namespace halvorn::cli
