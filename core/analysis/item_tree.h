#pragma once
// The item tree of a scanned disk: one top-level node per file, All Data
// containers opened into category folders of markers and blocks; its category
// counters, filters, visible rows and lookup. Pure functions of their inputs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"

namespace halvorn {

// A T or J file of two digits whose signature begins "SY1 ALL" or "SY1 SYNALL":
// the voice SysEx route can convert it.
bool isVoiceBankRouteFile(const ScannedFile& file);

// "container:{id}" for an All Data file, else "file:{id}". A later file that
// repeats an earlier file's id gets a longer id in the tree (see buildItemTree);
// the first file of a list always has this one.
std::string nodeIdForFile(const ScannedFile& file);

// One top-level node per file, in list order. Node ids are built from the
// file's id; when a file repeats the id of an earlier file in the list (equal
// name, size and time in two folders) its ids are built from "{id}@{path}"
// instead, so no two nodes of one tree share an id.
std::vector<BrowserNode> buildItemTree(const std::vector<ScannedFile>& files);
std::vector<BrowserNode> buildItemTree(const std::vector<std::shared_ptr<const ScannedFile>>& files);

// One item of a container as the report's tree lists it: its name, its marker
// (or, without one, its type label), offset, length and status.
struct ContainerTreeItem {
    std::string name;
    std::string_view label;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> length;
    std::string_view status;
};

// The folders and items the tree gives an All Data file, in the tree's order,
// without building its nodes: onFolder(name) before each folder's items.
// Nothing for any other file. The views live until the call returns.
void visitContainerTree(const ScannedFile& file, const std::function<void(std::string_view folder)>& onFolder,
                        const std::function<void(const ContainerTreeItem& item)>& onItem);

// The leaves below a node in order; a node without children is its own leaf.
std::vector<BrowserNode> leafNodes(const BrowserNode& node);

// A marker item of the songs family, or a "SONG" marker.
bool isSequenceItem(const BrowserNode& node);

// The nine counters, in their fixed order; meant for the unfiltered tree.
std::vector<CategoryCounter> categoryCounters(const std::vector<BrowserNode>& tree);

// "all" returns the tree as it is, "containers" the top-level nodes without
// children, any other key the nodes that match it with their ancestors (an
// unknown key leaves nothing). Ids are kept, so selection and expansion survive.
std::vector<BrowserNode> filterTree(const std::vector<BrowserNode>& tree, std::string_view key);

// The table rows: each node, followed by its flattened children when its id is
// expanded.
std::vector<BrowserNode> flattenVisible(const std::vector<BrowserNode>& nodes, const std::set<std::string>& expanded);

// Depth-first, a node before its children; nullptr when no node has the id.
// The pointer is into `nodes`.
const BrowserNode* findNode(const std::vector<BrowserNode>& nodes, std::string_view id);

}  // namespace halvorn
