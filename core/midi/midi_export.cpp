#include "core/midi/midi_export.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_entry.h"
#include "core/midi/kseq_converter.h"
#include "core/midi/kseq_song.h"
#include "core/midi/kseq_song_midi.h"
#include "core/midi/kxx_export.h"
#include "core/midi/midi_names.h"
#include "core/midi/song_piano_roll.h"
#include "core/package/package_naming.h"

namespace halvorn {

namespace {

constexpr const char* kStarted =
    "MIDI-only export started. SysEx, raw backup, and disk image outputs were not created.";
constexpr const char* kNothingExported = "No exportable MIDI data found.";
constexpr const char* kRawImageReason = "Raw image backup was not requested by MIDI export.";
constexpr const char* kTrustSongDecoder =
    "Trust the song decoder's file: it reads the song block's documented layout; this file is the experimental "
    "decoder's guess.";

// How an entry is treated. The route also shapes the names of decoded songs and the wording when a
// file cannot be read.
enum class MidiRoute { StandardMidi, Kxx, Kseq, AllData, None };

// The order decides overlaps. A supported Standard MIDI file is copied even if it has a Kxx name,
// and a Kxx name wins over a "kseq-candidate" detection, so such a file goes to the experimental
// decoder and the song decoder. A "midi" detection marked unsupported falls through to the tests
// below.
MidiRoute routeOf(const ScannedFile& file) {
    if (file.detection.type == "midi" && !file.detection.unsupported) return MidiRoute::StandardMidi;
    if (isKxxName(file.name)) return MidiRoute::Kxx;
    if (file.detection.type == "kseq-candidate") return MidiRoute::Kseq;
    if (file.detection.type == "all-data") return MidiRoute::AllData;
    return MidiRoute::None;
}

// The song decoder's MIDI name. A one-song file's song takes the name the
// strict converter would have given; songs read from sequencer and All Data
// files say so, which also keeps them apart from the experimental decoder's
// "{base}.mid"; further songs of one file are numbered.
std::string songMidiName(const std::string& fileName, MidiRoute route, std::size_t index) {
    // midiOutputName always ends in an extension: ".mid", or ".midi" when the name already did.
    std::string stem = midiOutputName(fileName);
    // Cuts at the last dot, so dots inside the name survive and ".midi" goes as cleanly as ".mid".
    // The result then always ends in ".mid", which withoutMid relies on.
    stem.resize(stem.rfind('.'));
    if (route != MidiRoute::Kseq) stem += " song";
    // Numbers start at 2, as index 1 is the second song. With the stem "TUNE", a KSEQ file gives
    // "TUNE.mid" and "TUNE song 2.mid"; a Kxx or All Data file gives "TUNE song.mid" and "TUNE
    // song 2.mid".
    if (index > 0) stem += (route == MidiRoute::Kseq ? " song " : " ") + std::to_string(index + 1);
    return stem + ".mid";
}

// All Data files name their parts in a directory of marker texts, so a bare
// "COM-KSEQ" there is no song; only a block with its whole header counts.
std::vector<KseqSong> songBlocksOfAllData(ByteView bytes) {
    std::vector<KseqSong> songs = decodeKseqSongs(bytes);
    // Compares the bytes left from the block's start to the end of the file with the header size.
    // The subtraction is unsigned, so blockOffset must lie within bytes.
    std::erase_if(songs, [&](const KseqSong& song) {
        return bytes.size() - static_cast<std::size_t>(song.blockOffset) < kSongHeaderSize;
    });
    return songs;
}

// Removes the last four characters without looking at them, so the name must end in ".mid". Names
// from songMidiName do, and a claimed duplicate gets its number before the extension.
std::string withoutMid(const std::string& name) {
    return name.substr(0, name.size() - 4);
}

// What the export writes for one song, and what it tells the report.
struct SongOutcome {
    MidiSongDecode record;
    // Set after the song's MIDI file has been written and verified; anySongDecoded uses it to
    // decide whether the file counts as converted.
    bool decoded = false;
};

// A MIDI file in the package must be exactly the bytes meant for it.
void writeVerified(PackageWriter& writer, const std::string& relativePath, const Bytes& bytes) {
    // Compares the writer's SHA-256 for the path with one taken from the bytes in memory. A
    // mismatch throws FileSystemError, which no caller in this class catches, so the export stops
    // rather than going on with a wrong file.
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
    // Dereferences the writer at once, so the caller must have ruled out null.
    explicit MidiExport(ExportRequest& request) : request_(request), writer_(*request.writer) {
        outcome_.rawImageStatus = "not-available";
        outcome_.rawImageFailureReason = kRawImageReason;
        outcome_.messages.emplace_back(kStarted);
        // All Kxx paths are gathered up front because cleanMidiNames assigns names from the whole
        // list, not file by file. Entries are picked by name alone, so kxxFilesFound also includes
        // those that run later skips or copies as Standard MIDI.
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
            // A skipped entry reports no progress, but the position still counts it. If the second
            // of four entries is unreadable, the steps are 1, 3 and 4 of 4.
            if (!hasReadableContent(entry)) continue;
            handle(entry);
            if (request_.onProgress) {
                request_.onProgress(
                    {"export", static_cast<std::int64_t>(i) + 1, total, "MIDI export checked " + entry.scanned.path});
            }
        }
        // Counts MIDI files written, not sources, so one source with several songs adds several.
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
                exportKxx(entry, decodeKxxForExport(bytes, entry.scanned.name), decodeKseqSongs(bytes));
                break;
            case MidiRoute::Kseq:
                ++outcome_.kseqAttempted;
                exportKseq(path, entry.scanned.name, bytes);
                break;
            case MidiRoute::AllData:
                exportAllDataSongs(path, entry.scanned.name, songBlocksOfAllData(bytes));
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
        if (route == MidiRoute::AllData) {
            outcome_.messages.push_back(path + ": not searched for KSEQ songs: " + error);
            return;
        }
        ++outcome_.kseqAttempted;
        if (route == MidiRoute::Kxx) {
            exportKxx(entry, kxxDecodeFailure(entry.scanned.name, error), {});
        } else {
            kseqNotExported(path, error);
        }
    }

    // Copied as it is, streamed: the writer proves the copy is the scanned file.
    void copyStandardMidi(const SourceEntry& entry) {
        // A file read only in part is not the Standard MIDI File it claims to
        // be: a plain copy in midi/ would present it as one.
        if (entry.scanned.damage) {
            outcome_.messages.push_back(entry.scanned.path + ": Standard MIDI not copied: the file is damaged (" +
                                        *entry.scanned.damage + "); a back-up keeps what could be read.");
            return;
        }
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

    // Takes the result by value because the final name and the song decoder's findings are added
    // to it before the reports are written. The order is fixed: claim the name, export the songs,
    // write the reports, then write the experimental MIDI if there is one.
    void exportKxx(const SourceEntry& entry, KxxDecodeResult result, const std::vector<KseqSong>& songs) {
        const std::string& path = entry.scanned.path;
        const auto mapped = cleanNames_.find(path);
        // Looked up by path, since two files in different folders can share a name. The fallback
        // derives a name from this file alone.
        const std::string clean = mapped != cleanNames_.end() ? mapped->second : cleanMidiName(entry.scanned.name);
        const std::string name = claims_.claim(sanitizePathSegment(clean));
        // The claimed name can differ from the one used while decoding, for example by a " (2)".
        // Without this call the reports would name a file that was not written.
        useCleanMidiName(result, name);
        // A song the song decoder read from the file's song block is written
        // beside the experimental result, and the decode reports say which of
        // the two to trust.
        const std::vector<SongOutcome> songOutcomes = exportSongs(path, entry.scanned.name, MidiRoute::Kxx, songs);
        std::vector<std::string> songMidis;
        for (const auto& song : songOutcomes) {
            if (song.record.midi) songMidis.push_back(*song.record.midi);
        }
        if (!songMidis.empty()) {
            // Counts the file as converted thanks to its songs. When the experimental decoder also
            // succeeded, the count is raised further down instead, so one file never adds two.
            if (result.status != "success") ++outcome_.kseqConverted;
            std::string list;
            for (const auto& midi : songMidis) list += (list.empty() ? "" : ", ") + midi;
            if (result.debugJson.is_object()) {
                result.debugJson["songDecoder"] = {{"midi", songMidis}, {"trust", kTrustSongDecoder}};
            }
            result.debugText += "\nKSEQ song decoder: " + list + ". " + kTrustSongDecoder;
        }
        // Derived from the claimed name, so the reports carry the same number as the MIDI file
        // they belong to.
        const DecodeReportNames reports = decodeReportNames(name);
        const std::string debugJsonPath = "debug/" + reports.json;
        writer_.writeRelative(debugJsonPath, dumpJson(result.debugJson) + "\n");
        writer_.writeRelative("debug/" + reports.text, result.debugText);

        // The totals in this summary follow the experimental decoder. A file whose songs came out
        // can still be counted as low confidence or failed here.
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
            // Takes in "unsupported" as well as "failed".
            ++summary.failed;
        }
        const std::string reason = result.warnings.empty() ? result.status : result.warnings.front();
        summary.failedFiles.push_back({path, result.status, reason, debugJsonPath});
        outcome_.kseqFailures.push_back(path + ": " + reason);
        outcome_.messages.push_back(path + ": MIDI not exported (" + result.status +
                                    "); no raw/SysEx side output was created.");
    }

    // A file with a song block is the song decoder's: the strict converter's
    // fixed offsets fit only one layout, and even there it leaves out the tempo,
    // the meters and the pattern chain. It converts only files without a block.
    void exportKseq(const std::string& path, const std::string& fileName, ByteView bytes) {
        const std::vector<KseqSong> found = decodeKseqSongs(bytes);
        if (!found.empty()) {
            const std::vector<SongOutcome> songs = exportSongs(path, fileName, MidiRoute::Kseq, found);
            if (!anySongDecoded(songs)) kseqNotExported(path, *songs.front().record.reason);
            return;
        }
        const KseqConversion conversion = convertOneSongKseq(bytes);
        if (conversion.status == "success" && conversion.midiBytes) {
            const std::string midiPath = "midi/" + claims_.claim(midiOutputName(fileName));
            writeVerified(writer_, midiPath, *conversion.midiBytes);
            ++outcome_.midiExported;
            ++outcome_.kseqConverted;
            outcome_.messages.push_back(path + ": KSEQ converted to MIDI: " + midiPath);
            return;
        }
        kseqNotExported(path, conversion.reason.value_or(conversion.status));
    }

    void kseqNotExported(const std::string& path, const std::string& reason) {
        outcome_.kseqFailures.push_back(path + ": " + reason);
        outcome_.messages.push_back(path + ": MIDI not exported: " + reason);
    }

    void exportAllDataSongs(const std::string& path, const std::string& fileName, const std::vector<KseqSong>& found) {
        // An All Data file without songs is an ordinary case, so it leaves no attempt, failure or
        // message.
        if (found.empty()) return;
        ++outcome_.kseqAttempted;
        const std::vector<SongOutcome> songs = exportSongs(path, fileName, MidiRoute::AllData, found);
        if (anySongDecoded(songs)) return;
        const std::string reason = *songs.front().record.reason;
        outcome_.kseqFailures.push_back(path + ": " + reason);
        outcome_.messages.push_back(path + ": MIDI not exported: " + reason);
    }

    // True when at least one song came out, which converts the file.
    bool anySongDecoded(const std::vector<SongOutcome>& songs) {
        const bool any = std::any_of(songs.begin(), songs.end(), [](const SongOutcome& s) { return s.decoded; });
        // Raised once per file: three decoded songs add three to midiExported but one here.
        if (any) ++outcome_.kseqConverted;
        return any;
    }

    std::vector<SongOutcome> exportSongs(const std::string& path, const std::string& fileName, MidiRoute route,
                                         const std::vector<KseqSong>& songs) {
        std::vector<SongOutcome> outcomes;
        for (std::size_t i = 0; i < songs.size(); ++i)
            outcomes.push_back(exportSong(path, fileName, route, i, songs[i]));
        // Records of failed songs are kept too, so the report covers each song that was found.
        for (const auto& song : outcomes) outcome_.midiDecode.songDecodes.push_back(song.record);
        return outcomes;
    }

    SongOutcome exportSong(const std::string& path, const std::string& fileName, MidiRoute route, std::size_t index,
                           const KseqSong& song) {
        // The MIDI name is claimed even when no MIDI comes out, so the debug
        // files named after it never meet another output's.
        const std::string name = claims_.claim(songMidiName(fileName, route, index));
        const std::string stem = withoutMid(name);
        SongOutcome out;
        MidiSongDecode& record = out.record;
        record.source = path;
        record.status = song.status;
        record.name = song.name;
        record.debug = "debug/" + stem + ".song.json";
        record.tracks = static_cast<std::int64_t>(song.tracks.size());
        record.notes = songNoteCount(song);
        record.measures = song.measures;
        record.unplacedBytes = song.unplacedCount;
        record.reason = song.reason;

        Json json = toJson(song);
        json["source"] = path;
        std::optional<Bytes> midi;
        if (song.status == "decoded") {
            try {
                midi = writeSongMidi(song);
                const SmfCheck check = checkStandardMidiFile(*midi);
                json["validation"] = {{"valid", check.valid}, {"reason", check.reason}};
                if (!check.valid) {
                    midi.reset();
                    record.reason = check.reason;
                }
            } catch (const std::invalid_argument& error) {
                midi.reset();
                record.reason = error.what();
            }
            if (!midi) {
                record.status = "failed";
                json["status"] = "failed";
                json["reason"] = *record.reason;
            }
        }
        if (midi) {
            record.midi = "midi/" + name;
            record.pianoRoll = "debug/" + stem + ".pianoroll.svg";
            json["midi"] = *record.midi;
            json["pianoRoll"] = *record.pianoRoll;
        }
        writer_.writeRelative(record.debug, dumpJson(json) + "\n");
        if (!midi) {
            outcome_.messages.push_back(path + ": KSEQ song not decoded: " + record.reason.value_or(record.status));
            return out;
        }
        writer_.writeRelative(*record.pianoRoll, renderPianoRollSvg(song));
        writeVerified(writer_, *record.midi, *midi);
        ++outcome_.midiExported;
        out.decoded = true;
        outcome_.messages.push_back(path + ": KSEQ song decoded to MIDI: " + *record.midi + " (" +
                                    std::to_string(record.notes) + " note(s) on " + std::to_string(record.tracks) +
                                    " track(s), song decoder)");
        return out;
    }

    ExportRequest& request_;
    PackageWriter& writer_;
    ActionOutcome outcome_;
    // Maps the path of a Kxx source to its clean MIDI name; filled in the constructor and only
    // read afterwards.
    std::map<std::string, std::string> cleanNames_;
    // Shared by all routes, which is what keeps a copied MIDI file, an experimental result and a
    // decoded song from landing on the same name.
    OutputNameClaims claims_;
};

}  // namespace

ExportResult exportMidiOnly(ExportRequest& request) {
    // Has to come before MidiExport is built, as its constructor binds a reference through this
    // pointer.
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    return MidiExport(request).run();
}

}  // namespace halvorn
