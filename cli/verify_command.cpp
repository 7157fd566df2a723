// halvorn-cli verify PACKAGE: re-reads every file of a package and checks it
// against the manifest's list of contents (path, size, SHA-256); names each file
// that differs, is missing or was added.

#include <fcntl.h>
#include <fts.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/package_check.h"
#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/common/sha256.h"
#include "core/package/package_verify.h"
#include "host/file_services.h"
#include "host/package_folders.h"

namespace halvorn::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "verify PACKAGE";

// Prints the reason and hands back the exit status, so each early way out of runVerify is a single
// return statement. The status is the one for usage errors: a missing folder or an unusable
// manifest means nothing could be compared, which kExitFailed would wrongly report as a mismatch.
int unreadable(const std::string& message) {
    std::cerr << "halvorn-cli: verify: " << message << "\n";
    return kExitUsage;
}

// Works from cheap checks to costly ones: arguments, folder, marker, manifest, and only then the
// walk over the files. Per-file results and the summary go to stdout, while reasons for a non-zero
// exit go to stderr, so a script can read the two apart.
int runVerify(const CommandLine& line) {
    if (line.positionals.size() != 1 || line.has(kMockSourceArgument)) {
        std::cerr << "halvorn-cli: verify: exactly one PACKAGE is expected\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const fs::path root = line.positionals.front();
    std::error_code error;
    // The overload taking an error code reports a failed lookup as false instead of throwing, so a
    // path that does not exist ends in the message here.
    if (!fs::is_directory(root, error)) return unreadable(root.string() + " is not a package folder");
    // A run that stopped or was killed leaves the marker it began with.
    if (fs::exists(fs::symlink_status(root / host::kIncompleteMarkerName, error))) {
        // The marker's own status is read without following links, so even a dangling symbolic
        // link of that name counts. Returning here means no file is compared for a package whose
        // run never finished.
        std::cout << "verify: package status: incomplete (its run did not finish)\n";
        std::cerr << "halvorn-cli: verify: " << root.string() << " is incomplete: the run that made it did not finish\n";
        return kExitFailed;
    }
    const fs::path manifestPath = root / kManifestName;
    std::ifstream manifestFile(manifestPath, std::ios::binary);
    if (!manifestFile) return unreadable("cannot read " + manifestPath.string());
    std::stringstream manifestText;
    manifestText << manifestFile.rdbuf();
    std::string reason;
    const auto listed = readManifestListing(manifestText.str(), reason);
    if (!listed) return unreadable(manifestPath.string() + ": " + reason);

    std::vector<std::string> problems;
    // Stays empty when stderr is not a terminal, which keeps carriage returns out of logs; an
    // empty function also tests false below, where the bar's line is ended.
    std::function<void(std::size_t)> progress;
    if (isatty(STDERR_FILENO) != 0) {
        // The number of files is known only after the walk: the bar counts up
        // against the manifest's list.
        progress = [total = std::max<std::size_t>(listed->files.size(), 1)](std::size_t done) {
            constexpr std::size_t kWidth = 30;
            // With 5 of 20 files done, 5 * 30 / 20 fills 7 cells. The cap matters when the folder
            // holds more files than the manifest lists: at 12 of 10 it keeps 30 cells, where 36
            // would make the unsigned padding width wrap round. The total is at least 1, so an
            // empty list does not divide by zero.
            const std::size_t filled = std::min(done, total) * kWidth / total;
            std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done << "/"
                      << total << std::flush;
        };
    }
    const std::vector<FoundPackageFile> found = packageFiles(root, problems, progress);
    if (progress) std::cerr << "\n";

    const std::vector<PackageDifference> differences = comparePackage(*listed, found);
    for (const PackageDifference& difference : differences) {
        std::cout << difference.kind << ": " << escapedPath(difference.path);
        if (!difference.detail.empty()) std::cout << " (" << difference.detail << ")";
        std::cout << "\n";
    }
    for (const std::string& problem : problems) std::cerr << "halvorn-cli: verify: " << problem << "\n";
    // Counts one kind for the summary. A difference of a kind other than the three asked for would
    // still be printed above and fail the command, but appear in no total.
    const auto count = [&](const char* kind) {
        return std::count_if(differences.begin(), differences.end(),
                             [&](const PackageDifference& d) { return d.kind == kind; });
    };
    std::cout << "verify: " << listed->files.size() << " file(s) listed, " << count("differs") << " differ, "
              << count("missing") << " missing, " << count("added") << " added; package status: "
              << (listed->status.empty() ? "unknown" : listed->status) << "\n";
    // Pushes the report out before the verdict on stderr, and brings a failed write to light in
    // the stream state that the last return tests.
    std::cout.flush();
    if (!differences.empty() || !problems.empty()) {
        std::cerr << "halvorn-cli: verify: " << root.string() << " does not match its manifest\n";
        return kExitFailed;
    }
    // Whole as made, but made without files it should hold: no rescue to rely on.
    if (listed->status == "incomplete") {
        std::cerr << "halvorn-cli: verify: " << root.string() << " is incomplete (see its session log)\n";
        return kExitFailed;
    }
    // A report that could not be written, for example to a full disk, must not end in success even
    // though the package matched.
    return std::cout ? kExitSuccess : kExitFailed;
}

// Constructed during static initialisation; runVerify is handed over here as the command's handler
// and is not called by name elsewhere in the file.
const CommandRegistrar registrar(Command{
    .name = "verify",
    .usage = kUsage,
    .help = {.summary = "Re-reads every file of a package and checks it against the package's manifest (path, "
                        "size, SHA-256). Prints one line per file that differs, is missing or was added, then a "
                        "summary with the package's own status.",
             .arguments = {{"PACKAGE", "the package folder (the one holding manifest.json)", {}}},
             .exitCodes = {{kExitSuccess, "every listed file is there, unchanged, and the package is complete"},
                           {kExitFailed, "a file differs, is missing or was added, or the package is incomplete"},
                           {kExitUsage, "usage error, or no package folder with a readable manifest"}},
             .examples = {"halvorn-cli verify ~/Rescue/Halvorn_Backups/PACKAGE"}},
    .parsed = runVerify});

}  // namespace

}  // namespace halvorn::cli
