/*
 * Runs the container browser window: it reads the snapshot from the settings channel, turns it
 * into a model and a prepared view, and hands rows and texts to the interface. With a runner,
 * reading and building happen on the worker, and a queued call brings the result back to be
 * swapped in. User choices such as filter, selection and expansion rebuild the view at once from
 * the model already held. A read asks with a copy of those choices, and the result is built again
 * if they changed meanwhile. Large data that is no longer shown is handed to the worker to be
 * freed.
 */
#include "ui/container_browser/container_browser_controller.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "core/analysis/item_tree.h"
#include "core/common/iso_time.h"
#include "core/package/report_format.h"
#include "core/package/report_model.h"
#include "core/package/report_summary.h"
#include "host/file_services.h"
#include "host/host_dialogs.h"
#include "ui/container_browser/browser_window_model.h"
#include "ui/container_browser/browser_window_texts.h"
#include "ui/main_window/controller_services.h"
#include "ui/main_window/scheduler.h"
#include "ui/panels/browser_view.h"
#include "ui/panels/song_view.h"
#include "ui/settings/browser_snapshot.h"
#include "ui/settings/remembered_settings.h"
#include "ui/settings/settings_channel.h"
#include "ui/text/language.h"

namespace halvorn {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The model starts empty but with a tree that is not null, so the first view can be built before
// anything is read. Nothing is read until start or a change heard from the other window.
ContainerBrowserController::ContainerBrowserController(ContainerBrowserServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      model_(std::make_shared<BrowserWindowModel>()),
      categories_(categoryRoles()),
      chips_(chipRoles()) {
    if (services_.settings) {
        connect(services_.settings, &SettingsChannel::otherWindowChanged, this,
                &ContainerBrowserController::otherWindowChanged);
    }
    updateView();
}

// A call already queued for this object is dropped by Qt once the object is gone.
ContainerBrowserController::~ContainerBrowserController() {
    // A read still running posts back to this object; let it finish first.
    if (services_.runner) services_.runner->waitForDone();
}

void ContainerBrowserController::start() {
    readSnapshot();
}

void ContainerBrowserController::otherWindowChanged(const QString& key) {
    // An empty key does not say what changed, so it is treated as if the snapshot had.
    if (key.isEmpty() || key == QLatin1String(kBrowserSnapshotKey.data(), kBrowserSnapshotKey.size())) {
        readSnapshot();
    }
}

// What the window shows for one model and one state of its own choices.
struct ContainerBrowserController::PreparedView {
    // The choices the view was built with, including those taken from the snapshot; show makes
    // them the window's own.
    ViewState state;
    BrowserRowSet rows;
    QList<QVariantMap> categories;
    QList<QVariantMap> chips;
    QVariantMap selection;
    QVariantMap song;
};

namespace {

// The song of the selected node's file, read (read-only) where the main window
// says the file lies; a folder or item of a container shows its container's.
QVariantMap songOf(const BrowserWindowModel& model, const BrowserNode* selected) {
    QVariantMap none{{QStringLiteral("shown"), false}};
    if (!selected) return none;
    const auto& tree = *model.tree;
    // The outer list holds the top nodes, so an item deep in a container leads to the container's
    // node through their common source file.
    const auto top = std::find_if(tree.begin(), tree.end(),
                                  [&](const BrowserNode& n) { return n.sourceFile == selected->sourceFile; });
    // Asked before the path is looked up, so a file that cannot hold a song is never opened.
    if (top == tree.end() || !top->file || !mayHoldSong(*top->file)) return none;
    const auto where = model.snapshot.songFiles.find(top->file->id);
    if (where == model.snapshot.songFiles.end()) return none;
    std::ifstream in(where->second, std::ios::binary);
    if (!in) return none;
    // The extra parentheses keep this from being read as a function declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set this flag, a failed read does; a file read in part
    // is not converted.
    if (in.bad()) return none;
    return toVariant(songViewFor(*top->file, bytes, TranslateUi(model.snapshot.language)));
}

// The window's own choices stand; it only takes the main window's when it has none.
ContainerBrowserController::ViewState followed(ContainerBrowserController::ViewState own,
                                               const ContainerBrowserSnapshot& snapshot) {
    // What is taken over here becomes the window's own once the view is shown, so a later snapshot
    // with another selection no longer moves it. An empty list of expanded ids counts as no
    // choice.
    if (!own.selectedId) own.selectedId = snapshot.selectedId;
    if (own.expanded.empty()) own.expanded = snapshot.expandedIds;
    return own;
}

}  // namespace

ContainerBrowserController::ViewState ContainerBrowserController::ownState() const {
    return {filter_, selectedId_, expanded_};
}

// Works from its arguments alone and touches no member, which is what lets it run on the worker.
// The previous rows are passed only for a rebuild on the interface thread.
std::shared_ptr<ContainerBrowserController::PreparedView> ContainerBrowserController::prepare(
    const std::shared_ptr<const BrowserWindowModel>& model, ViewState state, const BrowserRowSet* previous) {
    auto view = std::make_shared<PreparedView>();
    std::shared_ptr<const std::vector<BrowserNode>> tree = model->tree;
    view->rows =
        browserRowSet(std::move(tree), state.filter,
                      std::set<std::string>(state.expanded.begin(), state.expanded.end()), state.selectedId, previous);
    view->categories = toVariantRows(categoryViews(model->counters, state.filter));
    view->chips = toVariantRows(chipViews(model->counters));
    // Null when nothing is selected or the id is not in this tree, as can happen after another
    // source was loaded.
    const BrowserNode* selected = state.selectedId ? findNode(*model->tree, *state.selectedId) : nullptr;
    // Held until the selection view is built, which is given just the raw pointer.
    const std::shared_ptr<const ScannedFile> preview = previewFileFor(*model->tree, selected);
    view->selection = toVariant(selectionView(selected, preview.get(), TranslateUi(model->snapshot.language)));
    view->song = songOf(*model, selected);
    // Moved last, because the lines above still read the filter, the expanded ids and the
    // selection.
    view->state = std::move(state);
    return view;
}

void ContainerBrowserController::readSnapshot() {
    if (!services_.settings) return;
    // One read at a time: changes heard meanwhile are read together once it is
    // in, so a burst of changes to a large snapshot costs one more read, not one each.
    if (reading_) {
        rereadWanted_ = true;
        return;
    }
    SettingsView& store = services_.settings->store();
    // The snapshot of a large source is tens of megabytes: it is read on the worker too.
    TextStore::WorkerReader read = store.workerReader(kBrowserSnapshotKey);
    // Language, choices and model are gathered here on the interface thread, so the worker needs
    // no member of this object.
    std::string language = readLanguage(store, services_.systemLanguageTag);
    ViewState own = ownState();
    // The model shown now lets the read skip the files when only the rest changed.
    auto work = [read = std::move(read), language = std::move(language), own, previous = model_]() {
        std::shared_ptr<const BrowserWindowModel> model = buildBrowserWindowModel(read(), language, previous);
        std::shared_ptr<PreparedView> view = prepare(model, followed(own, model->snapshot));
        return std::make_pair(std::move(model), std::move(view));
    };
    // Without a runner everything happens within this call, and the choices cannot change between
    // asking and applying.
    if (!services_.runner) {
        auto [model, view] = work();
        apply(std::move(model), own, std::move(view));
        return;
    }
    // The tree, the rows and the panel texts of a large source are built on the
    // worker too, so the interface thread only swaps them in.
    reading_ = true;
    services_.runner->run([this, own, work = std::move(work)] {
        auto [model, view] = work();
        // The result goes back through the event loop, so reading_, the model and the rows are
        // changed on the interface thread alone and need no lock.
        QMetaObject::invokeMethod(
            this,
            [this, own, model = std::move(model), view = std::move(view)]() mutable {
                // Cleared before the reread below; otherwise that call would find a read running,
                // note the wish again and return.
                reading_ = false;
                apply(std::move(model), own, std::move(view));
                // The wish is cleared as it is tested. Three changes heard during one read thus
                // lead to one more read, and a change heard during that one sets the wish anew.
                if (std::exchange(rereadWanted_, false)) readSnapshot();
            },
            Qt::QueuedConnection);
    });
}

void ContainerBrowserController::apply(std::shared_ptr<const BrowserWindowModel> model, const ViewState& askedWith,
                                       std::shared_ptr<PreparedView> view) {
    std::shared_ptr<const BrowserWindowModel> previous = std::exchange(model_, std::move(model));
    // Compared with the choices the read was asked with, not with those in the view. If the window
    // had no selection and the snapshot brought "container:1", the view already holds that id, and
    // comparing with it would look like a choice by the user and build everything twice.
    if (ownState() != askedWith) {
        // The user chose something while the snapshot was read: build again from here.
        view = prepare(model_, followed(ownState(), model_->snapshot));
    }
    BrowserRowSet replaced = show(*view);
    // Freeing a large source's model and rows takes long too: the worker does it.
    if (services_.runner) {
        // All three are moved into the task, so this thread keeps no reference that would make it
        // do the freeing. Without a runner they are freed when this function returns.
        services_.runner->run(
            [previous = std::move(previous), view = std::move(view), replaced = std::move(replaced)]() mutable {
                previous.reset();
                view.reset();
                replaced = BrowserRowSet{};
            });
    }
    // Sent after the model and view are in place, so a handler that reads a property gets the new
    // values.
    emit snapshotChanged();
    emit viewChanged();
    emit snapshotApplied();
}

// Makes the prepared view current and takes its state as the window's own. The rows are moved out,
// so a view can be shown once. The replaced rows go back to the caller, who decides on which
// thread they are freed.
BrowserRowSet ContainerBrowserController::show(PreparedView& view) {
    filter_ = view.state.filter;
    selectedId_ = view.state.selectedId;
    expanded_ = view.state.expanded;
    BrowserRowSet replaced = rows_.show(std::move(view.rows));
    categories_.setRows(view.categories);
    chips_.setRows(view.chips);
    selection_ = view.selection;
    song_ = view.song;
    return replaced;
}

void ContainerBrowserController::updateView() {
    // The pointer to the current rows is used while preparing and no longer needed when show
    // replaces them.
    BrowserRowSet replaced = show(*prepare(model_, ownState(), &rows_.rowSet()));
    // The model stays; a filtered copy of a large tree that is no longer shown dies on the worker.
    std::shared_ptr<const std::vector<BrowserNode>> copy = std::move(replaced.shown);
    // Only a filtered copy that nobody shows any more is sent off. Without a filter the shown list
    // can be the tree itself, which the model still holds, and an unchanged filter can leave the
    // same copy on display.
    if (services_.runner && copy && copy != replaced.tree && copy != rows_.rowSet().shown && !copy->empty()) {
        replaced = BrowserRowSet{};
        services_.runner->run([copy = std::move(copy)]() mutable { copy.reset(); });
    }
}

QString ContainerBrowserController::sourceLine() const {
    // The namespace is needed because the member of the same name would hide the free function.
    return qs(halvorn::sourceLine(model_->snapshot.source, model_->snapshot.files.size()));
}

QVariantList ContainerBrowserController::toolbarChips() const {
    QVariantList chips;
    for (const ToolbarChip& chip : halvorn::toolbarChips(model_->summary)) {
        // The definition is translated into the snapshot's language, while the chip's own text
        // stays English. A chip without a definition gets an empty title.
        const std::string title =
            chip.definition.empty() ? std::string() : lookupText(model_->snapshot.language, chip.definition);
        chips.push_back(
            QVariantMap{{"key", qs(chip.key)}, {"text", qs(chip.text)}, {"lit", chip.lit}, {"title", qs(title)}});
    }
    return chips;
}

QString ContainerBrowserController::savePackageTooltip() const {
    return QString::fromUtf8(kSavePackageTooltip);
}

QString ContainerBrowserController::exportSysexTooltip() const {
    return qs(halvorn::exportSysexTooltip(model_->summary));
}

QString ContainerBrowserController::exportMidiTooltip() const {
    return qs(halvorn::exportMidiTooltip(model_->summary));
}

QString ContainerBrowserController::packageText() const {
    return qs(packageStatusText(model_->snapshot.currentPackageName));
}

QString ContainerBrowserController::updatedText() const {
    return qs(updatedStatusText(model_->snapshot.savedAt));
}

QString ContainerBrowserController::language() const {
    return qs(model_->snapshot.language);
}

QString ContainerBrowserController::selectionTitle() const {
    return qs(lookupText(model_->snapshot.language, "panel.selectionInfo"));
}

QString ContainerBrowserController::selectionEmptyText() const {
    return qs(lookupText(model_->snapshot.language, "empty.selection"));
}

QString ContainerBrowserController::selectedId() const {
    // No selection reads as an empty string in the interface.
    return selectedId_ ? qs(*selectedId_) : QString();
}

QStringList ContainerBrowserController::expandedIds() const {
    QStringList ids;
    for (const std::string& id : expanded_) ids.push_back(qs(id));
    return ids;
}

void ContainerBrowserController::setFilter(const QString& key) {
    const std::string filter = key.toStdString();
    // Choosing the same filter again neither rebuilds the rows nor sends a signal.
    if (filter == filter_) return;
    filter_ = filter;
    updateView();
    emit viewChanged();
}

void ContainerBrowserController::select(const QString& id) {
    // This always holds a value, so even an empty id counts as the window's own choice and keeps
    // the snapshot's selection from being taken over.
    std::optional<std::string> selected = id.toStdString();
    if (selected == selectedId_) return;
    selectedId_ = std::move(selected);
    updateView();
    emit viewChanged();
}

void ContainerBrowserController::activate(const QString& id) {
    // Points into the tree held by the model. Toggling rebuilds the rows but leaves the model
    // alone, and the node is not used after it.
    const BrowserNode* node = model_ && model_->tree ? findNode(*model_->tree, id.toStdString()) : nullptr;
    // A node with children opens or closes and is selected as well; a leaf is only selected. On a
    // second activation the selection is unchanged, so just the toggle has an effect.
    if (node && !node->children.empty()) toggle(id);
    select(id);
}

// Adds the id when it is missing and removes it when it is there. The order of the list carries no
// meaning for the rows, which are built from a set.
void ContainerBrowserController::toggle(const QString& id) {
    const std::string node = id.toStdString();
    const auto it = std::find(expanded_.begin(), expanded_.end(), node);
    if (it == expanded_.end()) {
        expanded_.push_back(node);
    } else {
        expanded_.erase(it);
    }
    updateView();
    emit viewChanged();
}

void ContainerBrowserController::saveReport() {
    // This window has no log and no message line: a failed save stays silent.
    try {
        if (!services_.dialogs) return;
        const std::int64_t nowMs = services_.clock ? services_.clock->nowMs()
                                                   : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::system_clock::now().time_since_epoch())
                                                         .count();
        const DiskReport report = buildReport(model_->snapshot.source, model_->snapshot.files, {}, std::nullopt,
                                              std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs)));
        // The text is finished before the dialog opens, so the report describes the files held
        // when saving was asked for, even if a new snapshot arrives while the dialog is up.
        const std::string text = formatReportText(report);
        const std::optional<std::string> path = services_.dialogs->chooseSaveFile(kSaveReportTitle, kSaveReportName);
        // No path means no file was chosen, and nothing is written.
        if (!path) return;
        // A writer given with the services takes the place of the host's own.
        if (services_.writeTextFile) {
            services_.writeTextFile(*path, text);
        } else {
            host::writeTextFile(*path, text);
        }
    } catch (const std::exception&) {
    }
}

void ContainerBrowserController::dockBack() {
    if (services_.settings) {
        const std::int64_t nowMs = services_.clock ? services_.clock->nowMs()
                                                   : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::system_clock::now().time_since_epoch())
                                                         .count();
        // Written before the close request goes out, so the event is already handed over when the
        // window closes in answer. Without settings the window just asks to be closed.
        services_.settings->writeText(QLatin1String(kBrowserDockEventKey.data(), kBrowserDockEventKey.size()),
                                      qs(isoUtcFromMillis(nowMs)));
    }
    emit closeRequested();
}

}  // namespace halvorn
