#pragma once
// Writers for tests only: sectors laid out as an IBM MFM track, and the cells
// of such tracks put into HFE v1/v3 and SCP files (flux with jitter and
// several revolutions). They are proven against the real files in the fixtures.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::test_support {

using Cells = std::vector<std::uint8_t>;  // one cell per element, 0 or 1

inline std::uint16_t referenceCrc(const Bytes& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc =
                (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

class MfmWriter {
public:
    void byte(std::uint8_t b, int count = 1) {
        for (int n = 0; n < count; ++n) {
            for (int bit = 7; bit >= 0; --bit) {
                const bool data = (b >> bit) & 1;
                cells.push_back(!last_ && !data ? 1 : 0);
                cells.push_back(data ? 1 : 0);
                last_ = data;
            }
        }
    }
    void bytes(const Bytes& values) {
        for (std::uint8_t b : values) byte(b);
    }
    // A1 with the clock between its bits 4 and 5 left out, or C2 with the one between bits 3 and 4.
    void sync(std::uint16_t raw, int count = 3) {
        for (int n = 0; n < count; ++n) {
            for (int bit = 15; bit >= 0; --bit) cells.push_back((raw >> bit) & 1);
        }
        last_ = raw & 1;
    }
    Cells cells;

private:
    bool last_ = false;
};

struct TrackLayout {
    int sectorsPerTrack = 9;
    int gap3 = 84;
    std::size_t cells = 100000;  // 200 ms at 2 µs per cell
};

// One IBM track side from the image's sectors at (c, h); `corrupt` spoils the
// data (not its CRC) of the sector numbered so (0 for none).
inline Cells ibmTrack(const Bytes& image, int c, int h, const TrackLayout& layout, int corrupt = 0) {
    MfmWriter w;
    w.byte(0x4E, 80);
    w.byte(0x00, 12);
    w.sync(0x5224);
    w.byte(0xFC);
    w.byte(0x4E, 50);
    for (int r = 1; r <= layout.sectorsPerTrack; ++r) {
        const std::size_t lba =
            (static_cast<std::size_t>(c) * 2 + static_cast<std::size_t>(h)) * layout.sectorsPerTrack + r - 1;
        Bytes id = {0xA1,
                    0xA1,
                    0xA1,
                    0xFE,
                    static_cast<std::uint8_t>(c),
                    static_cast<std::uint8_t>(h),
                    static_cast<std::uint8_t>(r),
                    2};
        const std::uint16_t idCrc = referenceCrc(id);
        w.byte(0x00, 12);
        w.sync(0x4489);
        w.bytes(Bytes(id.begin() + 3, id.end()));
        w.byte(static_cast<std::uint8_t>(idCrc >> 8));
        w.byte(static_cast<std::uint8_t>(idCrc));
        w.byte(0x4E, 22);
        Bytes data = {0xA1, 0xA1, 0xA1, 0xFB};
        data.insert(data.end(), image.begin() + static_cast<std::ptrdiff_t>(lba * 512),
                    image.begin() + static_cast<std::ptrdiff_t>(lba * 512 + 512));
        const std::uint16_t dataCrc = referenceCrc(data);
        if (r == corrupt) data[4 + 100] ^= 0x10;
        w.byte(0x00, 12);
        w.sync(0x4489);
        w.bytes(Bytes(data.begin() + 3, data.end()));
        w.byte(static_cast<std::uint8_t>(dataCrc >> 8));
        w.byte(static_cast<std::uint8_t>(dataCrc));
        w.byte(0x4E, layout.gap3);
    }
    while (w.cells.size() < layout.cells) w.byte(0x4E);
    w.cells.resize(layout.cells);
    return w.cells;
}

struct SideCells {
    Cells side[2];
};

inline std::uint8_t reversed(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r |= static_cast<std::uint8_t>(((b >> i) & 1) << (7 - i));
    return r;
}

// Cells packed into bytes, first cell first, as HFE wants them before its bit reversal.
inline Bytes packCells(const Cells& cells, std::size_t from, std::size_t count) {
    Bytes out((count + 7) / 8);
    for (std::size_t i = 0; i < count && from + i < cells.size(); ++i) {
        if (cells[from + i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    }
    return out;
}

// A side's byte stream for version 3: an index mark, a bit-rate change, NOPs,
// weak bits in the first gap and one skip-bits opcode, around the same cells.
inline Bytes hfeV3Stream(const Cells& cells) {
    Bytes out = {0xF1, 0xF2, 72};
    std::size_t at = 0;
    std::size_t n = 0;
    while (at < cells.size()) {
        if (n == 20) {
            out.push_back(0xF4);  // weak bits; the gap before the first sector is 4E bytes
        } else if (n == 300) {
            // Five cells alone: three bits of the next byte are skipped.
            out.push_back(0xF3);
            out.push_back(3);
            const Bytes five = packCells(cells, at, 5);
            out.push_back(static_cast<std::uint8_t>(five[0] >> 3));
            at += 5;
        } else if (n % 97 == 0) {
            out.push_back(0xF0);
        }
        const std::size_t count = std::min<std::size_t>(8, cells.size() - at);
        out.push_back(packCells(cells, at, count)[0]);
        at += count;
        ++n;
    }
    return out;
}

// An HFE file of the tracks (two sides each). Operand bytes of version 3 are
// numbers and stay unreversed; cells and opcodes are reversed.
inline Bytes encodeHfe(const std::vector<SideCells>& tracks, bool v3, int bitRateKbps = 250) {
    std::vector<std::array<Bytes, 2>> streams;
    for (const SideCells& track : tracks) {
        std::array<Bytes, 2> sides;
        for (int s = 0; s < 2; ++s) {
            if (v3) {
                Bytes plain = hfeV3Stream(track.side[s]);
                // Reverse everything but the operands (the byte after F2, the two after F3).
                for (std::size_t i = 0; i < plain.size(); ++i) {
                    const std::uint8_t b = plain[i];
                    sides[s].push_back(reversed(b));
                    if (b == 0xF2 && i + 1 < plain.size()) {
                        sides[s].push_back(plain[++i]);
                    } else if (b == 0xF3 && i + 2 < plain.size()) {
                        sides[s].push_back(plain[++i]);
                        sides[s].push_back(reversed(plain[++i]));
                    }
                }
            } else {
                const Bytes packed = packCells(track.side[s], 0, track.side[s].size());
                for (std::uint8_t b : packed) sides[s].push_back(reversed(b));
            }
        }
        const std::size_t length = std::max(sides[0].size(), sides[1].size());
        for (auto& side : sides) side.resize(length, reversed(v3 ? 0xF0 : 0x55));
        streams.push_back(std::move(sides));
    }
    Bytes out(1024, 0xFF);
    std::memcpy(out.data(), v3 ? "HXCHFEV3" : "HXCPICFE", 8);
    out[8] = 0;
    out[9] = static_cast<std::uint8_t>(tracks.size());
    out[10] = 2;
    out[11] = 0xFF;  // as real files say, over IBM MFM
    out[12] = static_cast<std::uint8_t>(bitRateKbps & 0xFF);
    out[13] = static_cast<std::uint8_t>(bitRateKbps >> 8);
    out[14] = 0;
    out[15] = 0;
    out[16] = 7;
    out[18] = 1;
    out[19] = 0;
    std::size_t block = 2;
    for (std::size_t t = 0; t < streams.size(); ++t) {
        const std::size_t sideBytes = streams[t][0].size();
        const std::size_t trackLen = sideBytes * 2;
        const std::size_t blocks = (sideBytes + 255) / 256;
        out[512 + t * 4] = static_cast<std::uint8_t>(block & 0xFF);
        out[512 + t * 4 + 1] = static_cast<std::uint8_t>(block >> 8);
        out[512 + t * 4 + 2] = static_cast<std::uint8_t>(trackLen & 0xFF);
        out[512 + t * 4 + 3] = static_cast<std::uint8_t>(trackLen >> 8);
        out.resize((block + blocks) * 512, 0);
        for (std::size_t i = 0; i < sideBytes; ++i) {
            for (int s = 0; s < 2; ++s)
                out[block * 512 + (i / 256) * 512 + static_cast<std::size_t>(s) * 256 + i % 256] = streams[t][s][i];
        }
        block += blocks;
    }
    return out;
}

// Deterministic noise, about normal, of unit spread.
class Jitter {
public:
    explicit Jitter(std::uint32_t seed) : state_(seed) {}
    double next() {
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            state_ = state_ * 1664525u + 1013904223u;
            sum += static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) - 0.5;
        }
        return sum * std::sqrt(3.0);
    }

private:
    std::uint32_t state_;
};

// Flux ticks (25 ns) between the transitions of the cells, with Gaussian
// jitter of `jitterNs` and a slow drift of the drive's speed.
inline std::vector<std::uint32_t> cellsToFlux(const Cells& cells, double cellNs, double jitterNs, Jitter& jitter,
                                              double speed = 1.0) {
    std::vector<std::uint32_t> ticks;
    double lastTime = 0;
    double carried = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]) continue;
        const double drift =
            1.0 + 0.01 * std::sin(static_cast<double>(i) * 6.2831853 / static_cast<double>(cells.size()));
        const double time = (static_cast<double>(i) + 0.5) * cellNs * speed * drift + jitter.next() * jitterNs;
        const double interval = (time - lastTime) / 25.0 + carried;
        const auto whole = static_cast<std::uint32_t>(std::max(1.0, std::round(interval)));
        carried = interval - whole;
        ticks.push_back(whole);
        lastTime = time;
    }
    return ticks;
}

struct ScpTrack {
    int cylinder = 0;
    int head = 0;
    std::vector<std::vector<std::uint32_t>> revolutions;  // ticks
};

inline void putLe32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Bytes encodeScp(const std::vector<ScpTrack>& tracks, int revolutions) {
    Bytes out(0x10 + 168 * 4, 0);
    std::memcpy(out.data(), "SCP", 3);
    out[3] = 0x19;
    out[4] = 0x80;
    out[5] = static_cast<std::uint8_t>(revolutions);
    int last = 0;
    for (const auto& t : tracks) last = std::max(last, t.cylinder * 2 + t.head);
    out[6] = 0;
    out[7] = static_cast<std::uint8_t>(last);
    out[8] = 0x01;  // read from the index
    out[9] = 0;
    out[10] = 0;
    out[11] = 0;
    for (const auto& t : tracks) {
        const int number = t.cylinder * 2 + t.head;
        const std::size_t at = out.size();
        putLe32(out, 0x10 + static_cast<std::size_t>(number) * 4, static_cast<std::uint32_t>(at));
        out.resize(at + 4 + static_cast<std::size_t>(revolutions) * 12, 0);
        std::memcpy(out.data() + at, "TRK", 3);
        out[at + 3] = static_cast<std::uint8_t>(number);
        for (int r = 0; r < revolutions; ++r) {
            Bytes data;
            std::uint32_t total = 0;
            for (std::uint32_t tick : t.revolutions[static_cast<std::size_t>(r)]) {
                total += tick;
                std::uint32_t v = tick;
                while (v >= 0x10000) {
                    data.push_back(0);
                    data.push_back(0);
                    v -= 0x10000;
                }
                data.push_back(static_cast<std::uint8_t>(v >> 8));
                data.push_back(static_cast<std::uint8_t>(v));
            }
            const std::size_t entry = at + 4 + static_cast<std::size_t>(r) * 12;
            putLe32(out, entry, total);
            putLe32(out, entry + 4, static_cast<std::uint32_t>(data.size() / 2));
            putLe32(out, entry + 8, static_cast<std::uint32_t>(out.size() - at));
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0x10; i < out.size(); ++i) sum += out[i];
    putLe32(out, 0x0C, sum);
    return out;
}

struct EncodeOptions {
    TrackLayout layout;
    int cylinders = 80;
    // (cylinder, head, record) spoiled in the flux of revolution 0, or nothing.
    std::array<int, 3> damaged = {-1, -1, -1};
};

inline std::vector<SideCells> imageTracks(const Bytes& image, const EncodeOptions& options, bool withDamage) {
    std::vector<SideCells> tracks(static_cast<std::size_t>(options.cylinders));
    for (int c = 0; c < options.cylinders; ++c) {
        for (int h = 0; h < 2; ++h) {
            const bool hit = withDamage && options.damaged[0] == c && options.damaged[1] == h;
            tracks[static_cast<std::size_t>(c)].side[h] =
                ibmTrack(image, c, h, options.layout, hit ? options.damaged[2] : 0);
        }
    }
    return tracks;
}

// An SCP file of the image: every track side read `revolutions` times, with
// jitter of 5 % of a cell; the damaged sector, if any, spoiled in revolution 0 only when
// `damageEveryRevolution` is false.
inline Bytes imageToScp(const Bytes& image, const EncodeOptions& options, int revolutions, bool damageEveryRevolution) {
    const std::vector<SideCells> intact = imageTracks(image, options, false);
    const std::vector<SideCells> damaged = imageTracks(image, options, true);
    const double cellNs = 200e6 / static_cast<double>(options.layout.cells);
    const double jitterNs = cellNs * 0.05;  // about what a healthy drive shows
    Jitter jitter(7);
    std::vector<ScpTrack> tracks;
    for (int c = 0; c < options.cylinders; ++c) {
        for (int h = 0; h < 2; ++h) {
            ScpTrack t{c, h, {}};
            for (int r = 0; r < revolutions; ++r) {
                const auto& source = (r == 0 || damageEveryRevolution) ? damaged : intact;
                t.revolutions.push_back(cellsToFlux(source[static_cast<std::size_t>(c)].side[h], cellNs, jitterNs,
                                                    jitter, 1.0 + 0.005 * r));
            }
            tracks.push_back(std::move(t));
        }
    }
    return encodeScp(tracks, revolutions);
}

}  // namespace halvorn::test_support
