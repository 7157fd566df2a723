#pragma once
// DIR/catalogue/ of a batch: the catalogue's CSV and JSON files and its page,
// made from the records of the packages each finished disk has.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch_sources.h"

namespace halvorn::cli {

inline constexpr const char* kCatalogueFolderName = "catalogue";
inline constexpr const char* kBatchReportsFolderName = "reports";
// The --actions word for the disk report alone, which makes no package.
inline constexpr const char* kBatchReportAction = "report";

struct BatchCatalogueDisk {
    BatchDisk disk;
    std::string status;
    int exitCode = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> packages;  // action, path relative to DIR
};

// Writes disks.csv, disks.json, files.csv, duplicates.csv, songs.csv,
// voices.csv and index.html into DIR/catalogue/, each replaced whole. Throws
// FileSystemError when one cannot be written.
void writeBatchCatalogue(const std::filesystem::path& out, const std::vector<BatchCatalogueDisk>& disks);

}  // namespace halvorn::cli
