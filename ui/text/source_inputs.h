#pragma once

// The three source keys of the front panel with their labels and tooltips.

#include <array>
#include <string>
#include <string_view>

namespace halvorn {

struct SourceInput {
    std::string key;  // "sourceFolder", "diskImage" or "outputFolder"
    std::string label;
    std::string title;  // the tooltip
};

// In panel order: source folder, disk image, output folder.
[[nodiscard]] std::array<SourceInput, 3> sourceInputs(std::string_view language);

}  // namespace halvorn
