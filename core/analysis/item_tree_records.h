#pragma once
// The records of the item tree that the browsers show: one node, one category
// counter, the selection panel's texts and a table row's hover texts. Field
// order is the order of their JSON.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/container_records.h"
#include "core/common/json.h"
#include "core/intake/records.h"

namespace halvorn {

struct BrowserNode {
    std::string id;
    std::optional<std::string> parentId;  // children only
    std::string name;
    std::string kind;
    std::optional<std::string> marker;  // marker and block items
    std::string sourceFile;             // path of the scanned file the node comes from
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> length;  // block items
    std::optional<std::int64_t> size;    // file size; for a folder its number of members
    std::string typeLabel;
    std::string status;
    std::string exportState;  // "midi-ready", "sysex-ready", "raw-ready", "midi-pending", "rescue-ready", "none"
    std::string confidence;
    int depth = 0;
    // Shared rather than copied: a tree is filtered and flattened into copies
    // many times, and a container's record can be large. `block` points into
    // the same file record and keeps it alive.
    std::shared_ptr<const ScannedFile> file;      // top-level nodes only
    std::shared_ptr<const ContainerBlock> block;  // block items only
    std::string extractedFileName;                // block items only: the name of the block's bytes
    // Containers and folders carry a list (a container's may be empty); a node
    // has children only when the list is non-empty.
    std::vector<BrowserNode> children;
};

struct CategoryCounter {
    std::string key;
    std::string label;
    std::string count;
};

struct SelectionDetails {
    std::string title;
    std::string type;
    std::string status;
    std::string midiExport;
    std::string sysex;
    std::string availableNow;
    std::string note;
};

// Hover texts of the six cells of one browser table row.
struct BrowserRowTitles {
    std::string name;
    std::string kind;
    std::string offset;
    std::string size;
    std::string status;
    std::string exportText;  // JSON key "export"
};

Json toJson(const BrowserNode& value);
Json toJson(const CategoryCounter& value);
Json toJson(const SelectionDetails& value);
Json toJson(const BrowserRowTitles& value);

}  // namespace halvorn
