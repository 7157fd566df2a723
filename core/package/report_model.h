#pragma once
// Building the report record: what the main window writes and saves, and the
// plain report of the container browser window.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "core/package/report_records.h"

namespace halvorn {

// One warning per file that is marked unsupported or is an All Data container
// with a T-number extension, in scan order.
std::vector<std::string> reportWarnings(const std::vector<ScannedFile>& files);

// The files are taken by value: a caller done with its list moves it in.
DiskReport buildReport(const std::optional<SourceDescriptor>& source, std::vector<ScannedFile> files,
                       const std::vector<std::string>& warnings, const std::optional<BackupSection>& backup,
                       std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// buildReport with the report warnings; when there are files the section also
// carries a SysEx export summary (its own, or one derived from its SysEx count).
DiskReport mainWindowReport(const std::optional<SourceDescriptor>& source, std::vector<ScannedFile> files,
                            const std::optional<BackupSection>& backup,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// ISO-8601 UTC with milliseconds, as written inside reports and manifests.
std::string isoUtc(std::chrono::system_clock::time_point time);

}  // namespace halvorn
