/*
 * Turns the report and manifest records into JSON, with one toJson overload per record; larger
 * records call the overloads of the records they hold. Keys are assigned in the order they are to
 * appear, so moving a line changes the file format. Plain fields are written even when zero or
 * empty. Optional ones are tested first and give no key when absent, except a report's source,
 * which becomes null. The functions share no state and leave their input unchanged.
 */
#include "core/package/report_records.h"

namespace halvorn {

namespace {

// The toJson call depends on T, so the overload is found through the element's namespace when the
// template is instantiated. That lets it use overloads declared outside this file or defined
// further down. Starting from Json::array() makes an empty vector come out as [] and not as null.
template <typename T>
Json listJson(const std::vector<T>& values) {
    Json list = Json::array();
    for (const auto& value : values) list.push_back(toJson(value));
    return list;
}

// The counterpart of listJson for strings, which are pushed directly without a toJson call. An
// empty list still gives [], so its key keeps the same type for a reader.
Json textList(const std::vector<std::string>& values) {
    Json list = Json::array();
    for (const auto& value : values) list.push_back(value);
    return list;
}

// Taking the base type lets the plain, sysex and raw counts share these five keys. It fills an
// object passed in instead of returning one, so a caller can add its own keys after `files`.
void putCounts(Json& j, const ExportCounts& value) {
    j["attempted"] = value.attempted;
    j["exported"] = value.exported;
    j["unsupported"] = value.unsupported;
    j["failed"] = value.failed;
    j["files"] = listJson(value.files);
}

}  // namespace

Json toJson(const SysexFileEntry& value) {
    Json j;
    j["source"] = value.source;
    j["sysex"] = value.sysex;
    // A bank without a manifest has no such key at all, neither null nor an empty string.
    if (value.manifest) j["manifest"] = *value.manifest;
    j["blockType"] = value.blockType;
    j["confidence"] = value.confidence;
    j["warnings"] = textList(value.warnings);
    return j;
}

Json toJson(const SysexExportReport& value) {
    Json j;
    j["attempted"] = value.attempted;
    j["readySysExFiles"] = value.readySysExFiles;
    j["voiceSoundCandidates"] = value.voiceSoundCandidates;
    j["embeddedSysExExported"] = value.embeddedSysExExported;
    j["voiceSoundConverted"] = value.voiceSoundConverted;
    j["exported"] = value.exported;
    j["unsupportedVoiceSound"] = value.unsupportedVoiceSound;
    j["status"] = value.status;
    j["message"] = value.message;
    j["files"] = listJson(value.files);
    return j;
}

// The counts, status and message stand at this level and again inside `report`, which alone
// carries the file list and the split into embedded and converted banks.
Json toJson(const SysexExportSummary& value) {
    Json j;
    j["canExport"] = value.canExport;
    j["readySysExFiles"] = value.readySysExFiles;
    j["voiceSoundCandidates"] = value.voiceSoundCandidates;
    j["exported"] = value.exported;
    j["status"] = value.status;
    j["message"] = value.message;
    j["report"] = toJson(value.report);
    return j;
}

Json toJson(const ExportFileRecord& value) {
    Json j;
    j["source"] = value.source;
    j["output"] = value.output;
    j["category"] = value.category;
    j["confidence"] = value.confidence;
    j["warnings"] = textList(value.warnings);
    return j;
}

Json toJson(const ExportCounts& value) {
    Json j;
    putCounts(j, value);
    return j;
}

// The five shared keys come first, `files` included, and the cross-family figures follow them. A
// field added to the record needs a line here as well, or it never reaches the JSON.
Json toJson(const FullExportSysexCounts& value) {
    Json j;
    putCounts(j, value);
    j["readySysExFiles"] = value.readySysExFiles;
    j["embeddedSysExExported"] = value.embeddedSysExExported;
    j["voiceSoundCandidates"] = value.voiceSoundCandidates;
    j["voiceSoundConverted"] = value.voiceSoundConverted;
    j["performanceCandidates"] = value.performanceCandidates;
    j["performanceConverted"] = value.performanceConverted;
    j["systemCandidates"] = value.systemCandidates;
    j["systemConverted"] = value.systemConverted;
    j["unsupportedPreservedAsRaw"] = value.unsupportedPreservedAsRaw;
    return j;
}

Json toJson(const FullExportRawCounts& value) {
    Json j;
    putCounts(j, value);
    j["preserved"] = value.preserved;
    return j;
}

Json toJson(const FullExportDebug& value) {
    Json j;
    j["filesWritten"] = textList(value.filesWritten);
    j["candidateCount"] = value.candidateCount;
    j["unsupportedReasons"] = textList(value.unsupportedReasons);
    return j;
}

// The overload is picked by each member's static type: `sysex` and `raw` use their own, the other
// families the plain ExportCounts one. Passing either of those two as an ExportCounts reference
// would silently drop its extra keys.
Json toJson(const FullExportSummary& value) {
    Json j;
    j["attempted"] = value.attempted;
    j["status"] = value.status;
    j["sourceFilesScanned"] = value.sourceFilesScanned;
    j["midi"] = toJson(value.midi);
    j["sysex"] = toJson(value.sysex);
    j["voiceSound"] = toJson(value.voiceSound);
    j["performance"] = toJson(value.performance);
    j["system"] = toJson(value.system);
    j["raw"] = toJson(value.raw);
    j["debug"] = toJson(value.debug);
    j["warnings"] = textList(value.warnings);
    return j;
}

Json toJson(const MidiDecodeExportedFile& value) {
    Json j;
    j["source"] = value.source;
    j["midi"] = value.midi;
    j["debug"] = value.debug;
    j["confidence"] = value.confidence;
    // These five depend on what the decoder could tell, so each may be missing on its own. A value
    // of 0 that was set is still written, which keeps "none decoded" apart from "not known".
    if (value.parserMode) j["parserMode"] = *value.parserMode;
    if (value.chunkId) j["chunkId"] = *value.chunkId;
    if (value.notesDecoded) j["notesDecoded"] = *value.notesDecoded;
    if (value.tracksDecoded) j["tracksDecoded"] = *value.tracksDecoded;
    if (value.midiFormat) j["midiFormat"] = *value.midiFormat;
    j["warnings"] = textList(value.warnings);
    return j;
}

Json toJson(const MidiDecodeFailedFile& value) {
    Json j;
    j["source"] = value.source;
    j["status"] = value.status;
    if (value.reason) j["reason"] = *value.reason;
    if (value.debug) j["debug"] = *value.debug;
    return j;
}

// The four figures are written whatever the status, so a song that was not decoded shows them too,
// as 0 if nobody set them. The optional keys keep their place among the others: `midi` comes
// before `debug` when present.
Json toJson(const MidiSongDecode& value) {
    Json j;
    j["source"] = value.source;
    j["status"] = value.status;
    j["name"] = value.name;
    if (value.midi) j["midi"] = *value.midi;
    j["debug"] = value.debug;
    if (value.pianoRoll) j["pianoRoll"] = *value.pianoRoll;
    j["tracks"] = value.tracks;
    j["notes"] = value.notes;
    j["measures"] = value.measures;
    j["unplacedBytes"] = value.unplacedBytes;
    if (value.reason) j["reason"] = *value.reason;
    return j;
}

Json toJson(const MidiDecodeSummary& value) {
    Json j;
    j["attempted"] = value.attempted;
    j["kxxFilesFound"] = value.kxxFilesFound;
    j["successful"] = value.successful;
    j["failed"] = value.failed;
    j["lowConfidence"] = value.lowConfidence;
    j["exportedFiles"] = listJson(value.exportedFiles);
    j["failedFiles"] = listJson(value.failedFiles);
    // The two lists above are written as [] when empty; this key alone depends on having content.
    if (!value.songDecodes.empty()) j["songDecodes"] = listJson(value.songDecodes);
    return j;
}

Json toJson(const FileBackupSection& value) {
    Json j;
    j["status"] = value.status;
    j["copiedFiles"] = value.copiedFiles;
    j["failedFiles"] = value.failedFiles;
    return j;
}

Json toJson(const RawImageSection& value) {
    Json j;
    j["status"] = value.status;
    if (value.reason) j["reason"] = *value.reason;
    return j;
}

Json toJson(const ExportsSection& value) {
    Json j;
    j["midiFiles"] = value.midiFiles;
    j["sysexFiles"] = value.sysexFiles;
    j["rawFiles"] = value.rawFiles;
    return j;
}

Json toJson(const KseqSection& value) {
    Json j;
    j["attempted"] = value.attempted;
    j["converted"] = value.converted;
    j["preservedRaw"] = value.preservedRaw;
    j["failures"] = textList(value.failures);
    return j;
}

Json toJson(const BackupSection& value) {
    // Every key below is optional, so the value starts as an explicit object: a section with
    // nothing set is written as {} and not as null.
    Json j = Json::object();
    if (value.backupFolderName) j["backupFolderName"] = *value.backupFolderName;
    if (value.fileBackup) j["fileBackup"] = toJson(*value.fileBackup);
    if (value.rawImage) j["rawImage"] = toJson(*value.rawImage);
    if (value.exports) j["exports"] = toJson(*value.exports);
    if (value.sysexExport) j["sysexExport"] = toJson(*value.sysexExport);
    if (value.fullExport) j["fullExport"] = toJson(*value.fullExport);
    if (value.kseq) j["kseq"] = toJson(*value.kseq);
    if (value.midiDecode) j["midiDecode"] = toJson(*value.midiDecode);
    // An absent list gives no key, while a list that is present but empty gives []. The entries
    // are built in place here because RenamedCopy has no toJson overload for listJson to call.
    if (value.renamedCopies) {
        Json list = Json::array();
        for (const RenamedCopy& copy : *value.renamedCopies) {
            Json entry;
            entry["source"] = copy.source;
            entry["packagePath"] = copy.packagePath;
            list.push_back(std::move(entry));
        }
        j["renamedCopies"] = std::move(list);
    }
    return j;
}

Json toJson(const DiskReport& value) {
    Json j;
    j["app"] = value.app;
    j["generatedAt"] = value.generatedAt;
    // The key is kept even without a source, so a reader can tell a report made with none from a
    // malformed one. Json(nullptr) gives both branches of the conditional the same type.
    j["source"] = value.source ? toJson(*value.source) : Json(nullptr);
    j["files"] = listJson(value.files);
    j["warnings"] = textList(value.warnings);
    // Unlike `source`, a missing backup section leaves no trace in the report.
    if (value.backup) j["backup"] = toJson(*value.backup);
    return j;
}

Json toJson(const VoiceSoundCandidate& value) {
    Json j;
    j["path"] = value.path;
    j["type"] = value.type;
    j["marker"] = value.marker;
    // A candidate that is a whole file has neither offset nor length; one found as a block inside
    // a container carries the block's values, and an offset of 0 is written like any other.
    if (value.offset) j["offset"] = *value.offset;
    if (value.length) j["length"] = *value.length;
    return j;
}

Json toJson(const FileSummary& value) {
    Json j;
    j["states"] = textList(value.states);
    j["diskRead"] = value.diskRead;
    j["filesFound"] = value.filesFound;
    j["allDataContainers"] = value.allDataContainers;
    j["sequenceContainers"] = value.sequenceContainers;
    j["sysexCandidates"] = value.sysexCandidates;
    j["voiceSoundCandidates"] = value.voiceSoundCandidates;
    j["standardMidiFiles"] = value.standardMidiFiles;
    j["embeddedMidiFiles"] = value.embeddedMidiFiles;
    j["canExportMidi"] = value.canExportMidi;
    j["canExportSysex"] = value.canExportSysex;
    j["canSaveRescuePackage"] = value.canSaveRescuePackage;
    j["availableNow"] = textList(value.availableNow);
    j["future"] = textList(value.future);
    j["damagedFiles"] = value.damagedFiles;
    return j;
}

Json toJson(const ManifestSummary& value) {
    Json j;
    j["originalFiles"] = value.originalFiles;
    j["failedFiles"] = value.failedFiles;
    j["midiFiles"] = value.midiFiles;
    j["sysexFiles"] = value.sysexFiles;
    j["rawFiles"] = value.rawFiles;
    j["damagedFiles"] = value.damagedFiles;
    return j;
}

// Only path, name, size, type and status are certain to be there. A reader has to allow for a
// missing hash or package path, and for `declaredSize`, `bytesRead` and `reason`, which describe
// damaged or missing files.
Json toJson(const ManifestFileEntry& value) {
    Json j;
    j["path"] = value.path;
    j["name"] = value.name;
    j["size"] = value.size;
    j["type"] = value.type;
    if (value.sha256) j["sha256"] = *value.sha256;
    j["status"] = value.status;
    if (value.packagePath) j["packagePath"] = *value.packagePath;
    if (value.pathBytes) j["pathBytes"] = *value.pathBytes;
    if (value.packagePathBytes) j["packagePathBytes"] = *value.packagePathBytes;
    if (value.declaredSize) j["declaredSize"] = *value.declaredSize;
    if (value.bytesRead) j["bytesRead"] = *value.bytesRead;
    if (value.reason) j["reason"] = *value.reason;
    return j;
}

// The hash is a plain field here, unlike in ManifestFileEntry: each entry is a file the package
// holds, and verifying it needs both size and hash.
Json toJson(const ManifestContentEntry& value) {
    Json j;
    j["path"] = value.path;
    j["size"] = value.size;
    j["sha256"] = value.sha256;
    if (value.pathBytes) j["pathBytes"] = *value.pathBytes;
    return j;
}

// `files` lists the source's files and how each one fared, `contents` the files of the package
// itself, so one original can show up in both under different paths.
Json toJson(const PackageManifest& value) {
    Json j;
    j["app"] = value.app;
    j["createdAt"] = value.createdAt;
    j["packageName"] = value.packageName;
    j["packageLayout"] = textList(value.packageLayout);
    j["summary"] = toJson(value.summary);
    j["files"] = listJson(value.files);
    j["status"] = value.status;
    j["contents"] = listJson(value.contents);
    return j;
}

}  // namespace halvorn
