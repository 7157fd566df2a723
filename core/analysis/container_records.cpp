#include "core/analysis/container_records.h"

namespace halvorn {

Json toJson(const ContainerMarker& value) {
    Json j;
    j["marker"] = value.marker;
    j["offset"] = value.offset;
    j["kind"] = value.kind;
    return j;
}

Json toJson(const ContainerBlock& value) {
    Json j;
    j["type"] = value.type;
    j["offset"] = value.offset;
    j["length"] = value.length;
    j["confidence"] = value.confidence;
    j["marker"] = value.marker;
    j["rawPreview"] = value.rawPreview;
    j["extractedFileName"] = value.extractedFileName;
    j["status"] = value.status;
    return j;
}

Json toJson(const ContainerAnalysis& value) {
    Json j;
    j["sourceFileName"] = value.sourceFileName;
    j["containerType"] = value.containerType;
    j["fileSize"] = value.fileSize;
    j["headerHex"] = value.headerHex;
    j["headerAscii"] = value.headerAscii;
    j["printableStrings"] = value.printableStrings;
    Json markers = Json::array();
    for (const auto& m : value.markers) markers.push_back(toJson(m));
    j["markers"] = std::move(markers);
    Json blocks = Json::array();
    for (const auto& b : value.blocks) blocks.push_back(toJson(b));
    j["blocks"] = std::move(blocks);
    j["warnings"] = value.warnings;
    j["conversionStatus"] = value.conversionStatus;
    return j;
}

}  // namespace halvorn
