#pragma once
// The records a source turns into: what the source is, one verdict per file and
// one scanned record per kept file. Field order is the order of their JSON.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/container_records.h"
#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/voice/voice_dump.h"

namespace halvorn {

struct SourceDescriptor {
    std::string kind;  // "folder", "image", "mock"
    std::string label;
    std::int64_t fileCount = 0;
    std::optional<std::int64_t> byteSize;
    std::string note;
};

struct Detection {
    std::string type;
    std::string label;
    std::string confidence;  // "confirmed", "likely", "unsupported", "unknown"
    std::vector<std::string> notes;
    bool unsupported = false;
    std::optional<std::string> supportedExport;
    std::optional<std::string> futureDecoder;
};

struct ScannedFile {
    std::string id;
    std::string name;
    std::string path;
    std::string extension;
    std::int64_t size = 0;
    std::optional<std::string> modified;
    std::string signature;
    Detection detection;
    std::string hexPreview;
    std::optional<std::string> sha256;
    SharedContainerAnalysis containerAnalysis;
    // Files read from inside a disk image only: why the file holds less than its
    // directory entry promised ("damaged: chain ends after 3 of 5 clusters").
    std::optional<std::string> damage;
    // With `damage` only: the size the directory entry declared (`size` is what
    // could be read).
    std::optional<std::int64_t> declaredSize;
    // SysEx files only (a .SYX name or content that starts with F0): the frames
    // the scan found and the voices the voice export will write from them.
    std::optional<VoiceDumpSummary> voiceDump;
};

// A scanned file plus the way to read its content again: a file on disk (opened
// read-only on demand) or, for the mock disk only, the bytes themselves. A file
// inside a disk image is `file` (the image) with the byte ranges of its content.
struct SourceEntry {
    ScannedFile scanned;
    std::optional<std::filesystem::path> file;
    std::optional<Bytes> bytes;
    std::optional<std::vector<ByteRange>> extents;
};

Json toJson(const SourceDescriptor& value);
Json toJson(const Detection& value);
// A ScannedFile's JSON also carries `pathBytes` (the path's bytes as
// lower-case hex) when its path is not valid UTF-8: the JSON text of such a
// path replaces the invalid bytes, so two names could read alike.
Json toJson(const ScannedFile& value);

// The same text as dumping toJson, written straight out (keep the two in step).
void writeJson(JsonTextWriter& out, const SourceDescriptor& value);
void writeJson(JsonTextWriter& out, const ScannedFile& value);

}  // namespace halvorn
