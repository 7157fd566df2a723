/*
 * Finds song blocks in a file by their marker text, has a BlockDecoder read each one, and turns
 * the resulting records into JSON. decodeKseqSongs gives each block a decoder of its own, so
 * nothing passes from one block to the next but the offset where the search goes on. A block that
 * could not be read still takes its place in the list, so callers must look at status before they
 * rely on the other fields. The remaining functions only read a finished song.
 */
#include "core/midi/kseq_song.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/midi/kseq_song_block.h"

namespace halvorn {

namespace {

using kseq_block::BlockDecoder;
using kseq_block::kBlockMarker;

constexpr const char* kTempoAssumption =
    "Tempo-change events are read as tenths of a percent of the song tempo (unverified reading).";
// Checked against real pattern songs; under "n times in all" 0x81 would be a
// repeat that repeats nothing.
constexpr const char* kRepeatAssumption =
    "A repeat end 0x80+n plays its section n+1 times: n repeats after the first play.";
// Goes out together with the repeat assumption for any song that has a pattern track, even when
// its chain holds no repeat.
constexpr const char* kPatternTrackAssumption =
    "The pattern chain plays on track slot 16 with the 16th channel entry (unverified reading).";

// Returns bytes.size() when no marker follows, which the caller takes as the end of the search.
// `from` must not exceed bytes.size(). The comparison casts the marker's char to an unsigned byte
// because char may be signed.
std::size_t findMarker(ByteView bytes, std::size_t from) {
    const auto found =
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), kBlockMarker.begin(),
                    kBlockMarker.end(), [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    return static_cast<std::size_t>(found - bytes.begin());
}

// The kinds counted here must match the strings BlockDecoder::applyEvent stores; a kind spelled
// differently would silently count as 0. Both sorts of aftertouch are added into one number.
Json countsOf(const KseqSongTrack& track) {
    Json j;
    auto count = [&](std::string_view kind) {
        return std::count_if(track.events.begin(), track.events.end(),
                             [&](const KseqChannelEvent& e) { return e.kind == kind; });
    };
    j["track"] = track.number;
    j["pattern"] = track.pattern;
    // Channels are 0-based in the record and 1-based in the output: 0 is shown as 1, 15 as 16.
    j["channel"] = track.channel + 1;
    j["used"] = track.used;
    j["notes"] = track.notes.size();
    j["controllers"] = count("control");
    j["programChanges"] = count("program");
    j["aftertouch"] = count("channelPressure") + count("polyPressure");
    j["pitchBends"] = count("pitchBend");
    return j;
}

// The mask keeps the text at two digits whatever the int holds, so it fits the buffer: 5 gives
// "05", 0xF7 gives "F7".
std::string byteText(int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
    return text;
}

}  // namespace

std::vector<KseqSong> decodeKseqSongs(ByteView bytes) {
    std::vector<KseqSong> songs;
    std::size_t from = 0;
    // `from` never passes the end of the file, so the subtraction cannot wrap; fewer bytes left
    // than the marker is long means no further block.
    while (songs.size() < kMaxSongsPerFile && bytes.size() - from >= kBlockMarker.size()) {
        const std::size_t block = findMarker(bytes, from);
        if (block >= bytes.size()) break;
        BlockDecoder decoder(bytes, block);
        KseqSong song = decoder.decode();
        decoder.reportMisplacedMarks();
        // The next block can only follow this one's data; a block cut short
        // still lets the search go on just past its marker.
        from = song.status == "decoded" ? decoder.consumedEnd() : block + kBlockMarker.size();
        // The readings the public notes could not confirm are named wherever
        // they shaped the result, so nobody mistakes them for facts.
        std::vector<std::string> assumptions;
        if (!song.tempoChanges.empty()) assumptions.emplace_back(kTempoAssumption);
        if (std::any_of(song.tracks.begin(), song.tracks.end(), [](const KseqSongTrack& t) { return t.pattern; })) {
            assumptions.insert(assumptions.end(), {kPatternTrackAssumption, kRepeatAssumption});
        }
        // Put in after decoding and at the front, so the decoder's cap on its own warnings cannot
        // crowd the assumptions out, and a reader meets them first.
        song.warnings.insert(song.warnings.begin(), assumptions.begin(), assumptions.end());
        songs.push_back(std::move(song));
    }
    return songs;
}

std::int64_t songNoteCount(const KseqSong& song) {
    std::int64_t count = 0;
    for (const auto& track : song.tracks) count += static_cast<std::int64_t>(track.notes.size());
    return count;
}

// The pointers lead into song.tracks: they hold only while the song lives and its track list is
// not changed. Nothing is filtered here, since the list was already narrowed when the song was
// built.
std::vector<const KseqSongTrack*> exportedTracks(const KseqSong& song) {
    std::vector<const KseqSongTrack*> tracks;
    for (const auto& track : song.tracks) tracks.push_back(&track);
    return tracks;
}

Json toJson(const KseqSong& song) {
    Json j;
    j["blockOffset"] = song.blockOffset;
    j["status"] = song.status;
    if (song.reason) j["reason"] = *song.reason;
    j["name"] = song.name;
    j["tempo"] = song.tempo;
    j["ticksPerQuarter"] = kSongTicksPerQuarter;
    j["measures"] = song.measures;
    j["lengthTicks"] = song.lengthTicks;
    j["notes"] = songNoteCount(song);
    // Starts as an array, so a song without tracks gives an empty list rather than null; the lists
    // below do the same.
    Json tracks = Json::array();
    for (const auto& track : song.tracks) tracks.push_back(countsOf(track));
    j["tracks"] = tracks;
    Json tempos = Json::array();
    for (const auto& t : song.tempoChanges)
        tempos.push_back({{"tick", t.tick}, {"bpm", t.bpm}, {"rawValue", t.rawValue}});
    j["tempoChanges"] = tempos;
    Json signatures = Json::array();
    for (const auto& s : song.timeSignatures) {
        signatures.push_back(
            {{"measure", s.measure}, {"tick", s.tick}, {"numerator", s.numerator}, {"denominator", s.denominator}});
    }
    j["timeSignatures"] = signatures;
    Json patterns = Json::array();
    for (const auto& p : song.patterns) {
        patterns.push_back({{"pattern", p.number},
                            {"written", p.written},
                            {"timeSignature", std::to_string(p.numerator) + "/" + std::to_string(p.denominator)},
                            {"measures", p.measures},
                            {"ticks", p.ticks},
                            {"notes", p.notes}});
    }
    j["patterns"] = patterns;
    Json chain = Json::array();
    for (const auto& p : song.patternChain) chain.push_back({{"pattern", p.pattern}, {"tick", p.tick}});
    j["patternChain"] = chain;
    // The full total, while the list that follows stops at kMaxUnplacedListed: 5,000 such bytes
    // give 5000 here and 4,096 entries below.
    j["unplacedBytes"] = song.unplacedCount;
    Json unplaced = Json::array();
    for (const auto& u : song.unplaced) {
        unplaced.push_back({{"offset", u.offset}, {"byte", byteText(u.byte)}, {"reason", u.reason}});
    }
    j["unplaced"] = unplaced;
    j["warnings"] = song.warnings;
    return j;
}

// Uses the same key names as toJson, but "tracks" holds just three fields per entry, and warnings
// and the unplaced list are left out, only their count being kept.
Json songSummaryJson(const KseqSong& song) {
    Json j;
    j["blockOffset"] = song.blockOffset;
    j["status"] = song.status;
    if (song.reason) j["reason"] = *song.reason;
    j["name"] = song.name;
    j["tempo"] = song.tempo;
    j["measures"] = song.measures;
    Json tracks = Json::array();
    for (const auto& track : song.tracks) {
        tracks.push_back({{"track", track.number}, {"channel", track.channel + 1}, {"notes", track.notes.size()}});
    }
    j["tracks"] = tracks;
    j["unplacedBytes"] = song.unplacedCount;
    return j;
}

}  // namespace halvorn
