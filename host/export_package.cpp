#include "host/export_package.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "core/package/package_faults.h"
#include "host/host_package_writer.h"
#include "host/package_folders.h"

namespace halvorn::host {

void removeUnusedPackage(const std::filesystem::path& packagePath) {
    // The marker is ours, not the package's content: it goes with the package.
    ::unlink((packagePath / kIncompleteMarkerName).c_str());
    // Deepest first, and only what is empty: rmdir refuses anything else.
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(packagePath, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
    ::rmdir(packagePath.c_str());
}

ExportResult exportPackage(ExportPackageArgs args, DiskReport& report, OpenedPackage* opened) {
    std::optional<OpenedPackage> made;
    if (opened == nullptr) opened = &made.emplace(createExportPackage(args.parentDestination));
    const DiskPackageInfo& info = opened->info;
    HostPackageWriter& writer = opened->writer;

    ExportRequest request;
    request.action = args.action;
    request.backupFolderName = info.package_name;
    request.sourceFiles = std::move(args.sourceFiles);
    request.imageFile = std::move(args.imageFile);
    request.containingImage = std::move(args.containingImage);
    request.unreadableFiles = std::move(args.unreadableFiles);
    request.decodedDisk = std::move(args.decodedDisk);
    request.mode = std::move(args.mode);
    request.report = std::move(report);
    request.sessionLog = std::move(args.sessionLog);
    request.onProgress = std::move(args.onProgress);
    request.writer = &writer;
    request.stopRequested = std::move(args.stopRequested);
    // Copies are read back and hashed and reports formatted: CPU-bound work
    // that goes faster on a core each.
    request.workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    request.copiesStaged = writer.hasStagedCopies();

    ExportResult result;
    try {
        result = runExportAction(request);
    } catch (PackageIncompleteError& error) {
        report = std::move(request.report);
        error.packagePath = info.package_path;
        throw;
    } catch (...) {
        report = std::move(request.report);
        throw;
    }
    report = std::move(request.report);
    // The package is finished, and durable: only now does it stop saying it is incomplete.
    markPackageFinished(info.package_path);
    result.packageInfo = info;
    return result;
}

}  // namespace halvorn::host
