/*
 * Turns a container browser snapshot into JSON and stores it as compact text under the snapshot
 * key of the settings store.
 */
#include "ui/main_window/browser_snapshot.h"

#include "ui/settings/remembered_settings.h"

namespace halvorn {

namespace {

// An absent text becomes an explicit null, so its key is still written and it differs from an
// empty text.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Json toJson(const ContainerBrowserSnapshot& snapshot) {
    Json json = Json::object();
    json["source"] = snapshot.source ? toJson(*snapshot.source) : Json(nullptr);
    // Starting from an array makes a snapshot without files give an empty list, not null.
    Json files = Json::array();
    for (const auto& file : snapshot.files) files.push_back(toJson(file));
    json["files"] = std::move(files);
    json["selectedId"] = optionalText(snapshot.selectedId);
    json["expandedIds"] = snapshot.expandedIds;
    json["language"] = snapshot.language;
    json["currentPackageName"] = optionalText(snapshot.currentPackageName);
    json["currentPackagePath"] = optionalText(snapshot.currentPackagePath);
    json["savedAt"] = snapshot.savedAt;
    return json;
}

void writeBrowserSnapshot(TextStore& store, const ContainerBrowserSnapshot& snapshot) {
    store.writeText(kBrowserSnapshotKey, dumpJsonCompact(toJson(snapshot)));
}

}  // namespace halvorn
