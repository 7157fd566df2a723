#pragma once
// The report, its backup section and the package manifest. The JSON forms are
// file formats (reports/disk_report.json, manifest.json): field order is key
// order, and absent optional values are left out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/intake/records.h"

namespace halvorn {

// One written voice bank, as listed in the reports.
struct SysexFileEntry {
    std::string source;  // the source file's relative path
    std::string sysex;   // "sysex/" + bank file name
    std::optional<std::string> manifest;
    std::string blockType = "sy2tg77-safe-voice-bank";
    std::string confidence = "medium";
    std::vector<std::string> warnings;
};

struct SysexExportReport {
    bool attempted = false;
    std::int64_t readySysExFiles = 0;
    std::int64_t voiceSoundCandidates = 0;
    std::int64_t embeddedSysExExported = 0;
    std::int64_t voiceSoundConverted = 0;
    std::int64_t exported = 0;
    std::int64_t unsupportedVoiceSound = 0;
    std::string status;  // "success", "unsupported", "ready", "not_available"
    std::string message;
    std::vector<SysexFileEntry> files;
};

struct SysexExportSummary {
    bool canExport = false;
    std::int64_t readySysExFiles = 0;
    std::int64_t voiceSoundCandidates = 0;
    std::int64_t exported = 0;
    std::string status;
    std::string message;
    SysexExportReport report;
};

// The figures an action hands to summarizeSysexExport; absent ones are derived.
struct SysexExportFigures {
    std::optional<std::int64_t> exported;
    std::optional<std::int64_t> embeddedSysExExported;
    std::optional<std::int64_t> voiceSoundConverted;
    std::optional<std::int64_t> unsupportedVoiceSound;
    std::optional<std::vector<SysexFileEntry>> files;
};

struct ExportFileRecord {
    std::string source;
    std::string output;
    std::string category;
    std::string confidence;
    std::vector<std::string> warnings;
};

struct ExportCounts {
    std::int64_t attempted = 0;
    std::int64_t exported = 0;
    std::int64_t unsupported = 0;
    std::int64_t failed = 0;
    std::vector<ExportFileRecord> files;
};

// The sysex family of a full export: its own counts, then the cross-family figures.
struct FullExportSysexCounts : ExportCounts {
    std::int64_t readySysExFiles = 0;
    std::int64_t embeddedSysExExported = 0;
    std::int64_t voiceSoundCandidates = 0;
    std::int64_t voiceSoundConverted = 0;
    std::int64_t performanceCandidates = 0;
    std::int64_t performanceConverted = 0;
    std::int64_t systemCandidates = 0;
    std::int64_t systemConverted = 0;
    std::int64_t unsupportedPreservedAsRaw = 0;
};

struct FullExportRawCounts : ExportCounts {
    std::int64_t preserved = 0;
};

struct FullExportDebug {
    std::vector<std::string> filesWritten;
    std::int64_t candidateCount = 0;
    std::vector<std::string> unsupportedReasons;
};

struct FullExportSummary {
    bool attempted = true;
    std::string status;  // "failed", "partial", "success"
    std::int64_t sourceFilesScanned = 0;
    ExportCounts midi;
    FullExportSysexCounts sysex;
    ExportCounts voiceSound;
    ExportCounts performance;
    ExportCounts system;
    FullExportRawCounts raw;
    FullExportDebug debug;
    std::vector<std::string> warnings;
};

// What summarizeFullExport is given.
struct FullExportInputs {
    std::int64_t sourceFilesScanned = 0;
    ExportCounts midi;
    ExportCounts sysex;
    ExportCounts voiceSound;
    ExportCounts performance;
    ExportCounts system;
    ExportCounts raw;
    std::optional<std::int64_t> readySysExFiles;
    std::optional<std::int64_t> embeddedSysExExported;
    std::vector<std::string> debugFilesWritten;
    std::vector<std::string> warnings;
};

struct MidiDecodeExportedFile {
    std::string source;
    std::string midi;
    std::string debug;
    std::string confidence;
    std::optional<std::string> parserMode;
    std::optional<std::string> chunkId;
    std::optional<std::int64_t> notesDecoded;
    std::optional<std::int64_t> tracksDecoded;
    std::optional<std::int64_t> midiFormat;
    std::vector<std::string> warnings;
};

struct MidiDecodeFailedFile {
    std::string source;
    std::string status;
    std::optional<std::string> reason;
    std::optional<std::string> debug;
};

// One song block that the song decoder read during a MIDI export.
struct MidiSongDecode {
    std::string source;
    std::string status;                    // "decoded", "unsupported"
    std::string name;                      // the song's own name
    std::optional<std::string> midi;       // package path, decoded songs only
    std::string debug;                     // the song JSON's package path
    std::optional<std::string> pianoRoll;  // package path, decoded songs only
    std::int64_t tracks = 0;
    std::int64_t notes = 0;
    std::int64_t measures = 0;
    std::int64_t unplacedBytes = 0;
    std::optional<std::string> reason;  // unsupported only
};

struct MidiDecodeSummary {
    bool attempted = false;
    std::int64_t kxxFilesFound = 0;
    std::int64_t successful = 0;
    std::int64_t failed = 0;
    std::int64_t lowConfidence = 0;
    std::vector<MidiDecodeExportedFile> exportedFiles;
    std::vector<MidiDecodeFailedFile> failedFiles;
    // Left out of the JSON when empty, so reports without songs keep their form.
    std::vector<MidiSongDecode> songDecodes;
};

struct FileBackupSection {
    std::string status;  // "completed-with-errors", "completed", "not-started"
    std::int64_t copiedFiles = 0;
    std::int64_t failedFiles = 0;
};

struct RawImageSection {
    std::string status;
    std::optional<std::string> reason;
};

struct ExportsSection {
    std::int64_t midiFiles = 0;
    std::int64_t sysexFiles = 0;
    std::int64_t rawFiles = 0;
};

struct KseqSection {
    std::int64_t attempted = 0;
    std::int64_t converted = 0;
    std::int64_t preservedRaw = 0;
    std::vector<std::string> failures;
};

// What the last or current action did. Every key is optional: a report saved
// before any action has no section or only a sysexExport.
// A copy that landed under another name than its source path gives: the
// package's own name for it, so a person can find it.
struct RenamedCopy {
    std::string source;
    std::string packagePath;
};

struct BackupSection {
    std::optional<std::string> backupFolderName;
    std::optional<FileBackupSection> fileBackup;
    std::optional<RawImageSection> rawImage;
    std::optional<ExportsSection> exports;
    std::optional<SysexExportReport> sysexExport;
    std::optional<FullExportSummary> fullExport;
    std::optional<KseqSection> kseq;
    std::optional<MidiDecodeSummary> midiDecode;
    std::optional<std::vector<RenamedCopy>> renamedCopies;  // a back-up's, when any
};

struct DiskReport {
    std::string app = "Halvorn";
    std::string generatedAt;  // ISO-8601 UTC with milliseconds
    std::optional<SourceDescriptor> source;
    std::vector<ScannedFile> files;
    std::vector<std::string> warnings;
    std::optional<BackupSection> backup;
};

struct VoiceSoundCandidate {
    std::string path;
    std::string type;
    std::string marker;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> length;
};

// Derived from the scanned files for the text report and the main window; not a
// file format of its own.
struct FileSummary {
    std::vector<std::string> states;
    bool diskRead = false;
    std::int64_t filesFound = 0;
    std::int64_t allDataContainers = 0;
    std::int64_t sequenceContainers = 0;
    std::int64_t sysexCandidates = 0;
    std::int64_t voiceSoundCandidates = 0;
    std::int64_t standardMidiFiles = 0;
    std::int64_t embeddedMidiFiles = 0;
    bool canExportMidi = false;
    bool canExportSysex = false;
    bool canSaveRescuePackage = false;
    std::vector<std::string> availableNow;
    std::vector<std::string> future;
    std::int64_t damagedFiles = 0;  // files that hold only part of what their source declared
};

struct ManifestSummary {
    std::int64_t originalFiles = 0;
    std::int64_t failedFiles = 0;
    std::int64_t midiFiles = 0;
    std::int64_t sysexFiles = 0;
    std::int64_t rawFiles = 0;
    std::int64_t damagedFiles = 0;  // copied with only the bytes that could be read
};

struct ManifestFileEntry {
    std::string path;
    std::string name;
    std::int64_t size = 0;
    std::string type;  // the detection label
    std::optional<std::string> sha256;
    std::string status;
    // Where the file's bytes are in the package (package-relative), when they are.
    std::optional<std::string> packagePath;
    // The exact bytes of a path that is not valid UTF-8, as lower-case hex: a
    // JSON text replaces such bytes, so two names could otherwise read alike.
    std::optional<std::string> pathBytes;
    std::optional<std::string> packagePathBytes;
    // A damaged or missing file: the size its source declared, the bytes read
    // (what the copy holds), and why.
    std::optional<std::int64_t> declaredSize;
    std::optional<std::int64_t> bytesRead;
    std::optional<std::string> reason;
};

// One file the package holds, as written: what `verify` checks it against.
struct ManifestContentEntry {
    std::string path;
    std::int64_t size = 0;
    std::string sha256;
    std::optional<std::string> pathBytes;
};

struct PackageManifest {
    std::string app = "Halvorn";
    std::string createdAt;
    std::string packageName;
    std::vector<std::string> packageLayout;
    ManifestSummary summary;
    std::vector<ManifestFileEntry> files;
    // "complete", "completed with damage" or "incomplete".
    std::string status = "complete";
    // Every file of the package but manifest.json itself, by path.
    std::vector<ManifestContentEntry> contents;
};

Json toJson(const SysexFileEntry& value);
Json toJson(const SysexExportReport& value);
Json toJson(const SysexExportSummary& value);
Json toJson(const ExportFileRecord& value);
Json toJson(const ExportCounts& value);
Json toJson(const FullExportSysexCounts& value);
Json toJson(const FullExportRawCounts& value);
Json toJson(const FullExportDebug& value);
Json toJson(const FullExportSummary& value);
Json toJson(const MidiDecodeExportedFile& value);
Json toJson(const MidiDecodeFailedFile& value);
Json toJson(const MidiSongDecode& value);
Json toJson(const MidiDecodeSummary& value);
Json toJson(const FileBackupSection& value);
Json toJson(const RawImageSection& value);
Json toJson(const ExportsSection& value);
Json toJson(const KseqSection& value);
Json toJson(const BackupSection& value);
Json toJson(const DiskReport& value);
Json toJson(const VoiceSoundCandidate& value);
Json toJson(const FileSummary& value);
Json toJson(const ManifestSummary& value);
Json toJson(const ManifestFileEntry& value);
Json toJson(const ManifestContentEntry& value);
Json toJson(const PackageManifest& value);

}  // namespace halvorn
