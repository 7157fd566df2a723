#pragma once
// The song decoder's reading of one song block, shared by the three files that
// hold its parts: the header and track set-up with the song record built from
// them (kseq_song_setup.cpp), the event reader (kseq_song_events.cpp), and the
// pattern table and chain unfolding (kseq_song_patterns.cpp). Only the song
// decoder includes it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/midi/kseq_song.h"

namespace halvorn::kseq_block {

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

struct SongFault {
    std::string reason;
};

[[noreturn]] void fail(std::string reason);

std::string hexOffset(std::size_t value);

// A time-signature code: numerator - 1 in the upper five bits, the denominator
// in the lower three (1: 16th, 2: eighth, 4: quarter, 6: half).
std::optional<std::pair<int, int>> decodeSignature(std::uint8_t code);

std::int64_t measureTicks(int numerator, int denominator);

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

    KseqSong decode();

    // Measure marks that fall between bar lines show that the decoder's time
    // units and the instrument's disagree somewhere: say so once per track.
    void reportMisplacedMarks();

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

    // --- header, set-up and the song record (kseq_song_setup.cpp) ---
    void decodeBlock();
    void readHeader();
    void buildTracks();
    void buildTempoMap();
    [[nodiscard]] std::pair<int, int> signatureOfMeasure(std::size_t measure, std::pair<int, int> previous);
    void measureSong();
    void checkMeasureMarks(const EventSink& sink, const std::string& where);

    // --- the event stream (kseq_song_events.cpp) ---
    static std::size_t eventLength(std::uint8_t b);
    int data(std::size_t offset);
    void advance(EventSink& sink, std::int64_t ticks, std::size_t offset);
    void countEvent();
    void applyEvent(EventSink& sink, std::size_t pos);
    void walkTrackData();

    // --- patterns and the chain (kseq_song_patterns.cpp) ---
    bool patternTrackInUse() const { return (usage_ & 0x8000u) != 0 || !segments_.empty(); }
    void placePatterns();
    std::vector<ChainNode> parseChain();
    static std::size_t countPlays(ChainNode& node);
    void play(const std::vector<ChainNode>& nodes);
    void unfoldChain();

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
};

}  // namespace halvorn::kseq_block
