#pragma once
// The texts the browser table and the selection panel show for an item tree
// node: the six cells of a row, their hover texts and the selection details.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/analysis/item_tree_records.h"
#include "core/intake/records.h"

namespace halvorn {

// "MIDI ready", "SysEx ready", "Raw", "MIDI pending", "Rescue package"; empty
// for "none" and anything else.
std::string exportStateLabel(const std::string& exportState);

// "{n} B" below 1024, "{k} KB" (rounded, halves up) below 1 MiB, else "{m} MB"
// with two decimals.
std::string sizeText(std::int64_t bytes);

std::string kindCellText(const BrowserNode& node);
std::string offsetCellText(const BrowserNode& node);
std::string sizeCellText(const BrowserNode& node);
std::string statusCellText(const BrowserNode& node);
std::string exportCellText(const BrowserNode& node);

BrowserRowTitles rowTitles(const BrowserNode& node);

SelectionDetails selectionDetails(const BrowserNode& node);

// A file's confidence as the selection panel shows it: "Unsupported" whenever
// the detection is marked unsupported, the four known values capitalised, any
// other value unchanged.
std::string confidenceText(std::string_view confidence, bool unsupported);

// The note on an All Data file, the same in every language: the sequence
// markers found, and the counts of SysEx and embedded MIDI blocks (none and 0
// without a container analysis).
std::string allDataSelectionNote(const ScannedFile& file);

}  // namespace halvorn
