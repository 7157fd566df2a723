/*
 * Assembles the DiskReport record from scanned files, warnings and an optional backup section.
 * mainWindowReport completes the section and derives the warnings, then hands both to buildReport,
 * which stamps the time and stores what it is given. Nothing is written to disk here.
 */
#include "core/package/report_model.h"

#include <utility>

#include "core/common/iso_time.h"
#include "core/package/report_summary.h"

namespace halvorn {

// duration_cast drops whatever is finer than a millisecond: 1.2349 s after the epoch becomes 1234
// ms.
std::string isoUtc(std::chrono::system_clock::time_point time) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return isoUtcFromMillis(static_cast<std::int64_t>(millis));
}

std::vector<std::string> reportWarnings(const std::vector<ScannedFile>& files) {
    std::vector<std::string> warnings;
    for (const auto& file : files) {
        // A file read from a damaged disk image says so first: its bytes are not all there.
        if (file.damage) warnings.push_back(file.path + ": " + *file.damage);
        const bool tNumber = isTNumberAllData(file);
        // A kseq-candidate is reported only when it is also marked unsupported. A damaged file
        // that gets past this test has two warnings in a row.
        if (!file.detection.unsupported && !tNumber) continue;
        if (file.detection.type == "kseq-candidate") {
            warnings.push_back(file.path + ": KSEQ song preserved. EXPORT MIDI converts it with the song decoder.");
        } else if (tNumber) {
            warnings.push_back(file.path +
                               ": MIDI export unavailable. Next decoder step: implement .T01 marker extraction for "
                               "SY80_SEQALL / COM-KSEQ / SY1_SEQ, then decode events to Standard MIDI.");
        } else {
            warnings.push_back(file.path + ": " + file.detection.label + " is preserved as raw unsupported data.");
        }
    }
    return warnings;
}

DiskReport buildReport(const std::optional<SourceDescriptor>& source, std::vector<ScannedFile> files,
                       const std::vector<std::string>& warnings, const std::optional<BackupSection>& backup,
                       std::chrono::system_clock::time_point now) {
    DiskReport report;
    report.generatedAt = isoUtc(now);
    report.source = source;
    report.files = std::move(files);
    report.warnings = warnings;
    report.backup = backup;
    return report;
}

DiskReport mainWindowReport(const std::optional<SourceDescriptor>& source, std::vector<ScannedFile> files,
                            const std::optional<BackupSection>& backup, std::chrono::system_clock::time_point now) {
    std::optional<BackupSection> section = backup;
    // Without files the section passes through unchanged, so an absent one stays absent.
    if (!files.empty()) {
        if (!section) section = BackupSection{};
        if (!section->sysexExport) {
            // The section's own SysEx count stands in for the missing summary: 3 files give the
            // status "success", while 0 leaves the status to the scan alone.
            const std::int64_t exported = section->exports ? section->exports->sysexFiles : 0;
            section->sysexExport = summarizeSysexExport(files, exported).report;
        }
    }
    // Has to run before the next line, which moves `files` away.
    std::vector<std::string> warnings = reportWarnings(files);
    return buildReport(source, std::move(files), warnings, section, now);
}

}  // namespace halvorn
