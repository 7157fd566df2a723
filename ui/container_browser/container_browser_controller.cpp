#include "ui/container_browser/container_browser_controller.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <set>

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

ContainerBrowserController::ContainerBrowserController(ContainerBrowserServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      model_(std::make_shared<BrowserWindowModel>()),
      rows_(browserRowRoles()),
      categories_(categoryRoles()),
      chips_(chipRoles()) {
    if (services_.settings) {
        connect(services_.settings, &SettingsChannel::otherWindowChanged, this,
                &ContainerBrowserController::otherWindowChanged);
    }
    updateView();
}

ContainerBrowserController::~ContainerBrowserController() {
    // A read still running posts back to this object; let it finish first.
    if (services_.runner) services_.runner->waitForDone();
}

void ContainerBrowserController::start() {
    readSnapshot();
}

void ContainerBrowserController::otherWindowChanged(const QString& key) {
    if (key.isEmpty() || key == QLatin1String(kBrowserSnapshotKey.data(), kBrowserSnapshotKey.size())) {
        readSnapshot();
    }
}

void ContainerBrowserController::readSnapshot() {
    if (!services_.settings) return;
    const std::uint64_t generation = ++readGeneration_;
    SettingsView& store = services_.settings->store();
    std::optional<std::string> text = store.readText(kBrowserSnapshotKey);
    std::string language = readLanguage(store, services_.systemLanguageTag);
    if (!services_.runner) {
        apply(buildBrowserWindowModel(text, language));
        return;
    }
    services_.runner->run([this, generation, text = std::move(text), language = std::move(language)] {
        std::shared_ptr<const BrowserWindowModel> model = buildBrowserWindowModel(text, language);
        QMetaObject::invokeMethod(
            this,
            [this, generation, model = std::move(model)]() mutable {
                // A later change was read meanwhile: its answer is the one to show.
                if (generation == readGeneration_) apply(std::move(model));
            },
            Qt::QueuedConnection);
    });
}

void ContainerBrowserController::apply(std::shared_ptr<const BrowserWindowModel> model) {
    model_ = std::move(model);
    const ContainerBrowserSnapshot& snapshot = model_->snapshot;
    // The window's own choices stand; it only takes the main window's when it has none.
    if (!selectedId_) selectedId_ = snapshot.selectedId;
    if (expanded_.empty()) expanded_ = snapshot.expandedIds;
    updateView();
    emit snapshotChanged();
    emit viewChanged();
    emit snapshotApplied();
}

void ContainerBrowserController::updateView() {
    const BrowserWindowModel& model = *model_;
    const std::set<std::string> expanded(expanded_.begin(), expanded_.end());
    rows_.setRows(toVariantRows(browserRows(model.tree, filter_, expanded, selectedId_)));
    categories_.setRows(toVariantRows(categoryViews(model.counters, filter_)));
    chips_.setRows(toVariantRows(chipViews(model.counters)));
    const BrowserNode* selected = selectedId_ ? findNode(model.tree, *selectedId_) : nullptr;
    const std::shared_ptr<const ScannedFile> preview = previewFileFor(model.tree, selected);
    selection_ = toVariant(selectionView(selected, preview.get(), TranslateUi(model.snapshot.language)));
}

QString ContainerBrowserController::sourceLine() const {
    return qs(halvorn::sourceLine(model_->snapshot.source, model_->snapshot.files.size()));
}

QVariantList ContainerBrowserController::toolbarChips() const {
    QVariantList chips;
    for (const ToolbarChip& chip : halvorn::toolbarChips(model_->summary)) {
        chips.push_back(QVariantMap{{"key", qs(chip.key)}, {"text", qs(chip.text)}, {"lit", chip.lit}});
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
    return selectedId_ ? qs(*selectedId_) : QString();
}

QStringList ContainerBrowserController::expandedIds() const {
    QStringList ids;
    for (const std::string& id : expanded_) ids.push_back(qs(id));
    return ids;
}

void ContainerBrowserController::setFilter(const QString& key) {
    const std::string filter = key.toStdString();
    if (filter == filter_) return;
    filter_ = filter;
    updateView();
    emit viewChanged();
}

void ContainerBrowserController::select(const QString& id) {
    std::optional<std::string> selected = id.toStdString();
    if (selected == selectedId_) return;
    selectedId_ = std::move(selected);
    updateView();
    emit viewChanged();
}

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
        const std::string text = formatReportText(report);
        const std::optional<std::string> path = services_.dialogs->chooseSaveFile(kSaveReportTitle, kSaveReportName);
        if (!path) return;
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
        services_.settings->writeText(QLatin1String(kBrowserDockEventKey.data(), kBrowserDockEventKey.size()),
                                      qs(isoUtcFromMillis(nowMs)));
    }
    emit closeRequested();
}

}  // namespace halvorn
