#pragma once
// Our own writer of song blocks for the tests: a song as records (tracks on
// their channels, notes, channel events, tempo changes, measure signatures,
// patterns and a chain with repeat sections) turned into the bytes of a
// "COM-KSEQ" block the way we read the format, and the notes, tempo map and
// meters that block must decode to. The decoder never sees these records, so a
// test built on them checks the decoder against an independent statement of
// the layout rather than against itself.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::testing {

struct EncNote {
    std::int64_t tick = 0;
    std::int64_t duration = 8;  // a multiple of 4 (notes count in 1/24 quarters), at most 8188
    int key = 60;
    int velocity = 100;  // 1-127: the MIDI file cannot hold a struck note of 0
};

struct EncEvent {
    std::int64_t tick = 0;
    std::string kind;  // "control", "program", "channelPressure", "polyPressure", "pitchBend"
    int data1 = 0;     // controller, program, pressure, key, or the 14-bit bend
    int data2 = 0;
};

struct EncTempo {
    std::int64_t tick = 0;
    int value = 1000;  // tenths of a percent of the song tempo
};

struct EncTrack {
    int number = 1;   // 1-15
    int channel = 0;  // 0-based, as the block stores it
    std::vector<EncNote> notes;
    std::vector<EncEvent> events;
    std::vector<EncTempo> tempos;
};

struct EncPattern {
    int number = 1;  // 1-99
    int numerator = 4;
    int denominator = 4;
    int measures = 1;
    std::vector<EncNote> notes;  // in pattern time
    std::vector<EncEvent> events;
};

// A pattern reference, or (pattern 0) a repeat section played `plays` times in
// all, 2 to 100.
struct EncChainItem {
    int pattern = 0;
    int plays = 2;
    std::vector<EncChainItem> section;
};

// Byte forms that carry the same meaning: the tests choose them to reach both
// sides of every boundary.
struct EncStyle {
    bool longSmallDeltas = false;  // a delta under 32 as a two-byte long delta
    bool longShortNotes = false;   // a duration under 16 units as a four-byte long note
};

struct EncSong {
    std::string name = "ENCODED";
    int tempo = 120;
    std::vector<std::pair<int, int>> meters;  // measure 1 on; the last one continues
    std::vector<EncTrack> tracks;
    std::vector<EncPattern> patterns;
    std::vector<EncChainItem> chain;
    std::optional<Bytes> rawChain;  // written as it is instead of `chain` (its FF included)
    int patternChannel = 15;
    EncStyle style;
};

enum class EncLayout {
    OneSong,    // the block at 0, as the instruments' one-song files hold it
    Sequencer,  // "SY1_SEQALL" at 0, the block at 0x400
    AllData,    // "SY1 ALL" at 0, the block at 0x800, fill after it
};

namespace encoder_detail {

inline std::uint8_t meterCode(int numerator, int denominator) {
    int low = 0;
    switch (denominator) {
        case 16:
            low = 1;
            break;
        case 8:
            low = 2;
            break;
        case 4:
            low = 4;
            break;
        case 2:
            low = 6;
            break;
        default:
            throw std::invalid_argument("no such denominator");
    }
    if (numerator < 1 || numerator > 32) throw std::invalid_argument("no such numerator");
    return static_cast<std::uint8_t>(((numerator - 1) << 3) | low);
}

inline void put7(Bytes& out, int value) {
    if (value < 0 || value > 127) throw std::invalid_argument("data byte out of range");
    out.push_back(static_cast<std::uint8_t>(value));
}

inline void putDelta(Bytes& out, std::int64_t ticks, const EncStyle& style) {
    while (ticks > 0) {
        if (ticks < 32 && !style.longSmallDeltas) {
            out.push_back(static_cast<std::uint8_t>(0x80 | ticks));
            return;
        }
        const std::int64_t step = std::min<std::int64_t>(ticks, 31 * 128 + 127);
        out.push_back(static_cast<std::uint8_t>(0xA0 | (step >> 7)));
        out.push_back(static_cast<std::uint8_t>(step & 0x7F));
        ticks -= step;
    }
}

inline void putNote(Bytes& out, const EncNote& note, const EncStyle& style) {
    if (note.duration % 4 != 0 || note.duration < 0) throw std::invalid_argument("duration not in 4-tick units");
    const std::int64_t units = note.duration / 4;
    if (units > 15 * 128 + 127) throw std::invalid_argument("duration too long");
    if (units < 16 && !style.longShortNotes) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | units));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xD0 | (units >> 7)));
        out.push_back(static_cast<std::uint8_t>(units & 0x7F));
    }
    put7(out, note.key);
    put7(out, note.velocity);
}

inline void putEvent(Bytes& out, const EncEvent& event) {
    if (event.kind == "control") {
        out.push_back(0xFB);
        put7(out, event.data1);
        put7(out, event.data2);
    } else if (event.kind == "program") {
        out.push_back(0xFC);
        put7(out, event.data1);
    } else if (event.kind == "channelPressure") {
        out.push_back(0xFD);
        put7(out, event.data1);
    } else if (event.kind == "polyPressure") {
        out.push_back(0xFA);
        put7(out, event.data1);
        put7(out, event.data2);
    } else if (event.kind == "pitchBend") {
        out.push_back(0xFE);
        put7(out, event.data1 & 0x7F);
        put7(out, event.data1 >> 7);
    } else {
        throw std::invalid_argument("no such event kind: " + event.kind);
    }
}

// One track's or pattern's events in time order, deltas between them.
inline Bytes eventStream(const std::vector<EncNote>& notes, const std::vector<EncEvent>& events,
                         const std::vector<EncTempo>& tempos, const EncStyle& style) {
    struct Item {
        std::int64_t tick;
        int order;  // keeps the given order among equal ticks
        Bytes bytes;
    };
    std::vector<Item> items;
    int order = 0;
    for (const EncNote& note : notes) {
        Item item{note.tick, order++, {}};
        putNote(item.bytes, note, style);
        items.push_back(std::move(item));
    }
    for (const EncEvent& event : events) {
        Item item{event.tick, order++, {}};
        putEvent(item.bytes, event);
        items.push_back(std::move(item));
    }
    for (const EncTempo& tempo : tempos) {
        Item item{tempo.tick, order++, {0xF3}};
        put7(item.bytes, (tempo.value >> 7) & 0x7F);
        put7(item.bytes, tempo.value & 0x7F);
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.tick < b.tick; });
    Bytes out;
    std::int64_t tick = 0;
    for (const Item& item : items) {
        putDelta(out, item.tick - tick, style);
        tick = item.tick;
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
    }
    return out;
}

inline void putChain(Bytes& out, const std::vector<EncChainItem>& items) {
    for (const EncChainItem& item : items) {
        if (item.pattern != 0) {
            out.push_back(static_cast<std::uint8_t>(item.pattern));
            continue;
        }
        if (item.plays < 2 || item.plays > 100) throw std::invalid_argument("a repeat plays 2-100 times");
        out.push_back(0x80);
        putChain(out, item.section);
        // The end mark counts the repeats after the first play.
        out.push_back(static_cast<std::uint8_t>(0x80 + item.plays - 1));
    }
}

inline void putPointer(Bytes& b, std::size_t at, std::size_t value) {
    b[at] = static_cast<std::uint8_t>(value >> 9);
    b[at + 1] = static_cast<std::uint8_t>((value >> 8) & 1);
    b[at + 2] = static_cast<std::uint8_t>(value & 0xFF);
}

inline std::int64_t measureTicks(int numerator, int denominator) {
    return static_cast<std::int64_t>(numerator) * 384 / denominator;
}

}  // namespace encoder_detail

// The block, from its "COM-KSEQ" to its end-of-sequence mark.
inline Bytes encodeSongBlock(const EncSong& song) {
    using namespace encoder_detail;
    Bytes b(0xC00, 0x00);
    const std::string header = "COM-KSEQSY1_SEQ ";
    std::copy(header.begin(), header.end(), b.begin());
    b[0x1C] = static_cast<std::uint8_t>(song.tempo);
    for (std::size_t i = 0; i < 8; ++i) b[0x22 + i] = i < song.name.size() ? song.name[i] : ' ';
    unsigned usage = 0;
    for (const EncTrack& track : song.tracks) usage |= 1u << (track.number - 1);
    const bool patterns = !song.patterns.empty() || !song.chain.empty() || song.rawChain;
    if (patterns) usage |= 0x8000u;
    b[0x2A] = static_cast<std::uint8_t>(usage & 0xFF);
    b[0x2B] = static_cast<std::uint8_t>(usage >> 8);
    // Unused tracks keep the instrument's default: track t on the t-th channel.
    for (int t = 0; t < 16; ++t) b[0x2C + t] = static_cast<std::uint8_t>(t);
    for (const EncTrack& track : song.tracks) b[0x2C + track.number - 1] = static_cast<std::uint8_t>(track.channel);
    b[0x2C + 15] = static_cast<std::uint8_t>(song.patternChannel);
    std::uint8_t meter = meterCode(4, 4);
    for (std::size_t m = 0; m < 999; ++m) {
        if (m < song.meters.size()) meter = meterCode(song.meters[m].first, song.meters[m].second);
        b[0x3C + m] = meter;
    }
    Bytes chain;
    if (song.rawChain) {
        chain = *song.rawChain;
    } else {
        putChain(chain, song.chain);
        chain.push_back(0xFF);
    }
    if (chain.size() > 0xC00 - 0x7A1) throw std::invalid_argument("chain too long");
    std::copy(chain.begin(), chain.end(), b.begin() + 0x7A1);

    for (const EncTrack& track : song.tracks) {
        b.insert(b.end(), {0xF0, static_cast<std::uint8_t>(track.number - 1)});
        const Bytes stream = eventStream(track.notes, track.events, track.tempos, song.style);
        b.insert(b.end(), stream.begin(), stream.end());
        b.push_back(0xF2);
    }
    const std::size_t area = b.size();
    for (const EncPattern& p : song.patterns) {
        const std::size_t entry = 0x426 + static_cast<std::size_t>(p.number - 1) * 9;
        b[entry] = 1;
        b[entry + 1] = meterCode(p.numerator, p.denominator);
        b[entry + 2] = static_cast<std::uint8_t>(p.measures);
        putPointer(b, entry + 3, b.size() - area);
        b.insert(b.end(), {0xF0, 0x0F});
        const Bytes stream = eventStream(p.notes, p.events, {}, song.style);
        b.insert(b.end(), stream.begin(), stream.end());
        putPointer(b, entry + 6, b.size() - area);
        b.push_back(0xF2);
    }
    b.push_back(0xF1);
    return b;
}

inline Bytes encodeSongFile(const EncSong& song, EncLayout layout = EncLayout::OneSong) {
    const Bytes block = encodeSongBlock(song);
    Bytes file;
    std::string prefix;
    switch (layout) {
        case EncLayout::OneSong:
            break;
        case EncLayout::Sequencer:
            file.assign(0x400, 0x00);
            prefix = "SY1_SEQALL";
            break;
        case EncLayout::AllData:
            file.assign(0x800, 0x00);
            prefix = "SY1 ALL";
            break;
    }
    std::copy(prefix.begin(), prefix.end(), file.begin());
    file.insert(file.end(), block.begin(), block.end());
    if (layout == EncLayout::AllData) file.insert(file.end(), 0x200, 0x00);
    return file;
}

// --- what the block decodes to ---

// One note in song time: the song's track slot (16 for the pattern track), its
// 0-based channel, start, length, key, velocity.
using ExpectedNote = std::tuple<int, int, std::int64_t, std::int64_t, int, int>;
// One channel event: track slot, channel, tick, kind, data1, data2.
using ExpectedEvent = std::tuple<int, int, std::int64_t, std::string, int, int>;

struct ExpectedSong {
    std::vector<ExpectedNote> notes;  // sorted
    std::vector<ExpectedEvent> events;
    std::vector<std::pair<std::int64_t, double>> tempoMap;   // tick, BPM; the song tempo first at 0
    std::vector<std::tuple<std::int64_t, int, int>> meters;  // tick, numerator, denominator
    std::vector<int> patternPlays;                           // pattern numbers in play order
    std::int64_t lengthTicks = 0;
};

namespace encoder_detail {

inline void unfold(const std::vector<EncChainItem>& items, std::vector<int>& plays) {
    for (const EncChainItem& item : items) {
        if (item.pattern != 0) {
            plays.push_back(item.pattern);
        } else {
            for (int i = 0; i < item.plays; ++i) unfold(item.section, plays);
        }
    }
}

}  // namespace encoder_detail

inline ExpectedSong expectedSong(const EncSong& song) {
    using namespace encoder_detail;
    ExpectedSong out;
    std::int64_t length = 0;
    std::vector<std::pair<std::int64_t, double>> changes;
    for (const EncTrack& track : song.tracks) {
        for (const EncNote& n : track.notes) {
            out.notes.emplace_back(track.number, track.channel, n.tick, n.duration, n.key, n.velocity);
            length = std::max(length, n.tick + n.duration);
        }
        for (const EncEvent& e : track.events) {
            out.events.emplace_back(track.number, track.channel, e.tick, e.kind, e.data1, e.data2);
            length = std::max(length, e.tick);
        }
        for (const EncTempo& t : track.tempos) {
            changes.emplace_back(t.tick, song.tempo * t.value / 1000.0);
            length = std::max(length, t.tick);
        }
    }
    unfold(song.chain, out.patternPlays);
    std::map<int, const EncPattern*> byNumber;
    for (const EncPattern& p : song.patterns) byNumber[p.number] = &p;
    std::int64_t chainTick = 0;
    for (const int number : out.patternPlays) {
        const EncPattern& p = *byNumber.at(number);
        for (const EncNote& n : p.notes) {
            out.notes.emplace_back(16, song.patternChannel, chainTick + n.tick, n.duration, n.key, n.velocity);
            length = std::max(length, chainTick + n.tick + n.duration);
        }
        for (const EncEvent& e : p.events) {
            out.events.emplace_back(16, song.patternChannel, chainTick + e.tick, e.kind, e.data1, e.data2);
        }
        chainTick += p.measures * measureTicks(p.numerator, p.denominator);
        length = std::max(length, chainTick);
    }
    std::sort(out.notes.begin(), out.notes.end());
    std::sort(out.events.begin(), out.events.end());
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.tempoMap.emplace_back(0, static_cast<double>(song.tempo));
    out.tempoMap.insert(out.tempoMap.end(), changes.begin(), changes.end());

    std::pair<int, int> meter{4, 4};
    std::int64_t tick = 0;
    std::size_t measure = 0;
    do {
        const auto next = measure < song.meters.size() ? song.meters[measure] : meter;
        if (measure == 0 || next != meter) out.meters.emplace_back(tick, next.first, next.second);
        meter = next;
        tick += measureTicks(meter.first, meter.second);
        ++measure;
    } while (tick < length);
    out.lengthTicks = tick;
    return out;
}

}  // namespace halvorn::testing
