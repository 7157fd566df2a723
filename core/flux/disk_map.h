#pragma once
// The disk map: a picture of every sector of a decoded disk (cylinders across,
// records down, one block per head), good, bad and missing told apart by
// colours that stay distinct to colour-blind eyes and by a mark in the cell;
// each cell's title names its place, status, source and files. Plain SVG that
// any browser opens.

#include <cstddef>
#include <string>
#include <vector>

#include "core/flux/sector_image.h"

namespace halvorn {

struct FileSectors {
    std::string path;
    std::vector<std::size_t> sectors;  // grid indices
};

std::string diskMapSvg(const SectorImage& image, const std::vector<std::string>& readLabels,
                       const std::vector<FileSectors>& files, const std::string& title);

}  // namespace halvorn
