#pragma once
// The two forms of the report: plain text (no blank line anywhere) and JSON.

#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/package/report_records.h"

namespace halvorn {

std::string formatReportText(const DiskReport& report);

// Indented by two spaces, no final line feed; `source` is null without a source.
std::string formatReportJson(const DiskReport& report);

// The "Container Tree" lines of the text report, from the item tree's containers.
std::vector<std::string> containerTreeLines(const std::vector<BrowserNode>& tree);

}  // namespace halvorn
