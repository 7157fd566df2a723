#pragma once
// The built-in mock disk: synthetic files for trying the scanner, the item tree
// and the progress meter without a real disk. None of it is Yamaha data.

#include <vector>

#include "core/intake/records.h"

namespace halvorn {

// The seven mock files, in table order.
std::vector<ScannedFile> makeMockFiles();

// Their entries; each carries the text "Synthetic mock content for {name} {hexPreview}" as its bytes.
std::vector<SourceEntry> makeMockEntries(const std::vector<ScannedFile>& mockFiles);

}  // namespace halvorn
