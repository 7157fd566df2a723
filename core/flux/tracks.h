#pragma once
// What a flux or emulator image holds, before any sector is found in it: per
// track side either bit cells (an emulator image stores them) or the times
// between flux transitions (a flux reader measures them), with where each
// revolution of the disk begins. Readers hand over one track side at a time,
// so a disk of many revolutions never sits in memory whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvorn {

// Bit cells of one track side, most significant bit of each byte first.
struct CellTrack {
    int cylinder = 0;
    int head = 0;
    std::vector<std::uint8_t> bits;
    std::size_t cellCount = 0;
    double cellNanoseconds = 0;  // the nominal width of one cell
    // Cell positions where a revolution begins after the first; empty for one revolution.
    std::vector<std::size_t> revolutionStarts;
};

// Flux transition times of one track side, all revolutions in a row.
struct FluxTrack {
    int cylinder = 0;
    int head = 0;
    std::vector<std::uint32_t> intervals;  // in sample ticks
    double tickNanoseconds = 0;
    // Interval positions where a revolution begins after the first.
    std::vector<std::size_t> revolutionStarts;
};

// Random access to an image's bytes, for one too large to hold whole: `read`
// fills `out` with `count` bytes from `offset` and says whether it could.
struct ByteSource {
    std::uint64_t size = 0;
    std::function<bool(std::uint64_t offset, std::size_t count, std::uint8_t* out)> read;
};

using CellTrackSink = std::function<void(CellTrack&&)>;
using FluxTrackSink = std::function<void(FluxTrack&&)>;

// What a container says about itself. `reason` is set when the bytes are not
// a readable image of that container ("HFE v1: …"); tracks handed over before
// a late fault was found stay valid.
struct TrackImageInfo {
    std::string format;  // "HFE v1", "HFE v3", "SCP", "KryoFlux stream"
    int cylinders = 0;   // track positions the container describes
    int heads = 0;
    int revolutions = 0;                // most revolutions on one track side
    int trackSides = 0;                 // track sides handed over
    std::vector<std::string> warnings;  // odd but readable ("checksum differs: …")
    std::string reason;
};

}  // namespace halvorn
