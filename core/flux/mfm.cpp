/*
 * Finds sectors in a track side's raw bit cells. A first pass slides a window over the cells one
 * position at a time and lists the address marks behind a triple sync, each with the cell position
 * that follows it. decodeMfmTrack then walks that list, reads an ID after each ID mark and takes
 * the data field from the very next mark, if it is a data mark close enough. A sync can start at
 * any cell, so positions are cell indexes and not byte offsets, and CellReader does the shifting.
 * countSyncWords works apart from this, on single sync words without looking for marks.
 */
#include "core/flux/mfm.h"

#include <algorithm>
#include <array>

#include "core/flux/crc16.h"

namespace halvorn {

namespace {

constexpr std::uint64_t kTripleSync = 0x448944894489ULL;
constexpr std::uint64_t kSyncMask = 0xFFFFFFFFFFFFULL;
constexpr std::uint8_t kSyncByte = 0xA1;
// An ID's data field follows within gap 2 (22 bytes on a PC disk, more on some
// instruments' own formats); past this many cells it belongs to no ID.
constexpr std::size_t kMaxIdToDataCells = 80 * 16;

// Bits 6, 4, 2 and 0 of a byte, packed: the data half of four MFM cell pairs.
constexpr std::array<std::uint8_t, 256> kDataBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // The odd bits are clock cells and are dropped: 0x44 has bits 6 and 2 set and gives
        // 0b1010, or 0xA.
        table[i] = static_cast<std::uint8_t>(((i >> 3) & 8) | ((i >> 2) & 4) | ((i >> 1) & 2) | (i & 1));
    }
    return table;
}();

struct Mark {
    std::size_t end;  // cell position just after the mark byte
    std::uint8_t value;
};

class CellReader {
public:
    explicit CellReader(const CellTrack& track) : track_(track) {}
    [[nodiscard]] std::size_t size() const { return track_.cellCount; }
    // 16 cells from `at`; the caller checks at + 16 <= size().
    [[nodiscard]] std::uint16_t cells16(std::size_t at) const {
        // Three bytes cover 16 cells at any bit offset. For at = 13 they hold cells 8 to 31;
        // shifting right by 3 puts cell 28 lowest, and the cast drops cells 8 to 12. Bytes past
        // the end of the buffer read as zero.
        const std::size_t byte = at / 8;
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            word = (word << 8) | (byte + i < track_.bits.size() ? track_.bits[byte + i] : 0u);
        }
        return static_cast<std::uint16_t>(word >> (8 - at % 8));
    }
    [[nodiscard]] std::uint8_t byteAt(std::size_t at) const { return mfmDataByte(cells16(at)); }

private:
    const CellTrack& track_;
};

std::vector<Mark> findMarks(const CellTrack& track, const CellReader& reader) {
    std::vector<Mark> marks;
    std::uint64_t window = 0;
    const std::size_t bytes = std::min(track.bits.size(), (track.cellCount + 7) / 8);
    for (std::size_t i = 0; i < bytes; ++i) {
        window = (window << 8) | track.bits[i];
        // Six bytes must be in the window before it can hold the 48 cells of a triple sync.
        if (i < 5) continue;
        for (int shift = 7; shift >= 0; --shift) {
            if (((window >> shift) & kSyncMask) != kTripleSync) continue;
            // The shift is how many of the newest cells lie after the sync, so this is the
            // position of the first cell of the mark byte.
            const std::size_t syncEnd = (i + 1) * 8 - static_cast<std::size_t>(shift);
            // The mark itself must fit in the track. Testing the size first keeps the unsigned
            // subtraction from wrapping, and decodeMfmTrack relies on a mark's end never passing
            // size().
            if (reader.size() < 16 || syncEnd > reader.size() - 16) continue;
            const std::uint8_t value = reader.byteAt(syncEnd);
            // A fourth A1 in a row: the mark comes one byte later, where the window matches again.
            if (value == kSyncByte && reader.cells16(syncEnd) == 0x4489) continue;
            marks.push_back({syncEnd + 16, value});
        }
    }
    return marks;
}

bool isDataMark(std::uint8_t mark) {
    // Takes 0xF8 to 0xFB inclusive; decodeMfmTrack counts all of them but 0xFB as deleted.
    return mark >= kDeletedDataMark && mark <= kDataMark;
}

std::uint16_t crcAfterSync(std::uint8_t mark) {
    // The CRC of a field also covers the three sync bytes and the mark, so the callers start from
    // this value and go on with the field's own bytes.
    const std::uint8_t head[] = {kSyncByte, kSyncByte, kSyncByte, mark};
    return crc16(head, sizeof head);
}

int revolutionAt(const CellTrack& track, std::size_t cell) {
    // Counts the starts at or before the cell, which must be in ascending order. With starts at
    // 50000 and 100000, cell 49999 is in revolution 0 and cell 50000 in revolution 1.
    return static_cast<int>(std::upper_bound(track.revolutionStarts.begin(), track.revolutionStarts.end(), cell) -
                            track.revolutionStarts.begin());
}

}  // namespace

std::uint8_t mfmDataByte(std::uint16_t cells) {
    // Each half of the cells gives four data bits: 0x4489 splits into 0x44 and 0x89, which give
    // 0xA and 0x1, the sync byte 0xA1.
    return static_cast<std::uint8_t>((kDataBits[cells >> 8] << 4) | kDataBits[cells & 0xFF]);
}

std::size_t countSyncWords(const CellTrack& track) {
    std::size_t count = 0;
    std::uint32_t window = 0;
    const std::size_t bytes = std::min(track.bits.size(), (track.cellCount + 7) / 8);
    for (std::size_t i = 0; i < bytes; ++i) {
        window = (window << 8) | track.bits[i];
        if (i < 2) continue;
        for (int shift = 7; shift >= 0; --shift) {
            // Each word counts by itself, so the triple sync in front of one mark adds three.
            if (((window >> shift) & 0xFFFF) == 0x4489) ++count;
        }
    }
    return count;
}

MfmTrackResult decodeMfmTrack(const CellTrack& track) {
    MfmTrackResult result;
    const CellReader reader(track);
    const std::vector<Mark> marks = findMarks(track, reader);
    result.syncMarks = static_cast<int>(marks.size());
    for (std::size_t m = 0; m < marks.size(); ++m) {
        if (marks[m].value != kIdAddressMark) continue;
        ++result.idMarks;
        const std::size_t idAt = marks[m].end;
        // Six bytes follow the mark: C, H, R, N and the CRC, high byte first. An ID cut off by the
        // track's end still counts in idMarks but gives no sector.
        if (reader.size() < 6 * 16 || idAt > reader.size() - 6 * 16) continue;
        std::uint8_t id[6];
        for (std::size_t i = 0; i < 6; ++i) id[i] = reader.byteAt(idAt + 16 * i);
        FoundSector sector;
        sector.cylinder = id[0];
        sector.head = id[1];
        sector.record = id[2];
        sector.sizeCode = id[3];
        sector.idCrc = static_cast<std::uint16_t>((id[4] << 8) | id[5]);
        sector.idCrcOk = crc16(id, 4, crcAfterSync(kIdAddressMark)) == sector.idCrc;
        // With a bad CRC the record number and size cannot be relied on, so the ID and any data
        // behind it are passed over.
        if (!sector.idCrcOk) continue;
        sector.trackCylinder = track.cylinder;
        sector.trackHead = track.head;
        sector.cellOffset = idAt;
        sector.revolution = revolutionAt(track, idAt);
        const std::size_t idEnd = idAt + 6 * 16;
        // Only the next mark is considered, so an ID that lost its data cannot take the data of a
        // later sector. The distance includes the sync and the mark: 22 gap bytes, 12 zero bytes
        // and 4 more make 608 cells, well inside the limit. Should the next mark end before the ID
        // does, the unsigned difference wraps to a huge value and fails the test.
        if (m + 1 < marks.size() && isDataMark(marks[m + 1].value) && marks[m + 1].end - idEnd <= kMaxIdToDataCells) {
            const std::size_t dataAt = marks[m + 1].end;
            // Size code 2 gives 512 bytes; codes above 7 are held at 7, which gives 16384.
            const std::size_t length = std::size_t{128} << std::min<unsigned>(sector.sizeCode, 7);
            sector.hasData = true;
            sector.deleted = marks[m + 1].value != kDataMark;
            const std::size_t available = (reader.size() - dataAt) / 16;
            // A field that runs past the end of the track keeps the bytes that are there, and its
            // dataCrcOk stays false.
            const std::size_t readable = std::min(length, available);
            sector.data.resize(readable);
            std::uint16_t crc = crcAfterSync(marks[m + 1].value);
            for (std::size_t i = 0; i < readable; ++i) {
                sector.data[i] = reader.byteAt(dataAt + 16 * i);
                crc = crc16Update(crc, sector.data[i]);
            }
            sector.dataCrcComputed = crc;
            // The stored CRC is compared only when the whole field and both CRC bytes lie inside
            // the track.
            if (readable == length && available >= length + 2) {
                const std::size_t crcAt = dataAt + 16 * length;
                sector.dataCrcStored =
                    static_cast<std::uint16_t>((reader.byteAt(crcAt) << 8) | reader.byteAt(crcAt + 16));
                sector.dataCrcOk = sector.dataCrcStored == crc;
            }
        }
        // An ID without a data field is reported too, with hasData false.
        result.sectors.push_back(std::move(sector));
    }
    return result;
}

}  // namespace halvorn
