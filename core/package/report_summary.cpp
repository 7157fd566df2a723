/*
 * Derives the counts, states, statuses and messages shown in reports from scan results and export
 * counts. Small tests on a file's detection type and container blocks feed the per-file counts,
 * which summarizeFiles and the summarizeSysexExport overloads add up. Those overloads all end in
 * summarizeSysexFigures, which settles the status. summarizeFullExport works from the counts of a
 * finished export instead of the scan. Every function computes its result from its arguments
 * alone, so they can be called in any order.
 */
#include "core/package/report_summary.h"

#include <algorithm>
#include <cctype>

namespace halvorn {

namespace {

// Compares whole type names, and a file that has no container analysis matches nothing.
bool hasBlockOfType(const ScannedFile& file, std::initializer_list<std::string_view> types) {
    if (!file.containerAnalysis) return false;
    for (const auto& block : file.containerAnalysis->blocks) {
        if (std::find(types.begin(), types.end(), block.type) != types.end()) return true;
    }
    return false;
}

std::int64_t countBlocksOfType(const ScannedFile& file, std::string_view type) {
    if (!file.containerAnalysis) return 0;
    return std::count_if(file.containerAnalysis->blocks.begin(), file.containerAnalysis->blocks.end(),
                         [&](const ContainerBlock& block) { return block.type == type; });
}

// Judges the file as a whole, so ten sequence blocks still make one sequence container. An All
// Data file with such a block counts both here and as an All Data container.
bool isSequenceContainer(const ScannedFile& file) {
    const auto& type = file.detection.type;
    return type == "sequence" || type == "kseq-candidate" ||
           hasBlockOfType(file, {"embedded-kseq", "possible-sequence"});
}

bool isVoiceBank(const ScannedFile& file) {
    return file.detection.type == "voice-bank";
}

// The one definition of a voice/sound block. Listing and counting both use it, so a type added
// here changes the two together.
bool isVoiceSoundBlock(const ContainerBlock& block) {
    return block.type == "voice-data" || block.type == "multi-data" || block.type == "system-setup";
}

}  // namespace

// `extension` is expected without its dot: for the letter 'T', "T01" and "t01" match, while "T1",
// "T001" and ".T01" do not. The casts to unsigned char are needed because the ctype functions are
// undefined for negative char values.
bool hasNumberedExtension(const ScannedFile& file, char letter) {
    const auto& ext = file.extension;
    return ext.size() == 3 && std::toupper(static_cast<unsigned char>(ext[0])) == std::toupper(letter) &&
           std::isdigit(static_cast<unsigned char>(ext[1])) && std::isdigit(static_cast<unsigned char>(ext[2]));
}

bool isTNumberAllData(const ScannedFile& file) {
    return file.detection.type == "all-data" && hasNumberedExtension(file, 'T');
}

// Only files the voice SysEx export writes: a SysEx file holding a valid voice
// frame. SysEx blocks inside All Data containers are found but not exported, so
// they are never counted as ready.
std::int64_t readySysexCount(const ScannedFile& file) {
    return (file.detection.type == "sysex" && !file.detection.unsupported) ? 1 : 0;
}

// Candidates come in scan order, a voice bank ahead of the blocks of its own analysis. The bank
// entry covers the whole file, so it has the file signature as marker and no offset or length. A
// bank whose analysis holds two voice blocks gives three entries.
std::vector<VoiceSoundCandidate> listVoiceSoundCandidates(const std::vector<ScannedFile>& files) {
    std::vector<VoiceSoundCandidate> candidates;
    for (const auto& file : files) {
        if (isVoiceBank(file)) {
            candidates.push_back({file.path, file.detection.type, file.signature, std::nullopt, std::nullopt});
        }
        if (!file.containerAnalysis) continue;
        for (const auto& block : file.containerAnalysis->blocks) {
            if (isVoiceSoundBlock(block)) {
                candidates.push_back({file.path, block.type, block.marker, block.offset, block.length});
            }
        }
    }
    return candidates;
}

namespace {

// Counts by the same rule as listVoiceSoundCandidates without building the entries. The two have
// to change together, or the totals no longer match the list.
std::int64_t voiceSoundCandidatesOf(const ScannedFile& file) {
    std::int64_t count = isVoiceBank(file) ? 1 : 0;
    if (file.containerAnalysis) {
        count += std::count_if(file.containerAnalysis->blocks.begin(), file.containerAnalysis->blocks.end(),
                               isVoiceSoundBlock);
    }
    return count;
}

}  // namespace

std::int64_t countVoiceSoundCandidates(const std::vector<ScannedFile>& files) {
    std::int64_t count = 0;
    for (const auto& file : files) count += voiceSoundCandidatesOf(file);
    return count;
}

// One pass collects the counts, then the flags are derived from them, and the state and action
// texts from the flags. An empty list gives zero counts, the single state "nothing-found" and no
// available action.
FileSummary summarizeFiles(const std::vector<ScannedFile>& files) {
    FileSummary s;
    s.filesFound = static_cast<std::int64_t>(files.size());
    s.diskRead = !files.empty();
    // Used only to decide canExportMidi; the summary has no field for it.
    std::int64_t kxxFiles = 0;
    for (const auto& file : files) {
        if (file.detection.type == "all-data") ++s.allDataContainers;
        if (isSequenceContainer(file)) ++s.sequenceContainers;
        s.sysexCandidates += readySysexCount(file);
        if (file.detection.type == "midi" && !file.detection.unsupported) ++s.standardMidiFiles;
        s.embeddedMidiFiles += countBlocksOfType(file, "embedded-standard-midi");
        // A file has a single detection type, so this test and the next cannot both count it.
        if (file.detection.type == "sequence" && hasNumberedExtension(file, 'K')) ++kxxFiles;
        // One-song files go to the song decoder.
        if (file.detection.type == "kseq-candidate") ++kxxFiles;
        if (file.damage) ++s.damagedFiles;
    }
    s.voiceSoundCandidates = countVoiceSoundCandidates(files);
    s.canExportMidi = s.standardMidiFiles + s.embeddedMidiFiles + kxxFiles > 0;
    // Voice or sound candidates are enough to set this, even without a ready SysEx file.
    s.canExportSysex = s.sysexCandidates + s.voiceSoundCandidates > 0;
    s.canSaveRescuePackage = s.diskRead;
    // Pending means there are sequences but nothing at all that can be exported as MIDI. A
    // "sequence" file with extension K01 sets canExportMidi and so is not pending; the same file
    // with another extension, alone on the disk, is.
    const bool decoderPending = s.sequenceContainers > 0 && !s.canExportMidi;

    s.states.push_back(s.diskRead ? "rescue-ready" : "nothing-found");
    if (s.canExportSysex) s.states.push_back("sysex-ready");
    if (s.canExportMidi) s.states.push_back("midi-ready");
    if (decoderPending) s.states.push_back("decoder-pending");

    if (s.diskRead) s.availableNow.push_back("Save Rescue Package");
    if (s.canExportSysex) s.availableNow.push_back("Export SysEx candidates");
    if (s.diskRead) s.availableNow.push_back("Save Analysis Report");
    if (decoderPending) {
        s.future.push_back("Convert native Yamaha sequences to Standard MIDI when decoder support is complete");
    }
    return s;
}

// With no figures the exported count is taken as 0, so the status rests on the scan alone.
SysexExportSummary summarizeSysexExport(const std::vector<ScannedFile>& files) {
    return summarizeSysexExport(files, SysexExportFigures{});
}

SysexExportSummary summarizeSysexExport(const std::vector<ScannedFile>& files, std::int64_t exported) {
    SysexExportFigures figures;
    figures.exported = exported;
    return summarizeSysexExport(files, figures);
}

namespace {

// Fills in the figures the caller left out, then picks one status for the summary and its nested
// report.
SysexExportSummary summarizeSysexFigures(std::int64_t ready, std::int64_t candidates,
                                         const SysexExportFigures& figures) {
    const std::int64_t exported = figures.exported.value_or(0);
    // Exported files are credited to ready SysEx files first and the rest to conversion: 5
    // exported with 3 ready gives 3 embedded and 2 converted. The max below keeps the converted
    // count from going negative when a caller gives more embedded than exported.
    const std::int64_t embedded = figures.embeddedSysExExported.value_or(std::min(exported, ready));
    const std::int64_t converted = figures.voiceSoundConverted.value_or(std::max<std::int64_t>(exported - embedded, 0));
    const std::int64_t unsupported = figures.unsupportedVoiceSound.value_or(0);

    SysexExportSummary s;
    s.canExport = ready > 0 || exported > 0;
    s.readySysExFiles = ready;
    s.voiceSoundCandidates = candidates;
    s.exported = exported;
    // The order of the tests is the priority: one exported file makes it "success" even if others
    // were unsupported, and "ready" is reached only when nothing was exported or reported
    // unsupported.
    if (exported > 0) {
        s.status = "success";
        s.message = "SysEx export complete: " + std::to_string(exported) + " file(s).";
    } else if (unsupported > 0) {
        s.status = "unsupported";
        s.message =
            "Voice/Sound candidates found, but no real Yamaha F0 43 ... F7 SysEx frame was found. Raw data preserved.";
    } else if (ready > 0) {
        s.status = "ready";
        s.message = std::to_string(ready) + " ready SysEx file(s) found.";
    } else {
        s.status = "not_available";
        s.message = candidates > 0 ? "No real Yamaha SysEx frames found in this file. Raw data preserved."
                                   : "No real Yamaha SysEx frames found.";
    }

    auto& r = s.report;
    // Wider than canExport: a run that found only unsupported candidates was still an attempt.
    r.attempted = s.canExport || unsupported > 0;
    r.readySysExFiles = ready;
    r.voiceSoundCandidates = candidates;
    r.embeddedSysExExported = embedded;
    r.voiceSoundConverted = converted;
    r.exported = exported;
    r.unsupportedVoiceSound = unsupported;
    r.status = s.status;
    r.message = s.message;
    if (figures.files) r.files = *figures.files;
    return s;
}

}  // namespace

SysexExportSummary summarizeSysexExport(const std::vector<ScannedFile>& files, const SysexExportFigures& figures) {
    std::int64_t ready = 0;
    for (const auto& file : files) ready += readySysexCount(file);
    return summarizeSysexFigures(ready, countVoiceSoundCandidates(files), figures);
}

// Gives the same result as the overload above for a list of source entries, reading the scan
// record inside each one, so the caller need not copy those records into a vector of their own.
SysexExportSummary summarizeSysexExport(const std::vector<SourceEntry>& sources, const SysexExportFigures& figures) {
    std::int64_t ready = 0;
    std::int64_t candidates = 0;
    for (const auto& source : sources) {
        ready += readySysexCount(source.scanned);
        candidates += voiceSoundCandidatesOf(source.scanned);
    }
    return summarizeSysexFigures(ready, candidates, figures);
}

ExportCounts emptyExportCounts() {
    return ExportCounts{};
}

// Combines the counts of the families into one summary. The inputs are only read, and `attempted`
// keeps its default of true.
FullExportSummary summarizeFullExport(const FullExportInputs& in) {
    // Raw is left out because a preserved copy is not a conversion: its failures count towards the
    // status, but its exported and unsupported figures do not. Ten raw copies and nothing else
    // still leave `exported` at 0.
    const ExportCounts* convertible[] = {&in.midi, &in.sysex, &in.voiceSound, &in.performance, &in.system};
    std::int64_t failed = in.raw.failed;
    std::int64_t unsupported = 0;
    std::int64_t exported = 0;
    for (const auto* family : convertible) {
        failed += family->failed;
        unsupported += family->unsupported;
        exported += family->exported;
    }

    FullExportSummary s;
    // A single failure outweighs any number of successes: 20 exported and 1 failed is "failed".
    // "partial" needs unsupported items and no failure.
    s.status = failed > 0 ? "failed" : (unsupported > 0 ? "partial" : "success");
    s.sourceFilesScanned = in.sourceFilesScanned;
    s.midi = in.midi;
    s.voiceSound = in.voiceSound;
    s.performance = in.performance;
    s.system = in.system;

    // Assigns only the shared base part, since the input is a plain ExportCounts; the extra fields
    // are filled one by one below.
    static_cast<ExportCounts&>(s.sysex) = in.sysex;
    // When the caller gives no separate figures, attempted SysEx files are taken as ready and
    // exported ones as embedded.
    s.sysex.readySysExFiles = in.readySysExFiles.value_or(in.sysex.attempted);
    s.sysex.embeddedSysExExported = in.embeddedSysExExported.value_or(in.sysex.exported);
    s.sysex.voiceSoundCandidates = in.voiceSound.attempted;
    s.sysex.voiceSoundConverted = in.voiceSound.exported;
    s.sysex.performanceCandidates = in.performance.attempted;
    s.sysex.performanceConverted = in.performance.exported;
    s.sysex.systemCandidates = in.system.attempted;
    s.sysex.systemConverted = in.system.exported;
    s.sysex.unsupportedPreservedAsRaw =
        in.voiceSound.unsupported + in.performance.unsupported + in.system.unsupported + in.sysex.unsupported;

    static_cast<ExportCounts&>(s.raw) = in.raw;
    s.raw.preserved = in.raw.exported;

    s.debug.filesWritten = in.debugFilesWritten;
    // MIDI and raw are not part of this count.
    s.debug.candidateCount =
        in.sysex.attempted + in.voiceSound.attempted + in.performance.attempted + in.system.attempted;
    s.debug.unsupportedReasons = in.warnings;

    s.warnings = in.warnings;
    // Added after unsupportedReasons was copied, so it appears in `warnings` only. A run with no
    // candidates and no failures ends as "success" with this warning.
    if (exported == 0) s.warnings.emplace_back(kNoConvertedOutputWarning);
    return s;
}

// Each text starts with a space so that it can be appended straight to other text. The tests run
// from specific to general: All Data files are described by their blocks before the unsupported
// test is reached, and an unsupported "midi" or "sysex" file falls through to it.
std::string fileExportability(const ScannedFile& file) {
    const auto& d = file.detection;
    if (d.type == "midi" && !d.unsupported) return " MIDI exportable";
    if (d.type == "sysex" && !d.unsupported) return " SysEx exportable";
    if (d.type == "all-data") {
        // Embedded MIDI wins over the other block types, so a container that also has sequences or
        // SysEx is still described by its MIDI alone.
        if (hasBlockOfType(file, {"embedded-standard-midi"})) return " embedded MIDI exportable";
        const bool seq = hasBlockOfType(file, {"embedded-kseq", "possible-sequence"});
        const bool sx = hasBlockOfType(file, {"yamaha-sysex"});
        if (seq && sx) return " sequence candidate / native MIDI export pending; SysEx extractable";
        if (seq) return " sequence candidate / native MIDI export pending";
        if (sx) return " SysEx extractable";
        return " container analyzable";
    }
    if (d.unsupported) return " unsupported / preserve raw";
    return " analyzable";
}

}  // namespace halvorn
