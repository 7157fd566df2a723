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

int unreadable(const std::string& message) {
    std::cerr << "halvorn-cli: verify: " << message << "\n";
    return kExitUsage;
}

// Every file below the package root with its size and SHA-256, links and
// other non-files listed as what they are (a link is never followed: it is no
// file the package wrote). The walk goes folder by folder (fts changes into
// each), so a package whose paths run past PATH_MAX is read as well as it was
// written.
std::vector<FoundPackageFile> packageFiles(const fs::path& root, std::vector<std::string>& problems,
                                           const std::function<void(std::size_t)>& progress) {
    std::vector<FoundPackageFile> found;
    std::string rootText = root.string();
    char* roots[] = {rootText.data(), nullptr};
    FTS* walk = ::fts_open(roots, FTS_PHYSICAL, nullptr);
    if (walk == nullptr) {
        problems.push_back(rootText + ": " + host::systemErrorText(errno));
        return found;
    }
    const std::size_t prefix = rootText.size() + (rootText.ends_with('/') ? 0 : 1);
    while (FTSENT* entry = ::fts_read(walk)) {
        const std::string path = std::string(entry->fts_path, entry->fts_pathlen);
        switch (entry->fts_info) {
            case FTS_D:
            case FTS_DP:
                continue;
            case FTS_DNR:
            case FTS_ERR:
            case FTS_NS:
                problems.push_back(path + ": " + host::systemErrorText(entry->fts_errno));
                continue;
            default:
                break;
        }
        FoundPackageFile file;
        file.path = path.size() > prefix ? path.substr(prefix) : path;
        if (entry->fts_info != FTS_F) {
            file.sha256 = "(not a regular file)";
        } else {
            const int fd = ::open(entry->fts_accpath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                file.sha256 = "(unreadable: " + host::systemErrorText(errno) + ")";
            } else {
                Sha256 digest;
                std::vector<std::uint8_t> buffer(256 << 10);
                for (;;) {
                    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0) {
                        file.sha256 = "(unreadable: " + host::systemErrorText(errno) + ")";
                        break;
                    }
                    if (got == 0) {
                        file.sha256 = digest.finishHex();
                        break;
                    }
                    digest.update(ByteView(buffer.data(), static_cast<std::size_t>(got)));
                    file.size += static_cast<std::uint64_t>(got);
                }
                ::close(fd);
            }
        }
        found.push_back(std::move(file));
        if (progress) progress(found.size());
    }
    if (errno != 0 && found.empty()) problems.push_back(rootText + ": " + host::systemErrorText(errno));
    ::fts_close(walk);
    return found;
}

int runVerify(const CommandLine& line) {
    if (line.positionals.size() != 1 || line.has(kMockSourceArgument)) {
        std::cerr << "halvorn-cli: verify: exactly one PACKAGE is expected\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const fs::path root = line.positionals.front();
    std::error_code error;
    if (!fs::is_directory(root, error)) return unreadable(root.string() + " is not a package folder");
    // A run that stopped or was killed leaves the marker it began with.
    if (fs::exists(fs::symlink_status(root / host::kIncompleteMarkerName, error))) {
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
    std::function<void(std::size_t)> progress;
    if (isatty(STDERR_FILENO) != 0) {
        // The number of files is known only after the walk: the bar counts up
        // against the manifest's list.
        progress = [total = std::max<std::size_t>(listed->files.size(), 1)](std::size_t done) {
            constexpr std::size_t kWidth = 30;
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
    const auto count = [&](const char* kind) {
        return std::count_if(differences.begin(), differences.end(),
                             [&](const PackageDifference& d) { return d.kind == kind; });
    };
    std::cout << "verify: " << listed->files.size() << " file(s) listed, " << count("differs") << " differ, "
              << count("missing") << " missing, " << count("added") << " added; package status: "
              << (listed->status.empty() ? "unknown" : listed->status) << "\n";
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
    return std::cout ? kExitSuccess : kExitFailed;
}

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
