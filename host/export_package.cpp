#include "host/export_package.h"

#include <algorithm>
#include <thread>

#include "core/package/package_faults.h"
#include "host/host_package_writer.h"
#include "host/package_folders.h"

namespace halvorn::host {

ExportResult exportPackage(ExportPackageArgs args, DiskReport& report) {
    const DiskPackageInfo info = createExportPackage(args.parentDestination);
    HostPackageWriter writer(info.package_path);

    ExportRequest request;
    request.action = args.action;
    request.backupFolderName = info.package_name;
    request.sourceFiles = std::move(args.sourceFiles);
    request.imageFile = std::move(args.imageFile);
    request.containingImage = std::move(args.containingImage);
    request.mode = std::move(args.mode);
    request.report = std::move(report);
    request.sessionLog = std::move(args.sessionLog);
    request.onProgress = std::move(args.onProgress);
    request.writer = &writer;
    // Copies are read back and hashed and reports formatted: CPU-bound work
    // that goes faster on a core each.
    request.workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);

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
    result.packageInfo = info;
    return result;
}

}  // namespace halvorn::host
