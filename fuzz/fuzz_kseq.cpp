// Fuzzes the strict one-song KSEQ converter. Most inputs are laid out as a file
// with a known marker, the channel table and the event stream at their fixed
// offsets, so the fuzzer spends its time on the stream. A small model of the
// event grammar says what the converter must do: accept exactly the streams
// without an unsupported byte that hold a note, and write a MIDI file that reads
// back with every note on its channel and ticks; reject everything else with a
// reason and no bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/midi/kseq_converter.h"
#include "core/midi/smf_writer.h"
#include "fuzz/fuzz_smf_strict.h"

namespace {

using halvorn::fuzz::ReadNote;

constexpr std::size_t kTableOffset = 0x42C;
constexpr std::size_t kStreamOffset = 0x1000;

struct Model {
    std::size_t unsupported = 0;
    std::vector<ReadNote> midi;
};

Model model(const halvorn::Bytes& file) {
    auto channelOf = [&](int track) {
        int channel = track;
        if (track >= 1 && track <= 16) {
            const std::size_t at = kTableOffset + static_cast<std::size_t>(track) - 1;
            if (at < file.size() && file[at] >= 1 && file[at] <= 16) channel = file[at];
        }
        return std::clamp(channel - 1, 0, 15);
    };
    Model out;
    if (file.size() <= kStreamOffset) return out;
    const std::uint8_t* s = file.data() + kStreamOffset;
    const std::size_t n = file.size() - kStreamOffset;
    std::size_t pos = 0;
    int channel = 0;
    std::int64_t tick = 0;
    auto note = [&](int duration, std::uint8_t key, std::uint8_t velocity) {
        out.midi.push_back({tick, true, channel, key & 0x7F, velocity & 0x7F, 0});
        out.midi.push_back({tick + duration, false, channel, key & 0x7F, 0, 0});
    };
    while (pos < n) {
        const std::uint8_t b = s[pos];
        if (b == 0 && pos > 0 && std::all_of(s + pos, s + n, [](std::uint8_t x) { return x == 0; })) break;
        if (b == 0xF0) {
            if (pos + 1 >= n) return ++out.unsupported, out;
            channel = channelOf(s[pos + 1] + 1);
            tick = 0;
            pos += 2;
        } else if (b == 0xF1) {
            break;
        } else if (b == 0xF2) {
            pos += 1;
        } else if (b >= 0x80 && b <= 0x9F) {
            tick += b & 0x1F;
            pos += 1;
        } else if (b >= 0xA0 && b <= 0xBF) {
            if (pos + 1 >= n) return ++out.unsupported, out;
            tick += (b & 0x1F) * 128 + (s[pos + 1] & 0x7F);
            pos += 2;
        } else if (b >= 0xC0 && b <= 0xCF) {
            if (pos + 2 >= n) return ++out.unsupported, out;
            note((b & 0x0F) * 4, s[pos + 1], s[pos + 2]);
            pos += 3;
        } else if (b >= 0xD0 && b <= 0xDF) {
            if (pos + 3 >= n) return ++out.unsupported, out;
            note(((b & 0x0F) * 128 + (s[pos + 1] & 0x7F)) * 4, s[pos + 2], s[pos + 3]);
            pos += 4;
        } else {
            ++out.unsupported;
            pos += 1;
        }
    }
    return out;
}

bool hasMarker(const halvorn::Bytes& file) {
    const std::string head(file.begin(),
                           file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, file.size())));
    return head == "SY1_SEQALL" || head == "COM-KSEQSY";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096 + 64) return 0;
    const std::uint8_t selector = data[0];
    halvorn::Bytes file;
    if ((selector & 3) == 3) {
        file.assign(data + 1, data + size);  // the whole file as given
    } else {
        const std::string marker = (selector & 1) != 0 ? "COM-KSEQSY" : "SY1_SEQALL";
        file.assign(kStreamOffset, 0);
        std::copy(marker.begin(), marker.end(), file.begin());
        const std::size_t table = std::min<std::size_t>(16, size - 1);
        std::copy(data + 1, data + 1 + table, file.begin() + kTableOffset);
        file.insert(file.end(), data + 1 + table, data + size);
    }

    const halvorn::KseqConversion result = halvorn::convertOneSongKseq(file);
    const auto json = halvorn::toJson(result);
    if (json.contains("midiBytes") || json.at("status") != result.status) __builtin_trap();

    const bool marked = hasMarker(file);
    const Model expected = model(file);
    const bool streamEmpty = file.size() <= kStreamOffset;
    if (result.status == "success") {
        if (result.reason || !result.midiBytes || !marked || streamEmpty || expected.unsupported != 0 ||
            expected.midi.empty())
            __builtin_trap();
        if (!halvorn::checkStandardMidiFile(*result.midiBytes).valid) __builtin_trap();
        const auto read = halvorn::fuzz::readStrictMidi(*result.midiBytes);
        if (!read || read->format != 0 || read->division != 96) __builtin_trap();
        std::vector<ReadNote> got = read->notes;
        std::vector<ReadNote> want = expected.midi;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        if (got != want) __builtin_trap();
        return 0;
    }
    if (result.midiBytes || !result.reason || result.reason->empty()) __builtin_trap();
    if (result.status != "unsupported" && result.status != "failure") __builtin_trap();
    // Nothing in a small file can make the writer fail.
    if (result.status == "failure") __builtin_trap();
    if (!marked) {
        if (*result.reason != "No known KSEQ marker candidate found.") __builtin_trap();
    } else if (streamEmpty) {
        if (*result.reason != "No KSEQ track events found at the expected Phase 4 track-data offset.") __builtin_trap();
    } else if (expected.unsupported != 0) {
        const std::string counted = std::to_string(expected.unsupported) +
                                    " unsupported event byte(s) encountered in the Phase 4 subset parser.";
        if (*result.reason != counted) __builtin_trap();
    } else if (expected.midi.empty()) {
        if (*result.reason != "No note events were found to convert.") __builtin_trap();
    } else {
        __builtin_trap();  // a convertible stream was rejected
    }
    return 0;
}
