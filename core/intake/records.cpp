#include "core/intake/records.h"

namespace halvorn {

Json toJson(const SourceDescriptor& value) {
    Json j;
    j["kind"] = value.kind;
    j["label"] = value.label;
    j["fileCount"] = value.fileCount;
    if (value.byteSize) j["byteSize"] = *value.byteSize;
    j["note"] = value.note;
    return j;
}

Json toJson(const Detection& value) {
    Json j;
    j["type"] = value.type;
    j["label"] = value.label;
    j["confidence"] = value.confidence;
    j["notes"] = value.notes;
    j["unsupported"] = value.unsupported;
    if (value.supportedExport) j["supportedExport"] = *value.supportedExport;
    if (value.futureDecoder) j["futureDecoder"] = *value.futureDecoder;
    return j;
}

Json toJson(const ScannedFile& value) {
    Json j;
    j["id"] = value.id;
    j["name"] = value.name;
    j["path"] = value.path;
    j["extension"] = value.extension;
    j["size"] = value.size;
    if (value.modified) j["modified"] = *value.modified;
    j["signature"] = value.signature;
    j["detection"] = toJson(value.detection);
    j["hexPreview"] = value.hexPreview;
    if (value.sha256) j["sha256"] = *value.sha256;
    if (value.containerAnalysis) j["containerAnalysis"] = toJson(*value.containerAnalysis);
    if (value.damage) j["damage"] = *value.damage;
    return j;
}

}  // namespace halvorn
