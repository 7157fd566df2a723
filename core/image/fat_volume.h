#pragma once
// A read-only reader of the FAT12/FAT16 file system of a floppy disk image.
// Whatever it finds wrong becomes data: a reason on the file it harms, or a
// problem of the volume. It never reads outside the bytes it is given, and a
// damaged file still yields the bytes that could be read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"

namespace halvorn {

// As DOS stores it: local wall-clock time without a zone.
struct DosTimestamp {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct FatGeometry {
    std::uint32_t bytesPerSector = 0;
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t reservedSectors = 0;
    std::uint32_t fatCount = 0;
    std::uint32_t rootEntries = 0;
    std::uint32_t totalSectors = 0;
    std::uint32_t sectorsPerFat = 0;
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t heads = 0;
    std::uint8_t mediaByte = 0;
    std::uint32_t clusterCount = 0;  // data clusters, numbered from 2
    std::uint32_t clusterBytes = 0;
    std::uint64_t fatOffset = 0;
    std::uint64_t rootOffset = 0;
    std::uint64_t dataOffset = 0;
};

struct FatFile {
    std::string path;       // inside the volume, folders joined by "/"
    std::string name;       // the long name when a valid one is stored, else the 8.3 name
    std::string shortName;  // the 8.3 name as stored
    std::uint8_t attributes = 0;
    std::uint32_t declaredSize = 0;  // as the directory entry says
    std::uint32_t firstCluster = 0;
    std::optional<DosTimestamp> modified;
    std::vector<ByteRange> extents;     // the readable bytes, in file order, inside the image
    std::uint64_t readableSize = 0;     // sum of the extents; declaredSize unless damaged
    std::optional<std::string> damage;  // "damaged: …", reasons joined by "; "
};

struct FatVolume {
    std::string fatType;  // "FAT12" or "FAT16"
    std::string oemName;
    std::optional<std::string> label;
    std::optional<std::uint32_t> serialNumber;
    FatGeometry geometry;
    std::uint32_t freeClusters = 0;
    std::uint32_t badClusters = 0;
    std::uint32_t lostClusters = 0;  // allocated, but owned by no file or folder
    std::uint64_t freeBytes = 0;
    std::vector<std::string> folders;   // paths, in directory order
    std::vector<FatFile> files;         // in directory order, depth first
    std::vector<std::string> problems;  // damage of the volume itself, and of folders
};

struct FatReadResult {
    std::optional<FatVolume> volume;
    std::string reason;  // why the bytes hold no FAT12/FAT16 file system, when volume is empty
};

// Reads the boot sector, every FAT copy and every directory. Without a file
// system the reason is one sentence ("No MS-DOS file system: …").
FatReadResult readFatVolume(ByteView image);

// Number of files whose damage is set.
std::size_t damagedFileCount(const FatVolume& volume);

// "1993-04-01 12:30:00".
std::string formatDosTimestamp(const DosTimestamp& time);

// "1A2B-3C4D", as DOS shows a volume serial number.
std::string formatVolumeSerial(std::uint32_t serial);

Json toJson(const FatVolume& volume);

}  // namespace halvorn
