#pragma once
// Rules on the names and relative paths of a source's files.

#include <array>
#include <string>
#include <string_view>

namespace halvorn {

// Folder names a package of this program uses or used; skipped when they occur
// inside a chosen folder (exact, case-sensitive).
inline constexpr std::array<std::string_view, 14> kReservedOutputFolders = {"Halvorn_Backups",
                                                                            "exports",
                                                                            "midi",
                                                                            "sysex",
                                                                            "debug",
                                                                            "raw",
                                                                            "reports",
                                                                            "logs",
                                                                            "image",
                                                                            "original_files",
                                                                            "analysis",
                                                                            "extracted_sysex",
                                                                            "extracted_sequence_blocks",
                                                                            "release-candidates"};

// System junk (.DS_Store, AppleDouble "._" companions, __MACOSX) and files
// inside a reserved output folder below the chosen folder.
bool isIgnoredSourcePath(std::string_view path);

// At most two path segments: the chosen folder and the file.
bool isTopLevelPath(std::string_view path);

// The characters after the last "." of the name, upper-cased; empty when there
// is no "." or the name ends with one.
std::string fileExtensionOf(std::string_view name);

// "{name}-{size}-{modified ms}".
std::string fileIdOf(std::string_view name, std::int64_t size, std::int64_t modifiedMs);

}  // namespace halvorn
