// The MIDI sections of `inspect FILE`: the experimental decode report of a Kxx
// sequence file, the strict conversion verdict of a one-song file, and the song
// decoder's reading of every song block in the file.

#include "cli/registry.h"
#include "core/midi/kseq_converter.h"
#include "core/midi/kseq_song.h"
#include "core/midi/kxx_export.h"
#include "core/midi/midi_names.h"

namespace halvorn::cli {

namespace {

// Registers three inspect sections with orders 40 to 42, which fixes their sequence in the text
// output. Each pairs a builder, which decides from the file's name, type or content whether it has
// something to say, with a function that turns the builder's JSON into text. Those functions read
// required keys directly and test optional ones such as reason first, so they must keep in step
// with the JSON the decoders produce; a value of the wrong type throws and ends the command.
std::string describeKxxDecode(const Json& report) {
    std::string text = report["warning"].get<std::string>() + "\n";
    text += "Status:     " + report["status"].get<std::string>() + "\n";
    text += "Clean MIDI: " + report["cleanMidiFileName"].get<std::string>() + "\n";
    if (report.contains("reason")) text += "Reason:     " + report["reason"].get<std::string>() + "\n";
    if (report.contains("decision")) text += "Decision:   " + report["decision"].get<std::string>() + "\n";
    if (report.contains("failureReason")) text += "Failure:    " + report["failureReason"].get<std::string>() + "\n";
    // A report without attempts yields an empty array here, so the loop prints nothing and needs
    // no test of its own.
    for (const auto& attempt : report.value("attempts", Json::array())) {
        text += "  " + attempt["chunkId"].get<std::string>() + " " + attempt["mode"].get<std::string>() +
                " score=" + formatScore(attempt["score"].get<double>()) +
                " notes=" + std::to_string(attempt["notesDecoded"].get<std::int64_t>()) +
                " unknown=" + std::to_string(attempt["unknownEventCount"].get<std::int64_t>()) +
                " confidence=" + attempt["confidence"].get<std::string>() + "\n";
    }
    if (report.contains("midi")) text += "MIDI format: " + std::to_string(report["midi"]["format"].get<int>()) + "\n";
    return text;
}

const InspectSectionRegistrar kxxDecodeSection(InspectSection{
    40, "kxxDecode",
    [](const ScannedFile& file, const Bytes& content) -> std::optional<Json> {
        // A Standard MIDI File with a K name is copied by the export, not decoded.
        const bool standardMidi = file.detection.type == "midi" && !file.detection.unsupported;
        // The name alone is not enough: a MIDI file is left out unless its detection marks it
        // unsupported, in which case it is still decoded.
        if (!isKxxName(file.name) || standardMidi) return std::nullopt;
        return decodeKxxForExport(content, file.name).debugJson;
    },
    describeKxxDecode});

const InspectSectionRegistrar kseqConversionSection(InspectSection{
    41, "kseqConversion",
    [](const ScannedFile& file, const Bytes& content) -> std::optional<Json> {
        // Chosen by detected type, not by name, so a Kxx file of this type gets both this section
        // and kxxDecode.
        if (file.detection.type != "kseq-candidate") return std::nullopt;
        return toJson(convertOneSongKseq(content));
    },
    [](const Json& section) {
        std::string text = "Status:     " + section["status"].get<std::string>() + "\n";
        if (section.contains("reason")) text += "Reason:     " + section["reason"].get<std::string>() + "\n";
        return text;
    }});

std::string describeSongs(const Json& section) {
    std::string text;
    for (const auto& song : section["songs"]) {
        text += "Song at " + std::to_string(song["blockOffset"].get<std::int64_t>()) + ": " +
                song["status"].get<std::string>() + "\n";
        if (song.contains("reason")) text += "Reason:     " + song["reason"].get<std::string>() + "\n";
        text += "Name:       " + song["name"].get<std::string>() + "\n";
        // The tempo goes out as its JSON text; std::to_string would print a fractional value with
        // six decimals, 120.5 as 120.500000.
        text += "Tempo:      " + dumpJsonCompact(song["tempo"]) + " BPM\n";
        text += "Measures:   " + std::to_string(song["measures"].get<int>()) + "\n";
        for (const auto& track : song["tracks"]) {
            text += "  track=" + std::to_string(track["track"].get<int>()) +
                    " channel=" + std::to_string(track["channel"].get<int>()) +
                    " notes=" + std::to_string(track["notes"].get<std::int64_t>()) + "\n";
        }
        text += "Unplaced:   " + std::to_string(song["unplacedBytes"].get<std::int64_t>()) + " byte(s)\n";
    }
    return text;
}

const InspectSectionRegistrar kseqSongSection(InspectSection{
    42, "kseqSong",
    [](const ScannedFile&, const Bytes& content) -> std::optional<Json> {
        // No name or type test comes first, so the song decoder runs on every inspected file and
        // the section appears only when it returns at least one song.
        const std::vector<KseqSong> songs = decodeKseqSongs(content);
        if (songs.empty()) return std::nullopt;
        Json list = Json::array();
        for (const KseqSong& song : songs) list.push_back(songSummaryJson(song));
        // The inner braces form a pair that starts with a string, which the JSON library reads as
        // an object with the one key "songs", not as an array.
        return Json{{"songs", list}};
    },
    describeSongs});

}  // namespace

}  // namespace halvorn::cli
