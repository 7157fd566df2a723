#include "ui/container_browser/browser_window_model.h"

#include <algorithm>

#include "core/analysis/item_tree.h"
#include "core/package/report_summary.h"

namespace halvorn {

namespace {

// Where the files lie in `text` when it differs from the previous text only
// outside them: the changed bytes all sit after the files, or all before them.
std::optional<TextSpan> unchangedFiles(std::string_view text, std::string_view previous, TextSpan files) {
    const std::size_t shorter = std::min(text.size(), previous.size());
    const auto prefix = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shorter), previous.begin()).first -
        text.begin());
    if (prefix >= files.end) return files;
    const auto suffix = static_cast<std::size_t>(
        std::mismatch(text.rbegin(), text.rbegin() + static_cast<std::ptrdiff_t>(shorter - prefix), previous.rbegin())
            .first -
        text.rbegin());
    if (previous.size() - suffix > files.begin) return std::nullopt;
    return TextSpan{files.begin + text.size() - previous.size(), files.end + text.size() - previous.size()};
}

}  // namespace

std::shared_ptr<const BrowserWindowModel> buildBrowserWindowModel(
    std::optional<std::string> text, const std::string& defaultLanguage,
    const std::shared_ptr<const BrowserWindowModel>& previous) {
    auto model = std::make_shared<BrowserWindowModel>();
    if (text) model->text = std::make_shared<const std::string>(std::move(*text));

    if (model->text && previous && previous->text && previous->filesSpan) {
        const std::string_view whole = *model->text;
        const auto files = unchangedFiles(whole, *previous->text, *previous->filesSpan);
        // The rest is read with an empty list in the files' place, once it is
        // sure those bytes are still the text's own file list.
        const std::string head = files ? std::string(whole.substr(0, files->begin)) + "[]" +
                                             std::string(whole.substr(files->end))
                                       : std::string();
        if (files && snapshotFilesSpan(head) == TextSpan{files->begin, files->begin + 2}) {
            model->snapshot = parseBrowserSnapshot(head, defaultLanguage);
            model->snapshot.files = previous->snapshot.files;
            model->tree = previous->tree;
            model->counters = previous->counters;
            model->summary = previous->summary;
            model->filesSpan = files;
            return model;
        }
    }

    model->snapshot = parseBrowserSnapshot(
        model->text ? std::optional<std::string_view>(*model->text) : std::nullopt, defaultLanguage);
    model->tree = std::make_shared<const std::vector<BrowserNode>>(buildItemTree(model->snapshot.files));
    model->counters = categoryCounters(*model->tree);
    model->summary = summarizeFiles(model->snapshot.files);
    if (model->text) model->filesSpan = snapshotFilesSpan(*model->text);
    return model;
}

}  // namespace halvorn
