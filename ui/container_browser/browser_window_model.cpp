#include "ui/container_browser/browser_window_model.h"

#include "core/analysis/item_tree.h"
#include "core/package/report_summary.h"

namespace halvorn {

std::shared_ptr<const BrowserWindowModel> buildBrowserWindowModel(const std::optional<std::string>& text,
                                                                  const std::string& defaultLanguage) {
    auto model = std::make_shared<BrowserWindowModel>();
    model->snapshot = parseBrowserSnapshot(text, defaultLanguage);
    model->tree = buildItemTree(model->snapshot.files);
    model->counters = categoryCounters(model->tree);
    model->summary = summarizeFiles(model->snapshot.files);
    return model;
}

}  // namespace halvorn
