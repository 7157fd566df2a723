/*
 * Turns an item tree node into display wording by comparing its kind, export state, name and
 * status with fixed strings. The functions keep no state and leave the node untouched, so they can
 * be called in any order. One export state is worded differently by place: "rescue-ready" reads
 * "Opened" in the status cell, "Rescue / SysEx / MIDI pending" in the export cell and "Rescue
 * package" in the hover text. Cells shorten or round, while the hover titles carry the full
 * values. A value that matches nothing falls back to the node's own text or to an empty string.
 */
#include "core/analysis/browser_texts.h"

#include <algorithm>
#include <string_view>

#include "core/analysis/item_tree.h"

namespace halvorn {
namespace {

// Edits the text in place and removes one occurrence at most; a text without the part stays as it
// is.
void eraseFirst(std::string& text, std::string_view part) {
    const std::size_t at = text.find(part);
    if (at != std::string::npos) text.erase(at, part.size());
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). An "é", stored as C3
// A9, therefore counts once, because only C3 starts a character.
std::size_t codePointCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Keeps absent and zero apart: no value gives an empty text, 0 gives "0".
std::string optionalDecimal(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

bool anyLeafInState(const BrowserNode& node, std::string_view state) {
    const std::vector<BrowserNode> leaves = leafNodes(node);
    return std::any_of(leaves.begin(), leaves.end(),
                       [&](const BrowserNode& leaf) { return leaf.exportState == state; });
}

std::string foundText(bool found) {
    return found ? "Found" : "Not found";
}

}  // namespace

// Matches are exact and case-sensitive. statusCellText and exportCellText hold their own lists of
// the same states, so a new state has to be added in all three, or it shows as blank here.
std::string exportStateLabel(const std::string& exportState) {
    if (exportState == "midi-ready") return "MIDI ready";
    if (exportState == "sysex-ready") return "SysEx ready";
    if (exportState == "raw-ready") return "Raw";
    if (exportState == "midi-pending") return "MIDI pending";
    if (exportState == "rescue-ready") return "Rescue package";
    return "";
}

std::string sizeText(std::int64_t bytes) {
    constexpr std::int64_t kKiB = 1024;
    constexpr std::int64_t kMiB = 1024 * 1024;
    if (bytes < kKiB) return std::to_string(bytes) + " B";
    // Adding half a unit before the division rounds halves up: 1536 bytes gives (1536 + 512) /
    // 1024 = 2 KB. The largest value in this range, 1048575, reads "1024 KB" and not "1.00 MB".
    if (bytes < kMiB) return std::to_string((bytes + kKiB / 2) / kKiB) + " KB";
    // Integer hundredths, halves up: a binary fraction such as 1.125 MB must read
    // 1.13, which printf's round-half-even would not give. Split first so the
    // multiplication cannot overflow.
    const std::int64_t hundredths = (bytes / kMiB) * 100 + ((bytes % kMiB) * 100 + kMiB / 2) / kMiB;
    // A fraction that rounds up to 100 hundredths has already carried into the whole part: 2097151
    // bytes gives 100 + 100 = 200, shown as "2.00 MB". The added zero keeps 105 hundredths from
    // reading "1.5".
    const std::int64_t cents = hundredths % 100;
    return std::to_string(hundredths / 100) + "." + (cents < 10 ? "0" : "") + std::to_string(cents) + " MB";
}

// The order of the tests decides. Containers, folders and SysEx blocks have fixed words whatever
// marker they carry; for other nodes a marker wins over the kind.
std::string kindCellText(const BrowserNode& node) {
    if (node.kind == "container") return "Container";
    if (node.kind == "folder") return "Folder";
    if (node.kind == "sysex") return "F0 43";
    if (node.marker) return *node.marker;
    if (node.kind == "file") return "File";
    if (node.kind == "all-data-header") return "Header";
    if (node.kind == "sequencer-header") return "SEQ header";
    if (node.kind == "sequence-container") return "KSEQ";
    if (node.kind == "sequence-payload") return "SY1_SEQ";
    if (node.kind == "embedded-midi") return "MIDI";
    if (node.kind == "voice-data") return "VOICE";
    if (node.kind == "multi-data") return "MULTI";
    if (node.kind == "system-data") return "SYSTEM";
    if (node.kind == "raw-block") return "Raw";
    if (node.kind == "unknown") return "Unknown";
    return node.typeLabel;
}

// A stored offset of 0 prints "0". Without an offset, a node that has no parent reads "file" and a
// child's cell stays empty.
std::string offsetCellText(const BrowserNode& node) {
    if (node.offset) return std::to_string(*node.offset);
    return node.parentId ? "" : "file";
}

// For a folder the number is its count of direct children, without a unit. For other nodes the
// length takes precedence over the size when both are set.
std::string sizeCellText(const BrowserNode& node) {
    if (node.kind == "folder") return std::to_string(node.children.size());
    if (node.length) return sizeText(*node.length);
    if (node.size) return sizeText(*node.size);
    return "";
}

std::string statusCellText(const BrowserNode& node) {
    if (node.kind == "folder") {
        std::string text = node.status;
        // Shortens a folder's status to its subject: "Native Yamaha sequence data found" becomes
        // "sequence". The folder's export state plays no part in this cell.
        eraseFirst(text, "Native Yamaha ");
        eraseFirst(text, " data found");
        return text;
    }
    const std::string& state = node.exportState;
    if (state == "midi-ready") return "MIDI ready";
    if (state == "midi-pending") return "MIDI pending";
    if (state == "sysex-ready") return "SysEx ready";
    if (state == "raw-ready") return "Raw";
    if (state == "rescue-ready") return "Opened";
    // Has to come before the length test, which would turn a longer text containing these words
    // into "Found".
    if (node.status.find("Not convertible") != std::string::npos) return "Pending";
    // Up to 18 characters are shown as they are, from 19 on the cell says "Found". Counting
    // characters and not bytes keeps accented text from being cut off early; the full status
    // remains in rowTitles.
    if (codePointCount(node.status) > 18) return "Found";
    return node.status;
}

std::string exportCellText(const BrowserNode& node) {
    const std::string& state = node.exportState;
    if (state == "midi-ready") return "MIDI";
    if (state == "sysex-ready") return "SysEx";
    if (state == "raw-ready") return "Raw";
    if (state == "midi-pending") return "MIDI pending";
    if (state == "rescue-ready") return "Rescue / SysEx / MIDI pending";
    return "";
}

// Numbers are exact here: a cell saying "2 KB" has "1536" as its title. A folder's title does not
// repeat the child count of its size cell, but gives the folder's own length or size, if set.
BrowserRowTitles rowTitles(const BrowserNode& node) {
    BrowserRowTitles titles;
    titles.name = node.name;
    titles.kind = node.typeLabel;
    titles.offset = optionalDecimal(node.offset);
    titles.size = node.length ? std::to_string(*node.length) : optionalDecimal(node.size);
    titles.status = node.status;
    titles.exportText = exportStateLabel(node.exportState);
    return titles;
}

// The results are filled by position: title, type, status, MIDI, SysEx, suggested action, note.
// Kind is tested before export state, so a container or folder that is itself "midi-pending" still
// gets its own wording and not that of a single block.
SelectionDetails selectionDetails(const BrowserNode& node) {
    const std::string& state = node.exportState;
    if (node.kind == "container") {
        // The file record is optional and is tested before use; a container without one gets the
        // general All Data texts below.
        if (node.file && isVoiceBankRouteFile(*node.file)) {
            return {node.name,
                    "Yamaha SY1 Synthesizer All",
                    "Voice SysEx ready",
                    "Not available",
                    "SY2TG77-safe voice bank",
                    "Voice SysEx Bank (.syx) / Save report",
                    "This SY1 ALL / SY1 SYNALL file can be converted by the guarded sy2tg77-safe Voice SysEx route. It "
                    "does not require embedded raw F0 43 SysEx frames."};
        }
        // Both answers come from the leaves below the container, not from its own export state,
        // and both are worked into the note.
        const std::string sequences = foundText(anyLeafInState(node, "midi-pending"));
        const std::string sysex = foundText(anyLeafInState(node, "sysex-ready"));
        return {node.name,
                "Yamaha SY All Data container",
                "Opened and analyzed",
                "Pending native decoder support",
                sysex,
                "Save rescue package / Export SysEx if available / Save report",
                "Sequence data: " + sequences + ". SysEx data: " + sysex +
                    ". Expand this file to view internal Yamaha data."};
    }
    if (node.kind == "folder") {
        const std::string c = std::to_string(node.children.size());
        const std::string title = node.name + " (" + c + ")";
        // Folders are recognised by their exact display name. Renaming one where the tree is built
        // would silently send it to the general texts at the end of this branch.
        if (node.name == "Songs / Sequences") {
            return {title,
                    "Folder",
                    "Native Yamaha sequence data found",
                    "Pending native decoder support",
                    "Not applicable",
                    "Save rescue package / save raw sequence blocks",
                    c + " sequence-related item(s) grouped from this Yamaha container."};
        }
        if (node.name == "SysEx") {
            return {title,
                    "Folder",
                    "Yamaha SysEx data found",
                    "Not applicable",
                    "Export available",
                    "Export SysEx / Save rescue package",
                    c + " SysEx block(s) can be preserved or exported."};
        }
        if (node.name == "Voices / Sounds") {
            return {title,
                    "Folder",
                    "Sound/voice data candidates found",
                    "Not applicable",
                    "Not applicable",
                    "Save rescue package / raw extraction",
                    c + " sound-related candidate item(s) grouped here."};
        }
        // Each of the three tests looks for a different state, so at most one field departs from
        // its default. A "raw-ready" folder, for instance, changes only the suggested action.
        return {title,
                "Folder",
                node.status,
                state == "midi-pending" ? "Pending native decoder support" : "Not available",
                state == "sysex-ready" ? "Export available" : "Not applicable",
                state == "raw-ready" ? "Save rescue package / raw extraction" : "Save rescue package",
                c + " item(s) grouped here."};
    }
    if (state == "midi-pending") {
        return {node.name,
                node.typeLabel,
                "Native Yamaha sequence found",
                "Pending decoder support",
                "Not applicable",
                "Save raw sequence block / Save rescue package",
                "Native Yamaha sequence data was found. Standard MIDI conversion waits for the event decoder."};
    }
    if (state == "sysex-ready") {
        return {node.name,
                node.typeLabel,
                "Yamaha SysEx data found - export available",
                "Not applicable",
                "Export available",
                "Export SysEx / Save rescue package",
                "This block can be preserved as Yamaha SysEx data."};
    }
    std::string midi = state == "midi-ready" ? "Available" : "Not available";
    // For a file node the detection type overrides the answer taken from the export state, even
    // "Available".
    if (node.kind == "file" && node.file) {
        if (node.file->detection.type == "kseq-candidate") midi = "Song decoder (EXPORT MIDI)";
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test; the same words later in the status do not count.
        if (node.file->detection.type == "sequence" && node.status.rfind("Kxx sequence", 0) == 0) {
            midi = "Experimental decoder and song decoder (EXPORT MIDI)";
        }
    }
    return {
        node.name,        node.typeLabel,
        node.status,      midi,
        "Not applicable", state == "rescue-ready" ? "Save rescue package" : "Save rescue package if source is selected",
        node.status};
}

std::string confidenceText(std::string_view confidence, bool unsupported) {
    if (unsupported || confidence == "unsupported") return "Unsupported";
    if (confidence == "confirmed") return "Confirmed";
    if (confidence == "likely") return "Likely";
    if (confidence == "unknown") return "Unknown";
    return std::string(confidence);
}

// A file without a container analysis still gets the whole note, with "none" for the markers and 0
// for both counts.
std::string allDataSelectionNote(const ScannedFile& file) {
    std::string markers;
    int sysex = 0;
    int midi = 0;
    if (file.containerAnalysis) {
        const ContainerAnalysis& analysis = *file.containerAnalysis;
        // Markers appear in the order of this list, each once however often it occurs. Names are
        // compared whole, but the analysis also records a marker inside a longer one, so a file
        // holding COM-KSEQ reads "COM-KSEQ, KSEQ".
        for (const std::string_view wanted : {"SY80_SEQALL", "COM-KSEQ", "KSEQ", "SY1_SEQ"}) {
            const bool found = std::any_of(analysis.markers.begin(), analysis.markers.end(),
                                           [&](const ContainerMarker& marker) { return marker.marker == wanted; });
            if (!found) continue;
            if (!markers.empty()) markers += ", ";
            markers += wanted;
        }
        for (const ContainerBlock& block : analysis.blocks) {
            // Blocks are counted, not markers: an F0 43 start with no F7 after it yields a warning
            // in the analysis but no block, so it is not in this number.
            if (block.type == "yamaha-sysex") ++sysex;
            if (block.type == "embedded-standard-midi") ++midi;
        }
    }
    if (markers.empty()) markers = "none";
    return "Container status: sequence blocks found. Markers: " + markers +
           ". Native event decoding: incomplete. MIDI export: not yet available for native Yamaha sequence blocks. "
           "SysEx candidates: " +
           std::to_string(sysex) + ". Embedded MIDI: " + std::to_string(midi) + ".";
}

}  // namespace halvorn
