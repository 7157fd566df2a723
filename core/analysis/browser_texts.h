#pragma once
// The texts the browser table and the selection panel show for an item tree
// node: the six cells of a row, their hover texts and the selection details.

#include <cstdint>
#include <string>

#include "core/analysis/item_tree_records.h"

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

}  // namespace halvorn
