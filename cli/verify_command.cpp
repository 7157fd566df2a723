// halvorn-cli verify PACKAGE: re-reads every file of a package and checks it
// against the manifest's list of contents (path, size, SHA-256); names each file
// that differs, is missing or was added.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

namespace halvorn::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "verify PACKAGE";

int unreadable(const std::string& message) {
    std::cerr << "halvorn-cli: verify: " << message << "\n";
    return kExitUsage;
}

// Every file below the package root, links included as what they are (a link
// is never followed: it is no file the package wrote).
std::vector<fs::path> packageFiles(const fs::path& root, std::vector<std::string>& problems) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    if (error) problems.push_back(root.string() + ": " + error.message());
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        if (fs::is_directory(status)) continue;
        files.push_back(it->path());
    }
    if (error) problems.push_back(root.string() + ": " + error.message());
    return files;
}

int runVerify(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("verify", kUsage, args, {});
    if (!line) return kExitUsage;
    if (line->positionals.size() != 1 || line->has(kMockSourceArgument)) {
        std::cerr << "halvorn-cli: verify: exactly one PACKAGE is expected\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const fs::path root = line->positionals.front();
    std::error_code error;
    if (!fs::is_directory(root, error)) return unreadable(root.string() + " is not a package folder");
    const fs::path manifestPath = root / kManifestName;
    std::ifstream manifestFile(manifestPath, std::ios::binary);
    if (!manifestFile) return unreadable("cannot read " + manifestPath.string());
    std::stringstream manifestText;
    manifestText << manifestFile.rdbuf();
    std::string reason;
    const auto listed = readManifestListing(manifestText.str(), reason);
    if (!listed) return unreadable(manifestPath.string() + ": " + reason);

    std::vector<std::string> problems;
    const std::vector<fs::path> paths = packageFiles(root, problems);
    const bool bar = isatty(STDERR_FILENO) != 0;
    std::vector<FoundPackageFile> found;
    found.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        FoundPackageFile file;
        file.path = paths[i].lexically_relative(root).generic_string();
        if (fs::is_symlink(fs::symlink_status(paths[i], error)) || !fs::is_regular_file(paths[i], error)) {
            file.sha256 = "(not a regular file)";
        } else {
            try {
                Sha256 digest;
                host::readFileStreamed(paths[i], [&](ByteView chunk) {
                    digest.update(chunk);
                    file.size += chunk.size();
                });
                file.sha256 = digest.finishHex();
            } catch (const std::exception& failure) {
                file.sha256 = std::string("(unreadable: ") + failure.what() + ")";
            }
        }
        found.push_back(std::move(file));
        if (bar) {
            constexpr std::size_t kWidth = 30;
            const std::size_t filled = (i + 1) * kWidth / paths.size();
            std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << i + 1
                      << "/" << paths.size() << (i + 1 == paths.size() ? "\n" : "") << std::flush;
        }
    }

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

const CommandRegistrar registrar(Command{"verify", kUsage, runVerify});

}  // namespace

}  // namespace halvorn::cli
