/*
 * Turns the browser's records into JSON objects, one overload per record type. A node's overload
 * calls itself for its children, so one call on a top-level node yields its whole subtree. An
 * optional or shared field that is unset leaves its key out instead of writing null.
 */
#include "core/analysis/item_tree_records.h"

namespace halvorn {

Json toJson(const BrowserNode& value) {
    Json j;
    j["id"] = value.id;
    if (value.parentId) j["parentId"] = *value.parentId;
    j["name"] = value.name;
    j["kind"] = value.kind;
    if (value.marker) j["marker"] = *value.marker;
    j["sourceFile"] = value.sourceFile;
    if (value.offset) j["offset"] = *value.offset;
    if (value.length) j["length"] = *value.length;
    if (value.size) j["size"] = *value.size;
    j["typeLabel"] = value.typeLabel;
    j["status"] = value.status;
    j["exportState"] = value.exportState;
    j["confidence"] = value.confidence;
    j["depth"] = value.depth;
    if (value.file) j["file"] = toJson(*value.file);
    // The block's file name is kept on the node, so it is handed over beside the block.
    if (value.block) j["block"] = toJson(*value.block, value.extractedFileName);
    // Containers and folders write the list even when it is empty; a node of another kind has the
    // key only when it has children.
    if (value.kind == "container" || value.kind == "folder" || !value.children.empty()) {
        Json children = Json::array();
        for (const BrowserNode& child : value.children) children.push_back(toJson(child));
        j["children"] = std::move(children);
    }
    return j;
}

Json toJson(const CategoryCounter& value) {
    Json j;
    j["key"] = value.key;
    j["label"] = value.label;
    j["count"] = value.count;
    return j;
}

Json toJson(const SelectionDetails& value) {
    Json j;
    j["title"] = value.title;
    j["type"] = value.type;
    j["status"] = value.status;
    j["midiExport"] = value.midiExport;
    j["sysex"] = value.sysex;
    j["availableNow"] = value.availableNow;
    j["note"] = value.note;
    return j;
}

Json toJson(const BrowserRowTitles& value) {
    Json j;
    j["name"] = value.name;
    j["kind"] = value.kind;
    j["offset"] = value.offset;
    j["size"] = value.size;
    j["status"] = value.status;
    // The field cannot share its key's name, since export is a C++ keyword.
    j["export"] = value.exportText;
    return j;
}

}  // namespace halvorn
