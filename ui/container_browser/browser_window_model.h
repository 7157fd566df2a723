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
    // Shared with the next model when the files stay the same; never null.
    std::shared_ptr<const std::vector<BrowserNode>> tree = std::make_shared<const std::vector<BrowserNode>>();
    std::vector<CategoryCounter> counters;
    FileSummary summary;
    // The text it was read from and where the files lie in it: what tells the
    // next read whether the files changed.
    std::shared_ptr<const std::string> text;
    std::optional<TextSpan> filesSpan;
};

// The stored snapshot text (none when nothing is stored) read over the
// defaults, with its tree, counters and summary. When the text differs from
// `previous`'s only outside its files (the selection moved, the language
// changed), those are taken from `previous` instead of read again: for a
// large source that is seconds of work and a burst of memory on every change.
[[nodiscard]] std::shared_ptr<const BrowserWindowModel> buildBrowserWindowModel(
    std::optional<std::string> text, const std::string& defaultLanguage,
    const std::shared_ptr<const BrowserWindowModel>& previous = nullptr);

}  // namespace halvorn
