#pragma once
// Synthetic Yamaha-like content for benchmarks: All Data containers with marker
// texts, SysEx frames and embedded Standard MIDI Files over noise, SMF files,
// SysEx banks and junk. Deterministic for a given seed.

#include <cstdint>
#include <random>
#include <string_view>

#include "core/common/bytes.h"

namespace halvorn::bench {

class ContentMaker {
public:
    explicit ContentMaker(std::uint64_t seed) : random_(seed) {}

    std::uint32_t below(std::uint32_t limit) { return static_cast<std::uint32_t>(random_() % limit); }

    void noise(Bytes& out, std::size_t count) {
        const std::size_t start = out.size();
        out.resize(start + count);
        std::size_t i = start;
        for (; i + 8 <= out.size(); i += 8) {
            const std::uint64_t r = random_();
            for (int b = 0; b < 8; ++b) out[i + b] = static_cast<std::uint8_t>(r >> (8 * b));
        }
        for (; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(random_());
    }

    void text(Bytes& out, std::string_view t) { out.insert(out.end(), t.begin(), t.end()); }

    // A Yamaha bulk-dump-like frame: F0 43 … F7 with 7-bit data.
    void sysexFrame(Bytes& out, std::size_t dataBytes) {
        out.insert(out.end(), {0xF0, 0x43, 0x00, 0x7A});
        for (std::size_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<std::uint8_t>(random_() & 0x7F));
        out.push_back(0xF7);
    }

    // A format-0 SMF with one track of note events.
    void smf(Bytes& out, std::size_t events) {
        text(out, "MThd");
        out.insert(out.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
        text(out, "MTrk");
        const std::size_t length = events * 8 + 4;
        out.insert(out.end(), {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                               static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        for (std::size_t i = 0; i < events; ++i) {
            const auto note = static_cast<std::uint8_t>(36 + below(48));
            out.insert(out.end(), {0x00, 0x90, note, 0x64, 0x30, 0x80, note, 0x00});
        }
        out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
    }

    // An All Data container of about `size` bytes: a header, then sections of
    // noise separated by sequence and sound markers, SysEx frames and now and
    // then an embedded SMF. Noise is 7-bit so stray F7 bytes stay rare, as in
    // real sequencer data.
    Bytes allData(std::size_t size) {
        static constexpr std::string_view kMarkers[] = {"SY80_SEQALL", "COM-KSEQ", "KSEQ",   "SY1_SEQ", "SONG",
                                                        "VOICE",       "MULTI",    "SYSTEM", "PCED",    "TEMPO"};
        Bytes out;
        out.reserve(size + 4096);
        text(out, "SY80 ALL  ");
        while (out.size() < size) {
            const std::uint32_t pick = below(100);
            if (pick < 55) {
                text(out, kMarkers[below(std::size(kMarkers))]);
            } else if (pick < 90) {
                sysexFrame(out, 32 + below(400));
            } else if (pick < 92) {
                smf(out, 20 + below(200));
            }
            const std::size_t gap = 256 + below(4096);
            const std::size_t start = out.size();
            noise(out, gap);
            for (std::size_t i = start; i < out.size(); ++i) out[i] &= 0x7F;
        }
        out.resize(size);
        return out;
    }

private:
    std::mt19937_64 random_;
};

}  // namespace halvorn::bench
