#pragma once
// What one read of the snapshot gives the container browser window: the
// snapshot itself and what follows from its files alone (the item tree, its
// category counters, the file summary). Built away from the interface thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/package/report_records.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn {

struct BrowserWindowModel {
    ContainerBrowserSnapshot snapshot;
    std::vector<BrowserNode> tree;
    std::vector<CategoryCounter> counters;
    FileSummary summary;
};

// The stored snapshot text (none when nothing is stored) read over the
// defaults, with its tree, counters and summary.
[[nodiscard]] std::shared_ptr<const BrowserWindowModel> buildBrowserWindowModel(const std::optional<std::string>& text,
                                                                                const std::string& defaultLanguage);

}  // namespace halvorn
