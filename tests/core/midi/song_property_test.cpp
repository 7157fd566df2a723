// A thousand and more random songs, each written by our own encoder, decoded,
// written as MIDI and read back by midicsv: every note (tick, channel, key,
// velocity, length), the tempo map, the meters and every channel event must
// come back as the song had them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "core/midi/kseq_song.h"
#include "core/midi/kseq_song_midi.h"
#include "core/midi/midi_test_support.h"
#include "core/midi/song_encoder.h"

namespace halvorn {
namespace {

using testing::EncChainItem;
using testing::EncEvent;
using testing::EncLayout;
using testing::EncNote;
using testing::EncPattern;
using testing::EncSong;
using testing::EncTrack;

// Divisible by the three layouts the test rotates through, so each gets 400 songs.
constexpr int kSongs = 1200;

// Draws songs at random but keeps them within what a MIDI file can give back without ambiguity.
// All choices come from one generator, so a seed repeats the same songs with the same standard
// library, and adding, removing or reordering a draw changes every song after it.
class SongMaker {
public:
    explicit SongMaker(unsigned seed) : random_(seed) {}

    EncSong make() {
        EncSong song;
        // At most "RND" and five digits, which fits the eight characters of the name field.
        song.name = "RND" + std::to_string(pick(0, 99999));
        song.tempo = pick(30, 250);
        song.style = {chance(25), chance(25)};
        for (int m = pick(0, 4); m > 0; --m) song.meters.push_back(kMeters[pick(0, kMeters.size() - 1)]);
        // Shuffled track numbers 1 to 15, taken from the front, so no two tracks share a slot.
        std::vector<int> numbers(15);
        for (int t = 0; t < 15; ++t) numbers[t] = t + 1;
        std::shuffle(numbers.begin(), numbers.end(), random_);
        const int trackCount = pick(chance(20) ? 0 : 1, 6);
        // Only the first track may carry tempo changes, so two tracks cannot set different tempos
        // on one tick.
        for (int i = 0; i < trackCount; ++i) song.tracks.push_back(track(numbers[i], i == 0));
        // A song without tracks has to get patterns, or it would have nothing to play.
        if (trackCount == 0 || chance(35)) addPatterns(song);
        // Tracks and patterns can all come out without notes, and then one note is put in. A song
        // made of patterns alone first gets a track for it; numbers[0] is still free in that case.
        // An existing first track has no notes here, so the new one cannot overlap another.
        if (countNotes(song) == 0) {
            if (song.tracks.empty()) song.tracks.push_back(EncTrack{numbers[0], pick(0, 15), {}, {}, {}});
            song.tracks[0].notes.push_back({0, 8, 60, 100});
        }
        return song;
    }

private:
    static constexpr std::array<std::pair<int, int>, 9> kMeters{
        {{4, 4}, {3, 4}, {2, 4}, {6, 8}, {5, 8}, {7, 16}, {2, 2}, {12, 8}, {1, 4}}};

    // Both ends can be drawn, which is why table lookups pass size() - 1. low must not be greater
    // than high.
    template <typename A, typename B>
    int pick(A low, B high) {
        return std::uniform_int_distribution<int>(static_cast<int>(low), static_cast<int>(high))(random_);
    }
    bool chance(int percent) { return pick(0, 99) < percent; }

    // Steps and lengths around every byte-form boundary, and some anywhere.
    std::int64_t step() {
        // Used four times in ten. 0 is in the table twice, which makes strikes on the same tick
        // more frequent.
        static constexpr std::array<int, 12> kSteps{0, 0, 1, 31, 32, 33, 127, 128, 4095, 4096, 4097, 8200};
        return chance(60) ? pick(0, 200) : kSteps[pick(0, kSteps.size() - 1)];
    }
    std::int64_t length() {
        static constexpr std::array<int, 9> kUnits{0, 1, 15, 16, 17, 127, 128, 2047, 2046};
        // Lengths are multiples of 4 ticks: the table's 2047 gives 8,188, and the plain draw
        // reaches 240.
        return 4 * (chance(60) ? pick(0, 60) : kUnits[pick(0, kUnits.size() - 1)]);
    }

    // A key not sounding over [tick, end) on this lane; a note of no length
    // still takes its tick, so two strikes of a key never share one.
    std::optional<int> freeKey(std::map<int, std::vector<std::pair<std::int64_t, std::int64_t>>>& lanes,
                               std::int64_t tick, std::int64_t duration) {
        // Spans include their start and not their end. A note over [0, 8) leaves its key free at
        // 8, while a note of no length at 8 takes [8, 9) and blocks a second strike there.
        // readBack pairs strikes and releases by key, so overlapping notes on one key could not be
        // told apart.
        const std::int64_t end = tick + std::max<std::int64_t>(duration, 1);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int key = pick(0, 127);
            auto& spans = lanes[key];
            const bool clash = std::any_of(spans.begin(), spans.end(),
                                           [&](const auto& s) { return tick < s.second && s.first < end; });
            if (clash) continue;
            spans.emplace_back(tick, end);
            return key;
        }
        // After eight taken keys the callers leave the note out, so a track can hold fewer notes
        // than were drawn.
        return std::nullopt;
    }

    std::vector<EncEvent> events(std::int64_t span) {
        static const std::array<const char*, 5> kKinds{"control", "program", "channelPressure", "polyPressure",
                                                       "pitchBend"};
        std::vector<EncEvent> out;
        for (int n = chance(50) ? pick(1, 6) : 0; n > 0; --n) {
            EncEvent e;
            e.tick = pick(0, static_cast<int>(span));
            e.kind = kKinds[pick(0, 4)];
            // Pitch bend is a single 14-bit value, 0 to 16383, held whole in data1; the other
            // kinds use 7-bit values. Putting std::string on one side makes the comparison go by
            // content and not by pointer.
            e.data1 = e.kind == std::string("pitchBend") ? pick(0, 16383) : pick(0, 127);
            // Kinds with one value keep 0 here, the same 0 that readBack fills in when midicsv
            // lists no second value.
            e.data2 = e.kind == std::string("control") || e.kind == std::string("polyPressure") ? pick(0, 127) : 0;
            out.push_back(e);
        }
        return out;
    }

    EncTrack track(int number, bool carriesTempo) {
        EncTrack track;
        track.number = number;
        track.channel = pick(0, 15);
        std::map<int, std::vector<std::pair<std::int64_t, std::int64_t>>> lanes;
        std::int64_t tick = 0;
        for (int n = pick(0, 40); n > 0; --n) {
            tick += step();
            // Chords: several notes on one tick.
            for (int chord = chance(20) ? pick(2, 4) : 1; chord > 0; --chord) {
                const std::int64_t duration = length();
                if (const auto key = freeKey(lanes, tick, duration)) {
                    track.notes.push_back({tick, duration, *key, pick(1, 127)});
                }
            }
        }
        // tick now holds the last position reached, so events fall anywhere from 0 up to and
        // including it.
        track.events = events(tick);
        if (carriesTempo) {
            // The set merges equal ticks and puts them in rising order, so no tick has two tempos
            // and there may be fewer changes than were drawn.
            std::set<std::int64_t> ticks;
            for (int n = chance(40) ? pick(1, 4) : 0; n > 0; --n) ticks.insert(pick(0, static_cast<int>(tick)));
            for (const std::int64_t t : ticks) track.tempos.push_back({t, pick(300, 3000)});
        }
        return track;
    }

    void addPatterns(EncSong& song) {
        std::vector<int> numbers(99);
        for (int n = 0; n < 99; ++n) numbers[n] = n + 1;
        std::shuffle(numbers.begin(), numbers.end(), random_);
        const int count = pick(1, 3);
        for (int i = 0; i < count; ++i) {
            EncPattern p;
            p.number = numbers[i];
            std::tie(p.numerator, p.denominator) = kMeters[pick(0, kMeters.size() - 1)];
            p.measures = pick(1, 3);
            const std::int64_t ticks = p.measures * testing::encoder_detail::measureTicks(p.numerator, p.denominator);
            std::map<int, std::vector<std::pair<std::int64_t, std::int64_t>>> lanes;
            for (int n = pick(0, 12); n > 0; --n) {
                const std::int64_t tick = pick(0, static_cast<int>(ticks - 1));
                // Cuts the length to what is left of the pattern, rounded down to a multiple of 4:
                // with 10 ticks left the limit is 8, with 3 it is 0. Without the cut, a note could
                // run into the next play and overlap the same key there.
                const std::int64_t duration = std::min<std::int64_t>(length(), (ticks - tick) / 4 * 4);
                if (const auto key = freeKey(lanes, tick, duration))
                    p.notes.push_back({tick, duration, *key, pick(1, 127)});
            }
            p.events = events(ticks - 1);
            song.patterns.push_back(p);
        }
        song.patternChannel = pick(0, 15);
        song.chain = chain(song.patterns, 2);
    }

    // At depth 0 only single plays are drawn, which ends the recursion. Every level has 1 to 4
    // items, so no group is empty. Starting from depth 2, the longest chain has three levels of
    // four items and two of four plays: 4 x 4 x 4 x 4 x 4 = 1,024 plays.
    std::vector<EncChainItem> chain(const std::vector<EncPattern>& patterns, int depth) {
        std::vector<EncChainItem> items;
        for (int n = pick(1, 4); n > 0; --n) {
            if (depth > 0 && chance(30)) {
                items.push_back({0, pick(2, 4), chain(patterns, depth - 1)});
            } else {
                items.push_back({patterns[pick(0, patterns.size() - 1)].number, 1, {}});
            }
        }
        return items;
    }

    // Counts notes as the whole song should play them, with the chain followed, and not as they
    // are stored in the patterns.
    static std::size_t countNotes(const EncSong& song) { return testing::expectedSong(song).notes.size(); }

    std::mt19937 random_;
};

// (MIDI track from 1, channel, tick, length, key, velocity)
using MidiNote = std::tuple<int, int, long long, long long, int, int>;
// (MIDI track, tick, kind, channel, data1, data2)
using MidiEvent = std::tuple<int, long long, std::string, int, int, int>;

// Filled by readBack from a real file and by expectedReading from the song, then compared field by
// field. Both sort notes and events, while tempos and meters stay in the order they were listed.
struct MidiReading {
    std::vector<MidiNote> notes;
    std::vector<MidiEvent> events;
    std::vector<std::pair<long long, long long>> tempos;
    std::vector<std::tuple<long long, int, int>> meters;
    bool ok = false;
};

MidiReading readBack(const Bytes& midi) {
    const testing::MidicsvReading reading = testing::readWithMidicsv(midi);
    MidiReading out;
    out.ok = reading.exitStatus == 0;
    out.tempos = reading.tempos;
    out.meters = reading.timeSignatures;
    std::map<std::tuple<int, int, int>, std::vector<std::pair<long long, int>>> open;
    for (const auto& [track, tick, on, channel, key, velocity] : reading.notes) {
        auto& started = open[{track, channel, key}];
        if (on && velocity > 0) {
            started.emplace_back(tick, velocity);
        } else if (!started.empty()) {
            out.notes.emplace_back(track, channel, started.front().first, tick - started.front().first, key,
                                   started.front().second);
            started.erase(started.begin());
        } else {
            out.ok = false;  // a release of a key nobody struck
        }
    }
    for (const auto& [lane, started] : open) {
        if (!started.empty()) out.ok = false;  // a note that never ends
    }
    // Channel events are taken from midicsv's text, one record per line with cells split at commas
    // and leading spaces removed.
    std::istringstream lines(reading.output);
    std::string line;
    static const std::map<std::string, std::string> kKinds{{"Control_c", "control"},
                                                           {"Program_c", "program"},
                                                           {"Channel_aftertouch_c", "channelPressure"},
                                                           {"Poly_aftertouch_c", "polyPressure"},
                                                           {"Pitch_bend_c", "pitchBend"}};
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) f.push_back(cell.substr(cell.find_first_not_of(' ')));
        // A channel event needs at least track, tick, type, channel and one value; shorter records
        // cannot be one.
        if (f.size() < 5) continue;
        const auto kind = kKinds.find(f[2]);
        if (kind == kKinds.end()) continue;
        out.events.emplace_back(std::stoi(f[0]), std::stoll(f[1]), kind->second, std::stoi(f[3]), std::stoi(f[4]),
                                f.size() > 5 ? std::stoi(f[5]) : 0);
    }
    std::sort(out.notes.begin(), out.notes.end());
    std::sort(out.events.begin(), out.events.end());
    return out;
}

// MIDI stores a meter's denominator as a power of two: 8 gives 3, and 1 gives 0.
int powerOf(int denominator) {
    int power = 0;
    while ((1 << power) < denominator) ++power;
    return power;
}

MidiReading expectedReading(const EncSong& song) {
    const testing::ExpectedSong expected = testing::expectedSong(song);
    // The MIDI file: the conductor first, then the song's tracks in slot order.
    std::set<int> slots;
    for (const auto& t : song.tracks) slots.insert(t.number);
    // Slot 16 is the pattern track. It sorts after tracks 1 to 15 and so comes last in the file.
    if (!song.chain.empty() || !song.patterns.empty()) slots.insert(16);
    std::map<int, int> midiTrack;
    // Track 1 of the file is the conductor, so the song's slots count from 2: tracks 3 and 7 with
    // patterns become 2, 3 and 4.
    int next = 2;
    for (const int slot : slots) midiTrack[slot] = next++;
    MidiReading out;
    out.ok = true;
    for (const auto& [slot, channel, tick, duration, key, velocity] : expected.notes)
        out.notes.emplace_back(midiTrack[slot], channel, tick, duration, key, velocity);
    for (const auto& [slot, channel, tick, kind, d1, d2] : expected.events)
        out.events.emplace_back(midiTrack[slot], tick, kind, channel, d1, d2);
    for (const auto& [tick, bpm] : expected.tempoMap) out.tempos.emplace_back(tick, std::lround(60e6 / bpm));
    for (const auto& [tick, numerator, denominator] : expected.meters)
        out.meters.emplace_back(tick, numerator, powerOf(denominator));
    std::sort(out.notes.begin(), out.notes.end());
    std::sort(out.events.begin(), out.events.end());
    return out;
}

TEST(SongProperty, RandomSongsComeBackThroughMidicsvAsTheyWereWritten) {
    const auto started = std::chrono::steady_clock::now();
    SongMaker maker(20261231);
    std::size_t notes = 0;
    std::size_t events = 0;
    std::size_t patternSongs = 0;
    int agreeing = 0;
    static constexpr std::array<EncLayout, 3> kLayouts{EncLayout::OneSong, EncLayout::Sequencer, EncLayout::AllData};
    for (int i = 0; i < kSongs; ++i) {
        const EncSong song = maker.make();
        const Bytes file = testing::encodeSongFile(song, kLayouts[i % 3]);
        const std::vector<KseqSong> decoded = decodeKseqSongs(file);
        // The song's index is in the message because the fixed seed makes it enough to find the
        // same song again.
        ASSERT_EQ(decoded.size(), 1U) << "song " << i;
        ASSERT_EQ(decoded[0].status, "decoded") << "song " << i << ": " << decoded[0].reason.value_or("");
        const MidiReading got = readBack(writeSongMidi(decoded[0]));
        const MidiReading want = expectedReading(song);
        notes += want.notes.size();
        events += want.events.size();
        if (!song.chain.empty()) ++patternSongs;
        // Worked out as a plain bool first, so the detailed comparisons below run and print only
        // for a song that disagrees.
        const bool agrees = got.ok && got.notes == want.notes && got.events == want.events &&
                            got.tempos == want.tempos && got.meters == want.meters && decoded[0].unplacedCount == 0;
        if (agrees) {
            ++agreeing;
            continue;
        }
        ADD_FAILURE() << "song " << i << " disagrees";
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.notes, want.notes);
        EXPECT_EQ(got.events, want.events);
        EXPECT_EQ(got.tempos, want.tempos);
        EXPECT_EQ(got.meters, want.meters);
        EXPECT_EQ(decoded[0].unplacedCount, 0);
        // ADD_FAILURE above has already marked the test as failed, so the loop ends at the first
        // disagreeing song after song 0. Songs not reached are missing from agreeing, and the
        // final check then fails too.
        if (::testing::Test::HasFailure() && i > 0) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "songs: " << agreeing << "/" << kSongs << " agree; " << notes << " notes, " << events
              << " channel events, " << patternSongs << " songs with a pattern chain; " << seconds << " s\n";
    // Recorded values go into the test's XML report, so the counts can be read there without the
    // console line.
    RecordProperty("songs", kSongs);
    RecordProperty("agreeing", agreeing);
    RecordProperty("notes", static_cast<int>(notes));
    EXPECT_EQ(agreeing, kSongs);
}

}  // namespace
}  // namespace halvorn
