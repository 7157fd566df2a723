#include "core/flux/scp.h"

#include <cstring>
#include <string>

namespace halvorn {

namespace {

constexpr std::size_t kHeaderBytes = 0x10;
constexpr std::size_t kTrackSlots = 168;
constexpr std::size_t kExtendedTableOffset = 0x80;
constexpr std::uint8_t kFlagExtended = 0x40;
constexpr double kBaseTickNs = 25.0;

std::uint32_t le32At(ByteView b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::string hex32(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 15]);
    return text;
}

}  // namespace

bool looksLikeScp(ByteView bytes) {
    return bytes.size() >= 3 && std::memcmp(bytes.data(), "SCP", 3) == 0;
}

TrackImageInfo readScp(ByteView bytes, const FluxTrackSink& sink) {
    TrackImageInfo info;
    info.format = "SCP";
    if (!looksLikeScp(bytes)) {
        info.reason = "SCP: the file does not begin with \"SCP\".";
        return info;
    }
    const std::uint8_t flags = bytes.size() > 8 ? bytes[8] : 0;
    const std::size_t tableAt = (flags & kFlagExtended) ? kExtendedTableOffset : kHeaderBytes;
    if (bytes.size() < tableAt + 4) {
        info.reason = "SCP: the file ends inside its header.";
        return info;
    }
    const int revolutions = bytes[5];
    const int startTrack = bytes[6];
    const int endTrack = bytes[7];
    const int cellWidth = bytes[9];
    const int heads = bytes[10];
    const double tickNs = kBaseTickNs * (bytes[11] + 1);
    if (revolutions == 0) {
        info.reason = "SCP: the header gives no revolutions.";
        return info;
    }
    if (cellWidth != 0 && cellWidth != 16) {
        info.reason = "SCP: flux counts of " + std::to_string(cellWidth) + " bits are not read, only 16-bit ones.";
        return info;
    }
    if (endTrack < startTrack) {
        info.reason = "SCP: the header's last track comes before its first.";
        return info;
    }
    std::uint32_t sum = 0;
    for (std::size_t i = kHeaderBytes; i < bytes.size(); ++i) sum += bytes[i];
    const std::uint32_t stored = le32At(bytes, 0x0C);
    if (stored != 0 && stored != sum) {
        info.warnings.push_back("checksum differs: the header says " + hex32(stored) + ", the bytes sum to " +
                                hex32(sum));
    }
    int faulty = 0;
    const std::size_t slots = std::min(kTrackSlots, (bytes.size() - tableAt) / 4);
    for (std::size_t slot = static_cast<std::size_t>(startTrack); slot <= static_cast<std::size_t>(endTrack) && slot < slots;
         ++slot) {
        const std::size_t at = le32At(bytes, tableAt + slot * 4);
        if (at == 0) continue;
        const std::size_t revTable = 4 + std::size_t(revolutions) * 12;
        if (at >= bytes.size() || bytes.size() - at < revTable || std::memcmp(bytes.data() + at, "TRK", 3) != 0) {
            ++faulty;
            continue;
        }
        const int number = bytes[at + 3];
        FluxTrack track;
        track.tickNanoseconds = tickNs;
        // Single-sided images number their tracks by cylinder; two-sided ones interleave the heads.
        track.cylinder = heads == 0 ? number / 2 : number;
        track.head = heads == 0 ? number % 2 : heads - 1;
        bool broken = false;
        for (int rev = 0; rev < revolutions; ++rev) {
            const std::size_t entry = at + 4 + std::size_t(rev) * 12;
            const std::uint32_t count = le32At(bytes, entry + 4);
            const std::uint32_t offset = le32At(bytes, entry + 8);
            if (offset > bytes.size() - at || (bytes.size() - at - offset) / 2 < count) {
                broken = true;
                break;
            }
            if (rev > 0) track.revolutionStarts.push_back(track.intervals.size());
            const std::uint8_t* data = bytes.data() + at + offset;
            std::uint32_t carry = 0;
            track.intervals.reserve(track.intervals.size() + count);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t value = (std::uint32_t{data[2 * i]} << 8) | data[2 * i + 1];
                if (value == 0) {
                    carry += 0x10000;  // no transition within 65536 ticks: the count goes on
                    continue;
                }
                track.intervals.push_back(value + carry);
                carry = 0;
            }
        }
        if (broken) ++faulty;
        if (track.intervals.empty()) continue;
        info.cylinders = std::max(info.cylinders, track.cylinder + 1);
        info.heads = std::max(info.heads, track.head + 1);
        ++info.trackSides;
        sink(std::move(track));
    }
    info.revolutions = revolutions;
    if (faulty > 0) {
        info.warnings.push_back(std::to_string(faulty) +
                                " track(s) point beyond the end of the file or hold no track header (truncated?)");
    }
    if (info.trackSides == 0) info.reason = "SCP: no track's flux lies inside the file (truncated?).";
    return info;
}

}  // namespace halvorn
