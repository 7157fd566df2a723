/*
 * Keeps the filter, selection and expanded nodes of the item tree and rebuilds the shown rows and
 * category counters from them. Setters compare with the current value, store the new one, rebuild
 * the models and only then signal, so a listener reads models that already match. Selection and
 * expansion changes all pass through setSelection, which also offers the settings store a new
 * snapshot. The detached window is driven through a shell whose callbacks set the detached flag,
 * and a settings key carries the dock request between windows.
 */
#include "ui/main_window/browser_state.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/analysis/item_tree.h"
#include "core/common/errors.h"
#include "core/common/iso_time.h"
#include "core/intake/source_entry.h"
#include "ui/main_window/package_actions.h"
#include "ui/main_window/session_log.h"
#include "ui/main_window/source_session.h"
#include "ui/main_window/window_preferences.h"
#include "ui/panels/browser_view.h"
#include "ui/panels/song_view.h"
#include "ui/settings/browser_snapshot.h"
#include "ui/settings/remembered_settings.h"

namespace halvorn {

BrowserState::~BrowserState() = default;

// The tree pointer is never null, only the vector behind it may be empty, so the other methods
// dereference it unchecked. It must be declared before the categories, whose initial value is
// counted from it.
BrowserState::BrowserState(MainWindowParts& parts)
    : parts_(parts),
      tree_(std::make_shared<const std::vector<BrowserNode>>()),
      categories_(categoryCounters(*tree_)),
      counters_(categoryRoles()),
      chips_(chipRoles()) {
    updateRows();
    updateCategories();
}

void BrowserState::setTree(std::shared_ptr<const std::vector<BrowserNode>> tree,
                           std::vector<CategoryCounter> counters) {
    if (!tree) tree = std::make_shared<const std::vector<BrowserNode>>();
    // Holding the old tree here keeps updateRows from dropping the last reference and freeing
    // every node on this thread.
    std::shared_ptr<const std::vector<BrowserNode>> previous = std::exchange(tree_, std::move(tree));
    categories_ = std::move(counters);
    updateRows();
    updateCategories();
    // The rows have let go of the old tree: this is its last holder.
    if (!previous->empty()) dispose(std::move(previous));
}

// The void pointer still runs the original type's deleter, so one method serves trees and filtered
// copies alike. Without a runner the argument is simply released on return, on the calling thread.
void BrowserState::dispose(std::shared_ptr<const void> garbage) {
    if (!garbage) return;
    const MainWindowServices* services = parts_.services;
    if (services && services->runner) {
        services->runner->run([garbage = std::move(garbage)]() mutable { garbage.reset(); });
    }
}

void BrowserState::resetForLoad() {
    if (filter_ != "all") {
        filter_ = "all";
        emit changed();
    }
    selectedId_.reset();
    expanded_.clear();
    // The rows follow with the new source's tree.
    emit changed();
}

// Unlike a selection change this writes no snapshot, because the snapshot built in writeSnapshot
// carries no filter.
void BrowserState::setFilter(const std::string& key) {
    if (key == filter_) return;
    filter_ = key;
    updateRows();
    updateCategories();
    emit changed();
}

void BrowserState::select(std::optional<std::string> id) {
    setSelection(std::move(id), expanded_);
}

void BrowserState::toggle(const std::string& id) {
    // Works on a copy because setSelection compares against the member; editing that in place
    // would look like no change and return early. With a and b expanded, toggling a leaves b, and
    // toggling it again gives b, a.
    std::vector<std::string> expanded = expanded_;
    const auto it = std::find(expanded.begin(), expanded.end(), id);
    if (it == expanded.end()) {
        expanded.push_back(id);
    } else {
        expanded.erase(it);
    }
    setSelection(selectedId_, std::move(expanded));
}

void BrowserState::setSelection(std::optional<std::string> id, std::vector<std::string> expanded) {
    if (id == selectedId_ && expanded == expanded_) return;
    selectedId_ = std::move(id);
    expanded_ = std::move(expanded);
    updateRows();
    emit changed();
    writeSnapshotIfChanged();
}

void BrowserState::setDetached(bool detached) {
    if (detached == detached_) return;
    detached_ = detached;
    emit detachedChanged();
}

void BrowserState::updateRows() {
    std::set<std::string> expanded(expanded_.begin(), expanded_.end());
    // The current rows go in as the previous set so their filtered tree can be reused. The
    // replaced set also holds the old tree until this function returns, which is why setTree
    // disposes of it only afterwards.
    BrowserRowSet replaced =
        rows_.show(browserRowSet(tree_, filter_, std::move(expanded), selectedId_, &rows_.rowSet()));
    // A filtered copy of a large tree that is no longer shown.
    if (replaced.shown != rows_.rowSet().shown && replaced.shown != replaced.tree && !replaced.shown->empty()) {
        // Reached only for a separate filtered copy: when the replaced rows showed the whole tree,
        // that tree is still in use or is left to setTree.
        dispose(std::move(replaced.shown));
    }
}

// The counters follow the tree and the filter only, never the selection or expansion.
void BrowserState::updateCategories() {
    counters_.setRows(toVariantRows(categoryViews(categories_, filter_)));
    chips_.setRows(toVariantRows(chipViews(categories_)));
}

QVariantMap BrowserState::selection() const {
    const BrowserNode* node = selectedId_ ? findNode(*tree_, *selectedId_) : nullptr;
    const std::shared_ptr<const ScannedFile> preview = previewFileFor(*tree_, node);
    return toVariant(selectionView(node, preview.get(), TranslateUi(parts_.preferences->language())));
}

QVariantMap BrowserState::song() const {
    const BrowserNode* node = selectedId_ ? findNode(*tree_, *selectedId_) : nullptr;
    // A folder or item of a container shows its container's song.
    const auto top = node ? std::find_if(tree_->begin(), tree_->end(),
                                         [&](const BrowserNode& n) { return n.sourceFile == node->sourceFile; })
                          : tree_->end();
    const std::shared_ptr<const ScannedFile> file = top != tree_->end() ? top->file : nullptr;
    if (!file || !mayHoldSong(*file) || !parts_.source) return QVariantMap{{QStringLiteral("shown"), false}};
    const std::string language = parts_.preferences->language();
    // Id, path and language all take part, so a language switch builds the view again while moving
    // between nodes of one file does not.
    const std::string key = file->id + "\n" + file->path + "\n" + language;
    if (key == songKey_) return song_;
    std::optional<SongView> view;
    for (const SourceEntry& entry : parts_.source->entries()) {
        if (entry.scanned.id != file->id || !hasReadableContent(entry)) continue;
        try {
            view = songViewFor(*file, readEntryContent(entry), TranslateUi(language));
        } catch (const FileSystemError&) {
            // A file gone since the scan shows no song; the export says why.
        }
        break;
    }
    // Stored even when no view came out, so a file without a song is not read again on each call.
    songKey_ = key;
    song_ = toVariant(view);
    return song_;
}

void BrowserState::writeSnapshotIfChanged() {
    writeSnapshot(false);
}

void BrowserState::writeSnapshot(bool force) {
    const SourceSession& source = *parts_.source;
    const PackageActions& package = *parts_.package;
    ContainerBrowserSnapshot snapshot;
    snapshot.source = source.descriptor();
    snapshot.selectedId = selectedId_;
    snapshot.expandedIds = expanded_;
    snapshot.language = parts_.preferences->language();
    snapshot.currentPackageName = package.packageName();
    snapshot.currentPackagePath = package.packagePath();
    for (const SourceEntry& entry : source.entries()) {
        // Only entries with a file of their own and no extents are listed, since the other window
        // gets nothing but a path to read.
        if (entry.file && !entry.extents && mayHoldSong(entry.scanned)) {
            snapshot.songFiles[entry.scanned.id] = entry.file->string();
        }
    }
    // Created on the first write, so the services must be set by then but not when this object is
    // constructed.
    if (!writer_) {
        const MainWindowServices& services = *parts_.services;
        writer_ = std::make_unique<SnapshotWriter>(*services.settings, *services.clock, services.snapshotRunner);
    }
    writer_->update(std::move(snapshot), source.sharedFiles(), force);
}

void BrowserState::detach() {
    writeSnapshot(true);  // opening always writes a fresh snapshot
    BrowserWindowShell* shell = parts_.services->browserWindows;
    try {
        // Thrown inside the try so that a missing shell ends like a failed create: logged, with
        // the browser marked as docked.
        if (!shell) throw std::runtime_error("No window shell is available.");
        if (shell->exists()) {
            shell->showAndFocus();
            setDetached(true);
            return;
        }
        // The detached flag is not set here; windowCreated sets it once the shell reports the
        // window.
        shell->create();
    } catch (const std::exception& error) {
        parts_.log->append("Detached browser window failed: " + std::string(error.what()));
        setDetached(false);
    }
}

void BrowserState::windowCreated() {
    setDetached(true);
}

void BrowserState::windowDestroyed() {
    setDetached(false);
}

void BrowserState::windowFailed(const std::string& error) {
    parts_.log->append("Detached browser window failed: " + error);
    setDetached(false);
}

void BrowserState::dock() {
    setDetached(false);
    parts_.preferences->showPage("data");
    // The current time serves as the value, so docking again later writes a different one.
    parts_.services->settings->writeText(kBrowserDockEventKey, isoUtcFromMillis(parts_.services->clock->nowMs()));
    BrowserWindowShell* shell = parts_.services->browserWindows;
    if (shell) {
        try {
            if (shell->exists()) shell->close();
        } catch (const std::exception&) {
            // A window that will not close stays open; docking is done all the same.
        }
    }
}

// Repeats the local half of dock without writing the key again, so two windows cannot keep
// answering each other.
void BrowserState::sharedSettingChanged(const std::string& key) {
    if (key != kBrowserDockEventKey) return;
    setDetached(false);
    parts_.preferences->showPage("data");
}

}  // namespace halvorn
