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
    const std::string& ext = file.extension;
    return ext.size() == 3 && (ext[0] == 'K' || ext[0] == 'k') && std::isdigit(static_cast<unsigned char>(ext[1])) &&
           std::isdigit(static_cast<unsigned char>(ext[2]));
}

BrowserRowView rowView(const BrowserNode& node, const std::set<std::string>& expanded,
                       const std::optional<std::string>& selectedId) {
    BrowserRowView row;
    row.id = node.id;
    row.name = node.name;
    row.kind = node.kind;
    row.depth = node.depth;
    row.hasChildren = !node.children.empty();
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

// Depth first, a node's children only while it is expanded; read in place.
void appendRows(const std::vector<BrowserNode>& nodes, const std::set<std::string>& expanded,
                const std::optional<std::string>& selectedId, std::vector<BrowserRowView>& rows) {
    for (const BrowserNode& node : nodes) {
        rows.push_back(rowView(node, expanded, selectedId));
        if (!node.children.empty() && expanded.count(node.id) != 0)
            appendRows(node.children, expanded, selectedId, rows);
    }
}

}  // namespace

std::vector<BrowserRowView> browserRows(const std::vector<BrowserNode>& tree, const std::string& filter,
                                        const std::set<std::string>& expanded,
                                        const std::optional<std::string>& selectedId) {
    std::vector<BrowserRowView> rows;
    // The unfiltered tree is walked where it lies: copying a large tree twice
    // (filtered, then flattened) cost more than everything else here.
    if (filter == "all") {
        appendRows(tree, expanded, selectedId, rows);
    } else {
        appendRows(filterTree(tree, filter), expanded, selectedId, rows);
    }
    return rows;
}

std::vector<CategoryView> categoryViews(const std::vector<CategoryCounter>& counters, const std::string& filter) {
    std::vector<CategoryView> views;
    for (const CategoryCounter& counter : counters) {
        views.push_back(
            {counter.key, counter.label, counter.count, counter.key == filter, counter.label + ": " + counter.count});
    }
    return views;
}

std::vector<ChipView> chipViews(const std::vector<CategoryCounter>& counters) {
    std::vector<ChipView> chips;
    for (const CategoryCounter& counter : counters) {
        if (chips.size() == 5) break;
        chips.push_back(
            {counter.key, counter.label + " " + counter.count, counter.key != "all" && counter.count != "0"});
    }
    return chips;
}

std::shared_ptr<const ScannedFile> previewFileFor(const std::vector<BrowserNode>& tree, const BrowserNode* selected) {
    if (selected && selected->file) return selected->file;
    if (!tree.empty()) return tree.front().file;
    return nullptr;
}

std::string selectionNote(const ScannedFile& file, const TranslateUi& translate) {
    if (file.detection.type == "all-data") return allDataSelectionNote(file);
    if (file.detection.type == "kseq-candidate" || hasKxxExtension(file)) return translate("selection.kseqNote");
    if (file.detection.unsupported) return translate("selection.preserveRaw");
    return translate("selection.exportable");
}

SelectionView selectionView(const BrowserNode* selected, const ScannedFile* preview, const TranslateUi& translate) {
    SelectionView view;
    auto add = [&view](std::string key, std::string label, std::string value) {
        view.rows.push_back({std::move(key), std::move(label), std::move(value)});
    };
    if (selected) {
        const BrowserNode& node = *selected;
        const SelectionDetails d = selectionDetails(node);
        if (node.parentId) {
            add("item", "ITEM", d.title);
        } else {
            add("file", translate("selection.file"), d.title);
        }
        add("type", translate("selection.type"), d.type);
        add("status", "STATUS", d.status);
        add("midi", "MIDI", d.midiExport);
        add("sysex", "SYSEX", d.sysex);
        add("available", "AVAILABLE", d.availableNow);
        if (!node.sourceFile.empty()) add("parent", "PARENT", node.sourceFile);
        if (node.marker) add("marker", "MARKER", *node.marker);
        if (node.offset) add("offset", "OFFSET", std::to_string(*node.offset));
        if (node.length) add("length", "LENGTH", std::to_string(*node.length));
        add("note", translate("selection.note"), d.note);
        if (preview) view.hex = preview->hexPreview;
        return view;
    }
    if (!preview) return view;
    const ScannedFile& file = *preview;
    add("file", translate("selection.file"), file.name);
    add("type", translate("selection.type"), file.detection.label);
    add("size", translate("selection.size"), sizeText(file.size));
    add("path", translate("selection.path"), file.path);
    add("ext", translate("selection.ext"), file.extension.empty() ? "None" : file.extension);
    add("conf", translate("selection.conf"), confidenceText(file.detection.confidence, file.detection.unsupported));
    add("sig", translate("selection.sig"), file.signature);
    add("note", translate("selection.note"), selectionNote(file, translate));
    view.hex = file.hexPreview.empty() ? translate("selection.noPreview") : file.hexPreview;
    return view;
}

QList<QByteArray> browserRowRoles() {
    return {"id",        "name",        "kind",      "depth",      "hasChildren", "expanded",   "selected",
            "child",     "folder",      "kindText",  "offsetText", "sizeText",    "statusText", "exportText",
            "typeLabel", "offsetTitle", "sizeTitle", "status",     "exportTitle", "rowTitle"};
}

QList<QByteArray> categoryRoles() {
    return {"key", "label", "count", "active", "title"};
}

QList<QByteArray> chipRoles() {
    return {"key", "text", "lit"};
}

QList<QVariantMap> toVariantRows(const std::vector<BrowserRowView>& rows) {
    QList<QVariantMap> out;
    out.reserve(static_cast<qsizetype>(rows.size()));
    for (const BrowserRowView& row : rows) {
        out.push_back({{"id", qs(row.id)},
                       {"name", qs(row.name)},
                       {"kind", qs(row.kind)},
                       {"depth", row.depth},
                       {"hasChildren", row.hasChildren},
                       {"expanded", row.expanded},
                       {"selected", row.selected},
                       {"child", row.child},
                       {"folder", row.folder},
                       {"kindText", qs(row.kindText)},
                       {"offsetText", qs(row.offsetText)},
                       {"sizeText", qs(row.sizeText)},
                       {"statusText", qs(row.statusText)},
                       {"exportText", qs(row.exportText)},
                       // The kind cell's hover text is the type label; the name and
                       // status cells hover with the node's own name and status.
                       {"typeLabel", qs(row.titles.kind)},
                       {"offsetTitle", qs(row.titles.offset)},
                       {"sizeTitle", qs(row.titles.size)},
                       {"status", qs(row.titles.status)},
                       {"exportTitle", qs(row.titles.exportText)},
                       {"rowTitle", qs(row.rowTitle)}});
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
    QVariantList rows;
    for (const InfoRowView& row : selection.rows) {
        rows.push_back(QVariantMap{{"key", qs(row.key)}, {"label", qs(row.label)}, {"value", qs(row.value)}});
    }
    return {{"rows", rows}, {"hex", qs(selection.hex)}};
}

}  // namespace halvorn
