#include "core/package/export_records.h"

#include <array>
#include <exception>
#include <future>
#include <stdexcept>

#include <algorithm>

#include "core/common/parallel.h"
#include "core/package/manifest.h"
#include "core/package/report_format.h"
#include "core/package/report_summary.h"
#include "core/package/session_log.h"

namespace halvorn {

namespace {

std::vector<ExportFileRecord> sysexRecords(const std::vector<SysexFileEntry>& entries) {
    std::vector<ExportFileRecord> records;
    for (const auto& e : entries) records.push_back({e.source, e.sysex, e.blockType, e.confidence, e.warnings});
    return records;
}

FullExportSummary fullExportOf(const ExportRequest& request, const ActionOutcome& o) {
    FullExportInputs in;
    in.sourceFilesScanned = static_cast<std::int64_t>(request.sourceFiles.size());

    in.midi.attempted = o.kseqAttempted + o.midiExported;
    in.midi.exported = o.midiExported;
    in.midi.failed = o.midiDecode.failed + o.midiDecode.lowConfidence;
    for (const auto& f : o.midiDecode.exportedFiles) {
        in.midi.files.push_back({f.source, f.midi, "midi", f.confidence, f.warnings});
    }

    in.sysex.attempted = o.voiceSoundAttempted;
    in.sysex.exported = o.sysexExported;
    in.sysex.unsupported = o.unsupportedVoiceSound;
    in.sysex.files = sysexRecords(o.sysexFiles);

    in.voiceSound = in.sysex;
    in.voiceSound.exported = o.voiceSoundConverted;

    in.performance = emptyExportCounts();
    in.system = emptyExportCounts();
    in.raw = emptyExportCounts();
    in.raw.attempted = o.rawExported;
    in.raw.exported = o.rawExported;
    // A copy that failed is a failed preservation: the summary must not say "success".
    in.raw.failed = o.failedFiles;

    in.readySysExFiles = 0;
    in.embeddedSysExExported = o.embeddedSysexExported;
    in.debugFilesWritten = o.debugFilesWritten.value_or(std::vector<std::string>{});
    in.warnings = {"Single-purpose " + request.action + " action; unrelated export families were not run."};
    return summarizeFullExport(in);
}

// The JSON report through `writer`, in advance or not: `beforeBackup` runs
// where writeReportJson calls it, `beforeName` once every byte is written and
// before the report takes its name.
void writeJsonReportFile(PackageWriter& writer, const DiskReport& report, const std::function<void()>& beforeBackup,
                         const std::function<void()>& beforeName) {
    writer.writeStreamed("reports/disk_report.json", [&](const auto& append) {
        writeReportJson(report, append, beforeBackup);
        beforeName();
    });
}

// Stops a report begun in advance when the action stops first. Not a
// std::exception: the writes' ledger counts it as no failed write, and the
// report is simply one of the closing files never written.
struct ReportAbandoned {};

}  // namespace

JsonReportInAdvance::JsonReportInAdvance(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    writing_ =
        std::async(std::launch::async, [&request, writer = request.writer, resumed = resume_.get_future()]() mutable {
            std::shared_future<void> durable;
            const auto awaitSection = [&] {
                try {
                    durable = resumed.get();
                } catch (const std::future_error&) {
                    throw ReportAbandoned{};
                }
            };
            writeJsonReportFile(*writer, request.report, awaitSection, [&] {
                if (durable.valid()) durable.get();
            });
        });
}

JsonReportInAdvance::~JsonReportInAdvance() {
    if (!resumed_) resume_ = std::promise<std::shared_future<void>>();  // breaks the old promise
    if (writing_.valid()) writing_.wait();
}

void JsonReportInAdvance::resume(std::shared_future<void> durable) {
    resume_.set_value(std::move(durable));
    resumed_ = true;
}

std::exception_ptr JsonReportInAdvance::finish() {
    try {
        if (writing_.valid()) writing_.get();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

ExportResult closePackage(ExportRequest& request, const ActionOutcome& outcome) {
    return closePackage(request, outcome, nullptr);
}

ExportResult closePackage(ExportRequest& request, const ActionOutcome& outcome, JsonReportInAdvance* jsonReport) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    PackageWriter& writer = *request.writer;
    // The last moment an action can stop: from here on the package closes.
    if (request.stopRequested) {
        if (auto reason = request.stopRequested()) throw ActionStopped(*reason);
    }

    // What the action wrote is made durable before any file says it is there,
    // and the closing files themselves before a result reports completion. A
    // failure here stops the action with no result. With threads to spare the
    // copies go to stable storage while the summaries and the reports are
    // formatted, side by side; a report still takes its name only after that.
    // The sync's failure is the one reported, then the text report's, then the
    // JSON's.
    std::shared_future<void> copiesDurable;
    if (request.workers > 1) copiesDurable = std::async(std::launch::async, [&] { writer.makeDurable(); }).share();

    SysexExportFigures figures;
    figures.embeddedSysExExported = outcome.embeddedSysexExported;
    figures.voiceSoundConverted = outcome.voiceSoundConverted;
    figures.unsupportedVoiceSound = outcome.unsupportedVoiceSound;
    figures.exported = outcome.sysexExported;
    figures.files = outcome.sysexFiles;
    const SysexExportSummary sysex = summarizeSysexExport(request.sourceFiles, figures);
    FullExportSummary full = fullExportOf(request, outcome);
    // A back-up counts the damaged files it copied; an export the damaged
    // files it read.
    std::int64_t damaged = outcome.damagedFiles;
    if (request.action != kActionBackup) {
        damaged = static_cast<std::int64_t>(
            std::count_if(request.sourceFiles.begin(), request.sourceFiles.end(),
                          [](const SourceEntry& entry) { return entry.scanned.damage.has_value(); }));
    }
    const PackageVerdict verdict = packageVerdict(outcome.failedFiles, damaged);
    const std::string backupStatus = fileBackupStatus(outcome.copiedFiles, outcome.failedFiles, damaged);
    if (damaged > 0) {
        // Damage is never a success, whatever was exported from the rest.
        if (full.status == "success") full.status = "partial";
        full.warnings.push_back(std::to_string(damaged) +
                                " damaged source file(s): only the bytes that could be read were kept.");
    }

    BackupSection& section = request.report.backup ? *request.report.backup : request.report.backup.emplace();
    section.backupFolderName = request.backupFolderName;
    section.fileBackup = FileBackupSection{backupStatus, outcome.copiedFiles, outcome.failedFiles};
    section.rawImage = RawImageSection{outcome.rawImageStatus, std::nullopt};
    if (!outcome.rawImageFailureReason.empty()) section.rawImage->reason = outcome.rawImageFailureReason;
    section.exports = ExportsSection{outcome.midiExported, outcome.sysexExported, outcome.rawExported};
    section.sysexExport = sysex.report;
    section.fullExport = full;
    section.kseq =
        KseqSection{outcome.kseqAttempted, outcome.kseqConverted, outcome.kseqPreservedRaw, outcome.kseqFailures};
    section.midiDecode = outcome.midiDecode;
    std::vector<RenamedCopy> renamed;
    for (std::size_t i = 0; i < outcome.packagePaths.size() && i < request.sourceFiles.size(); ++i) {
        const auto& packagePath = outcome.packagePaths[i];
        const std::string& source = request.sourceFiles[i].scanned.path;
        if (packagePath && *packagePath != "original_files/" + source) renamed.push_back({source, *packagePath});
    }
    if (!renamed.empty()) section.renamedCopies = std::move(renamed);

    if (request.workers <= 1) writer.makeDurable();
    // The section is complete: a report begun in advance goes on from here.
    if (jsonReport != nullptr) jsonReport->resume(copiesDurable);
    const auto awaitCopiesDurable = [&] {
        if (copiesDurable.valid()) copiesDurable.get();
    };
    const auto writeReport = [&](std::size_t which) {
        if (which == 0) {
            writer.writeStreamed("reports/disk_report.txt", [&](const auto& append) {
                writeReportText(request.report, append);
                awaitCopiesDurable();
            });
        } else {
            writeJsonReportFile(writer, request.report, {}, awaitCopiesDurable);
        }
    };
    // The manifest's records are gathered beside the reports; its text is
    // formatted once they and the session log are written, since it lists
    // every file of the package with its hash.
    const ManifestSummary counts{outcome.copiedFiles, outcome.failedFiles,  outcome.midiExported,
                                 outcome.sysexExported, outcome.rawExported, damaged};
    PackageManifest manifestRecord;
    const auto formatManifest = [&] {
        const std::vector<SourceEntry>* listed = &request.sourceFiles;
        std::vector<SourceEntry> withImage;
        ManifestDetails details;
        details.uncopied = outcome.uncopiedPaths;
        details.packagePaths = outcome.packagePaths;
        details.unreadable = outcome.unreadableListed;
        details.status = verdictWords(verdict);
        if (request.containingImage && outcome.containingImagePath) {
            // Listed under the path it has below original_files/, as every other file is.
            withImage = request.sourceFiles;
            withImage.push_back(*request.containingImage);
            withImage.back().scanned.path = *outcome.containingImagePath;
            details.packagePaths.resize(request.sourceFiles.size());
            details.packagePaths.push_back("original_files/" + *outcome.containingImagePath);
            listed = &withImage;
        }
        manifestRecord = buildPackageManifest(*listed, request.backupFolderName, request.action, counts,
                                              std::chrono::system_clock::now(), details);
    };
    std::array<std::exception_ptr, 2> reportErrors;
    std::exception_ptr manifestError;
    // A JSON report begun in advance is the longest of the closing files and
    // has a thread of its own: the other files share one thread fewer, so they
    // do not take its turn on the processors.
    const unsigned closingWorkers =
        jsonReport != nullptr && request.workers > 1 ? request.workers - 1 : request.workers;
    forEachInParallel(3, closingWorkers, [&](std::size_t which) {
        if (which == 2) {
            try {
                formatManifest();
            } catch (...) {
                manifestError = std::current_exception();
            }
            return;
        }
        if (which == 1 && jsonReport != nullptr) return;
        // One thread: the text report's failure stops the action before the JSON is tried.
        if (request.workers <= 1 && reportErrors[0]) return;
        try {
            writeReport(which);
        } catch (...) {
            reportErrors[which] = std::current_exception();
        }
    });
    if (jsonReport != nullptr) reportErrors[1] = jsonReport->finish();
    awaitCopiesDurable();
    for (const auto& error : reportErrors) {
        if (error) std::rethrow_exception(error);
    }
    if (manifestError) std::rethrow_exception(manifestError);
    writer.writeRelative("logs/session_log.txt", packageSessionLogText(request.sessionLog, outcome.messages));
    for (const WrittenFile& written : writer.writtenFiles()) {
        if (written.path != "manifest.json") manifestRecord.contents.push_back(manifestContentOf(written));
    }
    writer.writeRelative("manifest.json", formatPackageManifest(manifestRecord));
    writer.makeDurable();

    ExportResult result;
    result.backupFolderName = request.backupFolderName;
    result.fileBackupStatus = backupStatus;
    result.copiedFiles = outcome.copiedFiles;
    result.failedFiles = outcome.failedFiles;
    result.rawImageStatus = outcome.rawImageStatus;
    result.rawImageFailureReason = outcome.rawImageFailureReason;
    result.midiExported = outcome.midiExported;
    result.sysexExported = outcome.sysexExported;
    result.sysexVoicesWritten = outcome.sysexVoicesWritten;
    result.sysexFramesRefused = outcome.sysexFramesRefused;
    result.sysexExport = sysex.report;
    result.fullExport = full;
    result.rawExported = outcome.rawExported;
    result.kseqAttempted = outcome.kseqAttempted;
    result.kseqConverted = outcome.kseqConverted;
    result.kseqPreservedRaw = outcome.kseqPreservedRaw;
    result.kseqFailures = outcome.kseqFailures;
    result.midiDecode = outcome.midiDecode;
    result.messages = outcome.messages;
    result.damagedFiles = damaged;
    result.verdict = verdict;
    result.missingFiles = outcome.missingFiles;
    return result;
}

}  // namespace halvorn
