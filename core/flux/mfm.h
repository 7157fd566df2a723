#pragma once
// IBM MFM sectors in a track side's bit cells: the 0x4489 sync (A1 with a
// missing clock), ID address marks (C, H, R, N), data and deleted-data marks,
// each field checked with its CRC.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/bytes.h"
#include "core/flux/tracks.h"

namespace halvorn {

inline constexpr std::uint8_t kIdAddressMark = 0xFE;
inline constexpr std::uint8_t kDataMark = 0xFB;
inline constexpr std::uint8_t kDeletedDataMark = 0xF8;

// One sector as one pass over the track found it.
struct FoundSector {
    std::uint8_t cylinder = 0;  // the ID field's C, H, R, N
    std::uint8_t head = 0;
    std::uint8_t record = 0;
    std::uint8_t sizeCode = 0;
    int trackCylinder = 0;  // where it was found
    int trackHead = 0;
    int revolution = 0;  // counted from 0
    std::size_t cellOffset = 0;
    bool idCrcOk = false;
    std::uint16_t idCrc = 0;  // as stored
    bool hasData = false;     // a data field followed the ID
    bool deleted = false;
    bool dataCrcOk = false;
    std::uint16_t dataCrcStored = 0;
    std::uint16_t dataCrcComputed = 0;
    Bytes data;  // as read, also when its CRC fails
};

struct MfmTrackResult {
    std::vector<FoundSector> sectors;  // in track order; only IDs whose CRC holds
    int syncMarks = 0;                 // triple 0x4489 syncs followed by any mark
    int idMarks = 0;                   // ID address marks, whether their CRC holds or not
};

// Every sector whose ID field is intact. Bounded: one pass over the cells, and
// a data field no longer than its size code allows (at most 16 KiB).
MfmTrackResult decodeMfmTrack(const CellTrack& track);

// How many 0x4489 words the cells hold at any position: tells an unformatted
// track (none) from one of another MFM format (some, but no IBM marks).
std::size_t countSyncWords(const CellTrack& track);

// The data byte of 16 cells (clock, data, clock, data, …), first cell in bit 15.
std::uint8_t mfmDataByte(std::uint16_t cells);

}  // namespace halvorn
