#include "core/midi/midi_export.h"

#include <map>
#include <stdexcept>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_entry.h"
#include "core/midi/kseq_converter.h"
#include "core/midi/kxx_export.h"
#include "core/midi/midi_names.h"
#include "core/package/package_naming.h"

namespace halvorn {

namespace {

constexpr const char* kStarted =
    "MIDI-only export started. SysEx, raw backup, and disk image outputs were not created.";
constexpr const char* kNothingExported = "No exportable MIDI data found.";
constexpr const char* kRawImageReason = "Raw image backup was not requested by MIDI export.";

enum class MidiRoute { StandardMidi, Kxx, Kseq, None };

MidiRoute routeOf(const ScannedFile& file) {
    if (file.detection.type == "midi" && !file.detection.unsupported) return MidiRoute::StandardMidi;
    if (isKxxName(file.name)) return MidiRoute::Kxx;
    if (file.detection.type == "kseq-candidate") return MidiRoute::Kseq;
    return MidiRoute::None;
}

// A MIDI file in the package must be exactly the bytes meant for it.
void writeVerified(PackageWriter& writer, const std::string& relativePath, const Bytes& bytes) {
    writer.writeRelative(relativePath, ByteView(bytes));
    const std::string written = writer.writtenSha256(relativePath);
    const std::string expected = sha256Hex(bytes);
    if (written != expected) {
        throw FileSystemError("The written file " + relativePath + " does not match its content (SHA-256 " + written +
                              " instead of " + expected + ").");
    }
}

class MidiExport {
public:
    explicit MidiExport(ExportRequest& request) : request_(request), writer_(*request.writer) {
        outcome_.rawImageStatus = "not-available";
        outcome_.rawImageFailureReason = kRawImageReason;
        outcome_.messages.emplace_back(kStarted);
        std::vector<std::string> kxxPaths;
        for (const SourceEntry& entry : request.sourceFiles) {
            if (isKxxName(entry.scanned.name)) kxxPaths.push_back(entry.scanned.path);
        }
        outcome_.midiDecode.kxxFilesFound = static_cast<std::int64_t>(kxxPaths.size());
        outcome_.midiDecode.attempted = !kxxPaths.empty();
        cleanNames_ = cleanMidiNames(kxxPaths);
    }

    ExportResult run() {
        const auto total = static_cast<std::int64_t>(request_.sourceFiles.size());
        for (std::size_t i = 0; i < request_.sourceFiles.size(); ++i) {
            const SourceEntry& entry = request_.sourceFiles[i];
            if (!hasReadableContent(entry)) continue;
            handle(entry);
            if (request_.onProgress) {
                request_.onProgress(
                    {"export", static_cast<std::int64_t>(i) + 1, total, "MIDI export checked " + entry.scanned.path});
            }
        }
        if (outcome_.midiExported > 0) {
            outcome_.messages.push_back("MIDI-only export complete: " + std::to_string(outcome_.midiExported) +
                                        " file(s).");
        } else {
            outcome_.messages.emplace_back(kNothingExported);
        }
        return closePackage(request_, outcome_);
    }

private:
    void handle(const SourceEntry& entry) {
        const MidiRoute route = routeOf(entry.scanned);
        if (route == MidiRoute::None) return;
        const std::string& path = entry.scanned.path;
        if (route == MidiRoute::StandardMidi) {
            copyStandardMidi(entry);
            return;
        }
        // Native sequences are decoded whole; one larger than any disk holds is
        // not read at all.
        if (entry.scanned.size > static_cast<std::int64_t>(kMaxKxxInputBytes)) {
            readFailed(entry, route, nativeFileTooLargeText(static_cast<std::uint64_t>(entry.scanned.size)));
            return;
        }
        Bytes bytes;
        try {
            bytes = readEntryContent(entry);
        } catch (const FileSystemError& error) {
            // The file vanished or became unreadable since the scan (an ejected
            // floppy, say): say so instead of passing over it in silence.
            readFailed(entry, route, error.what());
            return;
        }
        switch (route) {
            case MidiRoute::Kxx:
                ++outcome_.kseqAttempted;
                exportKxx(entry, decodeKxxForExport(bytes, entry.scanned.name));
                break;
            case MidiRoute::Kseq:
                ++outcome_.kseqAttempted;
                exportKseq(path, entry.scanned.name, convertOneSongKseq(bytes));
                break;
            case MidiRoute::StandardMidi:
            case MidiRoute::None:
                break;
        }
    }

    void readFailed(const SourceEntry& entry, MidiRoute route, const std::string& error) {
        const std::string& path = entry.scanned.path;
        if (route == MidiRoute::StandardMidi) {
            outcome_.messages.push_back(path + ": Standard MIDI not copied: " + error);
            return;
        }
        ++outcome_.kseqAttempted;
        if (route == MidiRoute::Kxx) {
            exportKxx(entry, kxxDecodeFailure(entry.scanned.name, error));
        } else {
            exportKseq(path, entry.scanned.name, KseqConversion{"failure", error, std::nullopt});
        }
    }

    // Copied as it is, streamed: the writer proves the copy is the scanned file.
    void copyStandardMidi(const SourceEntry& entry) {
        const std::string name = claims_.claim(midiOutputName(entry.scanned.name));
        try {
            writer_.writeRelative("midi/" + name, entry);
        } catch (const SourceReadError& error) {
            readFailed(entry, MidiRoute::StandardMidi, error.what());
            return;
        }
        ++outcome_.midiExported;
        outcome_.messages.push_back(entry.scanned.path + ": Standard MIDI copied.");
    }

    void exportKxx(const SourceEntry& entry, KxxDecodeResult result) {
        const std::string& path = entry.scanned.path;
        const auto mapped = cleanNames_.find(path);
        const std::string clean = mapped != cleanNames_.end() ? mapped->second : cleanMidiName(entry.scanned.name);
        const std::string name = claims_.claim(sanitizePathSegment(clean));
        useCleanMidiName(result, name);
        const DecodeReportNames reports = decodeReportNames(name);
        const std::string debugJsonPath = "debug/" + reports.json;
        writer_.writeRelative(debugJsonPath, dumpJson(result.debugJson) + "\n");
        writer_.writeRelative("debug/" + reports.text, result.debugText);

        MidiDecodeSummary& summary = outcome_.midiDecode;
        if (result.status == "success" && result.midiBytes) {
            const std::string midiPath = "midi/" + name;
            writeVerified(writer_, midiPath, *result.midiBytes);
            ++outcome_.midiExported;
            ++outcome_.kseqConverted;
            ++summary.successful;
            MidiDecodeExportedFile exported;
            exported.source = path;
            exported.midi = midiPath;
            exported.debug = debugJsonPath;
            exported.confidence = result.confidence;
            exported.parserMode = result.parserMode;
            exported.chunkId = result.chunkId;
            exported.notesDecoded = result.notesDecoded;
            exported.tracksDecoded = result.tracksDecoded;
            if (result.midiFormat) exported.midiFormat = *result.midiFormat;
            exported.warnings = result.warnings;
            summary.exportedFiles.push_back(exported);
            outcome_.messages.push_back(path + ": Experimental MIDI exported: " + midiPath);
            return;
        }
        if (result.status == "low_confidence") {
            ++summary.lowConfidence;
        } else {
            ++summary.failed;
        }
        const std::string reason = result.warnings.empty() ? result.status : result.warnings.front();
        summary.failedFiles.push_back({path, result.status, reason, debugJsonPath});
        outcome_.kseqFailures.push_back(path + ": " + reason);
        outcome_.messages.push_back(path + ": MIDI not exported (" + result.status +
                                    "); no raw/SysEx side output was created.");
    }

    void exportKseq(const std::string& path, const std::string& fileName, const KseqConversion& conversion) {
        if (conversion.status == "success" && conversion.midiBytes) {
            const std::string midiPath = "midi/" + claims_.claim(midiOutputName(fileName));
            writeVerified(writer_, midiPath, *conversion.midiBytes);
            ++outcome_.midiExported;
            ++outcome_.kseqConverted;
            outcome_.messages.push_back(path + ": KSEQ converted to MIDI: " + midiPath);
            return;
        }
        const std::string reason = conversion.reason.value_or(conversion.status);
        outcome_.kseqFailures.push_back(path + ": " + reason);
        outcome_.messages.push_back(path + ": MIDI not exported: " + reason);
    }

    ExportRequest& request_;
    PackageWriter& writer_;
    ActionOutcome outcome_;
    std::map<std::string, std::string> cleanNames_;
    OutputNameClaims claims_;
};

}  // namespace

ExportResult exportMidiOnly(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    return MidiExport(request).run();
}

}  // namespace halvorn
