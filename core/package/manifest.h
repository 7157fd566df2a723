#pragma once
// The package manifest (manifest.json) that closes every rescue package.

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "core/intake/source_intake.h"
#include "core/package/package_writer.h"
#include "core/package/report_records.h"

namespace halvorn {

// The declared layout, the same for every package whatever the action wrote.
const std::vector<std::string>& declaredPackageLayout();

// What the manifest says about one source file in a package of the given action.
std::string manifestFileStatus(const ScannedFile& file, const std::string& action);

inline constexpr const char* kOriginalNotCopied = "Original file not copied; see the session log";
inline constexpr const char* kOriginalDamaged = "Original file damaged; the copy holds only the bytes that could be read";
inline constexpr const char* kOriginalChanged =
    "Original file changed while being read; the copy holds the bytes as they were read";
inline constexpr const char* kUnreadableType = "Unreadable file";

// What a package run adds to the manifest beyond its source entries.
struct ManifestDetails {
    // Scanned paths of the files whose copy failed: not in the package.
    std::set<std::string> uncopied;
    // Where each entry's bytes landed, by the entry's position (back-ups).
    std::vector<std::optional<std::string>> packagePaths;
    // Source files that could not be read at all.
    std::vector<UnreadableFile> unreadable;
    std::string status = "complete";
    std::vector<WrittenFile> contents;
};

// The manifest's record of one file a package run wrote.
ManifestContentEntry manifestContentOf(const WrittenFile& written);

// A back-up lists the files whose copy failed (by their scanned path) in
// `uncopied`: those are not in the package and the manifest says so.
PackageManifest buildPackageManifest(const std::vector<SourceEntry>& entries, const std::string& packageName,
                                     const std::string& action, const ManifestSummary& counts,
                                     std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
                                     const std::set<std::string>& uncopied = {});
PackageManifest buildPackageManifest(const std::vector<SourceEntry>& entries, const std::string& packageName,
                                     const std::string& action, const ManifestSummary& counts,
                                     std::chrono::system_clock::time_point now, const ManifestDetails& details);

// Indented by two spaces, no final line feed.
std::string formatPackageManifest(const PackageManifest& manifest);

}  // namespace halvorn
