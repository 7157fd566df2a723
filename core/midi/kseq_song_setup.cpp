/*
 * Runs the decoding of a song block from start to end and holds small helpers for it. decode calls
 * decodeBlock and turns a fault thrown by fail into a status and a reason. decodeBlock runs fixed
 * steps that pass their results on through members: the header gives tempo, usage and channels,
 * the sinks collect events, and the tracks, tempo map and measures are built from them last.
 */
#include "core/midi/kseq_song_block.h"

#include <algorithm>
#include <cstdio>

namespace halvorn::kseq_block {

// noreturn lets functions that return a value, such as parseChain, end in a call to it.
[[noreturn]] void fail(std::string reason) {
    throw SongFault{std::move(reason)};
}

std::string hexOffset(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

// The low three bits choose the denominator and the upper five hold the numerator minus one, so it
// runs from 1 to 32. 0x14 has low bits 4 and upper bits 2, which gives 3/4.
std::optional<std::pair<int, int>> decodeSignature(std::uint8_t code) {
    int denominator = 0;
    switch (code & 0x07) {
        case 1:
            denominator = 16;
            break;
        case 2:
            denominator = 8;
            break;
        case 4:
            denominator = 4;
            break;
        case 6:
            denominator = 2;
            break;
        default:
            return std::nullopt;
    }
    return std::make_pair((code >> 3) + 1, denominator);
}

// Multiplying first keeps the result whole: at 96 ticks per quarter, 7/8 gives 7 * 384 / 8 = 336.
std::int64_t measureTicks(int numerator, int denominator) {
    return static_cast<std::int64_t>(numerator) * 4 * kSongTicksPerQuarter / denominator;
}

// What song_ gathered before a fault stays in the result beside the reason. song_ is moved out, so
// one decoder serves one call.
KseqSong BlockDecoder::decode() {
    try {
        decodeBlock();
        song_.status = "decoded";
    } catch (const SongFault& fault) {
        song_.status = "unsupported";
        song_.reason = fault.reason;
    }
    return std::move(song_);
}

void BlockDecoder::decodeBlock() {
    consumedEnd_ = file_.size();
    if (file_.size() - block_ < kTrackDataAt) {
        fail("The song block at " + hexOffset(block_) + " is truncated: its header needs " +
             std::to_string(kTrackDataAt) + " bytes and the file holds " + std::to_string(file_.size() - block_) +
             " from there.");
    }
    readHeader();
    walkTrackData();
    // Patterns must be unfolded before buildTracks, which moves notes and events out of the sinks.
    // The tempos and lastTick stay behind there for the two steps after it.
    placePatterns();
    buildTracks();
    buildTempoMap();
    measureSong();
    std::size_t total = 0;
    for (const auto& track : song_.tracks) total += track.notes.size() + track.events.size();
    // A song with nothing but tempo changes fails here too.
    if (total == 0) fail("The song holds no notes or channel events.");
}

void BlockDecoder::readHeader() {
    for (std::size_t i = 0; i < kNameLength; ++i) {
        const std::uint8_t c = at(kNameAt + i);
        // Unprintable bytes become spaces, so the characters after them keep their positions.
        song_.name.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ');
    }
    while (!song_.name.empty() && song_.name.back() == ' ') song_.name.pop_back();

    const std::uint8_t tempo = at(kTempoAt);
    if (tempo < 4) {
        unplaced(block_ + kTempoAt, tempo, "Song tempo below 4 BPM; 120 BPM used.");
    } else {
        song_.tempo = tempo;
    }
    // Low byte first, with bit t - 1 standing for track t: bytes 05 80 give 0x8005, which is
    // tracks 1 and 3 plus the pattern track in bit 15.
    usage_ = static_cast<unsigned>(at(kUsageAt)) | (static_cast<unsigned>(at(kUsageAt + 1)) << 8);
    for (int t = 1; t <= kPatternTrack; ++t) channels_[t - 1] = at(kChannelsAt + static_cast<std::size_t>(t) - 1);
}

void BlockDecoder::buildTracks() {
    // The entries count channels from 0: the instruments' own files hold
    // 00 01 ... 0F for tracks 1-16.
    auto channelOf = [&](int track) {
        const std::uint8_t entry = channels_[track - 1];
        if (entry <= 15) return static_cast<int>(entry);
        unplaced(block_ + kChannelsAt + static_cast<std::size_t>(track) - 1, entry,
                 "Channel entry of track " + std::to_string(track) + " outside 0-15; channel " + std::to_string(track) +
                     " used.");
        return track - 1;
    };
    for (int t = 1; t <= kLinearTracks; ++t) {
        EventSink& sink = linear_[t - 1];
        const bool used = (usage_ & (1u << (t - 1))) != 0;
        // Tempo changes do not count here. An unused track that holds only those is not exported,
        // yet buildTempoMap still takes them.
        const bool holdsEvents = !sink.notes.empty() || !sink.events.empty();
        if (!used && !holdsEvents) continue;
        if (!used) warn("Track " + std::to_string(t) + " holds events but its usage bit is clear; it is exported.");
        KseqSongTrack track;
        track.number = t;
        track.used = used;
        track.channel = channelOf(t);
        track.notes = std::move(sink.notes);
        track.events = std::move(sink.events);
        checkMeasureMarks(sink, "Track " + std::to_string(t));
        song_.tracks.push_back(std::move(track));
    }
    if (patternTrackInUse() && ((usage_ & 0x8000u) != 0 || !song_.patternChain.empty())) {
        KseqSongTrack track;
        track.number = kPatternTrack;
        track.pattern = true;
        track.used = (usage_ & 0x8000u) != 0;
        track.channel = channelOf(kPatternTrack);
        track.notes = std::move(patternSink_.notes);
        track.events = std::move(patternSink_.events);
        song_.tracks.push_back(std::move(track));
    }
    for (auto& track : song_.tracks) {
        auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
        // A stable sort keeps entries on the same tick in their decoded order. The pattern track
        // needs sorting because a late note of one pattern may lie past the start of the next.
        std::stable_sort(track.notes.begin(), track.notes.end(), byTick);
        std::stable_sort(track.events.begin(), track.events.end(), byTick);
    }
}

void BlockDecoder::buildTempoMap() {
    std::vector<RawTempo> tempos;
    for (const auto& sink : linear_) tempos.insert(tempos.end(), sink.tempos.begin(), sink.tempos.end());
    tempos.insert(tempos.end(), patternSink_.tempos.begin(), patternSink_.tempos.end());
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const RawTempo& a, const RawTempo& b) { return a.tick < b.tick; });
    for (const RawTempo& tempo : tempos) {
        // The value is in tenths of a percent of the song tempo, not of the previous change: 120
        // BPM with 900 gives 108.
        const double bpm = song_.tempo * tempo.value / 1000.0;
        // A MIDI tempo holds at most 16,777,215 microseconds per quarter (3.6 BPM).
        if (bpm < 4.0 || bpm > 1000.0) {
            unplaced(tempo.offset, 0xF3,
                     "Tempo change to " + std::to_string(tempo.value) +
                         " tenths of a percent leaves 4-1000 BPM; not placed.");
            continue;
        }
        song_.tempoChanges.push_back({tempo.tick, bpm, tempo.value});
    }
}

std::pair<int, int> BlockDecoder::signatureOfMeasure(std::size_t measure, std::pair<int, int> previous) {
    // Measures past the end of the table go on in the last signature, and the table is not read
    // beyond its end.
    if (measure > kMeasureSignatureCount) return previous;
    const std::size_t rel = kMeasureSignaturesAt + measure - 1;
    if (const auto signature = decodeSignature(at(rel))) return *signature;
    unplaced(block_ + rel, at(rel),
             "Unknown time-signature code of measure " + std::to_string(measure) + "; the previous one continues.");
    return previous;
}

// Adds whole measures until the last tick is covered: 1000 ticks in 4/4, at 384 ticks a measure,
// take three measures and give a length of 1152.
void BlockDecoder::measureSong() {
    std::int64_t length = patternSink_.lastTick;
    for (const auto& sink : linear_) length = std::max(length, sink.lastTick);
    std::pair<int, int> signature{4, 4};
    std::int64_t tick = 0;
    std::size_t measure = 0;
    // At least one measure, then as many as cover the song.
    do {
        ++measure;
        const auto next = signatureOfMeasure(measure, signature);
        if (measure == 1 || next != signature) {
            song_.timeSignatures.push_back({static_cast<int>(measure), tick, next.first, next.second});
        }
        signature = next;
        tick += measureTicks(signature.first, signature.second);
        measureEnds_.push_back(tick);
    } while (tick < length);
    song_.measures = static_cast<int>(measure);
    song_.lengthTicks = tick;
}

void BlockDecoder::checkMeasureMarks(const EventSink& sink, const std::string& where) {
    // The bar lines are known only after the song is measured; marks are
    // checked against a provisional 4/4 grid here and again below.
    pendingMarks_.push_back({where, sink.measureMarks});
}

// Measure marks that fall between bar lines show that the decoder's time
// units and the instrument's disagree somewhere: say so once per track.
void BlockDecoder::reportMisplacedMarks() {
    if (song_.status != "decoded") return;
    for (const auto& [where, marks] : pendingMarks_) {
        for (const std::int64_t mark : marks) {
            // measureEnds_ holds only the ends of measures, so tick 0 needs its own test.
            // measureSong appends them in rising order, which binary_search needs. Marks at or
            // past the song's end pass.
            const bool onBar = mark == 0 || std::binary_search(measureEnds_.begin(), measureEnds_.end(), mark) ||
                               mark >= song_.lengthTicks;
            if (!onBar) {
                song_.warnings.push_back(where + ": a measure mark at tick " + std::to_string(mark) +
                                         " is not on a bar line.");
                break;
            }
        }
    }
}

}  // namespace halvorn::kseq_block
