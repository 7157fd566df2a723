#pragma once
// Rescue package folders on disk: creating a fresh, uniquely named package below
// "<parent>/Halvorn_Backups", its standard subfolders, copying a source tree into
// "original_files", and the closing report and log files.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/package/host_records.h"

namespace halvorn::host {

inline constexpr const char* kBackupsFolderName = "Halvorn_Backups";

// ISO-8601 UTC with milliseconds: 2026-05-17T00:30:00.123Z.
std::string isoUtcMillis(std::chrono::system_clock::time_point time);

// Creates "<parentDestination>/Halvorn_Backups/Disk_NNN_<UTC time>" with the first
// NNN (from 001) whose folder does not exist yet, with the incomplete marker in it. Each candidate is claimed with a
// create-only mkdir, so two packages made in the same second, even by two
// processes, never share a folder. An absolute parentDestination that does not
// exist yet is created; anything else missing or unwritable fails with the
// system's text and no package folder.
// With a `nameStem` (already a safe name, e.g. the disk's label) the package
// is "<stem>_<UTC time>", then "<stem>_<UTC time>_2" and so on, instead.
DiskPackageInfo createExportPackage(const std::filesystem::path& parentDestination,
                                    std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
                                    const std::string& nameStem = {});
DiskPackageInfo createDiskPackage(const std::filesystem::path& parentDestination,
                                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Every package carries this file at its root from the moment it is made
// until its closing step has succeeded and is on stable storage: a package
// whose run was stopped or killed can never pass for a finished one.
inline constexpr const char* kIncompleteMarkerName = "INCOMPLETE.txt";

// Takes the marker away (and makes that durable): the package is finished.
void markPackageFinished(const std::filesystem::path& packagePath);

struct IncompletePackage {
    std::string name;
    std::filesystem::path path;
    std::size_t temporariesRemoved = 0;  // temporary files of ours left by the run that stopped
};

// The packages below <parentDestination>/Halvorn_Backups that still carry the
// marker and whose run is not alive on this machine; the temporary files of
// ours in them older than `runStart` are removed. Nothing else is touched.
std::vector<IncompletePackage> sweepIncompletePackages(const std::filesystem::path& parentDestination,
                                                       std::chrono::system_clock::time_point runStart);

// Creates whichever of the nine standard subfolders are missing.
void ensurePackageStructure(const std::filesystem::path& packagePath);

// Mirrors the tree at sourcePath into packagePath/original_files. Regular files
// are copied (read-only, streamed) and counted with their bytes; each folder made
// below original_files counts as created. Symbolic links and special files are
// never followed or opened: they count as skipped, as does the package folder
// itself when it lies inside the source. A failed entry adds "{relative path}:
// {error}" to errors and the copy goes on.
CopySummary copyDirectoryToOriginalFiles(const std::filesystem::path& sourcePath,
                                         const std::filesystem::path& packagePath);

// reports/disk_report.txt and reports/disk_report.json.
void writeReportFiles(const std::filesystem::path& packagePath, const std::string& reportTxt,
                      const std::string& reportJson);
// logs/session_log.txt.
void writeSessionLog(const std::filesystem::path& packagePath, const std::string& logTxt);

}  // namespace halvorn::host
