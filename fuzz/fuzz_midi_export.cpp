// Fuzzes the MIDI export action end to end, into a package held in memory. The
// input is cut into up to four source files at each "\xFF\xFEsrc" separator;
// each file's first byte picks its name (Kxx, one-song, All Data, Standard
// MIDI and others), the rest is its content, scanned and detected as intake
// does, so every route of the export is reached with the records it really
// gets. Checks what a package from a strange disk must still be: every path
// inside the package and in its folders, every MIDI file made valid, the counts
// equal to the files written, a Standard MIDI File copied byte for byte, each
// Kxx file's decode reports and MIDI exactly the decoder's, and from an All
// Data file a song for every song block with its whole header.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/intake/file_scan.h"
#include "core/midi/kseq_song.h"
#include "core/midi/kxx_export.h"
#include "core/midi/midi_names.h"
#include "core/midi/smf_writer.h"
#include "core/package/export_records.h"
#include "core/package/memory_package_writer.h"
#include "core/package/package_naming.h"

namespace {

using halvorn::Bytes;

constexpr std::string_view kSeparator = "\xFF\xFEsrc";
constexpr std::size_t kMaxFiles = 4;

const char* const kNames[] = {"SONG.K01", "SONG.K02",   "ONE.M01",  "ALL.T01", "TUNE.MID",
                              "SEQ.X01",  "B/SONG.K01", "BANK.J01", "ODD.S01"};

std::vector<halvorn::SourceEntry> sourceFiles(std::string_view input) {
    std::vector<halvorn::SourceEntry> entries;
    while (entries.size() < kMaxFiles) {
        const std::size_t cut = input.find(kSeparator);
        const std::string_view piece = input.substr(0, cut);
        if (!piece.empty()) {
            const std::string name = kNames[static_cast<unsigned char>(piece[0]) % std::size(kNames)];
            const std::string path = "DISK/" + std::to_string(entries.size()) + "/" + name;
            const std::string fileName = name.substr(name.find('/') + 1);
            const Bytes content(piece.begin() + 1, piece.end());
            halvorn::SourceEntry entry;
            entry.scanned =
                halvorn::scanFileContent({fileName, path, static_cast<std::int64_t>(content.size()), 0}, content);
            entry.bytes = content;
            entries.push_back(std::move(entry));
        }
        if (cut == std::string_view::npos) break;
        input.remove_prefix(cut + kSeparator.size());
    }
    return entries;
}

bool staysInside(const std::string& relativePath) {
    const auto segments = halvorn::splitPackagePath(relativePath);
    if (segments.empty()) return false;
    for (const auto& segment : segments) {
        if (segment.empty() || segment == "." || segment == ".." || segment.find_first_of("/\\") != std::string::npos)
            return false;
    }
    return true;
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    halvorn::MemoryPackageWriter writer;
    halvorn::ExportRequest request;
    request.action = halvorn::kActionMidi;
    request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
    request.sourceFiles = sourceFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    request.mode = halvorn::kModeFile;
    request.writer = &writer;
    const halvorn::ExportResult result = halvorn::runExportAction(request);

    // Files taken as Standard MIDI (by content or by name) are copied as they
    // are, whatever they hold; every MIDI file the export makes must be valid.
    std::set<Bytes> copiedAsTheyAre;
    for (const auto& entry : request.sourceFiles) {
        if (entry.scanned.detection.type == "midi" && !entry.scanned.detection.unsupported)
            copiedAsTheyAre.insert(*entry.bytes);
    }
    std::int64_t midiFiles = 0;
    for (const auto& [path, bytes] : writer.files) {
        if (!staysInside(path)) __builtin_trap();
        if (startsWith(path, "midi/")) {
            ++midiFiles;
            if (copiedAsTheyAre.count(bytes) == 0 && !halvorn::checkStandardMidiFile(bytes).valid) __builtin_trap();
        } else if (!startsWith(path, "debug/") && !startsWith(path, "reports/") && !startsWith(path, "logs/") &&
                   path != "manifest.json") {
            __builtin_trap();
        }
    }
    if (midiFiles != result.midiExported) __builtin_trap();

    std::int64_t kxxFiles = 0;
    std::size_t songRecords = 0;
    for (const auto& entry : request.sourceFiles) {
        const Bytes& content = *entry.bytes;
        const std::string& path = entry.scanned.path;
        const auto& detection = entry.scanned.detection;
        // The export's routes, first match wins.
        const bool standardMidi = detection.type == "midi" && !detection.unsupported;
        const bool kxxName = halvorn::isKxxName(entry.scanned.name);
        const bool kxx = kxxName && !standardMidi;
        kxxFiles += kxxName;
        if (standardMidi) {
            // Copied as it is: some file under midi/ holds exactly its bytes.
            const bool copied = std::any_of(writer.files.begin(), writer.files.end(), [&](const auto& file) {
                return startsWith(file.first, "midi/") && file.second == content;
            });
            if (!copied) __builtin_trap();
        }
        if (kxx) {
            const halvorn::KxxDecodeResult decoded = halvorn::decodeKxxForExport(content, entry.scanned.name);
            const auto exported =
                std::find_if(result.midiDecode.exportedFiles.begin(), result.midiDecode.exportedFiles.end(),
                             [&](const auto& file) { return file.source == path; });
            if ((decoded.status == "success") != (exported != result.midiDecode.exportedFiles.end())) __builtin_trap();
            if (decoded.midiBytes && writer.files.at(exported->midi) != *decoded.midiBytes) __builtin_trap();
        }
        std::size_t songs = 0;
        for (const auto& song : result.midiDecode.songDecodes) {
            if (song.source != path) continue;
            ++songs;
            if (!writer.has(song.debug)) __builtin_trap();
            if (song.midi.has_value() != (song.status == "decoded")) __builtin_trap();
            if (song.midi && (!writer.has(*song.midi) || !song.pianoRoll || !writer.has(*song.pianoRoll)))
                __builtin_trap();
        }
        songRecords += songs;
        if (detection.type == "all-data" && !kxx && !standardMidi) {
            std::size_t blocks = 0;
            for (const auto& song : halvorn::decodeKseqSongs(content)) {
                blocks += content.size() - static_cast<std::size_t>(song.blockOffset) >= halvorn::kSongHeaderSize;
            }
            if (songs != blocks) __builtin_trap();
        }
    }
    if (songRecords != result.midiDecode.songDecodes.size()) __builtin_trap();
    if (result.midiDecode.kxxFilesFound != kxxFiles) __builtin_trap();
    return 0;
}
