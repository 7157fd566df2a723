/*
 * Turns a tree of browser nodes into the values the window shows: rows, categories, chips and the
 * details of a selection. browserRowSet picks the filtered tree and lists pointers to its visible
 * nodes; browserRowView then fills in one row from such a node, and browserRowValue hands out its
 * fields by position. The functions keep no state between calls, so a caller passes the previous
 * set back in to have its filtered tree reused.
 */
#include "ui/panels/browser_view.h"

#include <cctype>

#include "core/analysis/browser_texts.h"
#include "core/analysis/item_tree.h"

namespace halvorn {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// "K01", "k42": a Kxx extension, whatever the letter's case.
bool hasKxxExtension(const ScannedFile& file) {
    // The extension is expected without a dot: "K01" passes, ".K01" fails on its size. The casts
    // are needed because isdigit is undefined for a negative char.
    const std::string& ext = file.extension;
    return ext.size() == 3 && (ext[0] == 'K' || ext[0] == 'k') && std::isdigit(static_cast<unsigned char>(ext[1])) &&
           std::isdigit(static_cast<unsigned char>(ext[2]));
}

// Depth first, a node's children only while it is expanded; read in place.
void appendVisible(const std::vector<BrowserNode>& nodes, const std::set<std::string>& expanded,
                   std::vector<const BrowserNode*>& visible) {
    // An expanded id below a collapsed parent adds nothing: if A holds a1 and only a1 is expanded,
    // the result is just A. The pointers go into the given vectors, which must outlive them
    // unchanged.
    for (const BrowserNode& node : nodes) {
        visible.push_back(&node);
        if (!node.children.empty() && expanded.count(node.id) != 0) appendVisible(node.children, expanded, visible);
    }
}

}  // namespace

BrowserRowSet browserRowSet(std::shared_ptr<const std::vector<BrowserNode>> tree, std::string filter,
                            std::set<std::string> expanded, std::optional<std::string> selectedId,
                            const BrowserRowSet* previous) {
    BrowserRowSet set;
    if (!tree) tree = std::make_shared<const std::vector<BrowserNode>>();
    // The unfiltered tree is walked where it lies: copying a large tree (and
    // again for every selection or expansion) cost more than everything else here.
    if (filter == "all") {
        set.shown = tree;
    } else if (previous && previous->tree == tree && previous->filter == filter && previous->shown) {
        // Reuse keeps the shown pointer the same, and by it BrowserRowsModel::show tells an
        // expansion from a new filter. A fresh filterTree copy would have other node addresses and
        // reset the table even for a mere selection.
        set.shown = previous->shown;
    } else {
        set.shown = std::make_shared<const std::vector<BrowserNode>>(filterTree(*tree, filter));
    }
    // Moved only now, because the branches above still read tree and filter.
    set.tree = std::move(tree);
    set.filter = std::move(filter);
    set.expanded = std::move(expanded);
    set.selectedId = std::move(selectedId);
    // The pointers lead into the vector that set.shown shares, so they stay valid when the set is
    // moved and for as long as it holds that vector.
    appendVisible(*set.shown, set.expanded, set.visible);
    return set;
}

BrowserRowView browserRowView(const BrowserNode& node, const std::set<std::string>& expanded,
                              const std::optional<std::string>& selectedId) {
    BrowserRowView row;
    row.id = node.id;
    row.name = node.name;
    row.kind = node.kind;
    row.depth = node.depth;
    row.hasChildren = !node.children.empty();
    // A node without children never counts as expanded, even if its id is in the set.
    row.expanded = row.hasChildren && expanded.count(node.id) > 0;
    row.selected = selectedId && *selectedId == node.id;
    row.child = node.parentId.has_value();
    row.folder = node.kind == "folder";
    row.kindText = kindCellText(node);
    row.offsetText = offsetCellText(node);
    row.sizeText = sizeCellText(node);
    row.statusText = statusCellText(node);
    row.exportText = exportCellText(node);
    row.titles = rowTitles(node);
    row.rowTitle = node.name + " \u2014 " + node.status;
    return row;
}

std::vector<BrowserRowView> browserRows(const std::vector<BrowserNode>& tree, const std::string& filter,
                                        const std::set<std::string>& expanded,
                                        const std::optional<std::string>& selectedId) {
    // The caller keeps the tree alive: a non-owning pointer to it.
    const std::shared_ptr<const std::vector<BrowserNode>> borrowed(std::shared_ptr<void>(), &tree);
    // The set ends with this function and the returned rows hold their own strings, so none of
    // them depends on the borrowed tree afterwards.
    const BrowserRowSet set = browserRowSet(borrowed, filter, expanded, selectedId);
    std::vector<BrowserRowView> rows;
    rows.reserve(set.visible.size());
    for (const BrowserNode* node : set.visible) rows.push_back(browserRowView(*node, set.expanded, set.selectedId));
    return rows;
}

std::vector<CategoryView> categoryViews(const std::vector<CategoryCounter>& counters, const std::string& filter) {
    std::vector<CategoryView> views;
    for (const CategoryCounter& counter : counters) {
        // The values fill CategoryView by position. A counter with label "Voices" and count "12"
        // gets the title "Voices: 12".
        views.push_back(
            {counter.key, counter.label, counter.count, counter.key == filter, counter.label + ": " + counter.count});
    }
    return views;
}

std::vector<ChipView> chipViews(const std::vector<CategoryCounter>& counters) {
    std::vector<ChipView> chips;
    for (const CategoryCounter& counter : counters) {
        // At most the first five counters become chips, in the order given.
        if (chips.size() == 5) break;
        // The count is text, so an empty category is recognised by "0". The "all" chip is never
        // lit, whatever its count.
        chips.push_back(
            {counter.key, counter.label + " " + counter.count, counter.key != "all" && counter.count != "0"});
    }
    return chips;
}

std::shared_ptr<const ScannedFile> previewFileFor(const std::vector<BrowserNode>& tree, const BrowserNode* selected) {
    // A selection without a file of its own falls back on the first root's file. That pointer may
    // be null as well, so callers must expect null even for a tree with nodes.
    if (selected && selected->file) return selected->file;
    if (!tree.empty()) return tree.front().file;
    return nullptr;
}

std::string selectionNote(const ScannedFile& file, const TranslateUi& translate) {
    if (file.detection.type == "all-data") return allDataSelectionNote(file);
    // The order of the tests decides: a K01 file that is also marked unsupported gets the kseq
    // note, not the raw one.
    if (file.detection.type == "kseq-candidate" || hasKxxExtension(file)) return translate("selection.kseqNote");
    if (file.detection.unsupported) return translate("selection.preserveRaw");
    return translate("selection.exportable");
}

namespace {

// The voices a SysEx dump holds, by the slot each frame names: "0 Pf:Grand; 1 SP*Pegasus".
std::string voiceNamesText(const ScannedFile& file) {
    std::string text;
    // Without a dump the text is empty, which selectionView takes as the sign to leave the voices
    // row out.
    if (!file.voiceDump) return text;
    for (const DumpVoiceEntry& voice : file.voiceDump->voices) {
        if (!text.empty()) text += "; ";
        // A voice without a name leaves just its slot number, as in "0 Pf:Grand; 1".
        text += std::to_string(voice.slot);
        // A no-break space keeps each slot number on the line of its name.
        if (!voice.name.empty()) text += "\u00A0" + voice.name;
    }
    return text;
}

}  // namespace

SelectionView selectionView(const BrowserNode* selected, const ScannedFile* preview, const TranslateUi& translate) {
    SelectionView view;
    auto add = [&view](std::string key, std::string label, std::string value) {
        view.rows.push_back({std::move(key), std::move(label), std::move(value)});
    };
    // Worked out ahead of the branches because both use it; preview may be null even when a node
    // is selected.
    const std::string voices = preview ? voiceNamesText(*preview) : std::string();
    if (selected) {
        // A selected node wins over the preview file: the node supplies the rows, and the preview
        // adds only the voices and the hex text.
        const BrowserNode& node = *selected;
        const SelectionDetails d = selectionDetails(node);
        if (node.parentId) {
            add("item", "ITEM", d.title);
        } else {
            add("file", translate("selection.file"), d.title);
        }
        add("type", translate("selection.type"), d.type);
        // A bank's voices come first: the rest of the panel is below the fold.
        if (!voices.empty() && !node.parentId) add("voices", translate("selection.voices"), voices);
        add("status", "STATUS", d.status);
        add("midi", "MIDI", d.midiExport);
        add("sysex", "SYSEX", d.sysex);
        add("available", "AVAILABLE", d.availableNow);
        if (!node.sourceFile.empty()) add("parent", "PARENT", node.sourceFile);
        if (node.marker) add("marker", "MARKER", *node.marker);
        // The test asks whether there is an offset, not whether it is nonzero, so offset 0 still
        // gets a row. The number is written in decimal: 0x100 reads "256".
        if (node.offset) add("offset", "OFFSET", std::to_string(*node.offset));
        if (node.length) add("length", "LENGTH", std::to_string(*node.length));
        add("note", translate("selection.note"), d.note);
        // An empty hex preview stays empty here; only the branch for a file without a selected
        // node puts a text in its place.
        if (preview) view.hex = preview->hexPreview;
        return view;
    }
    // With neither a node nor a file, the view has no rows and no hex text.
    if (!preview) return view;
    const ScannedFile& file = *preview;
    add("file", translate("selection.file"), file.name);
    add("type", translate("selection.type"), file.detection.label);
    if (!voices.empty()) add("voices", translate("selection.voices"), voices);
    add("size", translate("selection.size"), sizeText(file.size));
    add("path", translate("selection.path"), file.path);
    add("ext", translate("selection.ext"), file.extension.empty() ? "None" : file.extension);
    add("conf", translate("selection.conf"), confidenceText(file.detection.confidence, file.detection.unsupported));
    add("sig", translate("selection.sig"), file.signature);
    add("note", translate("selection.note"), selectionNote(file, translate));
    view.hex = file.hexPreview.empty() ? translate("selection.noPreview") : file.hexPreview;
    return view;
}

// A name's position is its role number. The cases of browserRowValue, the two role constants in
// the rows model and its roleNames all count on it, so a new name belongs at the end together with
// a new case; one put in the middle would shift every role after it.
QList<QByteArray> browserRowRoles() {
    return {"id",        "name",        "kind",      "depth",      "hasChildren", "expanded",   "selected",
            "child",     "folder",      "kindText",  "offsetText", "sizeText",    "statusText", "exportText",
            "typeLabel", "offsetTitle", "sizeTitle", "status",     "exportTitle", "rowTitle",   "cellTitles"};
}

// toVariantRows writes the same names as map keys for categories, so a renamed role must change in
// both places.
QList<QByteArray> categoryRoles() {
    return {"key", "label", "count", "active", "title"};
}

// These names, too, are repeated as keys in the chip version of toVariantRows.
QList<QByteArray> chipRoles() {
    return {"key", "text", "lit"};
}

QVariant browserRowValue(const BrowserRowView& row, int role) {
    // In the order of browserRowRoles().
    switch (role) {
        case 0:
            return qs(row.id);
        case 1:
            return qs(row.name);
        case 2:
            return qs(row.kind);
        case 3:
            return row.depth;
        case 4:
            return row.hasChildren;
        case 5:
            return row.expanded;
        case 6:
            return row.selected;
        case 7:
            return row.child;
        case 8:
            return row.folder;
        case 9:
            return qs(row.kindText);
        case 10:
            return qs(row.offsetText);
        case 11:
            return qs(row.sizeText);
        case 12:
            return qs(row.statusText);
        case 13:
            return qs(row.exportText);
        // The kind cell's hover text is the type label; the name and status
        // cells hover with the node's own name and status.
        case 14:
            return qs(row.titles.kind);
        case 15:
            return qs(row.titles.offset);
        case 16:
            return qs(row.titles.size);
        case 17:
            return qs(row.titles.status);
        case 18:
            return qs(row.titles.exportText);
        case 19:
            return qs(row.rowTitle);
        // The hover text of each of the six cells: its own, else the whole row's.
        case 20: {
            QStringList titles;
            for (const std::string* title : {&row.name, &row.titles.kind, &row.titles.offset, &row.titles.size,
                                             &row.titles.status, &row.titles.exportText}) {
                // If a node named "A" with status "OK" has no offset title, its offset cell hovers
                // with "A — OK", so the list keeps six entries and each stays in its cell's place.
                titles << qs(title->empty() ? row.rowTitle : *title);
            }
            return titles;
        }
        // A position without a case gives an invalid QVariant, not an error, so a role that was
        // only added to the name list shows up as an empty value.
        default:
            return {};
    }
}

QList<QVariantMap> toVariantRows(const std::vector<BrowserRowView>& rows) {
    const QList<QByteArray> roles = browserRowRoles();
    QList<QVariantMap> out;
    out.reserve(static_cast<qsizetype>(rows.size()));
    for (const BrowserRowView& row : rows) {
        QVariantMap values;
        // Names and values come from the same two functions the rows model uses, so a row has the
        // same keys here as in BrowserRowsModel::rowAt.
        for (int role = 0; role < roles.size(); ++role)
            values.insert(QString::fromUtf8(roles[role]), browserRowValue(row, role));
        out.push_back(std::move(values));
    }
    return out;
}

QList<QVariantMap> toVariantRows(const std::vector<CategoryView>& categories) {
    QList<QVariantMap> out;
    for (const CategoryView& category : categories) {
        out.push_back({{"key", qs(category.key)},
                       {"label", qs(category.label)},
                       {"count", qs(category.count)},
                       {"active", category.active},
                       {"title", qs(category.title)}});
    }
    return out;
}

QList<QVariantMap> toVariantRows(const std::vector<ChipView>& chips) {
    QList<QVariantMap> out;
    for (const ChipView& chip : chips) {
        out.push_back({{"key", qs(chip.key)}, {"text", qs(chip.text)}, {"lit", chip.lit}});
    }
    return out;
}

QVariantMap toVariant(const SelectionView& selection) {
    // The rows go into a list because a QVariantMap sorts by key: "file", "type", "size" would
    // come back as file, size, type and lose the display order.
    QVariantList rows;
    for (const InfoRowView& row : selection.rows) {
        rows.push_back(QVariantMap{{"key", qs(row.key)}, {"label", qs(row.label)}, {"value", qs(row.value)}});
    }
    return {{"rows", rows}, {"hex", qs(selection.hex)}};
}

}  // namespace halvorn
