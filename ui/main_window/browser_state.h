#pragma once
// The container browser's state as both windows share it: the item tree of the
// loaded files, the category filter, the selection and the expanded nodes, the
// rows and counters built from them, whether the browser is detached into its
// own window, and the snapshot that window reads from the settings store.

#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"
#include "ui/main_window/list_models.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/main_window/snapshot_writer.h"
#include "ui/panels/browser_rows_model.h"

namespace halvorn {

class BrowserState : public QObject {
    Q_OBJECT

public:
    explicit BrowserState(MainWindowParts& parts);
    ~BrowserState() override;

    [[nodiscard]] const std::string& filter() const { return filter_; }
    [[nodiscard]] const std::optional<std::string>& selectedId() const { return selectedId_; }
    // In the order the ids were expanded.
    [[nodiscard]] const std::vector<std::string>& expandedIds() const { return expanded_; }
    [[nodiscard]] bool detached() const { return detached_; }
    [[nodiscard]] const std::vector<BrowserNode>& itemTree() const { return *tree_; }
    [[nodiscard]] BrowserRowsModel* rows() { return &rows_; }
    [[nodiscard]] RecordListModel* counters() { return &counters_; }
    [[nodiscard]] RecordListModel* chips() { return &chips_; }
    // The selection panel's rows and hex box for the selected node (looked up
    // in the whole tree) and its preview file, in the window's language.
    [[nodiscard]] QVariantMap selection() const;
    // The song view of the selected node's file (a one-song, Kxx or All Data
    // file that holds a song block); {shown: false} for any other selection.
    // The file is read again through its source entry the first time.
    [[nodiscard]] QVariantMap song() const;

    // The tree of newly loaded files and its category counters (built by the
    // loader, off this thread for a real source); the rows follow.
    void setTree(std::shared_ptr<const std::vector<BrowserNode>> tree, std::vector<CategoryCounter> counters);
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

    // Writes the browser snapshot when one of its fields changed since the last write.
    void writeSnapshotIfChanged();
    // Null until the first snapshot is written.
    [[nodiscard]] const SnapshotWriter* snapshotWriter() const { return writer_.get(); }

signals:
    void changed();
    void detachedChanged();

private:
    void setDetached(bool detached);
    void updateRows();
    void updateCategories();
    // Lets a large structure die on the worker instead of this thread.
    void dispose(std::shared_ptr<const void> garbage);
    void writeSnapshot(bool force);

    MainWindowParts& parts_;
    std::shared_ptr<const std::vector<BrowserNode>> tree_;
    std::vector<CategoryCounter> categories_;
    std::string filter_ = "all";
    std::optional<std::string> selectedId_;
    std::vector<std::string> expanded_;
    bool detached_ = false;
    BrowserRowsModel rows_;
    RecordListModel counters_;
    RecordListModel chips_;
    std::unique_ptr<SnapshotWriter> writer_;
    // The last song view made, by file id and language: selecting another node
    // of the same file reads nothing again.
    mutable std::string songKey_;
    mutable QVariantMap song_;
};

}  // namespace halvorn
