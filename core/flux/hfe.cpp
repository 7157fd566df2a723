/*
 * Checks the header and the track list, then walks the tracks, pulls each side's bytes out of the
 * shared blocks and hands a finished CellTrack to the sink. sideBytes turns the bytes most
 * significant bit first, and both the version 3 decoder and the plain v1 path rely on that. A
 * damaged header ends the read with a reason, while a track cut off by the end of the file is
 * shortened or skipped and counted.
 */
#include "core/flux/hfe.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/flux/bit_order.h"

namespace halvorn {

namespace {

constexpr char kSignatureV1[] = "HXCPICFE";
constexpr char kSignatureV3[] = "HXCHFEV3";
constexpr std::size_t kBlockBytes = 512;
constexpr std::size_t kSideBlockBytes = 256;

// Opcodes of version 3, as bytes read most significant bit first. Four cells
// in a row can hold no MFM data, so these never collide with real bits.
constexpr std::uint8_t kOpNop = 0xF0;
constexpr std::uint8_t kOpIndex = 0xF1;
constexpr std::uint8_t kOpBitRate = 0xF2;
constexpr std::uint8_t kOpSkipBits = 0xF3;
constexpr std::uint8_t kOpRandom = 0xF4;

// Does not check its range; callers first make sure that at + 1 is inside.
std::uint16_t le16At(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Appends cells most significant bit first. cellCount is the write position, so bits must hold
// cellCount / 8 bytes, rounded up, and the unused low bits of the last byte stay 0.
struct CellWriter {
    CellTrack& track;
    void push(std::uint8_t byte, int count) {  // the top `count` bits of byte
        for (int i = 0; i < count; ++i) {
            const std::size_t at = track.cellCount++;
            if (at % 8 == 0) track.bits.push_back(0);
            if ((byte >> (7 - i)) & 1) track.bits.back() |= static_cast<std::uint8_t>(0x80 >> (at % 8));
        }
    }
    void pushByte(std::uint8_t byte) {
        // On a byte boundary the byte goes in whole. After a skip that wrote 5 cells, each byte
        // straddles two and goes in bit by bit.
        if (track.cellCount % 8 == 0) {
            track.bits.push_back(byte);
            track.cellCount += 8;
        } else {
            push(byte, 8);
        }
    }
};

// One side's bytes in order, taken out of the interleaved blocks.
std::vector<std::uint8_t> sideBytes(ByteView data, int side) {
    std::vector<std::uint8_t> out;
    out.reserve(data.size() / 2 + kSideBlockBytes);
    for (std::size_t block = 0; block < data.size(); block += kBlockBytes) {
        const std::size_t from = block + static_cast<std::size_t>(side) * kSideBlockBytes;
        // The last block may be short: of 700 bytes, side 0 gets 256 + 188 and side 1 gets 256, as
        // its second block would start at 768.
        if (from >= data.size()) break;
        const std::size_t count = std::min(kSideBlockBytes, data.size() - from);
        for (std::size_t i = 0; i < count; ++i) out.push_back(reverseBits(data[from + i]));
    }
    return out;
}

void decodeV3(const std::vector<std::uint8_t>& bytes, CellTrack& track, int& weakBytes) {
    CellWriter writer{track};
    track.bits.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        // 0xF5 to 0xFF name no opcode here and pass through as cells.
        if ((b & 0xF0) != 0xF0 || b > kOpRandom) {
            writer.pushByte(b);
            continue;
        }
        switch (b) {
            case kOpNop:
            case kOpIndex:
                break;
            case kOpBitRate:
                ++i;  // the new rate applies to the emulator's timing, not to the cells
                break;
            case kOpSkipBits:
                // Needs the operand and the byte after it; if the stream ends sooner, nothing is
                // written and the step of 2 ends the loop.
                if (bytes.size() - i > 2) {
                    // Operands are plain numbers, not cells: they are stored unreversed.
                    const int skip = reverseBits(bytes[i + 1]) & 7;
                    // An operand of 3 drops the three leading cells and writes the other 5.
                    writer.push(static_cast<std::uint8_t>(bytes[i + 2] << skip), 8 - skip);
                }
                i += 2;
                break;
            case kOpRandom:
                // Weak cells read differently each time; none of them is a flux
                // transition that could be trusted.
                writer.push(0, 8);
                ++weakBytes;
                break;
            default:
                break;
        }
    }
}

}  // namespace

bool looksLikeHfe(ByteView bytes) {
    return bytes.size() >= 8 &&
           (std::memcmp(bytes.data(), kSignatureV1, 8) == 0 || std::memcmp(bytes.data(), kSignatureV3, 8) == 0);
}

TrackImageInfo readHfe(ByteView bytes, const CellTrackSink& sink) {
    TrackImageInfo image;
    if (!looksLikeHfe(bytes)) {
        image.reason = "HFE: the file does not begin with an HFE signature.";
        return image;
    }
    const bool v3 = std::memcmp(bytes.data(), kSignatureV3, 8) == 0;
    image.format = v3 ? "HFE v3" : "HFE v1";
    if (bytes.size() < kHfeHeaderBytes) {
        image.reason = image.format + ": the file ends inside its 512-byte header.";
        return image;
    }
    const int tracks = bytes[9];
    const int sides = bytes[10];
    const unsigned bitRate = le16At(bytes, 12);
    // Offsets in the file count 512-byte blocks: 1 means byte 512, right after the header.
    const std::size_t listOffset = std::size_t{le16At(bytes, 18)} * kBlockBytes;
    if (tracks == 0 || sides < 1 || sides > 2) {
        image.reason = image.format + ": the header gives " + std::to_string(tracks) + " tracks and " +
                       std::to_string(sides) + " sides.";
        return image;
    }
    // The order matters: once listOffset is known not to exceed the size, the subtraction cannot
    // wrap. Each track has a 4-byte entry.
    if (listOffset < kHfeHeaderBytes || listOffset > bytes.size() ||
        bytes.size() - listOffset < std::size_t(tracks) * 4) {
        image.reason = image.format + ": the track list lies beyond the end of the file (truncated?).";
        return image;
    }
    // The rate is the data rate in kbit/s; MFM writes two cells per data bit.
    const double cellNs = bitRate >= 50 && bitRate <= 2000 ? 1e6 / (2.0 * bitRate) : 2000.0;
    // Same range as the test above: 250 gives 1e6 / 500 = 2000 ns per cell, which is also the
    // value used outside it.
    if (bitRate < 50 || bitRate > 2000) {
        image.warnings.push_back("the header's bit rate of " + std::to_string(bitRate) +
                                 " kbit/s is implausible; 250 kbit/s is assumed");
    }
    int beyondEnd = 0;
    int weakBytes = 0;
    for (int t = 0; t < tracks; ++t) {
        const std::size_t at = listOffset + std::size_t(t) * 4;
        const std::size_t offset = std::size_t{le16At(bytes, at)} * kBlockBytes;
        std::size_t length = le16At(bytes, at + 2);
        if (offset < kHfeHeaderBytes || offset >= bytes.size()) {
            ++beyondEnd;
            continue;
        }
        // A partly present track is still decoded up to the end of the file, though it counts as
        // beyond the end.
        if (bytes.size() - offset < length) {
            ++beyondEnd;
            length = bytes.size() - offset;
        }
        const ByteView data = bytes.subspan(offset, length);
        for (int side = 0; side < sides; ++side) {
            CellTrack track;
            track.cylinder = t;
            track.head = side;
            track.cellNanoseconds = cellNs;
            std::vector<std::uint8_t> stream = sideBytes(data, side);
            if (v3) {
                decodeV3(stream, track, weakBytes);
            } else {
                // Set before the move, which leaves stream without its bytes.
                track.cellCount = stream.size() * 8;
                track.bits = std::move(stream);
            }
            if (track.cellCount > 0) {
                ++image.trackSides;
                sink(std::move(track));
            }
        }
    }
    if (image.trackSides == 0) {
        image.reason = image.format + ": no track's data lies inside the file (truncated?).";
        return image;
    }
    if (beyondEnd > 0) {
        image.warnings.push_back(std::to_string(beyondEnd) + " track(s) end beyond the end of the file (truncated?)");
    }
    if (weakBytes > 0) image.warnings.push_back(std::to_string(weakBytes) + " byte(s) of weak bits");
    // Taken from the header, so skipped tracks are still part of the disk's size.
    image.cylinders = tracks;
    image.heads = sides;
    image.revolutions = 1;
    return image;
}

}  // namespace halvorn
