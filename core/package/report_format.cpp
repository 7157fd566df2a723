/*
 * Renders a disk report as plain text or as JSON, handing both to a sink in pieces so that a large
 * report need not sit in memory whole. The text side runs a fixed series of section writers that
 * share one line buffer, which passes its text on when it grows large and once more at the end.
 * The JSON side writes into a string that is drained between file records, with an optional hook
 * run just before the backup section. The functions that return a string use the same writers with
 * a sink that appends.
 */
#include "core/package/report_format.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "core/analysis/item_tree.h"
#include "core/common/json_text.h"
#include "core/package/report_summary.h"

namespace halvorn {

namespace {

// The text report's lines, handed on as they come so a big source's report is
// never held whole. No blank line may appear, whatever a file name, note or
// warning holds: each line is split at its own line feeds and its empty pieces
// dropped.
class Lines {
public:
    // Keeps a reference, not a copy, so the function passed in must outlive this object.
    explicit Lines(const std::function<void(std::string_view)>& sink) : sink_(sink) {}
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    // No flush here: a sink that failed must not be called again while its
    // exception unwinds (that would end the process); the writer flushes at the end.

    void push_back(std::string_view line) {
        // Counts calls, not printed pieces: a line that is empty or splits in three still adds
        // one. Callers compare counts to learn whether a section added anything.
        ++count_;
        std::size_t start = 0;
        // "a\n\nb" has size 4: the first turn takes "a" and moves to 2, the second finds an empty
        // piece and moves to 3, the third takes "b" and sets start to 5, which ends the loop.
        while (start <= line.size()) {
            const std::size_t end = std::min(line.find('\n', start), line.size());
            if (end > start) {
                // The line feed goes before a piece, not after it, so the report ends without one.
                // started_ outlives a flush; testing for an empty buffer instead would glue two
                // lines together at each flush.
                if (started_) buffer_ += '\n';
                buffer_.append(line, start, end - start);
                started_ = true;
            }
            start = end + 1;
        }
        // Tested after the whole line is in, so a piece handed to the sink can be longer than
        // kFlushAt, and a line is never cut between two pieces.
        if (buffer_.size() >= kFlushAt) flush();
    }
    // Lines given so far, blank or not.
    [[nodiscard]] std::size_t size() const { return count_; }

    void flush() {
        // Spares the sink an empty piece. The buffer is cleared after the sink returns, so the
        // text is still held if it throws.
        if (buffer_.empty()) return;
        sink_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    const std::function<void(std::string_view)>& sink_;
    std::string buffer_;
    std::size_t count_ = 0;
    bool started_ = false;
};

std::string num(std::int64_t value) {
    return std::to_string(value);
}

// The separator goes before every part but the first: one part comes back unchanged and no parts
// give an empty string.
std::string joinWith(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

void addHeading(Lines& lines, const std::string& title) {
    lines.push_back(title);
    // One dash per byte, which matches the title's width as long as titles are ASCII, as the ones
    // used here are.
    lines.push_back(std::string(title.size(), '-'));
}

// Turns the counts into sentences. Each if-chain prints one line, the first that applies, so the
// order of its tests decides what the reader is told.
void addSummary(Lines& lines, const FileSummary& s) {
    addHeading(lines, "Summary");
    if (s.damagedFiles > 0) {
        // Never "successfully" over a file that could be read only in part.
        lines.push_back("This disk/folder was read with damage: " + num(s.damagedFiles) +
                        " file(s) could be read only in part.");
    } else {
        lines.push_back(s.diskRead ? "This disk/folder was read successfully." : "No disk/folder data has been read yet.");
    }
    lines.push_back(num(s.filesFound) + " file(s) found.");
    lines.push_back(num(s.allDataContainers) + " Yamaha All Data container(s) found.");
    lines.push_back(s.sequenceContainers > 0
                        ? "Native Yamaha sequence data was detected in " + num(s.sequenceContainers) + " container(s)."
                        : "No native Yamaha sequence data was detected.");
    // Ready SysEx data hides the Voice/Sound candidates: with 2 of the first and 5 of the second,
    // just the first sentence appears.
    if (s.sysexCandidates > 0) {
        lines.push_back("Yamaha SysEx data was detected and can be exported.");
    } else if (s.voiceSoundCandidates > 0) {
        lines.push_back("Yamaha Voice/Sound data was detected and can be attempted as experimental SysEx conversion.");
    } else {
        lines.push_back("No Yamaha SysEx data was detected.");
    }
    // Exportable MIDI is tested first, so a source that also has native sequence containers is
    // still reported as having MIDI export.
    if (s.canExportMidi) {
        lines.push_back("Standard MIDI export is available for validated Standard MIDI data.");
    } else if (s.sequenceContainers > 0) {
        lines.push_back(
            "Standard MIDI export is not available yet because the native Yamaha event decoder is still under "
            "development.");
    } else {
        lines.push_back("Standard MIDI export is not available for this source.");
    }
    if (s.canSaveRescuePackage) lines.push_back("Save the rescue package to preserve all recoverable data.");

    addHeading(lines, "Available now");
    for (const auto& entry : s.availableNow) lines.push_back("- " + entry);
    // The placeholder keeps the heading from standing over nothing.
    if (s.availableNow.empty()) lines.push_back("- Nothing ready yet");
    addHeading(lines, "Future");
    for (const auto& entry : s.future) lines.push_back("- " + entry);
    if (s.future.empty()) lines.push_back("- No pending conversion work detected");
}

// Counts by detected type, then prints one availability verdict. Types without a counter, and MIDI
// marked unsupported, show up in the file count alone, so the four figures need not add up to it.
void addDetectedSummary(Lines& lines, const std::vector<ScannedFile>& files) {
    std::int64_t q = 0, m = 0, x = 0, u = 0, t = 0, songs = 0;
    for (const auto& file : files) {
        const auto& type = file.detection.type;
        if (type == "kseq-candidate") ++songs;
        // The tests are separate ifs because the counters overlap: a "kseq-candidate" adds to both
        // songs and q, and an "all-data" file can add to both q and t.
        if (type == "sequence" || type == "kseq-candidate" || type == "all-data") ++q;
        if (type == "midi" && !file.detection.unsupported) ++m;
        if (type == "sysex") ++x;
        if (type == "unknown") ++u;
        if (isTNumberAllData(file)) ++t;
    }
    lines.push_back("File count: " + num(static_cast<std::int64_t>(files.size())));
    lines.push_back("Detected summary: " + num(q) + " sequence candidates, " + num(m) + " MIDI, " + num(x) +
                    " SysEx, " + num(u) + " unknown");
    // The order sets the message: one file counted in t brings the "unavailable" lines even when m
    // is above zero, and songs matter just when both t and m are zero.
    if (t > 0) {
        lines.push_back(
            "MIDI export availability: unavailable for Yamaha SY .T01 sequence/all-data candidates; MIDI event "
            "decoding is not implemented yet.");
        lines.push_back(
            "Next decoder step: implement .T01 marker extraction for SY80_SEQALL / COM-KSEQ / SY1_SEQ, then decode "
            "events to Standard MIDI.");
    } else if (m > 0) {
        lines.push_back("MIDI export availability: Standard MIDI files can be copied/exported.");
    } else if (songs > 0) {
        lines.push_back("MIDI export availability: one-song KSEQ files are converted by the song decoder.");
    } else {
        lines.push_back("MIDI export availability: no supported MIDI data found.");
    }
}

void addSysexExport(Lines& lines, const SysexExportReport& r) {
    lines.push_back("SysEx Export:");
    lines.push_back(std::string("- Attempted: ") + (r.attempted ? "yes" : "no"));
    lines.push_back("- Ready SysEx files: " + num(r.readySysExFiles));
    lines.push_back("- Voice/Sound candidates: " + num(r.voiceSoundCandidates));
    lines.push_back("- Embedded SysEx exported: " + num(r.embeddedSysExExported));
    lines.push_back("- Voice/Sound converted: " + num(r.voiceSoundConverted));
    lines.push_back("- Exported SysEx files: " + num(r.exported));
    lines.push_back("- Unsupported Voice/Sound preserved as raw: " + num(r.unsupportedVoiceSound));
    lines.push_back("- Status: " + r.status);
    lines.push_back("- Note: " + r.message);
    // One line per exported file, with a second, indented one when a manifest path was recorded
    // for it.
    for (const auto& file : r.files) {
        lines.push_back("- " + file.source + " -> " + file.sysex + " (" + file.blockType + ", " + file.confidence +
                        ")");
        if (file.manifest) lines.push_back("  Manifest: " + *file.manifest);
    }
}

void addFullExport(Lines& lines, const FullExportSummary& f) {
    lines.push_back("Full Export:");
    lines.push_back("- Status: " + f.status);
    lines.push_back("- Files scanned: " + num(f.sourceFilesScanned));
    lines.push_back("- MIDI exported: " + num(f.midi.exported));
    lines.push_back("- SysEx exported: " + num(f.sysex.exported));
    lines.push_back("- Voice/Sound converted to SysEx: " + num(f.voiceSound.exported));
    lines.push_back("- Unsupported Voice/Sound preserved as RAW: " + num(f.voiceSound.unsupported));
    // Performance and System are counted apart in the summary but share a line here: 3 and 2
    // exported print as 5. The unsupported figures below are added the same way.
    lines.push_back("- Performance/System converted to SysEx: " + num(f.performance.exported + f.system.exported));
    lines.push_back("- Unsupported Performance/System preserved as RAW: " +
                    num(f.performance.unsupported + f.system.unsupported));
    lines.push_back("- Raw preserved: " + num(f.raw.preserved));
    for (const auto& path : f.debug.filesWritten) lines.push_back("- Debug written: " + path);
    for (const auto& warning : f.warnings) lines.push_back("- Warning: " + warning);
}

// Prints the totals, then three lists: files exported, files that failed, and songs from the KSEQ
// song decoder. The totals come from the summary's own fields and are not recounted from the
// lists.
void addMidiDecode(Lines& lines, const MidiDecodeSummary& d) {
    lines.push_back("Experimental MIDI Decode:");
    lines.push_back("Kxx files found: " + num(d.kxxFilesFound));
    lines.push_back("MIDI exported: " + num(d.successful));
    lines.push_back("MIDI failed: " + num(d.failed));
    lines.push_back("MIDI low confidence: " + num(d.lowConfidence));
    for (const auto& file : d.exportedFiles) {
        lines.push_back("- " + file.source + " -> " + file.midi);
        lines.push_back("  status: success");
        lines.push_back("  confidence: " + file.confidence);
        lines.push_back("  parser: " + file.parserMode.value_or("unknown"));
        lines.push_back("  chunk: " + file.chunkId.value_or("unknown"));
        // A count that was not recorded prints as 0, so a 0 here and in the next line can also
        // mean "not known".
        lines.push_back("  notes decoded: " + num(file.notesDecoded.value_or(0)));
        lines.push_back("  tracks decoded: " + num(file.tracksDecoded.value_or(0)));
        lines.push_back("  warning: experimental / unverified");
    }
    for (const auto& file : d.failedFiles) {
        lines.push_back("- " + file.source);
        lines.push_back("  status: " + file.status);
        if (file.reason) lines.push_back("  reason: " + *file.reason);
        if (file.debug) lines.push_back("  debug: " + *file.debug);
        lines.push_back("  raw file preserved");
    }
    for (const auto& song : d.songDecodes) {
        // The arrow and target appear just when a MIDI file was recorded for the song; without one
        // the line holds the source alone, and the status and reason below tell the rest.
        lines.push_back("- " + song.source + (song.midi ? " -> " + *song.midi : std::string()));
        lines.push_back("  KSEQ song decoder: " + song.status);
        lines.push_back("  song: " + (song.name.empty() ? std::string("(no name)") : song.name));
        if (song.reason) lines.push_back("  reason: " + *song.reason);
        lines.push_back("  tracks: " + num(song.tracks) + ", notes: " + num(song.notes) +
                        ", measures: " + num(song.measures) + ", unplaced bytes: " + num(song.unplacedBytes));
        lines.push_back("  debug: " + song.debug);
        if (song.pianoRoll) lines.push_back("  piano roll: " + *song.pianoRoll);
    }
}

// The parts are independent optionals: an absent one prints nothing, not a zero or a placeholder,
// so a missing line means that the part was not recorded.
void addBackup(Lines& lines, const BackupSection& b) {
    if (b.backupFolderName) lines.push_back("Backup folder: " + *b.backupFolderName);
    if (b.fileBackup) {
        lines.push_back("File backup: " + b.fileBackup->status + " (" + num(b.fileBackup->copiedFiles) + " copied, " +
                        num(b.fileBackup->failedFiles) + " failed)");
    }
    if (b.rawImage) {
        std::string line = "Raw image: " + b.rawImage->status;
        // Both tests are needed: the first guards the dereference, the second keeps an empty
        // reason from leaving a dangling " - ".
        if (b.rawImage->reason && !b.rawImage->reason->empty()) line += " - " + *b.rawImage->reason;
        lines.push_back(line);
    }
    if (b.exports) {
        lines.push_back("Exports: " + num(b.exports->midiFiles) + " MIDI, " + num(b.exports->sysexFiles) + " SysEx, " +
                        num(b.exports->rawFiles) + " raw");
    }
    if (b.renamedCopies) {
        // Lists copies whose place in the package carries another name, so a reader can trace them
        // back to the source.
        for (const RenamedCopy& copy : *b.renamedCopies) {
            lines.push_back("Copied under another name: " + copy.source + " -> " + copy.packagePath);
        }
    }
    if (b.sysexExport) addSysexExport(lines, *b.sysexExport);
    if (b.fullExport) addFullExport(lines, *b.fullExport);
    if (b.kseq) {
        lines.push_back("KSEQ conversion: " + num(b.kseq->converted) + "/" + num(b.kseq->attempted) + " converted, " +
                        num(b.kseq->preservedRaw) + " raw preserved");
        for (const auto& failure : b.kseq->failures) lines.push_back("KSEQ fallback: " + failure);
    }
    if (b.midiDecode) addMidiDecode(lines, *b.midiDecode);
}

// At most this many blocks per container are listed; a dense container would
// otherwise drown the report.
constexpr std::size_t kListedBlocks = 12;

// Files without a container analysis are skipped, and `any` records whether one had it, so that
// the closing line appears just when none did.
void addContainerAnalysis(Lines& lines, const std::vector<ScannedFile>& files) {
    addHeading(lines, "Container Analysis");
    bool any = false;
    for (const auto& file : files) {
        if (!file.containerAnalysis) continue;
        any = true;
        const auto& a = *file.containerAnalysis;
        lines.push_back(file.path + ": " + a.conversionStatus);
        lines.push_back("  markers: " + num(static_cast<std::int64_t>(a.markers.size())));
        lines.push_back("  blocks: " + num(static_cast<std::int64_t>(a.blocks.size())));
        // The count printed above is the full one: with 40 blocks the report says "blocks: 40" and
        // lists the first 12. Both bounds are needed, since a container may have fewer than 12.
        for (std::size_t i = 0; i < a.blocks.size() && i < kListedBlocks; ++i) {
            const auto& block = a.blocks[i];
            lines.push_back("  - " + block.type.str() + " offset=" + num(block.offset) + " length=" +
                            num(block.length) + " marker=" + block.marker.str() + " status=" + block.status.str());
        }
        for (const auto& warning : a.warnings) lines.push_back("  warning: " + warning);
    }
    if (!any) lines.push_back("No Yamaha All Data containers analyzed.");
}

void addFiles(Lines& lines, const std::vector<ScannedFile>& files) {
    addHeading(lines, "Files");
    for (const auto& file : files) {
        std::string line = file.path + " | " + num(file.size) + " bytes | " + file.detection.label + " | " +
                           file.detection.confidence + " |" + fileExportability(file);
        // Added just when a hash is present, so a line without this field means none was recorded,
        // not that the hash was empty.
        if (file.sha256) line += " | sha256 " + *file.sha256;
        lines.push_back(line);
    }
}

void addUnsupportedNotes(Lines& lines, const std::vector<ScannedFile>& files) {
    addHeading(lines, "Unsupported Notes");
    for (const auto& file : files) {
        // The heading stays even when no file passes this test, so the section may hold nothing
        // else.
        if (!file.detection.unsupported) continue;
        std::string line = file.path + ": ";
        // These songs are flagged unsupported yet can be converted, so this sentence goes ahead of
        // the detection notes to keep the entry from reading as a dead end.
        if (file.detection.type == "kseq-candidate") {
            line += "KSEQ song preserved. EXPORT MIDI converts it with the song decoder. ";
        }
        line += joinWith(file.detection.notes, " ");
        lines.push_back(line);
    }
}

}  // namespace

namespace {

// Shared by containerTreeLines and writeReportText, so both print an item alike. With offset 512
// and length 64 the middle reads " @ 512 len 64"; either part is left out when it is absent.
std::string containerTreeItemLine(const ContainerTreeItem& item) {
    std::string line = "    - " + item.name + ": ";
    line += item.label;
    if (item.offset) line += " @ " + num(*item.offset);
    if (item.length) line += " len " + num(*item.length);
    line += " | ";
    line += item.status;
    return line;
}

constexpr const char* kNoContainerTree = "No Yamaha All Data container tree available.";

}  // namespace

// Walks a tree that is already built, three levels deep: container, folder, item. Nodes of another
// kind at the top are skipped, and anything nested below an item is not printed.
std::vector<std::string> containerTreeLines(const std::vector<BrowserNode>& tree) {
    std::vector<std::string> lines;
    for (const auto& node : tree) {
        if (node.kind != "container") continue;
        lines.push_back(node.name);
        for (const auto& folder : node.children) {
            lines.push_back("  " + folder.name);
            for (const auto& item : folder.children) {
                // The marker names an item more exactly than its type, so the type label is just
                // the fallback.
                const std::string label = item.marker.value_or(item.typeLabel);
                lines.push_back(containerTreeItemLine({item.name, label, item.offset, item.length, item.status}));
            }
        }
    }
    if (lines.empty()) lines.push_back(kNoContainerTree);
    return lines;
}

// Holds the whole report in memory; for a large source writeReportText with a sink of its own
// avoids that.
std::string formatReportText(const DiskReport& report) {
    std::string text;
    writeReportText(report, [&](std::string_view piece) { text += piece; });
    return text;
}

// The calls below fix the order of the sections. The sink may be called many times, with pieces
// that must be joined as they come, and what it throws passes through to the caller.
void writeReportText(const DiskReport& report, const std::function<void(std::string_view)>& sink) {
    Lines lines(sink);
    lines.push_back("Halvorn Report");
    lines.push_back("=====================");
    lines.push_back("Generated: " + report.generatedAt);
    if (report.source) {
        lines.push_back("Source: " + report.source->label + " (" + report.source->kind + ")");
        if (!report.source->note.empty()) lines.push_back("Source note: " + report.source->note);
    } else {
        lines.push_back("Source: No source selected");
    }
    addSummary(lines, summarizeFiles(report.files));
    addDetectedSummary(lines, report.files);
    if (report.backup) addBackup(lines, *report.backup);
    addContainerAnalysis(lines, report.files);
    addHeading(lines, "Container Tree");
    // The tree's lines straight from each file's record: the nodes themselves,
    // one per marker, are never built for the report.
    const std::size_t treeStart = lines.size();
    // Picks files by detected type, not by whether a container analysis exists, so this section
    // and the one before it can cover different files.
    for (const ScannedFile& file : report.files) {
        if (file.detection.type != "all-data") continue;
        lines.push_back(file.name);
        visitContainerTree(
            file, [&](std::string_view folder) { lines.push_back("  " + std::string(folder)); },
            [&](const ContainerTreeItem& item) { lines.push_back(containerTreeItemLine(item)); });
    }
    // treeStart was taken after the heading, so an equal count means that no file was "all-data";
    // such a file adds at least its name.
    if (lines.size() == treeStart) lines.push_back(kNoContainerTree);
    addFiles(lines, report.files);
    addHeading(lines, "Warnings");
    for (const auto& warning : report.warnings) lines.push_back(warning);
    if (report.warnings.empty()) lines.push_back("No warnings recorded.");
    addUnsupportedNotes(lines, report.files);

    // Lines does not flush when destroyed, so without this call the end of the report, or all of a
    // short one, would be lost.
    lines.flush();
}

std::string formatReportJson(const DiskReport& report) {
    std::string text;
    writeReportJson(report, [&](std::string_view piece) { text += piece; });
    return text;
}

void writeReportJson(const DiskReport& report, const std::function<void(std::string_view)>& sink) {
    // The empty braces make a std::function that tests false, so no hook runs. The third argument
    // also selects the other overload, which keeps this from calling itself.
    writeReportJson(report, sink, {});
}

// Writes one JSON object with its keys in a fixed order. beforeBackup runs after the files and
// warnings are written and before report.backup is looked at, so a caller can still finish the
// backup details while the earlier part goes out.
void writeReportJson(const DiskReport& report, const std::function<void(std::string_view)>& sink,
                     const std::function<void()>& beforeBackup) {
    std::string text;
    // Room for the flush threshold and a large record past it, so the buffer does not regrow.
    text.reserve(4 << 20);
    JsonTextWriter out(text);
    out.beginObject();
    out.key("app");
    out.value(report.app);
    out.key("generatedAt");
    out.value(report.generatedAt);
    out.key("source");
    // "source" is present even without a source, as null, whereas "backup" further down is left
    // out altogether when there is none.
    if (report.source) {
        writeJson(out, *report.source);
    } else {
        out.null();
    }
    out.key("files");
    out.beginArray();
    for (const ScannedFile& file : report.files) {
        writeJson(out, file);
        // Offered after each record, so the text held at once depends on the flush threshold and
        // the largest record, not on the number of files.
        out.flushInto(sink);
    }
    out.endArray();
    out.key("warnings");
    out.value(report.warnings);
    // An empty std::function throws when called, hence the test. The flush comes before the hook,
    // so the sink is handed the earlier text first.
    if (beforeBackup) {
        out.flushInto(sink, 1);
        beforeBackup();
    }
    // Must stay below the hook: testing or converting the backup earlier would miss what the hook
    // filled in.
    if (report.backup) {
        out.key("backup");
        out.value(toJson(*report.backup));
    }
    out.endObject();
    // Sends what is still in the buffer, including the closing brace; without it the JSON would be
    // cut short.
    sink(text);
}

}  // namespace halvorn
