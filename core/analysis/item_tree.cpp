/*
 * Turns scanned files into a tree of browser nodes: a plain file becomes a single node, while an
 * All Data file becomes a container whose markers and blocks sit in category folders. Container
 * contents first become light drafts, which are grouped and sorted once; the node builder and the
 * report visitor both read those drafts, so tree and report show the same items in the same order.
 * Filters, counters and flattening then work on the finished nodes alone, recognising them by
 * kind, export state, marker and folder name. Those strings therefore tie the rule tables, the
 * node builder and the filters together, and a change to one must be carried to the others.
 */
#include "core/analysis/item_tree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <unordered_set>

namespace halvorn {
namespace {

constexpr std::string_view kVoiceRouteStatus = "Voice SysEx ready - SY2TG77-safe voice bank";
constexpr std::string_view kSequenceStatus = "Native Yamaha sequence found - MIDI conversion pending";
constexpr std::string_view kSoundStatus = "Sound/system data candidate";
// What EXPORT MIDI does with the instruments' song files; their detection marks
// them unsupported only because they are no Standard MIDI Files.
constexpr std::string_view kSongFileStatus = "KSEQ song - EXPORT MIDI converts it with the song decoder";
constexpr std::string_view kKxxFileStatus =
    "Kxx sequence - EXPORT MIDI runs the experimental decoder and the song decoder";

// How one marker text is shown and exported. The kind decides the folder the item lands in, and an
// export state of "midi-pending" also makes the container gain its raw sequence item.
struct MarkerItemRule {
    std::string_view marker;
    std::string_view name;
    std::string_view kind;
    std::string_view status;
    std::string_view exportState;
};

// Keep the array size equal to the number of rows: a size too large would add rows with an empty
// marker, which would match an empty marker text.
constexpr std::array<MarkerItemRule, 11> kMarkerItems{{
    {"SY80 ALL", "All Data Header", "all-data-header", "Found", "raw-ready"},
    {"SY80_SEQALL", "Sequencer All Header/Table", "sequencer-header", kSequenceStatus, "midi-pending"},
    {"SY1 SEQALL", "Sequencer All Data", "sequencer-header", kSequenceStatus, "midi-pending"},
    {"SY1_SEQALL", "Sequencer All Data", "sequencer-header", kSequenceStatus, "midi-pending"},
    {"COM-KSEQ", "KSEQ Sequence Container", "sequence-container", kSequenceStatus, "midi-pending"},
    {"KSEQ", "KSEQ Sequence Data", "sequence-payload", kSequenceStatus, "midi-pending"},
    {"SY1_SEQ", "Native Yamaha Sequence Payload", "sequence-payload", kSequenceStatus, "midi-pending"},
    {"VOICE", "Voice Data Candidate", "voice-data", kSoundStatus, "raw-ready"},
    {"MULTI", "Multi/Performance Data Candidate", "multi-data", kSoundStatus, "raw-ready"},
    {"SYSTEM", "System Setup Candidate", "system-data", kSoundStatus, "raw-ready"},
    {"SONG", "Song Name / Song Marker Candidate", "raw-block", "Found", "raw-ready"},
}};

// Compares the whole text, so "COM-KSEQ" never falls into the "KSEQ" row and the order of the rows
// does not matter. The result points into the constant table and stays valid; a null result makes
// containerDraftFolders skip the marker.
const MarkerItemRule* markerItemRule(std::string_view marker) {
    for (const MarkerItemRule& rule : kMarkerItems) {
        if (rule.marker == marker) return &rule;
    }
    return nullptr;
}

// The key becomes part of the folder node's id, while the name is both shown and compared:
// isFolderNamed and the container status find a folder by it. Two folders with the same name would
// be mixed up by the filters.
struct FolderRule {
    std::string_view key;
    std::string_view name;
    std::string_view status;
    std::string_view exportState;
};

constexpr FolderRule kSongsFolder{"songs", "Songs / Sequences", "Sequence data found", "midi-pending"};
constexpr FolderRule kSysexFolder{"sysex", "SysEx", "Yamaha SysEx data found", "sysex-ready"};
constexpr FolderRule kSoundsFolder{"sounds", "Voices / Sounds", "Sound/voice data candidates found", "raw-ready"};
constexpr FolderRule kSystemFolder{"system", "System / Setup", "System/setup data candidates found", "raw-ready"};
constexpr FolderRule kTechnicalFolder{"technical", "Technical / Raw Blocks", "Technical/raw Yamaha data preserved",
                                      "raw-ready"};

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isRouteLetter(char c) {
    return c == 'T' || c == 't' || c == 'J' || c == 'j';
}

// The length test must come first, as the indexes count back from the end. For "DEMO.T01" the size
// is 8, so the point is looked for at index 4, the letter at 5 and the digits at 6 and 7.
bool hasRouteSuffix(std::string_view name) {
    const std::size_t n = name.size();
    return n >= 4 && name[n - 4] == '.' && isRouteLetter(name[n - 3]) && isAsciiDigit(name[n - 2]) &&
           isAsciiDigit(name[n - 1]);
}

bool isKind(const BrowserNode& node, std::initializer_list<std::string_view> kinds) {
    return std::find(kinds.begin(), kinds.end(), node.kind) != kinds.end();
}

bool isFolderNamed(const BrowserNode& node, std::string_view folderName) {
    // Only folders match by name: a plain file that happens to be called "SysEx"
    // is not a category folder.
    return node.kind == "folder" && node.name == folderName;
}

// Shortest text that reads back as the same number, the way the confidences
// 0.85 or 0.95 are written everywhere else.
std::string decimalText(double value) {
    // The shortest form of any double fits in 32 characters, so the error code of the result needs
    // no check. No terminating zero is written, hence the string is built from the start and end
    // pointers.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Pads but never cuts: 7 gives "007" and 1234 stays "1234".
std::string zeroPadded3(std::int64_t value) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%03lld", static_cast<long long>(value));
    return std::string(buffer.data());
}

// A container's item before it becomes a node: cheap to group and sort, and
// all that the report's tree lines need. Node ids and texts come from it.
struct ItemDraft {
    // Three shapes exist: rule and marker set together, block set alone, or all three null for the
    // raw sequence item. The methods below test rule first and then block, and read the marker
    // without a test of its own once a rule is there.
    const MarkerItemRule* rule = nullptr;     // a marker item
    const ContainerMarker* marker = nullptr;  // a marker item
    const ContainerBlock* block = nullptr;    // a block item
    std::int64_t number = 0;                  // the marker's or the block's running number
    // The kind and the marker text are views into the constant tables, literals or the file's
    // analysis, and the pointers above lead there too. A draft must not outlive the scanned file
    // it was made from.
    std::string_view kind;
    std::optional<std::string_view> markerText;
    std::optional<std::int64_t> offset;

    [[nodiscard]] bool sysexBlock() const { return block != nullptr && block->type == "yamaha-sysex"; }
    [[nodiscard]] std::string name() const {
        if (rule != nullptr) return std::string(rule->name);
        if (block == nullptr) return "Raw Extracted Sequence Blocks";
        // Numbers start at zero and are shared by both kinds of kept blocks. A SysEx block, a MIDI
        // file and another SysEx block get 0, 1 and 2, so the SysEx names end in 001 and 003.
        return sysexBlock() ? "Yamaha SysEx Block " + zeroPadded3(number + 1) : "Standard MIDI File";
    }
    [[nodiscard]] std::string_view typeLabel() const {
        if (rule != nullptr) return marker->marker.str();
        if (block == nullptr) return "raw sequence";
        return block->marker.empty() ? block->type.str() : block->marker.str();
    }
    [[nodiscard]] std::string_view status() const {
        if (rule != nullptr) return rule->status;
        if (block == nullptr) return "Raw sequence block saved for future decoder";
        return sysexBlock() ? "Yamaha SysEx data found - export available"
                            : "Embedded Standard MIDI found - export available";
    }
    // Markers and the raw sequence item have no known extent, so they give no length rather than
    // zero.
    [[nodiscard]] std::optional<std::int64_t> length() const {
        if (block == nullptr) return std::nullopt;
        return block->length;
    }
};

// The rule points at one of the constant folder rules above, so it stays valid after the function
// that built the folder returns.
struct DraftFolder {
    const FolderRule* rule;
    std::vector<ItemDraft> members;
};

// A marker item of the songs family, or a "SONG" marker: what goes to the songs folder.
bool isSequenceKind(std::string_view kind, std::optional<std::string_view> marker) {
    // The marker test is needed because the "SONG" rule has the kind "raw-block", which would
    // otherwise send it to the technical folder. An absent marker compares unequal to "SONG", so
    // the raw sequence item, of the same kind, is not taken in.
    return kind == "sequencer-header" || kind == "sequence-container" || kind == "sequence-payload" || marker == "SONG";
}

// The order inside the songs folder: song names first, then headers, containers and payloads. Both
// spellings of the SY1 header share rank 3, so they are ordered among themselves by offset.
int sequenceRank(const ItemDraft& item) {
    const std::string_view marker = item.markerText.value_or("");
    if (marker == "SONG") return 1;
    if (marker == "SY80_SEQALL") return 2;
    if (marker == "SY1 SEQALL" || marker == "SY1_SEQALL") return 3;
    if (marker == "COM-KSEQ") return 4;
    if (marker == "KSEQ") return 5;
    if (marker == "SY1_SEQ") return 6;
    if (item.kind == "raw-block") return 7;
    return 8;
}

// Ascending offset, items without one last; stable, so equal keys keep the
// order in which the items were built.
void sortByOffset(std::vector<ItemDraft>& items) {
    std::stable_sort(items.begin(), items.end(), [](const ItemDraft& a, const ItemDraft& b) {
        // Two items without an offset must compare as equal, which the second line ensures by
        // testing for a value before reading it. Offsets 40, none, 16 come out as 16, 40, none.
        if (a.offset.has_value() != b.offset.has_value()) return a.offset.has_value();
        return a.offset.has_value() && *a.offset < *b.offset;
    });
}

void sortBySequence(std::vector<ItemDraft>& items) {
    // Sorting by offset first and then stably by rank leaves equal ranks in offset order. KSEQ at
    // 16, SONG at 200 and SONG at 100 become SONG 100, SONG 200, KSEQ 16.
    sortByOffset(items);
    std::stable_sort(items.begin(), items.end(),
                     [](const ItemDraft& a, const ItemDraft& b) { return sequenceRank(a) < sequenceRank(b); });
}

// The items of an All Data file in their folders, folders in their fixed
// order, empty ones left out.
std::vector<DraftFolder> containerDraftFolders(const ScannedFile& file) {
    // An All Data file without an analysis gets no folders, so its container node stays childless.
    if (!file.containerAnalysis) return {};
    const ContainerAnalysis& analysis = *file.containerAnalysis;

    std::vector<ItemDraft> items;
    bool anyPending = false;
    std::int64_t markerNumber = 0;
    for (const ContainerMarker& marker : analysis.markers) {
        const MarkerItemRule* rule = markerItemRule(marker.marker.str());
        if (rule == nullptr) continue;
        // The running number advances for listed markers only, after the unknown ones were
        // skipped. It ends up in the node id, so a new row in the marker table can shift the ids
        // of later markers.
        items.push_back({rule, &marker, nullptr, markerNumber++, rule->kind, marker.marker.str(), marker.offset});
        anyPending = anyPending || rule->exportState == "midi-pending";
    }
    std::int64_t blockNumber = 0;
    for (const ContainerBlock& block : analysis.blocks) {
        const bool sysex = block.type == "yamaha-sysex";
        // Blocks of other types are passed over before the number is taken, so they leave no gap
        // in the numbering.
        if (!sysex && block.type != "embedded-standard-midi") continue;
        items.push_back({nullptr, nullptr, &block, blockNumber++, sysex ? "sysex" : "embedded-midi", block.marker.str(),
                         block.offset});
    }
    // One raw sequence item stands for the whole container, however many pending markers it has.
    // It has neither marker nor offset, so it goes to the technical folder and sorts to its end.
    if (anyPending) items.push_back({nullptr, nullptr, nullptr, 0, "raw-block", std::nullopt, std::nullopt});

    std::vector<ItemDraft> songs, sysex, sounds, system, technical;
    for (ItemDraft& item : items) {
        // Must be the first test, since a "SONG" item is recognised by its marker and not by its
        // kind. Each item lands in exactly one list; the last branch takes the All Data header,
        // embedded MIDI files and the raw sequence item.
        if (isSequenceKind(item.kind, item.markerText)) {
            songs.push_back(item);
        } else if (item.kind == "sysex") {
            sysex.push_back(item);
        } else if (item.kind == "voice-data" || item.kind == "multi-data") {
            sounds.push_back(item);
        } else if (item.kind == "system-data") {
            system.push_back(item);
        } else {
            technical.push_back(item);
        }
    }
    sortBySequence(songs);
    sortByOffset(sysex);
    sortByOffset(sounds);
    sortByOffset(system);
    sortByOffset(technical);

    std::vector<DraftFolder> folders;
    // The order of the calls below is the order of the folders on screen and in the report. The
    // members are moved out, so a list must not be read after its call.
    const auto addFolder = [&](const FolderRule& rule, std::vector<ItemDraft>& members) {
        if (!members.empty()) folders.push_back({&rule, std::move(members)});
    };
    addFolder(kSongsFolder, songs);
    addFolder(kSysexFolder, sysex);
    addFolder(kSoundsFolder, sounds);
    addFolder(kSystemFolder, system);
    addFolder(kTechnicalFolder, technical);
    return folders;
}

// The file must be the very object that the shared pointer owns, because the node keeps a pointer
// to a block inside it.
BrowserNode itemNode(const ItemDraft& draft, const ScannedFile& file, const std::shared_ptr<const ScannedFile>& shared,
                     const std::string& key, const std::string& folderId) {
    BrowserNode item;
    item.parentId = folderId;
    item.sourceFile = file.path;
    item.depth = 2;
    item.name = draft.name();
    item.kind = draft.kind;
    if (draft.markerText) item.marker = std::string(*draft.markerText);
    item.offset = draft.offset;
    item.length = draft.length();
    item.typeLabel = draft.typeLabel();
    item.status = draft.status();
    if (draft.rule != nullptr) {
        // The offset and marker text make the id readable; the running number keeps two entries
        // apart even if both repeat. The fourth listed marker, a KSEQ at offset 64, gives
        // "marker:", the key, then ":64:KSEQ:3".
        item.id = "marker:" + key + ":" + std::to_string(draft.marker->offset) + ":" + draft.marker->marker.str() +
                  ":" + std::to_string(draft.number);
        item.exportState = draft.rule->exportState;
        item.confidence = "likely";
    } else if (draft.block != nullptr) {
        const ContainerBlock& block = *draft.block;
        item.id = "block:" + key + ":" + std::to_string(block.offset) + ":" + block.type.str() + ":" +
                  std::to_string(draft.number);
        item.exportState = draft.sysexBlock() ? "sysex-ready" : "midi-ready";
        item.confidence = decimalText(block.confidence);
        // Shares ownership of the whole scanned file while pointing at one block in it. The block
        // is not copied, and it lives as long as any node refers to it, even after the caller
        // drops its own list of files.
        item.block = std::shared_ptr<const ContainerBlock>(shared, &block);
        item.extractedFileName = extractedFileName(*file.containerAnalysis, block);
    } else {
        item.id = "raw-sequence:" + key;
        item.exportState = "raw-ready";
        item.confidence = "likely";
    }
    return item;
}

// The folder id is built from the same key as the container's, so equal folders of two files
// differ once buildItemTree has made the keys distinct.
std::vector<BrowserNode> containerFolders(const ScannedFile& file, const std::shared_ptr<const ScannedFile>& shared,
                                          const std::string& key, const std::string& containerId) {
    std::vector<BrowserNode> folders;
    for (const DraftFolder& draftFolder : containerDraftFolders(file)) {
        const FolderRule& rule = *draftFolder.rule;
        BrowserNode folder;
        folder.id = "group:" + key + ":" + std::string(rule.key);
        folder.parentId = containerId;
        folder.name = rule.name;
        folder.kind = "folder";
        folder.sourceFile = file.path;
        // For a folder the size is the number of its items, not bytes as for a file.
        folder.size = static_cast<std::int64_t>(draftFolder.members.size());
        folder.typeLabel = "Folder";
        folder.status = rule.status;
        folder.exportState = rule.exportState;
        folder.confidence = "likely";
        folder.depth = 1;
        folder.children.reserve(draftFolder.members.size());
        for (const ItemDraft& draft : draftFolder.members) {
            folder.children.push_back(itemNode(draft, file, shared, key, folder.id));
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

// "K01", "k42" as the extension, or a name ending in a point, K and two digits.
bool isKxxFileName(const ScannedFile& file) {
    // Looks at the last three characters, whatever stands before them; the callers check the exact
    // length or the point. The casts are needed because isdigit must not be given a negative char.
    auto kxx = [](std::string_view text) {
        return text.size() >= 3 && (text[text.size() - 3] == 'K' || text[text.size() - 3] == 'k') &&
               std::isdigit(static_cast<unsigned char>(text[text.size() - 2])) &&
               std::isdigit(static_cast<unsigned char>(text[text.size() - 1]));
    };
    if (file.extension.size() == 3 && kxx(file.extension)) return true;
    return file.name.size() >= 4 && file.name[file.name.size() - 4] == '.' && kxx(file.name);
}

// The key is the file's id or the variant buildItemTree made for a repeat. The id prefixes set
// here must stay in step with nodeIdForFile.
BrowserNode topLevelNode(const std::shared_ptr<const ScannedFile>& shared, const std::string& key) {
    const ScannedFile& file = *shared;
    const bool routeFile = isVoiceBankRouteFile(file);
    BrowserNode node;
    node.name = file.name;
    node.sourceFile = file.path;
    node.size = file.size;
    node.confidence = file.detection.confidence;
    node.depth = 0;
    node.file = shared;

    if (file.detection.type != "all-data") {
        node.id = "file:" + key;
        node.kind = "file";
        node.typeLabel = file.detection.label;
        // The voice bank test precedes the detected type in both chains, so such a file shows as
        // ready for SysEx export even if its detection says unsupported.
        if (routeFile) {
            node.status = kVoiceRouteStatus;
        } else if (file.detection.type == "kseq-candidate") {
            node.status = kSongFileStatus;
        } else if (file.detection.type == "sequence" && isKxxFileName(file)) {
            node.status = kKxxFileStatus;
        } else if (file.detection.unsupported) {
            node.status = "Not convertible yet";
        } else {
            node.status = "Found";
        }
        if (routeFile) {
            node.exportState = "sysex-ready";
        } else if (file.detection.type == "midi") {
            node.exportState = "midi-ready";
        } else if (file.detection.type == "sysex" && !file.detection.unsupported) {
            // Only a SysEx file the voice export writes is ready; others stay raw.
            node.exportState = "sysex-ready";
        } else if (file.detection.supportedExport == "raw-preservation") {
            node.exportState = "raw-ready";
        } else {
            node.exportState = "none";
        }
        return node;
    }

    node.id = "container:" + key;
    node.kind = "container";
    node.typeLabel = "Yamaha SY All Data container";
    // The id has to be set before this call, as the folders store it as their parent id.
    node.children = containerFolders(file, shared, key, node.id);
    if (routeFile) {
        node.status = kVoiceRouteStatus;
        node.exportState = "sysex-ready";
    } else {
        node.exportState = "rescue-ready";
        node.status = "Yamaha All Data container - opened";
        // Reads the folders just built instead of the analysis. Empty folders are never made, so a
        // folder being there proves that it holds an item.
        const auto hasFolder = [&](const FolderRule& rule) {
            return std::any_of(node.children.begin(), node.children.end(),
                               [&](const BrowserNode& folder) { return folder.name == rule.name; });
        };
        if (hasFolder(kSongsFolder)) node.status += " / Sequence found";
        if (hasFolder(kSysexFolder)) node.status += " / SysEx found";
    }
    return node;
}

// A node without children is its own leaf, which includes a container in which nothing was found.
// The pointers lead into the given tree and hold only while it is neither changed nor destroyed.
void collectLeaves(const BrowserNode& node, std::vector<const BrowserNode*>& out) {
    if (node.children.empty()) {
        out.push_back(&node);
        return;
    }
    for (const BrowserNode& child : node.children) collectLeaves(child, out);
}

// A SysEx block inside a container, or a whole file the voice SysEx export
// writes (a ready dump or an SY1 voice bank).
bool isSysexItem(const BrowserNode& node) {
    return node.kind == "sysex" || (node.kind == "file" && node.exportState == "sysex-ready");
}

// The keys "all" and "containers" are handled by filterTree and do not reach this function; an
// unknown key matches nothing. Folders can match by export state too: under "raw", the sounds and
// system folders match as well as the technical one, since their rules say "raw-ready".
bool matchesFilter(const BrowserNode& node, std::string_view key) {
    if (key == "sequences") return isFolderNamed(node, kSongsFolder.name) || isSequenceItem(node);
    if (key == "sysex") return isFolderNamed(node, kSysexFolder.name) || isSysexItem(node);
    if (key == "sounds") {
        return isFolderNamed(node, kSoundsFolder.name) || isKind(node, {"voice-data", "multi-data"});
    }
    if (key == "midi-ready") return node.exportState == "midi-ready";
    if (key == "midi-pending") {
        return node.exportState == "midi-pending" || isFolderNamed(node, kSongsFolder.name);
    }
    if (key == "raw") {
        return isFolderNamed(node, kTechnicalFolder.name) || node.exportState == "raw-ready" ||
               node.kind == "raw-block";
    }
    if (key == "unknown") return node.kind == "unknown";
    return false;
}

// A matching node is kept with its whole subtree, so a matching songs folder keeps its "SONG"
// items even under "midi-pending". A node that does not match survives only as the path to
// matching descendants, with its other children dropped.
std::optional<BrowserNode> pruned(const BrowserNode& node, std::string_view key) {
    if (matchesFilter(node, key)) return node;
    std::vector<BrowserNode> survivors;
    for (const BrowserNode& child : node.children) {
        if (auto kept = pruned(child, key)) survivors.push_back(std::move(*kept));
    }
    if (survivors.empty()) return std::nullopt;
    BrowserNode copy = node;
    copy.children = std::move(survivors);
    return copy;
}

// Parents come before their children, and a closed node hides everything below it, even
// descendants whose own ids are in the expanded set. Each row is a full copy that still carries
// its children.
void flattenInto(const std::vector<BrowserNode>& nodes, const std::set<std::string>& expanded,
                 std::vector<BrowserNode>& rows) {
    for (const BrowserNode& node : nodes) {
        rows.push_back(node);
        if (!node.children.empty() && expanded.count(node.id) != 0) flattenInto(node.children, expanded, rows);
    }
}

}  // namespace

// Needs both signs: a T or J with two digits as the extension or at the end of the name, and a
// signature that begins with one of the two texts. The extension is expected without its point, as
// in "T01".
bool isVoiceBankRouteFile(const ScannedFile& file) {
    const std::string_view ext = file.extension;
    const bool routeExtension =
        ext.size() == 3 && isRouteLetter(ext[0]) && isAsciiDigit(ext[1]) && isAsciiDigit(ext[2]);
    if (!routeExtension && !hasRouteSuffix(file.name)) return false;
    const std::string_view signature = file.signature;
    return signature.starts_with("SY1 ALL") || signature.starts_with("SY1 SYNALL");
}

// Names the first file with this id. A later file with the same id gets a longer key in
// buildItemTree, which this function cannot know.
std::string nodeIdForFile(const ScannedFile& file) {
    return (file.detection.type == "all-data" ? "container:" : "file:") + file.id;
}

// Applies the test that fills the songs folder to finished nodes, so counters and filters agree
// with the grouping. The folder node itself has another kind and no marker, so it is not counted
// as an item.
bool isSequenceItem(const BrowserNode& node) {
    return isSequenceKind(node.kind, node.marker ? std::optional<std::string_view>(*node.marker) : std::nullopt);
}

// Calls onFolder once before the items of that folder, in tree order, without building any nodes.
// An All Data file without an analysis causes no calls, just like a file of another type.
void visitContainerTree(const ScannedFile& file, const std::function<void(std::string_view folder)>& onFolder,
                        const std::function<void(const ContainerTreeItem& item)>& onItem) {
    if (file.detection.type != "all-data") return;
    for (const DraftFolder& folder : containerDraftFolders(file)) {
        onFolder(folder.rule->name);
        for (const ItemDraft& draft : folder.members) {
            onItem({draft.name(), draft.markerText.value_or(draft.typeLabel()), draft.offset, draft.length(),
                    draft.status()});
        }
    }
}

// Null entries are skipped, so the tree can be shorter than the list; find nodes by id and not by
// position.
std::vector<BrowserNode> buildItemTree(const std::vector<std::shared_ptr<const ScannedFile>>& files) {
    std::vector<BrowserNode> tree;
    tree.reserve(files.size());
    std::unordered_set<std::string> usedKeys;
    for (const auto& file : files) {
        if (!file) continue;
        // The first file with an id keeps it, so nodeIdForFile of the first
        // file of a list always names a node. A repeat is told apart by its
        // path, which is unique within one source; the counter only guards
        // against a list that holds the very same record twice.
        std::string key = file->id;
        if (usedKeys.count(key) != 0) {
            const std::string base = file->id + "@" + file->path;
            key = base;
            // The same record with id "a" and path "p" given three times yields the keys "a",
            // "a@p" and "a@p#2".
            for (int repeat = 2; usedKeys.count(key) != 0; ++repeat) key = base + "#" + std::to_string(repeat);
        }
        usedKeys.insert(key);
        tree.push_back(topLevelNode(file, key));
    }
    return tree;
}

// Copies each file once into shared ownership, because the nodes hold on to their file. The tree
// therefore does not depend on the caller's vector staying alive.
std::vector<BrowserNode> buildItemTree(const std::vector<ScannedFile>& files) {
    std::vector<std::shared_ptr<const ScannedFile>> shared;
    shared.reserve(files.size());
    for (const ScannedFile& file : files) shared.push_back(std::make_shared<const ScannedFile>(file));
    return buildItemTree(shared);
}

std::vector<BrowserNode> leafNodes(const BrowserNode& node) {
    std::vector<const BrowserNode*> leaves;
    collectLeaves(node, leaves);
    std::vector<BrowserNode> out;
    out.reserve(leaves.size());
    for (const BrowserNode* leaf : leaves) out.push_back(*leaf);
    return out;
}

// Items are leaves, so folders are not counted themselves. The categories overlap and their counts
// need not add up to the total: a "SONG" marker counts under both sequences and raw, a KSEQ marker
// under sequences and pending.
std::vector<CategoryCounter> categoryCounters(const std::vector<BrowserNode>& tree) {
    std::int64_t containers = 0;
    std::vector<const BrowserNode*> items;
    for (const BrowserNode& node : tree) {
        if (node.kind == "container") ++containers;
        std::vector<const BrowserNode*> leaves;
        collectLeaves(node, leaves);
        for (const BrowserNode* leaf : leaves) {
            // An empty container is its own leaf; without this test it would be counted as a
            // container and again as an item.
            if (leaf->kind != "container") items.push_back(leaf);
        }
    }
    const auto countWhere = [&](auto predicate) {
        return std::to_string(
            std::count_if(items.begin(), items.end(), [&](const BrowserNode* n) { return predicate(*n); }));
    };
    return {
        {"all", "All Items", std::to_string(containers) + " containers / " + std::to_string(items.size()) + " items"},
        {"containers", "Containers", std::to_string(containers)},
        {"sequences", "Songs / Sequences", countWhere([](const BrowserNode& n) { return isSequenceItem(n); })},
        {"sysex", "SysEx", countWhere([](const BrowserNode& n) { return isSysexItem(n); })},
        {"sounds", "Voices / Sounds", countWhere([](const BrowserNode& n) {
             return isKind(n, {"voice-data", "multi-data"});
         })},
        {"midi-ready", "MIDI Ready", countWhere([](const BrowserNode& n) { return n.exportState == "midi-ready"; })},
        {"midi-pending", "MIDI Pending",
         countWhere([](const BrowserNode& n) { return n.exportState == "midi-pending"; })},
        {"raw", "Technical / Raw",
         countWhere([](const BrowserNode& n) { return n.exportState == "raw-ready" || n.kind == "raw-block"; })},
        {"unknown", "Unknown", countWhere([](const BrowserNode& n) { return n.kind == "unknown"; })},
    };
}

// Works on copies and leaves the given tree as it was. Top-level nodes with no match in themselves
// or below are dropped, so an unknown key gives an empty list.
std::vector<BrowserNode> filterTree(const std::vector<BrowserNode>& tree, std::string_view key) {
    if (key == "all") return tree;
    std::vector<BrowserNode> out;
    if (key == "containers") {
        out.reserve(tree.size());
        for (const BrowserNode& node : tree) {
            BrowserNode copy = node;
            copy.children.clear();
            out.push_back(std::move(copy));
        }
        return out;
    }
    for (const BrowserNode& node : tree) {
        if (auto kept = pruned(node, key)) out.push_back(std::move(*kept));
    }
    return out;
}

std::vector<BrowserNode> flattenVisible(const std::vector<BrowserNode>& nodes, const std::set<std::string>& expanded) {
    std::vector<BrowserNode> rows;
    flattenInto(nodes, expanded, rows);
    return rows;
}

// Searches each node before its children and looks into closed branches as well. The result points
// into the given vector, so it must not be used after that tree is rebuilt or changed; null means
// the id is not there.
const BrowserNode* findNode(const std::vector<BrowserNode>& nodes, std::string_view id) {
    for (const BrowserNode& node : nodes) {
        if (node.id == id) return &node;
        if (const BrowserNode* found = findNode(node.children, id)) return found;
    }
    return nullptr;
}

}  // namespace halvorn
