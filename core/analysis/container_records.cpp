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

void writeJson(JsonTextWriter& out, const ContainerAnalysis& value) {
    out.beginObject();
    out.key("sourceFileName");
    out.value(value.sourceFileName);
    out.key("containerType");
    out.value(value.containerType);
    out.key("fileSize");
    out.value(value.fileSize);
    out.key("headerHex");
    out.value(value.headerHex);
    out.key("headerAscii");
    out.value(value.headerAscii);
    out.key("printableStrings");
    out.value(value.printableStrings);
    out.key("markers");
    out.beginArray();
    for (const auto& m : value.markers) {
        out.beginObject();
        out.key("marker");
        out.value(m.marker);
        out.key("offset");
        out.value(m.offset);
        out.key("kind");
        out.value(m.kind);
        out.endObject();
    }
    out.endArray();
    out.key("blocks");
    out.beginArray();
    for (const auto& b : value.blocks) {
        out.beginObject();
        out.key("type");
        out.value(b.type);
        out.key("offset");
        out.value(b.offset);
        out.key("length");
        out.value(b.length);
        out.key("confidence");
        out.value(b.confidence);
        out.key("marker");
        out.value(b.marker);
        out.key("rawPreview");
        out.value(b.rawPreview);
        out.key("extractedFileName");
        out.value(b.extractedFileName);
        out.key("status");
        out.value(b.status);
        out.endObject();
    }
    out.endArray();
    out.key("warnings");
    out.value(value.warnings);
    out.key("conversionStatus");
    out.value(value.conversionStatus);
    out.endObject();
}

}  // namespace halvorn
