#pragma once
// The native route of every export action: a fresh package folder below the
// output folder, the action writing into it through the host's package writer,
// and the package's folders handed back with the result.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/package/export_records.h"
#include "host/host_package_writer.h"

namespace halvorn::host {

struct ExportPackageArgs {
    std::string action;  // "backup", "midi" or "voice-sysex"
    std::filesystem::path parentDestination;
    std::vector<SourceEntry> sourceFiles;
    std::optional<SourceEntry> imageFile;        // back-up of a disk image only
    std::optional<SourceEntry> containingImage;  // files read from inside a disk image only
    std::vector<UnreadableFile> unreadableFiles;  // source files that could not be read at all
    std::shared_ptr<const DecodedDiskOutput> decodedDisk;  // back-up of a disk decoded from flux images
    StopRequest stopRequested;                    // a stop asked for while the action runs
    std::optional<std::string> mode;             // back-up mode; the exports pass "file"
    std::vector<std::string> sessionLog;
    std::function<void(const ProgressEvent&)> onProgress;
};

// A package made before its source is read, so the scan can stage its copies
// in it (the CLI's back-up, see HostPackageWriter::stageCopy).
struct OpenedPackage {
    explicit OpenedPackage(DiskPackageInfo made) : info(std::move(made)), writer(info.package_path) {}
    DiskPackageInfo info;
    HostPackageWriter writer;
};

// Takes back a package folder that was made but never written: its folders
// are removed when empty, and anything found in them is left where it is.
void removeUnusedPackage(const std::filesystem::path& packagePath);

// Creates the package (or uses `opened`; a failure propagates before anything is written), runs
// the action with backupFolderName = package_name, and returns its result with
// packageInfo. On success `report` holds the completed backup section. A failed
// write stops the action with PackageIncompleteError (its packagePath set);
// the files already written stay, those claiming completion are taken back.
// The arguments are taken by value so a caller can move a disk's records in
// instead of copying them.
ExportResult exportPackage(ExportPackageArgs args, DiskReport& report, OpenedPackage* opened = nullptr);

}  // namespace halvorn::host
