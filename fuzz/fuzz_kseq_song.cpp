// Fuzzes the song decoder, its MIDI file and its piano-roll picture. Half the
// inputs are taken as whole files; the other half fill a song block's header
// fields (tempo, usage bits, channels, measure signatures, the first pattern
// table entries and the chain) from their first bytes and use the rest as track
// data, so the fuzzer spends its time on the event stream and the pattern
// chain rather than on finding the marker. Every decoded song must stay within
// the caps, and its MIDI file must walk cleanly chunk by chunk with exactly two
// note events per decoded note.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/midi/kseq_song.h"
#include "core/midi/kseq_song_midi.h"
#include "core/midi/smf_writer.h"
#include "core/midi/song_piano_roll.h"

namespace {

using halvorn::Bytes;

constexpr std::size_t kTrackData = 0xC00;

void check(bool condition) {
    if (!condition) std::abort();
}

// Takes bytes from the front of the input, zeros once it is used up.
struct Feed {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

Bytes structuredFile(Feed feed) {
    Bytes b(kTrackData, 0x00);
    const std::string marker = "COM-KSEQSY1_SEQ ";
    std::copy(marker.begin(), marker.end(), b.begin());
    b[0x1C] = feed.next();
    b[0x2A] = feed.next();
    b[0x2B] = feed.next();
    for (std::size_t i = 0; i < 16; ++i) b[0x2C + i] = feed.next();
    std::uint8_t codes[4];
    for (auto& code : codes) code = feed.next();
    for (std::size_t m = 0; m < 999; ++m) b[0x3C + m] = codes[m % 4];
    for (std::size_t i = 0; i < 4 * 9; ++i) b[0x426 + i] = feed.next();
    for (std::size_t i = 0; i < 16; ++i) b[0x7A1 + i] = feed.next();
    b.insert(b.end(), feed.data, feed.data + feed.size);
    return b;
}

std::uint32_t bigEndian(const Bytes& b, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | b[at + static_cast<std::size_t>(i)];
    return value;
}

// Walks every chunk and event; returns the number of note events, or aborts.
std::size_t walkMidi(const Bytes& midi, std::size_t trackCount) {
    check(midi.size() >= 14 && bigEndian(midi, 4, 4) == 6 && bigEndian(midi, 8, 2) == 1);
    check(bigEndian(midi, 10, 2) == trackCount && bigEndian(midi, 12, 2) == 96);
    std::size_t pos = 14;
    std::size_t notes = 0;
    for (std::size_t t = 0; t < trackCount; ++t) {
        check(midi.size() - pos >= 8 && bigEndian(midi, pos, 4) == 0x4D54726B);
        const std::size_t length = bigEndian(midi, pos + 4, 4);
        pos += 8;
        check(midi.size() - pos >= length);
        const std::size_t end = pos + length;
        bool ended = false;
        while (pos < end) {
            check(!ended);
            int groups = 0;
            while (true) {
                check(pos < end && ++groups <= 4);
                if ((midi[pos++] & 0x80) == 0) break;
            }
            check(pos < end);
            const std::uint8_t status = midi[pos++];
            if (status == 0xFF) {
                check(end - pos >= 2);
                const std::uint8_t type = midi[pos];
                const std::size_t size = midi[pos + 1];  // our meta events stay below 128 bytes
                pos += 2;
                check(end - pos >= size);
                for (std::size_t i = 0; i < size && type != 0x03 && type != 0x51; ++i) check(midi[pos + i] < 0x80);
                pos += size;
                ended = type == 0x2F;
                continue;
            }
            check(status >= 0x80 && status < 0xF0);
            const std::size_t dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            check(end - pos >= dataBytes);
            for (std::size_t i = 0; i < dataBytes; ++i) check(midi[pos + i] < 0x80);
            if ((status & 0xF0) == 0x90) check(midi[pos + 1] > 0);  // a strike is never a release
            if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) ++notes;
            pos += dataBytes;
        }
        check(ended);
    }
    check(pos == midi.size());
    return notes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes file = (data[0] & 1) != 0 ? structuredFile({data + 1, size - 1}) : Bytes(data + 1, data + size);
    for (const halvorn::KseqSong& song : halvorn::decodeKseqSongs(file)) {
        check(song.unplaced.size() <= halvorn::kMaxUnplacedListed);
        check(static_cast<std::int64_t>(song.unplaced.size()) <= song.unplacedCount);
        if (song.status != "decoded") {
            check(song.reason.has_value() && !song.reason->empty());
            continue;
        }
        check(song.lengthTicks > 0 && song.measures >= 1);
        std::size_t events = 0;
        for (const auto& track : song.tracks) {
            check(track.channel >= 0 && track.channel <= 15);
            for (const auto& note : track.notes) {
                check(note.tick >= 0 && note.duration >= 0 && note.tick + note.duration <= song.lengthTicks);
                check(note.tick + note.duration <= halvorn::kMaxSongTicks);
            }
            events += track.notes.size() + track.events.size();
        }
        check(events <= halvorn::kMaxSongEvents);
        check(song.patternChain.size() <= halvorn::kMaxPatternPlays);
        const Bytes midi = halvorn::writeSongMidi(song);
        check(halvorn::checkStandardMidiFile(midi).valid);
        check(walkMidi(midi, song.tracks.size() + 1) == static_cast<std::size_t>(2 * halvorn::songNoteCount(song)));
        const std::string svg = halvorn::renderPianoRollSvg(song);
        check(svg.rfind("<svg", 0) == 0 && svg.find("</svg>") != std::string::npos);
        (void)halvorn::toJson(song).dump();
    }
    return 0;
}
