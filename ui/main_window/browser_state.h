#pragma once
// The container browser's state as both windows share it: the item tree of the
// loaded files, the category filter, the selection and the expanded nodes, the
// rows and counters built from them, whether the browser is detached into its
// own window, and the snapshot that window reads from the settings store.

#include <QObject>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"
#include "ui/main_window/list_models.h"
#include "ui/main_window/main_window_parts.h"

namespace halvorn {

// From this many files on, the snapshot's file text is made on the work runner:
// for a large source it is megabytes of JSON, seconds of the interface thread.
inline constexpr std::size_t kSnapshotFilesOnWorkerFrom = 256;

class BrowserState : public QObject {
    Q_OBJECT

public:
    explicit BrowserState(MainWindowParts& parts);

    [[nodiscard]] const std::string& filter() const { return filter_; }
    [[nodiscard]] const std::optional<std::string>& selectedId() const { return selectedId_; }
    // In the order the ids were expanded.
    [[nodiscard]] const std::vector<std::string>& expandedIds() const { return expanded_; }
    [[nodiscard]] bool detached() const { return detached_; }
    [[nodiscard]] const std::vector<BrowserNode>& itemTree() const { return tree_; }
    [[nodiscard]] RecordListModel* rows() { return &rows_; }
    [[nodiscard]] RecordListModel* counters() { return &counters_; }
    [[nodiscard]] RecordListModel* chips() { return &chips_; }
    // The selection panel's rows and hex box for the selected node (looked up
    // in the whole tree) and its preview file, in the window's language.
    [[nodiscard]] QVariantMap selection() const;

    // The tree of newly loaded files; the rows follow.
    void rebuildTree(const std::vector<ScannedFile>& files);
    // A new load starts unfiltered with nothing selected or expanded.
    void resetForLoad();
    void setFilter(const std::string& key);
    void select(std::optional<std::string> id);
    void toggle(const std::string& id);
    // Selects `id` and sets the expanded nodes in one change.
    void setSelection(std::optional<std::string> id, std::vector<std::string> expanded);

    // Opens the browser window, or shows and focuses the open one.
    void detach();
    // Closes the browser window and shows the DATA page.
    void dock();
    // From the window shell.
    void windowCreated();
    void windowDestroyed();
    void windowFailed(const std::string& error);
    // From the shared settings store: `key` was changed by another window.
    void sharedSettingChanged(const std::string& key);

    // Writes the browser snapshot when one of its fields changed since the last
    // write. For a large new file list the write follows once the runner has
    // turned the files into text; changes meanwhile go into that one write.
    void writeSnapshotIfChanged();

signals:
    void changed();
    void detachedChanged();

private:
    void setDetached(bool detached);
    void updateRows();
    void filesTextReady(std::uint64_t generation, std::string text);

    MainWindowParts& parts_;
    std::vector<BrowserNode> tree_;
    std::string filter_ = "all";
    std::optional<std::string> selectedId_;
    std::vector<std::string> expanded_;
    bool detached_ = false;
    RecordListModel rows_;
    RecordListModel counters_;
    RecordListModel chips_;
    std::string lastSnapshot_;
    // The files of the last snapshot written, and their text.
    // Shared with the runner while it makes their text.
    std::shared_ptr<const std::vector<ScannedFile>> snapshotFiles_ = std::make_shared<std::vector<ScannedFile>>();
    std::string snapshotFilesText_ = "[]";
    // Counts the file lists sent to the runner; only the newest one's text is kept.
    std::uint64_t filesTextGeneration_ = 0;
    bool filesTextPending_ = false;
};

}  // namespace halvorn
