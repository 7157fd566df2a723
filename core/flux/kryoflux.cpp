/*
 * Reads one stream file code by code into flux intervals in sample ticks, and resolves what
 * applies to the whole track, the clock and the index pulses, after the loop. streamPos follows
 * flux codes and fillers but not out-of-band blocks, and index blocks refer to that count, so a
 * change to a branch must keep it exact. A stream that breaks off keeps the intervals read so far
 * and gains a warning; with no interval at all the sink is not called.
 */
#include "core/flux/kryoflux.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace halvorn {

namespace {

// The board's master clock, 18.432 MHz × 73 / 14 / 2; flux is sampled at half of it.
constexpr double kDefaultSampleHz = 18432000.0 * 73.0 / 14.0 / 4.0;

constexpr std::uint8_t kNop1 = 0x08;
constexpr std::uint8_t kNop3 = 0x0A;
constexpr std::uint8_t kOverflow16 = 0x0B;
constexpr std::uint8_t kFlux3 = 0x0C;
constexpr std::uint8_t kOutOfBand = 0x0D;

constexpr std::uint8_t kOobIndex = 0x02;
constexpr std::uint8_t kOobStreamEnd = 0x03;
constexpr std::uint8_t kOobInfo = 0x04;
constexpr std::uint8_t kOobEof = 0x0D;

// The casts come before the shifts, since a byte promotes to int and a high byte shifted by 24
// could reach its sign bit. at + 3 must be inside the view.
std::uint32_t le32At(ByteView b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// "sck=24027428.5714285" inside the information text, if any.
std::optional<double> sampleClockOf(std::string_view text) {
    const std::size_t at = text.find("sck=");
    if (at == std::string_view::npos) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise, so a short copy is parsed.
    const std::string number(text.substr(at + 4, 32));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    if (end == number.c_str() || !(value > 1e6 && value < 1e9)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::pair<int, int>> kryoFluxTrackOfName(const std::string& fileName) {
    // track, two or more digits, a point, one digit, ".raw"
    if (fileName.size() < 13 || fileName.compare(0, 5, "track") != 0) return std::nullopt;
    if (fileName.compare(fileName.size() - 4, 4, ".raw") != 0) return std::nullopt;
    // Nine characters go, "track" and ".raw": track00.0.raw leaves 00.0.
    const std::string middle = fileName.substr(5, fileName.size() - 9);  // "CC.H"
    const std::size_t dot = middle.find('.');
    // Two or three characters before the point and exactly one after it; the loop then proves them
    // digits, which stoi relies on.
    if (dot == std::string::npos || dot < 2 || dot > 3 || middle.size() != dot + 2) return std::nullopt;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i != dot && !std::isdigit(static_cast<unsigned char>(middle[i]))) return std::nullopt;
    }
    const int head = middle[dot + 1] - '0';
    if (head > 1) return std::nullopt;
    return std::pair<int, int>{std::stoi(middle.substr(0, dot)), head};
}

TrackImageInfo readKryoFluxStream(ByteView bytes, int cylinder, int head, const FluxTrackSink& sink) {
    TrackImageInfo info;
    info.format = "KryoFlux stream";
    FluxTrack track;
    track.cylinder = cylinder;
    track.head = head;
    track.intervals.reserve(bytes.size());
    // The stream position of each interval's first code: index blocks point into the flux by it.
    std::vector<std::uint32_t> intervalStart;
    intervalStart.reserve(bytes.size());
    std::vector<std::uint32_t> indexPositions;
    double sampleHz = kDefaultSampleHz;
    std::uint32_t streamPos = 0;  // bytes of flux codes so far, out-of-band blocks not counted
    std::uint32_t overflow = 0;
    std::uint32_t pendingStart = 0;
    bool pending = false;
    bool ended = false;
    bool truncated = false;
    std::size_t i = 0;
    // Ends an interval. With 0x0B before it, the start is the position of the first 0x0B, not of
    // this code. So 0x0B 0x0C 0x12 0x34 at position 10 gives 65536 + 4660 = 70196 ticks starting
    // at 10 and moves streamPos to 14.
    const auto addFlux = [&](std::uint32_t value, std::uint32_t codeBytes) {
        intervalStart.push_back(pending ? pendingStart : streamPos);
        track.intervals.push_back(value + overflow);
        overflow = 0;
        pending = false;
        streamPos += codeBytes;
    };
    while (i < bytes.size() && !ended) {
        const std::uint8_t code = bytes[i];
        const std::size_t left = bytes.size() - i;
        if (code <= 0x07) {
            if (left < 2) {
                truncated = true;
                break;
            }
            addFlux((std::uint32_t{code} << 8) | bytes[i + 1], 2);
            i += 2;
        } else if (code >= kNop1 && code <= kNop3) {
            // One to three filler bytes: no flux, but they count in the stream position.
            const std::size_t length = code - kNop1 + 1;
            if (left < length) {
                truncated = true;
                break;
            }
            streamPos += static_cast<std::uint32_t>(length);
            i += length;
        } else if (code == kOverflow16) {
            if (!pending) {
                pendingStart = streamPos;
                pending = true;
            }
            overflow += 0x10000;
            streamPos += 1;
            i += 1;
        } else if (code == kFlux3) {
            if (left < 3) {
                truncated = true;
                break;
            }
            addFlux((std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2], 3);
            i += 3;
        } else if (code == kOutOfBand) {
            if (left < 2) {
                truncated = true;
                break;
            }
            const std::uint8_t type = bytes[i + 1];
            // Tested before the size field, which is not read for this block.
            if (type == kOobEof) {
                ended = true;
                break;
            }
            if (left < 4) {
                truncated = true;
                break;
            }
            const std::size_t size = std::size_t{bytes[i + 2]} | (std::size_t{bytes[i + 3]} << 8);
            if (left - 4 < size) {
                truncated = true;
                break;
            }
            const ByteView block = bytes.subspan(i + 4, size);
            if (type == kOobIndex && size >= 12) {
                indexPositions.push_back(le32At(block, 0));
            } else if (type == kOobInfo) {
                const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
                // The last clock found wins and applies to every interval, also those read before
                // it, since the tick length is set after the loop.
                if (auto clock = sampleClockOf(text)) sampleHz = *clock;
            } else if (type == kOobStreamEnd && size >= 8 && le32At(block, 4) != 0) {
                info.warnings.push_back("the stream ends with hardware error " + std::to_string(le32At(block, 4)));
            }
            i += 4 + size;
        } else {
            addFlux(code, 1);  // 0x0E and above: the count itself
            i += 1;
        }
    }
    if (truncated) info.warnings.push_back("the stream ends inside a code (truncated?)");
    track.tickNanoseconds = 1e9 / sampleHz;
    // An index block names the stream position of the interval the pulse fell in.
    std::size_t next = 0;
    for (std::uint32_t position : indexPositions) {
        while (next < intervalStart.size() && intervalStart[next] < position) ++next;
        // Positions are expected to rise, as next does not go back. With starts 0, 2 and 5,
        // position 4 gives interval 2. An index at the very first interval or past the last is
        // dropped, as is a repeat, so revolutionStarts rises strictly.
        if (next > 0 && next < track.intervals.size() &&
            (track.revolutionStarts.empty() || track.revolutionStarts.back() < next)) {
            track.revolutionStarts.push_back(next);
        }
    }
    if (track.intervals.empty()) {
        info.reason = "KryoFlux stream: no flux in the file.";
        return info;
    }
    info.cylinders = cylinder + 1;
    info.heads = head + 1;
    // The stream starts before the first index and ends after the last: whole turns lie between.
    info.revolutions = std::max(1, static_cast<int>(indexPositions.size()) - 1);
    info.trackSides = 1;
    // Comes last, because the track is moved away and needs its tick length and turns filled in by
    // then.
    sink(std::move(track));
    return info;
}

}  // namespace halvorn
