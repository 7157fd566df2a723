#pragma once
// The host's result records: the folders of a freshly created rescue package,
// and the counts of a folder-tree copy. Fields are snake_case, in JSON order.

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/json.h"

namespace halvorn {

struct DiskPackageInfo {
    std::string parent_destination;
    std::string backups_root;
    std::string package_path;
    std::string package_name;
    std::string original_files_path;
    std::string image_path;
    std::string exports_path;
    std::string midi_path;
    std::string sysex_path;
    std::string raw_path;
    std::string debug_path;
    std::string reports_path;
    std::string logs_path;
    std::string created_at;  // ISO-8601 UTC with milliseconds
};

struct CopySummary {
    std::uint64_t files_copied = 0;
    std::uint64_t folders_created = 0;
    std::uint64_t bytes_copied = 0;
    std::uint64_t skipped = 0;
    std::vector<std::string> errors;
};

Json toJson(const DiskPackageInfo& value);
Json toJson(const CopySummary& value);

}  // namespace halvorn
