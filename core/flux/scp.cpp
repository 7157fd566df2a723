/*
 * Reads an SCP flux image and hands each track side to the sink as soon as its revolutions are
 * joined. The in-memory overload wraps its bytes in a ByteSource, so both take the same path:
 * header checks, a checksum pass over the file, the track table, then one slot after another. A
 * fault in the header or the table sets info.reason and returns before the sink is called. A fault
 * in one track is only counted, and the other tracks are still read.
 */
#include "core/flux/scp.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace halvorn {

namespace {

constexpr std::size_t kHeaderBytes = 0x10;
constexpr std::size_t kTrackSlots = 168;
constexpr std::size_t kExtendedTableOffset = 0x80;
constexpr std::uint8_t kFlagExtended = 0x40;
constexpr double kBaseTickNs = 25.0;

std::uint32_t le32At(ByteView b, std::size_t at) {
    // The header and tables are little-endian, unlike the flux counts. The caller makes sure that
    // four bytes are there.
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
    ByteSource source;
    source.size = bytes.size();
    // The lambda holds the view and not the bytes, which must stay valid until this call returns.
    // Comparing the remaining size with count, instead of adding offset and count, cannot
    // overflow.
    source.read = [bytes](std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        if (offset > bytes.size() || bytes.size() - offset < count) return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    };
    return readScp(source, sink);
}

TrackImageInfo readScp(const ByteSource& source, const FluxTrackSink& sink) {
    TrackImageInfo info;
    info.format = "SCP";
    const std::uint64_t size = source.size;
    // Large enough to reach the extended table's offset. A shorter file fills only part of it and
    // leaves the rest zero.
    std::uint8_t header[kExtendedTableOffset] = {};
    const std::size_t headerBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof header));
    if (!source.read(0, headerBytes, header) || headerBytes < 3 || std::memcmp(header, "SCP", 3) != 0) {
        info.reason = "SCP: the file does not begin with \"SCP\".";
        return info;
    }
    const ByteView head(header, headerBytes);
    const std::uint8_t flags = headerBytes > 8 ? header[8] : 0;
    const std::size_t tableAt = (flags & kFlagExtended) ? kExtendedTableOffset : kHeaderBytes;
    // At least one table entry must fit, which also puts the fixed fields up to offset 0x0F inside
    // the file.
    if (size < tableAt + 4 || headerBytes < kHeaderBytes) {
        info.reason = "SCP: the file ends inside its header.";
        return info;
    }
    const int revolutions = header[5];
    const int startTrack = header[6];
    const int endTrack = header[7];
    const int cellWidth = header[9];
    const int heads = header[10];
    // A resolution byte of 0 gives 25 ns per tick, 1 gives 50 ns.
    const double tickNs = kBaseTickNs * (header[11] + 1);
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
    // One buffer of about 1 MiB at most serves the checksum and the flux. The two extra bytes
    // leave room for at least one count, so the reading loop below moves on at each turn.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, std::uint64_t{1} << 20)) +
                                     2);
    std::uint32_t sum = 0;
    // The checksum covers everything after the 16 header bytes and wraps at 32 bits. A failed read
    // ends the sum early, which can then show up as a mismatch.
    for (std::uint64_t at = kHeaderBytes; at < size;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
        if (!source.read(at, count, buffer.data())) break;
        for (std::size_t i = 0; i < count; ++i) sum += buffer[i];
        at += count;
    }
    const std::uint32_t stored = le32At(head, 0x0C);
    // A stored value of 0 is taken as no checksum given.
    if (stored != 0 && stored != sum) {
        info.warnings.push_back("checksum differs: the header says " + hex32(stored) + ", the bytes sum to " +
                                hex32(sum));
    }
    // A file that ends inside its table gives fewer slots, and the loop over the tracks stops at
    // that number.
    const std::size_t slots = static_cast<std::size_t>(std::min<std::uint64_t>(kTrackSlots, (size - tableAt) / 4));
    std::vector<std::uint8_t> table(slots * 4);
    if (!source.read(tableAt, table.size(), table.data())) {
        info.reason = "SCP: the track table cannot be read.";
        return info;
    }
    // The signature and track number take 4 bytes and each revolution 12, so 5 revolutions need 64
    // bytes.
    const std::size_t revTable = 4 + std::size_t(revolutions) * 12;
    std::vector<std::uint8_t> trackHead(revTable);
    int faulty = 0;
    for (std::size_t slot = static_cast<std::size_t>(startTrack);
         slot <= static_cast<std::size_t>(endTrack) && slot < slots; ++slot) {
        const std::uint64_t at = le32At(table, slot * 4);
        // A zero entry means the slot holds no track, which is not a fault.
        if (at == 0) continue;
        // The order matters: at must be below size before it is subtracted, and the header must be
        // read before its signature is compared.
        if (at >= size || size - at < revTable || !source.read(at, revTable, trackHead.data()) ||
            std::memcmp(trackHead.data(), "TRK", 3) != 0) {
            ++faulty;
            continue;
        }
        // The track header's own number decides the place, not the slot. With heads at 0, number
        // 15 is cylinder 7, head 1; otherwise heads 1 means head 0 and heads 2 means head 1.
        const int number = trackHead[3];
        FluxTrack track;
        track.tickNanoseconds = tickNs;
        // Single-sided images number their tracks by cylinder; two-sided ones interleave the heads.
        track.cylinder = heads == 0 ? number / 2 : number;
        track.head = heads == 0 ? number % 2 : heads - 1;
        bool broken = false;
        std::uint64_t countsRead = 0;
        for (int rev = 0; rev < revolutions; ++rev) {
            const std::size_t entry = 4 + std::size_t(rev) * 12;
            const std::uint32_t count = le32At(trackHead, entry + 4);
            // The offset counts from the track's header, not from the start of the file.
            const std::uint32_t offset = le32At(trackHead, entry + 8);
            // Revolutions may not share their flux: a track never holds more
            // counts than the file has room for, whatever its table says.
            if (offset > size - at || (size - at - offset) / 2 < count || count > size / 2 - countsRead) {
                // Revolutions read before the faulty one are kept, and the track still goes to the
                // sink if it has any intervals.
                broken = true;
                break;
            }
            countsRead += count;
            // Only later revolutions are entered, since the first begins at interval 0. Counting
            // the starts at or before a position therefore gives the revolution from 0.
            if (rev > 0) track.revolutionStarts.push_back(track.intervals.size());
            track.intervals.reserve(track.intervals.size() + count);
            // Starts afresh with each revolution: zero counts at the very end of one are dropped
            // and do not lengthen the next one's first interval.
            std::uint32_t carry = 0;
            for (std::uint32_t done = 0; done < count;) {
                const std::uint32_t piece =
                    std::min<std::uint32_t>(count - done, static_cast<std::uint32_t>(buffer.size() / 2));
                if (!source.read(at + offset + std::uint64_t{done} * 2, std::size_t{piece} * 2, buffer.data())) {
                    broken = true;
                    break;
                }
                for (std::uint32_t i = 0; i < piece; ++i) {
                    // High byte first: 0x00 0xA0 is 160 ticks, or 4000 ns at 25 ns per tick.
                    const std::uint32_t value = (std::uint32_t{buffer[2 * i]} << 8) | buffer[2 * i + 1];
                    if (value == 0) {
                        carry += 0x10000;  // no transition within 65536 ticks: the count goes on
                        continue;
                    }
                    // Counts of 0, 0 and 100 become one interval of 2 × 65536 + 100 = 131172
                    // ticks.
                    track.intervals.push_back(value + carry);
                    carry = 0;
                }
                done += piece;
            }
            // The inner break leaves only the loop over pieces; this one ends the track's
            // revolutions as well.
            if (broken) break;
        }
        if (broken) ++faulty;
        if (track.intervals.empty()) continue;
        // Taken from the highest number seen, so cylinders absent from the image still count.
        info.cylinders = std::max(info.cylinders, track.cylinder + 1);
        info.heads = std::max(info.heads, track.head + 1);
        ++info.trackSides;
        // The track is given up here and must not be used afterwards.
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
