/*
 * Turns the pattern table and the pattern chain of a song block into one run of events for the
 * pattern track. placePatterns reads the table and ties each written pattern to an element of
 * segments_, which must be filled beforehand. unfoldChain then parses the chain into a tree of
 * repeats, counts its plays, and has play copy the segments into patternSink_, shifted by
 * chainTick_. Damage that leaves no sensible reading ends in fail; lesser oddities are reported
 * and decoding goes on.
 */
#include "core/midi/kseq_song_block.h"

#include <algorithm>
#include <functional>

namespace halvorn::kseq_block {

namespace {

// The pattern pointers are three bytes whose weighting the public notes only
// guess at (their guess: first byte x 512 + middle x 256 + last). Rather than
// trust one guess, each reading is tried in turn and the first under which
// every written pattern starts on an F0 0F and ends on an F2 of the pattern
// data wins; the guess from the notes goes first.
using PointerReading = std::function<std::size_t(const std::uint8_t*)>;
// The readings differ widely for the same bytes: 01 02 03 gives 1027, 16643, 66051 and 32899 in
// table order. Order matters, because placePatterns stops at the first reading that fits.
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

}  // namespace

void BlockDecoder::placePatterns() {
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
        // At 96 ticks per quarter, 3 measures of 3/4 give 3 * 288 = 864 ticks.
        pattern.ticks = pattern.measures * measureTicks(pattern.numerator, pattern.denominator);
        // Free entries are stored too, because the chain may play one and play then needs its
        // length in ticks.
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
            // Both ends must match the same segment, and a segment with no known end fits no
            // pointer. One mismatch rejects the whole reading.
            const auto found = std::find_if(segments_.begin(), segments_.end(), [&](const PatternSegment& s) {
                return s.start == start && s.end && *s.end == stop;
            });
            if (found == segments_.end()) {
                fits = false;
                break;
            }
        }
        // With no written patterns the first reading fits at once, which also keeps the fallback
        // warning below quiet.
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
            // Equal counts keep the index in range; patterns in table order are paired with
            // segments in stored order.
            segment = &segments_[i];
        } else {
            fail("The pattern table does not match the pattern data: " + std::to_string(written.size()) +
                 " written pattern(s), " + std::to_string(segments_.size()) +
                 " in the track data, and no reading of the pointers lands on them.");
        }
        segment->claimed = true;
        // Keeps a pointer into segments_, so its elements must not move before play has used them.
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

// stack holds one list of nodes for the top level plus one per open repeat, so it stays one longer
// than open. Bytes 80 01 02 82 FF become one repeat node with count 3 and children 1 and 2, played
// as 1 2 1 2 1 2.
std::vector<ChainNode> BlockDecoder::parseChain() {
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
                fail("Repeat sections of the pattern chain nest deeper than " + std::to_string(kMaxRepeatDepth) + ".");
            }
            open.push_back({0, 1, offset, {}, 0});
            stack.emplace_back();
        } else if (u >= 0x81 && u <= 0xE3) {
            if (open.empty()) fail("A repeat end at offset " + hexOffset(offset) + " has no repeat begin.");
            ChainNode node = std::move(open.back());
            open.pop_back();
            // 0x80 + n: n repeats after the first play.
            node.count = u - 0x80 + 1;
            // The finished list becomes the node's children. It must be popped before the push
            // below, so that the node lands in the enclosing list.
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

// Stores the play count in the nodes below as well, since play relies on it. Sums and products are
// held at one past the limit, so deep nesting cannot overflow and the caller still sees that the
// limit was exceeded.
std::size_t BlockDecoder::countPlays(ChainNode& node) {
    if (node.pattern != 0) return node.plays = 1;
    std::size_t inner = 0;
    for (auto& child : node.children) inner = std::min(inner + countPlays(child), kMaxPatternPlays + 1);
    return node.plays = std::min(inner * static_cast<std::size_t>(node.count), kMaxPatternPlays + 1);
}

void BlockDecoder::play(const std::vector<ChainNode>& nodes) {
    for (const ChainNode& node : nodes) {
        // An empty repeat, such as 80 E3, has no plays. Without this skip, nested empty repeats
        // would still loop up to 100 times per level, a cost the play limit does not count.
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
            // Counted before copying, so a chain over the limit stops before its events take up
            // memory.
            unfoldedEvents_ += sink.notes.size() + sink.events.size() + sink.tempos.size();
            if (unfoldedEvents_ + linearEvents_ > kMaxSongEvents) {
                fail("The pattern chain unfolds to more than " + std::to_string(kMaxSongEvents) + " events.");
            }
            // note is a copy, so the segment keeps its own ticks for the next play. If the pattern
            // starts at 864, a note at tick 96 lands at 960.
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
        // The next pattern starts after the table length, not after the last event, so notes may
        // ring on into it.
        chainTick_ += pattern.ticks;
        if (chainTick_ > kMaxSongTicks) {
            fail("The pattern chain runs past " + std::to_string(kMaxSongTicks) +
                 " ticks (999 measures of 32/2): the tick total is absurd.");
        }
        patternSink_.lastTick = std::max(patternSink_.lastTick, chainTick_);
    }
}

void BlockDecoder::unfoldChain() {
    std::vector<ChainNode> chain = parseChain();
    std::size_t plays = 0;
    // Must run before play, which skips nodes whose plays is still 0.
    for (auto& node : chain) plays = std::min(plays + countPlays(node), kMaxPatternPlays + 1);
    if (plays > kMaxPatternPlays) {
        fail("The pattern chain unfolds to more than " + std::to_string(kMaxPatternPlays) + " pattern plays.");
    }
    play(chain);
    for (int n = 1; n <= kPatternCount; ++n) {
        const KseqPattern& pattern = patternTable_[n - 1];
        const bool played = std::any_of(song_.patternChain.begin(), song_.patternChain.end(),
                                        [&](const KseqPatternPlay& p) { return p.pattern == n; });
        // Patterns that are played but not written are listed too, so patternChain names no
        // pattern that is absent from patterns.
        if (pattern.written || played) song_.patterns.push_back(pattern);
    }
}

}  // namespace halvorn::kseq_block
