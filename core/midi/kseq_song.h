#pragma once
// The song decoder for the instruments' own sequencer data: every "COM-KSEQ"
// song block in a file (one-song files, sequencer set-up files, All Data files)
// read into a song record with its header, tracks, patterns unfolded into song
// time, and a list of every byte the decoder could not place. Unlike the strict
// one-song converter it reads the whole event set; unlike the experimental Kxx
// decoder it does not search or score: the block's layout is fixed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"

namespace halvorn {

// Song time is counted at the MIDI resolution we write: 96 ticks per quarter.
inline constexpr int kSongTicksPerQuarter = 96;

// What one song may expand to. A song that needs more is "unsupported": the
// caps hold far more than the instruments' memory can (999 measures, so at
// most 999 plays of patterns a measure or longer; about 20,000 notes), so only
// a corrupt block reaches them.
// 999 measures of the longest signature the block can name (32/2).
inline constexpr std::int64_t kMaxSongTicks = 999LL * 32 * 2 * kSongTicksPerQuarter;
inline constexpr std::size_t kMaxSongEvents = 250'000;  // notes and channel events after unfolding
inline constexpr std::size_t kMaxPatternPlays = 4'000;  // pattern references after unfolding repeats
inline constexpr std::size_t kMaxRepeatDepth = 16;      // nested repeat sections
inline constexpr std::size_t kMaxSongsPerFile = 16;
inline constexpr std::size_t kMaxUnplacedListed = 4096;  // more are counted, not listed

// The block's header: song settings, track set-up, pattern table and chain;
// the track data follows it.
inline constexpr std::size_t kSongHeaderSize = 0xC00;

struct KseqUnplacedByte {
    std::int64_t offset = 0;  // from the start of the file
    int byte = 0;
    std::string reason;
};

struct KseqSongNote {
    std::int64_t tick = 0;
    std::int64_t duration = 0;
    int note = 0;
    int velocity = 0;
};

// Controllers, program changes, aftertouch and pitch bend on the track's channel.
struct KseqChannelEvent {
    std::int64_t tick = 0;
    std::string kind;  // "control", "program", "channelPressure", "polyPressure", "pitchBend"
    int data1 = 0;     // controller, program, pressure, key, or the 14-bit bend value (0-16383, centre 8192)
    int data2 = 0;     // controller value, poly pressure; 0 otherwise
};

struct KseqTempoEvent {
    std::int64_t tick = 0;
    double bpm = 120.0;
    int rawValue = 0;  // the 14-bit value of the event
};

struct KseqTimeSignature {
    int measure = 1;  // 1-based
    std::int64_t tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct KseqSongTrack {
    int number = 1;        // 1-15; 16 is the pattern track
    bool pattern = false;  // the track the pattern chain plays on
    int channel = 0;       // 0-based MIDI channel
    bool used = false;     // the block's usage bit
    std::vector<KseqSongNote> notes;
    std::vector<KseqChannelEvent> events;
};

struct KseqPattern {
    int number = 1;  // 1-99
    bool written = false;
    int numerator = 4;
    int denominator = 4;
    int measures = 0;
    std::int64_t ticks = 0;  // its length in song time; an empty pattern keeps it
    std::int64_t notes = 0;  // notes inside one play of it
};

struct KseqPatternPlay {
    int pattern = 1;
    std::int64_t tick = 0;
};

struct KseqSong {
    std::int64_t blockOffset = 0;
    std::string status = "unsupported";  // "decoded" or "unsupported"
    std::optional<std::string> reason;   // unsupported only
    std::string name;
    double tempo = 120.0;
    std::vector<KseqTempoEvent> tempoChanges;
    std::vector<KseqTimeSignature> timeSignatures;  // one entry per change, the first at measure 1
    int measures = 0;
    std::int64_t lengthTicks = 0;
    std::vector<KseqSongTrack> tracks;          // every track slot with its usage bit or with events
    std::vector<KseqPattern> patterns;          // the written ones and every one the chain plays
    std::vector<KseqPatternPlay> patternChain;  // unfolded into song time
    std::vector<KseqUnplacedByte> unplaced;     // the first kMaxUnplacedListed
    std::int64_t unplacedCount = 0;
    std::vector<std::string> warnings;
};

// Every song block of the file, in file order; empty when there is none. Never
// throws and never reads outside `bytes`.
std::vector<KseqSong> decodeKseqSongs(ByteView bytes);

// Notes over all tracks.
std::int64_t songNoteCount(const KseqSong& song);

// Tracks the MIDI file gets: used ones and those holding events, in slot order.
std::vector<const KseqSongTrack*> exportedTracks(const KseqSong& song);

// The decode summary written as debug/{stem}.song.json.
Json toJson(const KseqSong& song);

// The short per-song form of `inspect`: name, tempo, measures, tracks with
// their note counts, unplaced bytes.
Json songSummaryJson(const KseqSong& song);

}  // namespace halvorn
