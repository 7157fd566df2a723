#pragma once
// What was found inside one All Data container. Property order is the order of
// the JSON report, which is a file format.

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/json.h"

namespace halvorn {

struct ContainerMarker {
    std::string marker;
    std::int64_t offset = 0;
    std::string kind;  // "ascii" or "binary"
};

struct ContainerBlock {
    std::string type;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    double confidence = 0.0;
    std::string marker;
    std::string rawPreview;
    std::string extractedFileName;
    std::string status;
};

struct ContainerAnalysis {
    std::string sourceFileName;
    std::string containerType;
    std::int64_t fileSize = 0;
    std::string headerHex;
    std::string headerAscii;
    std::vector<std::string> printableStrings;
    std::vector<ContainerMarker> markers;
    std::vector<ContainerBlock> blocks;
    std::vector<std::string> warnings;
    std::string conversionStatus;
};

Json toJson(const ContainerMarker& value);
Json toJson(const ContainerBlock& value);
Json toJson(const ContainerAnalysis& value);

}  // namespace halvorn
