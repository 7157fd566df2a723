#pragma once
// The two forms of the report: plain text (no blank line anywhere) and JSON.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/package/report_records.h"

namespace halvorn {

std::string formatReportText(const DiskReport& report);

// The same text handed to `sink` piece by piece: the container lines of a big
// source run to tens of megabytes.
void writeReportText(const DiskReport& report, const std::function<void(std::string_view)>& sink);

// Indented by two spaces, no final line feed; `source` is null without a source.
std::string formatReportJson(const DiskReport& report);

// The same text handed to `sink` piece by piece (a disk's analyses can make a
// report of hundreds of megabytes, which need never be held whole).
void writeReportJson(const DiskReport& report, const std::function<void(std::string_view)>& sink);

// The same, calling `beforeBackup` once every part but the backup section is
// handed to `sink`; only then is report.backup read, so the caller may still
// complete it until `beforeBackup` returns.
void writeReportJson(const DiskReport& report, const std::function<void(std::string_view)>& sink,
                     const std::function<void()>& beforeBackup);

// The "Container Tree" lines of the text report, from the item tree's containers.
std::vector<std::string> containerTreeLines(const std::vector<BrowserNode>& tree);

}  // namespace halvorn
