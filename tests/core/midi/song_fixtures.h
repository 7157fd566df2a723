#pragma once
// Hand-built song blocks for the song decoder tests, laid out from the public
// notes on the format: header fields at fixed places after "COM-KSEQ", the
// pattern table and chain, track data from block + 0xC00.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::testing {

struct SongPattern {
    int number = 1;
    std::uint8_t signature = 0x1C;  // 4/4
    std::uint8_t measures = 1;
    Bytes events;  // between its F0 0F and its F2
};

struct SongBlock {
    std::string name = "TESTSONG";
    std::uint8_t tempo = 120;
    std::uint16_t usage = 0x0001;  // bit t-1: track t; bit 15: the pattern track
    std::array<std::uint8_t, 16> channels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 0-based
    std::vector<std::uint8_t> measureSignatures;  // measure 1 on; the rest are 4/4
    std::vector<SongPattern> patterns;
    Bytes chain = {0xFF};
    Bytes tracks;  // linear track data (F0 nn ... F2 ...)
    bool endOfSequence = true;

    static constexpr std::size_t kTrackData = 0xC00;

    [[nodiscard]] Bytes build() const {
        Bytes b(kTrackData, 0x00);
        const std::string header = "COM-KSEQSY1_SEQ ";
        std::copy(header.begin(), header.end(), b.begin());
        b[0x1C] = tempo;
        std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(name.size(), 8)),
                  b.begin() + 0x22);
        b[0x2A] = static_cast<std::uint8_t>(usage & 0xFF);
        b[0x2B] = static_cast<std::uint8_t>(usage >> 8);
        std::copy(channels.begin(), channels.end(), b.begin() + 0x2C);
        std::fill(b.begin() + 0x3C, b.begin() + 0x3C + 999, std::uint8_t{0x1C});
        std::copy(measureSignatures.begin(), measureSignatures.end(), b.begin() + 0x3C);
        std::copy(chain.begin(), chain.end(), b.begin() + 0x7A1);
        b.insert(b.end(), tracks.begin(), tracks.end());
        const std::size_t area = b.size();
        for (const SongPattern& p : patterns) {
            const std::size_t entry = 0x426 + static_cast<std::size_t>(p.number - 1) * 9;
            b[entry] = 1;
            b[entry + 1] = p.signature;
            b[entry + 2] = p.measures;
            pointer(b, entry + 3, b.size() - area);
            b.insert(b.end(), {0xF0, 0x0F});
            b.insert(b.end(), p.events.begin(), p.events.end());
            pointer(b, entry + 6, b.size() - area);
            b.push_back(0xF2);
        }
        if (endOfSequence) b.push_back(0xF1);
        return b;
    }

    // The reading the public notes give: first byte x 512 + middle x 256 + last.
    static void pointer(Bytes& b, std::size_t at, std::size_t value) {
        b[at] = static_cast<std::uint8_t>(value >> 9);
        b[at + 1] = static_cast<std::uint8_t>((value >> 8) & 1);
        b[at + 2] = static_cast<std::uint8_t>(value & 0xFF);
    }
};

// A file with `prefix` at 0, zeros up to `blockOffset`, the block, then `tail`
// zero bytes (the fill real files carry).
inline Bytes songFile(const Bytes& block, std::size_t blockOffset = 0, const std::string& prefix = "",
                      std::size_t tail = 0) {
    Bytes file(blockOffset, 0x00);
    std::copy(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(std::min(prefix.size(), blockOffset)),
              file.begin());
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), tail, 0x00);
    return file;
}

inline SongBlock oneNoteSong() {
    SongBlock song;
    song.tracks = {0xF0, 0x00, 0xC2, 0x3C, 0x64, 0xF2};
    return song;
}

}  // namespace halvorn::testing
