/*
 * Converts progress events and export results to JSON, and builds the starting raw image and MIDI
 * decode records for an action. The result's conversion calls the toJson of its nested records.
 */
#include "core/package/export_records.h"

namespace halvorn {

namespace {

constexpr const char* kRawNotRequested = "Raw image backup was not requested.";
constexpr const char* kRawNoDevice =
    "No readable raw/block device is exposed to the Phase 2 browser workflow. "
    "Native raw imaging is experimental future work and is not performed by this version.";

}  // namespace

Json toJson(const ProgressEvent& value) {
    Json j;
    j["phase"] = value.phase;
    j["completed"] = value.completed;
    j["total"] = value.total;
    j["message"] = value.message;
    return j;
}

// Not every field is passed on: the SysEx voice and refused frame counts, damagedFiles, verdict
// and missingFiles stay in the C++ record.
Json toJson(const ExportResult& value) {
    Json j;
    j["backupFolderName"] = value.backupFolderName;
    j["fileBackupStatus"] = value.fileBackupStatus;
    j["copiedFiles"] = value.copiedFiles;
    j["failedFiles"] = value.failedFiles;
    j["rawImageStatus"] = value.rawImageStatus;
    j["rawImageFailureReason"] = value.rawImageFailureReason;
    j["midiExported"] = value.midiExported;
    j["sysexExported"] = value.sysexExported;
    j["sysexExport"] = toJson(value.sysexExport);
    j["fullExport"] = toJson(value.fullExport);
    j["rawExported"] = value.rawExported;
    j["kseqAttempted"] = value.kseqAttempted;
    j["kseqConverted"] = value.kseqConverted;
    j["kseqPreservedRaw"] = value.kseqPreservedRaw;
    Json failures = Json::array();
    for (const auto& failure : value.kseqFailures) failures.push_back(failure);
    j["kseqFailures"] = failures;
    j["midiDecode"] = toJson(value.midiDecode);
    Json messages = Json::array();
    for (const auto& message : value.messages) messages.push_back(message);
    j["messages"] = messages;
    // The key is absent, not null, when there is no package info.
    if (value.packageInfo) j["packageInfo"] = toJson(*value.packageInfo);
    return j;
}

// The status is "not-available" either way; the mode only picks the reason. Any mode other than
// "file" gets the device reason, not just "file-plus-raw".
RawImageOutcome rawImageOutcome(const std::optional<std::string>& mode) {
    if (!mode || *mode == kModeFile) return {"not-available", kRawNotRequested};
    return {"not-available", kRawNoDevice};
}

MidiDecodeSummary emptyMidiDecode(std::int64_t kxxFileCount) {
    MidiDecodeSummary summary;
    // A count of 0 gives false and 3 gives true; fields not set here keep their defaults.
    summary.attempted = kxxFileCount > 0;
    summary.kxxFilesFound = kxxFileCount;
    return summary;
}

}  // namespace halvorn
