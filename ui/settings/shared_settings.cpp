/*
 * Lets several windows share one settings backend and hear of each other's writes. The views hold
 * the same State as SharedSettings, so backend and listeners outlive it while a view remains.
 * tryWriteText writes to the backend first and, once accepted, calls the other views' listeners;
 * quiet writers and worker readers touch the backend alone. State has no lock, so opening, closing
 * and announcing belong on one thread.
 */
#include "ui/settings/shared_settings.h"

#include <utility>
#include <vector>

namespace halvorn {

std::optional<std::string> MemorySettingsBackend::read(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    // Returned as a copy, so the text stays valid after the lock is released.
    return it->second;
}

bool MemorySettingsBackend::write(std::string_view key, std::string_view value) {
    const std::lock_guard lock(mutex_);
    // A refused key keeps its former text.
    if (failing_.find(key) != failing_.end()) return false;
    texts_.insert_or_assign(std::string(key), std::string(value));
    return true;
}

struct SharedSettings::State {
    std::unique_ptr<SettingsBackend> backend;
    // Ids only count up, so announce cannot mistake a newly opened view for one that closed during
    // its walk.
    std::uint64_t nextViewId = 1;
    // Shared, so that a listener erased or replaced during its own call stays alive until announce
    // lets go of its copy.
    std::map<std::uint64_t, std::shared_ptr<SettingsChangeListener>> listeners;
};

SharedSettings::SharedSettings(std::unique_ptr<SettingsBackend> backend) : state_(std::make_shared<State>()) {
    state_->backend = std::move(backend);
}

SharedSettings::~SharedSettings() = default;

std::unique_ptr<SettingsView> SharedSettings::openView(SettingsChangeListener onOtherWindowChange) {
    const std::uint64_t id = state_->nextViewId++;
    state_->listeners[id] = std::make_shared<SettingsChangeListener>(std::move(onOtherWindowChange));
    return std::unique_ptr<SettingsView>(new SettingsView(state_, id));
}

SettingsView::SettingsView(std::shared_ptr<SharedSettings::State> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

SettingsView::~SettingsView() {
    state_->listeners.erase(id_);
}

std::optional<std::string> SettingsView::readText(std::string_view key) const {
    return state_->backend->read(key);
}

void SettingsView::writeText(std::string_view key, std::string_view value) {
    tryWriteText(key, value);
}

bool SettingsView::tryWriteText(std::string_view key, std::string_view value) {
    if (!state_->backend->write(key, value)) return false;
    announce(key);
    return true;
}

TextStore::QuietWriter SettingsView::quietWriter(std::string_view key) {
    // Captures the state and its own copy of the key, not the view, so the closure may outlive
    // both the view and the caller's text.
    return
        [state = state_, key = std::string(key)](std::string_view value) { return state->backend->write(key, value); };
}

TextStore::WorkerReader SettingsView::workerReader(std::string_view key) const {
    return [state = state_, key = std::string(key)] { return state->backend->read(key); };
}

void SettingsView::announce(std::string_view key) {
    // Listeners may open or close views (a window closing on a dock request), so
    // walk a copy and skip the ones that went away meanwhile.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<SettingsChangeListener>>> others;
    for (const auto& [id, listener] : state_->listeners) {
        if (id != id_) others.emplace_back(id, listener);
    }
    const std::string changedKey(key);
    for (const auto& [id, listener] : others) {
        // An empty listener is passed over, since calling an empty std::function throws.
        if (state_->listeners.count(id) != 0 && *listener) (*listener)(changedKey);
    }
}

void SettingsView::setChangeListener(SettingsChangeListener listener) {
    state_->listeners[id_] = std::make_shared<SettingsChangeListener>(std::move(listener));
}

}  // namespace halvorn
