#pragma once
// Names inside a rescue package: the package folder name, and the sanitisers that
// every path segment passes through before anything is written, so that no name
// from a disk or a caller can point outside its folder.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

// "Disk_" + index padded to at least three digits + "_YYYY-MM-DD_HH-MM-SS" in UTC.
std::string defaultPackageName(std::int64_t sessionIndex,
                               std::chrono::system_clock::time_point time = std::chrono::system_clock::now());

// "<stem>_YYYY-MM-DD_HH-MM-SS" in UTC for index 1, "…_HH-MM-SS_<index>" after it;
// the stem is sanitised and kept short enough for the whole to be one name.
std::string stemmedPackageName(std::string_view stem, std::int64_t index,
                               std::chrono::system_clock::time_point time = std::chrono::system_clock::now());

// One safe folder or file name: never empty, never "." or "..", no "/" or "\",
// no control characters or characters other systems forbid in names.
std::string sanitizePathSegment(std::string_view name);

// The longest name, in bytes, most file systems take for one folder or file.
inline constexpr std::size_t kMaxNameBytes = 255;

// `name` with `mark` put before its extension ("A.SYX" and " (2)" give
// "A (2).SYX"), the stem shortened (never inside a UTF-8 sequence) so the whole
// stays within kMaxNameBytes bytes. A sanitised name stays sanitised.
std::string nameWithin(std::string_view name, std::string_view mark = {});

// The relative path split at every run of "/" or "\"; empty parts are dropped and
// each remaining part is sanitised and kept within kMaxNameBytes (nameWithin).
std::vector<std::string> splitPackagePath(std::string_view relativePath);

// A file-name stem for generated files: separators, ":" and control characters
// become "_" one for one; never empty, at most 80 characters.
std::string sanitizeOutputStem(std::string_view stem);

// The last non-empty part of a path written with "/" or "\"; "source" when none.
std::string baseName(std::string_view path);

// packagePath (trailing separators removed) + "/" + the sanitised segments of
// relativePath; a relative path with no segments names the file "unnamed".
std::string packageFilePath(std::string_view packagePath, std::string_view relativePath);

}  // namespace halvorn
