#pragma once
// What the browser and selection panels draw, computed from the item tree and
// the browser's state (filter, expanded ids, selection, language). Both windows
// use it: the inputs are plain values, and the results come as records and as
// the row maps the panels' models take.

#include <QList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"
#include "ui/text/text_table.h"

namespace halvorn {

// One table row: the cell texts, their hover texts and the row's look.
struct BrowserRowView {
    std::string id;
    std::string name;
    std::string kind;
    int depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool selected = false;
    bool child = false;   // has a parent: smaller, indented
    bool folder = false;  // bolder, on a tinted band
    std::string kindText;
    std::string offsetText;
    std::string sizeText;
    std::string statusText;
    std::string exportText;
    BrowserRowTitles titles;
    std::string rowTitle;  // "{name} — {status}"
};

struct CategoryView {
    std::string key;
    std::string label;
    std::string count;
    bool active = false;
    std::string title;  // "{label}: {count}"
};

struct ChipView {
    std::string key;
    std::string text;  // "{label} {count}"
    bool lit = false;
};

struct InfoRowView {
    std::string key;
    std::string label;
    std::string value;
};

// No rows means the empty state; an empty hex leaves the hex box out.
struct SelectionView {
    std::vector<InfoRowView> rows;
    std::string hex;
};

// Which nodes the table shows for one state of the browser, without their
// texts: a row's view is made only when it is drawn, so a source of thousands
// of files costs a walk over pointers, not thousands of rows of text.
struct BrowserRowSet {
    std::shared_ptr<const std::vector<BrowserNode>> tree;  // the whole tree
    std::string filter = "all";
    // The tree itself for "all", else its filtered copy (owned here).
    std::shared_ptr<const std::vector<BrowserNode>> shown;
    std::set<std::string> expanded;
    std::optional<std::string> selectedId;
    std::vector<const BrowserNode*> visible;  // into `shown`, in table order
};

// The rows of `tree` filtered by `filter`, flattened by `expanded` (a node's
// children only while it is expanded). A filtered copy of `previous` is reused
// when it was made from the same tree and filter.
BrowserRowSet browserRowSet(std::shared_ptr<const std::vector<BrowserNode>> tree, std::string filter,
                            std::set<std::string> expanded, std::optional<std::string> selectedId,
                            const BrowserRowSet* previous = nullptr);

// One row's cells, hover texts and looks.
BrowserRowView browserRowView(const BrowserNode& node, const std::set<std::string>& expanded,
                              const std::optional<std::string>& selectedId);

// The visible rows: the tree filtered by `filter`, flattened by `expanded`.
std::vector<BrowserRowView> browserRows(const std::vector<BrowserNode>& tree, const std::string& filter,
                                        const std::set<std::string>& expanded,
                                        const std::optional<std::string>& selectedId);

// The nine categories of the unfiltered tree; the one equal to `filter` is active.
std::vector<CategoryView> categoryViews(const std::vector<CategoryCounter>& counters, const std::string& filter);

// The chips of the first five counters; lit when not "all" and the count is not "0".
std::vector<ChipView> chipViews(const std::vector<CategoryCounter>& counters);

// The file the selection panel previews: the selected node's own file, else
// the first file of the tree (nothing for an empty tree).
std::shared_ptr<const ScannedFile> previewFileFor(const std::vector<BrowserNode>& tree, const BrowserNode* selected);

// The note on a file: the All Data note, the KSEQ note for Kxx candidates,
// "Preserve raw" for unsupported files, else "Exportable".
std::string selectionNote(const ScannedFile& file, const TranslateUi& translate);

// The selection panel: the selected node's details, else the preview file's,
// else nothing.
SelectionView selectionView(const BrowserNode* selected, const ScannedFile* preview, const TranslateUi& translate);

// Model rows for the panels (role names as the keys below).
QList<QByteArray> browserRowRoles();
QList<QByteArray> categoryRoles();
QList<QByteArray> chipRoles();
// The value of role `role` (an index into browserRowRoles()) of one row.
QVariant browserRowValue(const BrowserRowView& row, int role);
QList<QVariantMap> toVariantRows(const std::vector<BrowserRowView>& rows);
QList<QVariantMap> toVariantRows(const std::vector<CategoryView>& categories);
QList<QVariantMap> toVariantRows(const std::vector<ChipView>& chips);
// {rows: [{key, label, value}…], hex}: what SelectionPanel's `selection` takes.
QVariantMap toVariant(const SelectionView& selection);

}  // namespace halvorn
