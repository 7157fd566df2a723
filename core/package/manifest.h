#pragma once
// The package manifest (manifest.json) that closes every rescue package.

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "core/package/report_records.h"

namespace halvorn {

// The declared layout, the same for every package whatever the action wrote.
const std::vector<std::string>& declaredPackageLayout();

// What the manifest says about one source file in a package of the given action.
std::string manifestFileStatus(const ScannedFile& file, const std::string& action);

inline constexpr const char* kOriginalNotCopied = "Original file not copied; see the session log";

// A back-up lists the files whose copy failed (by their scanned path) in
// `uncopied`: those are not in the package and the manifest says so.
PackageManifest buildPackageManifest(const std::vector<SourceEntry>& entries, const std::string& packageName,
                                     const std::string& action, const ManifestSummary& counts,
                                     std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
                                     const std::set<std::string>& uncopied = {});

// Indented by two spaces, no final line feed.
std::string formatPackageManifest(const PackageManifest& manifest);

}  // namespace halvorn
