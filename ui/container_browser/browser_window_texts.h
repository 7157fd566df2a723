#pragma once
// The container browser window's own texts, all fixed and English in both
// languages: the source line under the title, the four toolbar chips, the
// tooltips of the disabled export keys and the status bar items.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "core/package/report_records.h"

namespace halvorn {

inline constexpr const char* kBrowserWindowTitle = "Halvorn \u2014 Container Browser";
inline constexpr const char* kSaveReportTitle = "Save Halvorn report";
inline constexpr const char* kSaveReportName = "disk_report.txt";
inline constexpr const char* kSavePackageTooltip =
    "Use the main hardware window to save a rescue package with original file handles.";

struct ToolbarChip {
    std::string key;
    std::string text;
    bool lit = false;
    // The text key that says what the chip counts (empty: nothing to say).
    std::string definition;
};

// "{label} / {count} files", or "No source loaded" without a source.
[[nodiscard]] std::string sourceLine(const std::optional<SourceDescriptor>& source, std::size_t fileCount);

// Containers, sequences, SysEx and the MIDI state, in that order.
[[nodiscard]] std::vector<ToolbarChip> toolbarChips(const FileSummary& summary);

[[nodiscard]] std::string exportSysexTooltip(const FileSummary& summary);
[[nodiscard]] std::string exportMidiTooltip(const FileSummary& summary);

// "Package: {name}" or "Package: not created".
[[nodiscard]] std::string packageStatusText(const std::optional<std::string>& packageName);
// "Updated: {savedAt}" as stored, or "Updated: local" when it is empty.
[[nodiscard]] std::string updatedStatusText(const std::string& savedAt);

}  // namespace halvorn
