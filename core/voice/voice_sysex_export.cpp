/*
 * Walks the request's source files once, sending SysEx dumps to exportVoiceDump and native voice
 * banks to exportVoiceBank, and gathers the results of both into one ActionOutcome for
 * closePackage. Bank names are assigned for all files before the loop, because a name must be
 * known to be free before anything is written under it. Dumps and native banks share the
 * attempted, exported and unsupported counts but keep separate voice and frame counts. The voice
 * list waits until after the loop, when the rows of all dumps have been collected.
 */
#include "core/voice/voice_sysex_export.h"

#include <stdexcept>

#include "core/analysis/item_tree.h"
#include "core/common/errors.h"
#include "core/intake/source_entry.h"
#include "core/voice/voice_bank.h"
#include "core/voice/voice_bank_naming.h"
#include "core/voice/voice_dump_export.h"

namespace halvorn {
namespace {

// `completed` is a position in the source list, not a count of files written. A request without a
// callback is simply not reported to.
void reportProgress(const ExportRequest& request, std::int64_t completed, std::int64_t total,
                    const std::string& message) {
    if (request.onProgress) request.onProgress(ProgressEvent{"export", completed, total, message});
}

// Puts the source path into a read failure. The error is thrown again, not swallowed, and
// exportVoiceSysex does not catch it, so one unreadable bank ends the export before closePackage.
Bytes readBank(const SourceEntry& entry) {
    try {
        return readEntryContent(entry);
    } catch (const FileSystemError& error) {
        throw FileSystemError("Could not read " + entry.scanned.path + ": " + error.what());
    }
}

// A SysEx file as the scan saw it, whatever it holds: the export judges its
// frames again from the bytes it reads and says what it found.
bool isVoiceDumpSource(const ScannedFile& file) {
    // The second test keeps the two routes apart: a file that qualifies as a native bank is not
    // also handled as a dump.
    return file.detection.type == "sysex" && !isVoiceBankRouteFile(file);
}

}  // namespace

// A missing writer is refused before any work starts. Exceptions from the writer or from the copy
// checks also pass through, leaving files already written but no closed package.
ExportResult exportVoiceSysex(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("Voice SysEx export needs a package writer.");
    PackageWriter& writer = *request.writer;

    std::int64_t exportedFiles = 0;
    std::int64_t attemptedFiles = 0;
    std::int64_t convertedFiles = 0;
    std::int64_t unsupportedFiles = 0;
    std::int64_t framesWritten = 0;
    std::int64_t slotsSkipped = 0;
    std::vector<SysexFileEntry> sysexFiles;
    std::vector<std::string> debugFilesWritten;
    std::vector<std::string> messages = {
        "SY2TG77-safe Voice SysEx export started.",
        "Voice SysEx Bank export started. MIDI, raw backup, and disk image outputs were not created.",
    };

    // Native banks are named first, so their names do not depend on the dumps beside them.
    std::vector<std::string> namedPaths;
    // The two loops fix the order in which names are handed out. A dump that carries a native bank
    // suffix is picked up here, and the suffix test in the second loop keeps its path from being
    // listed twice.
    for (const auto& entry : request.sourceFiles) {
        if (hasVoiceBankSuffix(entry.scanned)) namedPaths.push_back(entry.scanned.path);
    }
    for (const auto& entry : request.sourceFiles) {
        if (isVoiceDumpSource(entry.scanned) && !hasVoiceBankSuffix(entry.scanned)) {
            namedPaths.push_back(entry.scanned.path);
        }
    }
    const auto bankNames = assignVoiceBankFileNames(namedPaths);
    VoiceDumpExportState dumps;
    // Seeds the set with the assigned names of all files, including those not yet reached, so the
    // derived name of a damaged dump cannot land on a bank written later in the loop.
    for (const auto& [path, name] : bankNames) dumps.takenBankNames.insert(clashKey(name));
    std::int64_t dumpBanks = 0;
    std::int64_t dumpVoices = 0;
    std::int64_t dumpFramesRefused = 0;
    bool anyDump = false;

    const auto total = static_cast<std::int64_t>(request.sourceFiles.size());
    for (std::int64_t i = 0; i < total; ++i) {
        const SourceEntry& entry = request.sourceFiles[static_cast<std::size_t>(i)];
        const std::string& path = entry.scanned.path;
        // Such a file is neither attempted nor reported, so progress can jump: with three files
        // and the second without content, the callback sees 1 and then 3.
        if (!hasReadableContent(entry)) continue;
        if (isVoiceDumpSource(entry.scanned)) {
            const Bytes content = readBank(entry);
            const auto named = bankNames.find(path);
            // The lookup uses the same path string that was put in namedPaths; the default name is
            // the fallback when the map has no entry.
            const std::string bankName =
                named != bankNames.end() ? named->second : defaultVoiceBankFileName(entry.scanned.name);
            // Also appends this dump's rows to `dumps`, so the same state object must serve the
            // whole loop.
            VoiceDumpOutcome dump = exportVoiceDump(writer, entry, content, bankName, dumps);
            // Set even when no bank came out, so a dump with nothing but refused frames still gets
            // its rows into the voice list.
            anyDump = true;
            ++attemptedFiles;
            dumpFramesRefused += dump.refusedFrames;
            for (auto& file : dump.debugFiles) debugFilesWritten.push_back(std::move(file));
            for (auto& line : dump.messages) messages.push_back(std::move(line));
            // bankPath is set exactly when the dump had at least one valid frame. A damaged dump
            // therefore counts as exported, and its refused frames show up in dumpFramesRefused.
            if (dump.bankPath) {
                ++exportedFiles;
                ++dumpBanks;
                dumpVoices += dump.validFrames;
                SysexFileEntry fileEntry;
                fileEntry.source = path;
                fileEntry.sysex = *dump.bankPath;
                fileEntry.manifest = dump.manifestPath;
                const bool whole = dump.status == "copied";
                fileEntry.blockType = whole ? kVoiceDumpBlockType : kVoiceDumpValidFramesBlockType;
                fileEntry.confidence = whole ? "high" : "medium";
                if (whole) {
                    fileEntry.warnings = {"Instrument voice dump copied unchanged; every frame checked."};
                } else {
                    fileEntry.warnings = {"Damaged instrument voice dump: only its valid frames were written (" +
                                          dump.reason + ")."};
                }
                sysexFiles.push_back(std::move(fileEntry));
            } else {
                ++unsupportedFiles;
            }
            reportProgress(request, i + 1, total, "Voice SysEx export checked " + path);
            continue;
        }
        // Files that are neither dump nor native bank still advance the progress, but do not count
        // as attempted or unsupported.
        if (!isVoiceBankRouteFile(entry.scanned)) {
            reportProgress(request, i + 1, total, "SysEx export skipped " + path);
            continue;
        }

        const Bytes content = readBank(entry);
        // Gets the name and the bytes but not the writer, so the writing for native banks happens
        // below, under the assigned name.
        VoiceBankExport exported = exportVoiceBank(entry.scanned.name, content);

        const auto named = bankNames.find(path);
        const std::string bankName = named != bankNames.end() ? named->second : exported.sysexFileName;
        const VoiceDebugFileNames debugNames = voiceDebugFileNames(bankName);
        const std::string manifestPath = kVoiceDebugFolder + debugNames.manifest;
        const std::string bankPath = kVoiceSysexFolder + bankName;
        ++attemptedFiles;

        // The assigned name may differ from the one exportVoiceBank chose, so it goes in before
        // the debug text is rebuilt. Formatting first would leave the text built from the old
        // fields.
        exported.debugJson.outputFileName = bankName;
        exported.debugJson.manifestFileName = manifestPath;
        exported.debugText = formatVoiceDebugText(exported.debugJson);
        const std::string debugJsonPath = kVoiceDebugFolder + debugNames.debugJson;
        const std::string debugTextPath = kVoiceDebugFolder + debugNames.debugText;
        // Written ahead of the status test, so a bank that cannot be converted still leaves its
        // debug files behind.
        writer.writeRelative(debugJsonPath, dumpJson(toJson(exported.debugJson)) + "\n");
        writer.writeRelative(debugTextPath, exported.debugText);
        debugFilesWritten.push_back(debugJsonPath);
        debugFilesWritten.push_back(debugTextPath);

        // Both parts are needed: the status admits partial results, and the bytes are optional and
        // are dereferenced in the next step.
        if ((exported.status == "success" || exported.status == "partial") && exported.sysexBytes) {
            writer.writeRelative(bankPath, ByteView(*exported.sysexBytes));
            exported.manifest.outputFileName = bankName;
            writer.writeRelative(manifestPath, dumpJson(toJson(exported.manifest)) + "\n");
            ++exportedFiles;
            ++convertedFiles;
            framesWritten += exported.framesWritten;
            slotsSkipped += exported.slotsSkipped;
            SysexFileEntry fileEntry;
            fileEntry.source = path;
            fileEntry.sysex = bankPath;
            fileEntry.manifest = manifestPath;
            fileEntry.blockType = kVoiceBankBlockType;
            fileEntry.confidence = exported.confidence;
            fileEntry.warnings = exported.warnings;
            sysexFiles.push_back(std::move(fileEntry));
            for (auto& line : voiceExportLogLines(exported, bankPath, manifestPath))
                messages.push_back(std::move(line));
        } else {
            ++unsupportedFiles;
            messages.push_back(path + ": " + exported.message);
        }
        reportProgress(request, i + 1, total, "Voice SysEx export checked " + path);
    }

    // Depends on dumps seen, not on banks written. The list is written once, after the loop, since
    // an earlier write would lack the rows of later dumps.
    if (anyDump) {
        writer.writeRelative(kVoicesCsvPath, formatVoicesCsv(dumps.rows));
        debugFilesWritten.emplace_back(kVoicesCsvPath);
        messages.push_back("Instrument voice dumps: " + std::to_string(dumpBanks) + " bank(s) written, " +
                           std::to_string(dumpVoices) + " voice(s), " + std::to_string(dumpFramesRefused) +
                           " frame(s) refused; voice list " + kVoicesCsvPath + ".");
    }
    // Dumps raise attemptedFiles too, so this message appears when neither route handled a file.
    if (attemptedFiles == 0) {
        messages.emplace_back(
            "Voice SysEx export is not available for this file. Supported headers: SY1 ALL / SY1 SYNALL.");
    }
    // Covers native banks alone; an export of nothing but dumps skips it and has its own summary
    // above.
    if (convertedFiles > 0) {
        messages.push_back("SY2TG77-safe Voice SysEx exported: " + std::to_string(convertedFiles) + " file(s), " +
                           std::to_string(framesWritten) + " frame(s), " + std::to_string(slotsSkipped) +
                           " skipped slot(s).");
    }
    if (exportedFiles > 0) {
        messages.push_back("Voice SysEx Bank export complete: " + std::to_string(exportedFiles) + " .syx file(s).");
    } else {
        messages.emplace_back("No valid Voice SysEx Bank .syx files were created.");
    }

    ActionOutcome outcome;
    outcome.copiedFiles = 0;
    outcome.failedFiles = 0;
    outcome.rawImageStatus = "not-available";
    outcome.rawImageFailureReason = "Raw image backup was not requested by Voice SysEx export.";
    outcome.midiExported = 0;
    outcome.sysexExported = exportedFiles;
    outcome.rawExported = 0;
    outcome.kseqAttempted = 0;
    outcome.kseqConverted = 0;
    outcome.kseqPreservedRaw = 0;
    outcome.midiDecode = emptyMidiDecode(0);
    outcome.sysexFiles = std::move(sysexFiles);
    // Attempted and unsupported counts include dumps, the converted count does not. One native
    // bank with 60 frames plus one dump with 30 valid and 2 refused frames gives attempted 2,
    // converted 1, sysexExported 2, embeddedSysexExported 1, sysexVoicesWritten 90 and
    // sysexFramesRefused 2.
    outcome.voiceSoundAttempted = attemptedFiles;
    outcome.voiceSoundConverted = convertedFiles;
    outcome.unsupportedVoiceSound = unsupportedFiles;
    outcome.embeddedSysexExported = dumpBanks;
    outcome.sysexVoicesWritten = framesWritten + dumpVoices;
    outcome.sysexFramesRefused = dumpFramesRefused;
    // The lists are moved out here, so further messages or debug paths have to be added before
    // this point.
    outcome.messages = std::move(messages);
    outcome.debugFilesWritten = std::move(debugFilesWritten);
    return closePackage(request, outcome);
}

}  // namespace halvorn
