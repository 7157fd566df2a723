#pragma once
// Figures derived from the scanned files and from one action's counts: what the
// disk offers for export, the SysEx export summary and the full export summary.
// Pure functions; the report text and the main window read them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "core/package/report_records.h"

namespace halvorn {

inline constexpr const char* kNoConvertedOutputWarning =
    "No converted MIDI/SysEx output was produced. Raw preservation remains available.";

// An extension of the given letter and exactly two decimal digits, any case.
bool hasNumberedExtension(const ScannedFile& file, char letter);

// An All Data container with a T-number extension: its sequences cannot be
// decoded yet.
bool isTNumberAllData(const ScannedFile& file);

// 1 for a SysEx file the voice SysEx export writes (one holding a valid voice frame), else 0.
std::int64_t readySysexCount(const ScannedFile& file);

std::vector<VoiceSoundCandidate> listVoiceSoundCandidates(const std::vector<ScannedFile>& files);
// How many that list holds, without making it (a disk can hold tens of thousands).
std::int64_t countVoiceSoundCandidates(const std::vector<ScannedFile>& files);

FileSummary summarizeFiles(const std::vector<ScannedFile>& files);

SysexExportSummary summarizeSysexExport(const std::vector<ScannedFile>& files);
SysexExportSummary summarizeSysexExport(const std::vector<ScannedFile>& files, std::int64_t exported);
SysexExportSummary summarizeSysexExport(const std::vector<ScannedFile>& files, const SysexExportFigures& figures);
// The same for the files of a package's sources, read where they are.
SysexExportSummary summarizeSysexExport(const std::vector<SourceEntry>& sources, const SysexExportFigures& figures);

ExportCounts emptyExportCounts();

FullExportSummary summarizeFullExport(const FullExportInputs& inputs);

// What the text report's file line says a file can become; begins with a space.
std::string fileExportability(const ScannedFile& file);

}  // namespace halvorn
