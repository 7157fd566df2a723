#include "host/export_package.h"

#include "host/host_package_writer.h"
#include "host/package_folders.h"

namespace halvorn::host {

ExportResult exportPackage(const ExportPackageArgs& args, DiskReport& report) {
    const DiskPackageInfo info = createExportPackage(args.parentDestination);
    HostPackageWriter writer(info.package_path);

    ExportRequest request;
    request.action = args.action;
    request.backupFolderName = info.package_name;
    request.sourceFiles = args.sourceFiles;
    request.imageFile = args.imageFile;
    request.containingImage = args.containingImage;
    request.mode = args.mode;
    request.report = report;
    request.sessionLog = args.sessionLog;
    request.onProgress = args.onProgress;
    request.writer = &writer;

    ExportResult result = runExportAction(request);
    report = std::move(request.report);
    result.packageInfo = info;
    return result;
}

}  // namespace halvorn::host
