/*
 * Turns source and file records into JSON in two ways: toJson builds a value in memory, while
 * writeJson sends the same fields straight to a text writer. For a type that has both, the keys,
 * their order and the conditions for leaving one out match, so a change to one belongs in the
 * other too. An optional field that is not set is left out, not written as null.
 */
#include "core/intake/records.h"

#include "core/common/hex.h"
#include "core/common/utf8.h"

namespace halvorn {

Json toJson(const SourceDescriptor& value) {
    Json j;
    j["kind"] = value.kind;
    j["label"] = value.label;
    j["fileCount"] = value.fileCount;
    // Tests presence, not value: a byte size of 0 is written, an unset one is not.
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
    if (value.declaredSize) j["declaredSize"] = *value.declaredSize;
    // JSON text must be valid UTF-8, so a path that is not also travels as the hex of its raw
    // bytes. "caf" followed by the single byte E9 gets pathBytes; a plain ASCII path does not.
    if (!isValidUtf8(value.path)) j["pathBytes"] = lowerHex(value.path);
    if (value.voiceDump) j["voiceDump"] = toJson(*value.voiceDump);
    return j;
}

void writeJson(JsonTextWriter& out, const SourceDescriptor& value) {
    out.beginObject();
    out.key("kind");
    out.value(value.kind);
    out.key("label");
    out.value(value.label);
    out.key("fileCount");
    out.value(value.fileCount);
    if (value.byteSize) {
        out.key("byteSize");
        out.value(*value.byteSize);
    }
    out.key("note");
    out.value(value.note);
    out.endObject();
}

// Each key call is followed by exactly one value or nested object, so an optional field has to
// skip both together.
void writeJson(JsonTextWriter& out, const ScannedFile& value) {
    out.beginObject();
    out.key("id");
    out.value(value.id);
    out.key("name");
    out.value(value.name);
    out.key("path");
    out.value(value.path);
    out.key("extension");
    out.value(value.extension);
    out.key("size");
    out.value(value.size);
    if (value.modified) {
        out.key("modified");
        out.value(*value.modified);
    }
    out.key("signature");
    out.value(value.signature);
    // Detection is written in place as a nested object, so a field added to its toJson has to be
    // added here as well.
    const Detection& d = value.detection;
    out.key("detection");
    out.beginObject();
    out.key("type");
    out.value(d.type);
    out.key("label");
    out.value(d.label);
    out.key("confidence");
    out.value(d.confidence);
    out.key("notes");
    out.value(d.notes);
    out.key("unsupported");
    out.value(d.unsupported);
    if (d.supportedExport) {
        out.key("supportedExport");
        out.value(*d.supportedExport);
    }
    if (d.futureDecoder) {
        out.key("futureDecoder");
        out.value(*d.futureDecoder);
    }
    out.endObject();
    out.key("hexPreview");
    out.value(value.hexPreview);
    if (value.sha256) {
        out.key("sha256");
        out.value(*value.sha256);
    }
    if (value.containerAnalysis) {
        out.key("containerAnalysis");
        writeJson(out, *value.containerAnalysis);
    }
    if (value.damage) {
        out.key("damage");
        out.value(*value.damage);
    }
    if (value.declaredSize) {
        out.key("declaredSize");
        out.value(*value.declaredSize);
    }
    if (!isValidUtf8(value.path)) {
        out.key("pathBytes");
        out.value(lowerHex(value.path));
    }
    if (value.voiceDump) {
        out.key("voiceDump");
        // The voice dump is built as a Json value first and then handed to the writer, unlike the
        // container analysis, which is written directly.
        out.value(toJson(*value.voiceDump));
    }
    out.endObject();
}

}  // namespace halvorn
