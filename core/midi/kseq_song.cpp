#include "core/midi/kseq_song.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string_view>

namespace halvorn {

namespace {

// The block layout, relative to the "COM-KSEQ" text that opens it. Sequence
// files carry the block at 0x400, All Data files at 0x800, one-song files at 0.
constexpr std::string_view kBlockMarker = "COM-KSEQ";
constexpr std::size_t kTempoAt = 0x1C;
constexpr std::size_t kNameAt = 0x22;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kUsageAt = 0x2A;  // two bytes of track-usage bits
constexpr std::size_t kChannelsAt = 0x2C;
constexpr std::size_t kMeasureSignaturesAt = 0x3C;
constexpr std::size_t kMeasureSignatureCount = 999;
constexpr std::size_t kPatternTableAt = 0x426;
constexpr std::size_t kPatternEntrySize = 9;
constexpr int kPatternCount = 99;
constexpr std::size_t kChainAt = 0x7A1;
constexpr std::size_t kTrackDataAt = kSongHeaderSize;

constexpr int kLinearTracks = 15;
constexpr int kPatternTrack = 16;
constexpr std::uint8_t kPatternMarker = 0x0F;  // F0 0F opens a pattern instead of a track

constexpr const char* kTempoAssumption =
    "Tempo-change events are read as tenths of a percent of the song tempo (unverified reading).";
// Checked against real pattern songs; under "n times in all" 0x81 would be a
// repeat that repeats nothing.
constexpr const char* kRepeatAssumption =
    "A repeat end 0x80+n plays its section n+1 times: n repeats after the first play.";
constexpr const char* kPatternTrackAssumption =
    "The pattern chain plays on track slot 16 with the 16th channel entry (unverified reading).";

struct SongFault {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) {
    throw SongFault{std::move(reason)};
}

std::string hexOffset(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

// A time-signature code: numerator - 1 in the upper five bits, the denominator
// in the lower three (1: 16th, 2: eighth, 4: quarter, 6: half).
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

std::int64_t measureTicks(int numerator, int denominator) {
    return static_cast<std::int64_t>(numerator) * 4 * kSongTicksPerQuarter / denominator;
}

// Events of one track or one pattern, before they are placed in song time.
struct RawTempo {
    std::int64_t tick = 0;
    int value = 0;
    std::size_t offset = 0;
};

struct EventSink {
    std::vector<KseqSongNote> notes;
    std::vector<KseqChannelEvent> events;
    std::vector<RawTempo> tempos;
    std::vector<std::int64_t> measureMarks;
    std::int64_t tick = 0;
    std::int64_t lastTick = 0;  // the latest moment anything in it reaches
    bool started = false;
};

struct PatternSegment {
    std::size_t start = 0;           // from the first F0 0F
    std::optional<std::size_t> end;  // its F2, same origin
    std::size_t fileOffset = 0;
    EventSink sink;
    bool claimed = false;
};

// The pattern pointers are three bytes whose weighting the public notes only
// guess at (their guess: first byte x 512 + middle x 256 + last). Rather than
// trust one guess, each reading is tried in turn and the first under which
// every written pattern starts on an F0 0F and ends on an F2 of the pattern
// data wins; the guess from the notes goes first.
using PointerReading = std::function<std::size_t(const std::uint8_t*)>;
const std::array<std::pair<const char*, PointerReading>, 4> kPointerReadings = {{
    {"hi*512+mid*256+lo",
     [](const std::uint8_t* p) { return (std::size_t{p[0]} << 9) + (std::size_t{p[1]} << 8) + p[2]; }},
    {"7-bit hi/mid/lo",
     [](const std::uint8_t* p) {
         return (std::size_t{p[0]} << 14) | (std::size_t{p[1] & 0x7Fu} << 7) | (p[2] & 0x7Fu);
     }},
    {"8-bit hi/mid/lo",
     [](const std::uint8_t* p) { return (std::size_t{p[0]} << 16) | (std::size_t{p[1]} << 8) | p[2]; }},
    {"7-bit mid/hi/lo",
     [](const std::uint8_t* p) {
         return (std::size_t{p[1]} << 14) | (std::size_t{p[0] & 0x7Fu} << 7) | (p[2] & 0x7Fu);
     }},
}};

struct ChainNode {
    int pattern = 0;  // 0 for a repeat section
    int count = 1;
    std::size_t offset = 0;
    std::vector<ChainNode> children;
    std::size_t plays = 0;  // pattern references this node unfolds to (saturated)
};

class BlockDecoder {
public:
    BlockDecoder(ByteView file, std::size_t block) : file_(file), block_(block) {
        song_.blockOffset = static_cast<std::int64_t>(block);
    }

    KseqSong decode() {
        try {
            decodeBlock();
            song_.status = "decoded";
        } catch (const SongFault& fault) {
            song_.status = "unsupported";
            song_.reason = fault.reason;
        }
        return std::move(song_);
    }

    // Where the block's data ends: the byte after its end-of-sequence mark, or
    // the end of the file when the block is cut short.
    [[nodiscard]] std::size_t consumedEnd() const { return consumedEnd_; }

private:
    // --- reading helpers; every offset is checked by subtraction ---
    [[nodiscard]] std::uint8_t at(std::size_t relative) const { return file_[block_ + relative]; }

    void unplaced(std::size_t offset, int byte, std::string reason) {
        ++song_.unplacedCount;
        if (song_.unplaced.size() < kMaxUnplacedListed)
            song_.unplaced.push_back({static_cast<std::int64_t>(offset), byte, std::move(reason)});
    }

    void warn(std::string text) {
        if (song_.warnings.size() < 64) song_.warnings.push_back(std::move(text));
    }

    void decodeBlock() {
        consumedEnd_ = file_.size();
        if (file_.size() - block_ < kTrackDataAt) {
            fail("The song block at " + hexOffset(block_) + " is truncated: its header needs " +
                 std::to_string(kTrackDataAt) + " bytes and the file holds " + std::to_string(file_.size() - block_) +
                 " from there.");
        }
        readHeader();
        walkTrackData();
        placePatterns();
        buildTracks();
        buildTempoMap();
        measureSong();
        std::size_t total = 0;
        for (const auto& track : song_.tracks) total += track.notes.size() + track.events.size();
        if (total == 0) fail("The song holds no notes or channel events.");
    }

    void readHeader() {
        for (std::size_t i = 0; i < kNameLength; ++i) {
            const std::uint8_t c = at(kNameAt + i);
            song_.name.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ');
        }
        while (!song_.name.empty() && song_.name.back() == ' ') song_.name.pop_back();

        const std::uint8_t tempo = at(kTempoAt);
        if (tempo < 4) {
            unplaced(block_ + kTempoAt, tempo, "Song tempo below 4 BPM; 120 BPM used.");
        } else {
            song_.tempo = tempo;
        }
        usage_ = static_cast<unsigned>(at(kUsageAt)) | (static_cast<unsigned>(at(kUsageAt + 1)) << 8);
        for (int t = 1; t <= kPatternTrack; ++t) channels_[t - 1] = at(kChannelsAt + static_cast<std::size_t>(t) - 1);
    }

    // --- the event stream ---
    static std::size_t eventLength(std::uint8_t b) {
        if (b >= 0x80 && b <= 0x9F) return 1;
        if (b >= 0xA0 && b <= 0xBF) return 2;
        if (b >= 0xC0 && b <= 0xCF) return 3;
        if (b >= 0xD0 && b <= 0xDF) return 4;
        switch (b) {
            case 0xF3:
            case 0xFA:
            case 0xFB:
            case 0xFE:
                return 3;
            case 0xFC:
            case 0xFD:
                return 2;
            default:
                return 0;
        }
    }

    int data(std::size_t offset) {
        const std::uint8_t b = file_[offset];
        if (b & 0x80) unplaced(offset, b, "Data byte with bit 7 set; its low 7 bits were used.");
        return b & 0x7F;
    }

    void advance(EventSink& sink, std::int64_t ticks, std::size_t offset) {
        sink.tick += ticks;
        if (sink.tick > kMaxSongTicks) {
            fail("A track runs past " + std::to_string(kMaxSongTicks) + " ticks (999 measures of 32/2) at offset " +
                 hexOffset(offset) + ": the tick total is absurd.");
        }
        sink.lastTick = std::max(sink.lastTick, sink.tick);
    }

    void countEvent() {
        if (++linearEvents_ > kMaxSongEvents)
            fail("The song holds more than " + std::to_string(kMaxSongEvents) + " events.");
    }

    void applyEvent(EventSink& sink, std::size_t pos) {
        const std::uint8_t b = file_[pos];
        if (b >= 0x80 && b <= 0x9F) {
            advance(sink, b & 0x1F, pos);
        } else if (b >= 0xA0 && b <= 0xBF) {
            advance(sink, (b & 0x1F) * 128 + data(pos + 1), pos);
        } else if (b >= 0xC0 && b <= 0xDF) {
            // Note durations count in 1/24 quarter notes, four of our ticks.
            const bool shortNote = b < 0xD0;
            const std::int64_t units = shortNote ? (b & 0x0F) : (b & 0x0F) * 128 + data(pos + 1);
            const std::size_t keyAt = shortNote ? pos + 1 : pos + 2;
            const int key = data(keyAt);
            const int velocity = data(keyAt + 1);
            const std::int64_t duration = units * 4;
            if (sink.tick > kMaxSongTicks - duration) {
                fail("A note at offset " + hexOffset(pos) + " ends past " + std::to_string(kMaxSongTicks) +
                     " ticks: the tick total is absurd.");
            }
            countEvent();
            sink.notes.push_back({sink.tick, duration, key, velocity});
            sink.lastTick = std::max(sink.lastTick, sink.tick + duration);
        } else if (b == 0xF3) {
            const int msb = data(pos + 1);
            sink.tempos.push_back({sink.tick, (msb << 7) | data(pos + 2), pos});
        } else {
            countEvent();
            KseqChannelEvent event;
            event.tick = sink.tick;
            switch (b) {
                case 0xFA:
                    event.kind = "polyPressure";
                    event.data1 = data(pos + 1);
                    event.data2 = data(pos + 2);
                    break;
                case 0xFB:
                    event.kind = "control";
                    event.data1 = data(pos + 1);
                    event.data2 = data(pos + 2);
                    break;
                case 0xFC:
                    event.kind = "program";
                    event.data1 = data(pos + 1);
                    break;
                case 0xFD:
                    event.kind = "channelPressure";
                    event.data1 = data(pos + 1);
                    break;
                default: {  // FE: least significant seven bits first
                    const int lsb = data(pos + 1);
                    event.kind = "pitchBend";
                    event.data1 = (data(pos + 2) << 7) | lsb;
                }
            }
            sink.events.push_back(event);
        }
    }

    void walkTrackData() {
        const std::size_t end = file_.size();
        std::size_t pos = block_ + kTrackDataAt;
        EventSink* current = nullptr;
        PatternSegment* segment = nullptr;
        bool ended = false;
        while (pos < end) {
            const std::uint8_t b = file_[pos];
            const std::size_t remaining = end - pos;
            if (b == 0xF1) {
                ended = true;
                consumedEnd_ = pos + 1;
                break;
            }
            if (b == 0xF0) {
                if (remaining < 2) break;
                const std::uint8_t number = file_[pos + 1];
                segment = nullptr;
                current = nullptr;
                if (number == kPatternMarker) {
                    if (!firstPattern_) firstPattern_ = pos;
                    segments_.push_back({pos - *firstPattern_, std::nullopt, pos, {}, false});
                    segment = &segments_.back();
                    current = &segment->sink;
                } else if (number < kLinearTracks) {
                    current = &linear_[number];
                    if (current->started) {
                        warn("Track " + std::to_string(number + 1) + " starts a second time at offset " +
                             hexOffset(pos) + "; its time starts again from the beginning of the song.");
                    }
                    current->started = true;
                    current->tick = 0;
                } else {
                    unplaced(pos, b,
                             "Track start with number " + std::to_string(number + 1) +
                                 " outside 1-15; its events are not placed.");
                }
                pos += 2;
                continue;
            }
            if (b == 0xF2) {
                if (segment != nullptr) segment->end = pos - *firstPattern_;
                segment = nullptr;
                current = nullptr;
                pos += 1;
                continue;
            }
            if (b == 0xF8) {  // no operation
                pos += 1;
                continue;
            }
            if (b == 0xF5) {
                if (current != nullptr) {
                    current->measureMarks.push_back(current->tick);
                } else {
                    unplaced(pos, b, "Measure mark outside any track.");
                }
                pos += 1;
                continue;
            }
            const std::size_t length = eventLength(b);
            if (length == 0) {
                unplaced(pos, b, "Unknown event byte.");
                pos += 1;
                continue;
            }
            if (remaining < length) break;
            if (current == nullptr) {
                unplaced(pos, b, "Event outside any track (" + std::to_string(length) + " byte(s)).");
            } else {
                applyEvent(*current, pos);
            }
            pos += length;
        }
        if (!ended) {
            fail("The track data ends at offset " + hexOffset(end) +
                 " without the end-of-sequence mark (F1): the block is truncated.");
        }
    }

    // --- patterns ---
    bool patternTrackInUse() const { return (usage_ & 0x8000u) != 0 || !segments_.empty(); }

    void placePatterns() {
        if (!patternTrackInUse()) return;
        struct Entry {
            int number;
            std::size_t offset;
        };
        std::vector<Entry> written;
        for (int n = 1; n <= kPatternCount; ++n) {
            const std::size_t entry = kPatternTableAt + static_cast<std::size_t>(n - 1) * kPatternEntrySize;
            KseqPattern pattern;
            pattern.number = n;
            const std::uint8_t status = at(entry);
            if (status > 1) unplaced(block_ + entry, status, "Pattern status is neither free (0) nor written (1).");
            pattern.written = status == 1;
            pattern.measures = at(entry + 2);
            if (const auto signature = decodeSignature(at(entry + 1))) {
                std::tie(pattern.numerator, pattern.denominator) = *signature;
            } else if (pattern.written) {
                unplaced(block_ + entry + 1, at(entry + 1),
                         "Unknown time-signature code of pattern " + std::to_string(n) + "; 4/4 used.");
            }
            pattern.ticks = pattern.measures * measureTicks(pattern.numerator, pattern.denominator);
            patternTable_[n - 1] = pattern;
            if (pattern.written) written.push_back({n, entry});
        }

        // Which reading of the pointers lands every written pattern on its data?
        std::optional<std::size_t> chosen;
        for (std::size_t r = 0; r < kPointerReadings.size() && !chosen; ++r) {
            bool fits = true;
            for (const Entry& entry : written) {
                const std::size_t start = kPointerReadings[r].second(&file_[block_ + entry.offset + 3]);
                const std::size_t stop = kPointerReadings[r].second(&file_[block_ + entry.offset + 6]);
                const auto found = std::find_if(segments_.begin(), segments_.end(), [&](const PatternSegment& s) {
                    return s.start == start && s.end && *s.end == stop;
                });
                if (found == segments_.end()) {
                    fits = false;
                    break;
                }
            }
            if (fits) chosen = r;
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            PatternSegment* segment = nullptr;
            if (chosen) {
                const std::size_t start = kPointerReadings[*chosen].second(&file_[block_ + written[i].offset + 3]);
                for (auto& s : segments_) {
                    if (s.start == start) segment = &s;
                }
            } else if (written.size() == segments_.size()) {
                segment = &segments_[i];
            } else {
                fail("The pattern table does not match the pattern data: " + std::to_string(written.size()) +
                     " written pattern(s), " + std::to_string(segments_.size()) +
                     " in the track data, and no reading of the pointers lands on them.");
            }
            segment->claimed = true;
            segmentOf_[written[i].number - 1] = segment;
            patternTable_[written[i].number - 1].notes = static_cast<std::int64_t>(segment->sink.notes.size());
        }
        if (!chosen && !written.empty()) {
            warn(
                "The pattern pointers fit no known reading; written patterns were matched to the pattern data in "
                "order.");
        }
        for (const auto& s : segments_) {
            if (!s.claimed) unplaced(s.fileOffset, 0xF0, "Pattern data that no written pattern points to.");
        }
        unfoldChain();
    }

    std::vector<ChainNode> parseChain() {
        std::vector<std::vector<ChainNode>> stack(1);
        std::vector<ChainNode> open;  // the repeat begins, innermost last
        for (std::size_t rel = kChainAt; rel < kTrackDataAt; ++rel) {
            const std::uint8_t u = at(rel);
            const std::size_t offset = block_ + rel;
            if (u == 0xFF) {
                if (!open.empty()) {
                    fail("A repeat section of the pattern chain opened at offset " + hexOffset(open.back().offset) +
                         " never closes.");
                }
                return std::move(stack.front());
            }
            if (u == 0x80) {
                if (open.size() >= kMaxRepeatDepth) {
                    fail("Repeat sections of the pattern chain nest deeper than " + std::to_string(kMaxRepeatDepth) +
                         ".");
                }
                open.push_back({0, 1, offset, {}, 0});
                stack.emplace_back();
            } else if (u >= 0x81 && u <= 0xE3) {
                if (open.empty()) fail("A repeat end at offset " + hexOffset(offset) + " has no repeat begin.");
                ChainNode node = std::move(open.back());
                open.pop_back();
                // 0x80 + n: n repeats after the first play.
                node.count = u - 0x80 + 1;
                node.children = std::move(stack.back());
                stack.pop_back();
                stack.back().push_back(std::move(node));
            } else if (u >= 1 && u <= kPatternCount) {
                stack.back().push_back({u, 1, offset, {}, 0});
            } else {
                unplaced(offset, u, "Pattern chain entry is neither a pattern, a repeat mark nor the end marker.");
            }
        }
        fail("The pattern chain has no end marker (FF) before the track data.");
    }

    static std::size_t countPlays(ChainNode& node) {
        if (node.pattern != 0) return node.plays = 1;
        std::size_t inner = 0;
        for (auto& child : node.children) inner = std::min(inner + countPlays(child), kMaxPatternPlays + 1);
        return node.plays = std::min(inner * static_cast<std::size_t>(node.count), kMaxPatternPlays + 1);
    }

    void play(const std::vector<ChainNode>& nodes) {
        for (const ChainNode& node : nodes) {
            if (node.plays == 0) continue;
            if (node.pattern == 0) {
                for (int i = 0; i < node.count; ++i) play(node.children);
                continue;
            }
            const KseqPattern& pattern = patternTable_[node.pattern - 1];
            if (!pattern.written) {
                warn("The pattern chain plays pattern " + std::to_string(node.pattern) +
                     ", which is not written; it plays as its table length of silence.");
            }
            song_.patternChain.push_back({node.pattern, chainTick_});
            if (const PatternSegment* segment = segmentOf_[node.pattern - 1]) {
                const EventSink& sink = segment->sink;
                unfoldedEvents_ += sink.notes.size() + sink.events.size() + sink.tempos.size();
                if (unfoldedEvents_ + linearEvents_ > kMaxSongEvents) {
                    fail("The pattern chain unfolds to more than " + std::to_string(kMaxSongEvents) + " events.");
                }
                for (auto note : sink.notes) {
                    note.tick += chainTick_;
                    patternSink_.notes.push_back(note);
                    patternSink_.lastTick = std::max(patternSink_.lastTick, note.tick + note.duration);
                }
                for (auto event : sink.events) {
                    event.tick += chainTick_;
                    patternSink_.events.push_back(event);
                }
                for (auto tempo : sink.tempos) {
                    tempo.tick += chainTick_;
                    patternSink_.tempos.push_back(tempo);
                }
                patternSink_.lastTick = std::max(patternSink_.lastTick, chainTick_ + sink.lastTick);
            }
            chainTick_ += pattern.ticks;
            if (chainTick_ > kMaxSongTicks) {
                fail("The pattern chain runs past " + std::to_string(kMaxSongTicks) +
                     " ticks (999 measures of 32/2): the tick total is absurd.");
            }
            patternSink_.lastTick = std::max(patternSink_.lastTick, chainTick_);
        }
    }

    void unfoldChain() {
        std::vector<ChainNode> chain = parseChain();
        std::size_t plays = 0;
        for (auto& node : chain) plays = std::min(plays + countPlays(node), kMaxPatternPlays + 1);
        if (plays > kMaxPatternPlays) {
            fail("The pattern chain unfolds to more than " + std::to_string(kMaxPatternPlays) + " pattern plays.");
        }
        play(chain);
        for (int n = 1; n <= kPatternCount; ++n) {
            const KseqPattern& pattern = patternTable_[n - 1];
            const bool played = std::any_of(song_.patternChain.begin(), song_.patternChain.end(),
                                            [&](const KseqPatternPlay& p) { return p.pattern == n; });
            if (pattern.written || played) song_.patterns.push_back(pattern);
        }
    }

    // --- the song record ---
    void buildTracks() {
        // The entries count channels from 0: the instruments' own files hold
        // 00 01 ... 0F for tracks 1-16.
        auto channelOf = [&](int track) {
            const std::uint8_t entry = channels_[track - 1];
            if (entry <= 15) return static_cast<int>(entry);
            unplaced(block_ + kChannelsAt + static_cast<std::size_t>(track) - 1, entry,
                     "Channel entry of track " + std::to_string(track) + " outside 0-15; channel " +
                         std::to_string(track) + " used.");
            return track - 1;
        };
        for (int t = 1; t <= kLinearTracks; ++t) {
            EventSink& sink = linear_[t - 1];
            const bool used = (usage_ & (1u << (t - 1))) != 0;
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
            std::stable_sort(track.notes.begin(), track.notes.end(), byTick);
            std::stable_sort(track.events.begin(), track.events.end(), byTick);
        }
    }

    void buildTempoMap() {
        std::vector<RawTempo> tempos;
        for (const auto& sink : linear_) tempos.insert(tempos.end(), sink.tempos.begin(), sink.tempos.end());
        tempos.insert(tempos.end(), patternSink_.tempos.begin(), patternSink_.tempos.end());
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const RawTempo& a, const RawTempo& b) { return a.tick < b.tick; });
        for (const RawTempo& tempo : tempos) {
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

    [[nodiscard]] std::pair<int, int> signatureOfMeasure(std::size_t measure, std::pair<int, int> previous) {
        if (measure > kMeasureSignatureCount) return previous;
        const std::size_t rel = kMeasureSignaturesAt + measure - 1;
        if (const auto signature = decodeSignature(at(rel))) return *signature;
        unplaced(block_ + rel, at(rel),
                 "Unknown time-signature code of measure " + std::to_string(measure) + "; the previous one continues.");
        return previous;
    }

    void measureSong() {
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

    void checkMeasureMarks(const EventSink& sink, const std::string& where) {
        // The bar lines are known only after the song is measured; marks are
        // checked against a provisional 4/4 grid here and again below.
        pendingMarks_.push_back({where, sink.measureMarks});
    }

    ByteView file_;
    std::size_t block_;
    std::size_t consumedEnd_ = 0;
    KseqSong song_;
    unsigned usage_ = 0;
    std::array<std::uint8_t, 16> channels_{};
    std::array<EventSink, kLinearTracks> linear_{};
    std::vector<PatternSegment> segments_;
    std::optional<std::size_t> firstPattern_;
    std::array<KseqPattern, kPatternCount> patternTable_{};
    std::array<const PatternSegment*, kPatternCount> segmentOf_{};
    EventSink patternSink_;
    std::int64_t chainTick_ = 0;
    std::size_t linearEvents_ = 0;
    std::size_t unfoldedEvents_ = 0;
    std::vector<std::int64_t> measureEnds_;
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> pendingMarks_;

public:
    // Measure marks that fall between bar lines show that the decoder's time
    // units and the instrument's disagree somewhere: say so once per track.
    void reportMisplacedMarks() {
        if (song_.status != "decoded") return;
        for (const auto& [where, marks] : pendingMarks_) {
            for (const std::int64_t mark : marks) {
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
};

std::size_t findMarker(ByteView bytes, std::size_t from) {
    const auto found =
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), kBlockMarker.begin(),
                    kBlockMarker.end(), [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    return static_cast<std::size_t>(found - bytes.begin());
}

Json countsOf(const KseqSongTrack& track) {
    Json j;
    auto count = [&](std::string_view kind) {
        return std::count_if(track.events.begin(), track.events.end(),
                             [&](const KseqChannelEvent& e) { return e.kind == kind; });
    };
    j["track"] = track.number;
    j["pattern"] = track.pattern;
    j["channel"] = track.channel + 1;
    j["used"] = track.used;
    j["notes"] = track.notes.size();
    j["controllers"] = count("control");
    j["programChanges"] = count("program");
    j["aftertouch"] = count("channelPressure") + count("polyPressure");
    j["pitchBends"] = count("pitchBend");
    return j;
}

std::string byteText(int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
    return text;
}

}  // namespace

std::vector<KseqSong> decodeKseqSongs(ByteView bytes) {
    std::vector<KseqSong> songs;
    std::size_t from = 0;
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
    j["unplacedBytes"] = song.unplacedCount;
    Json unplaced = Json::array();
    for (const auto& u : song.unplaced) {
        unplaced.push_back({{"offset", u.offset}, {"byte", byteText(u.byte)}, {"reason", u.reason}});
    }
    j["unplaced"] = unplaced;
    j["warnings"] = song.warnings;
    return j;
}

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
