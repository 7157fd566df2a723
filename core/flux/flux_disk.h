#pragma once
// One disk from one or more reads of it (an HFE or SCP file, or the stream
// files of a KryoFlux set each): every track side decoded to IBM MFM sectors,
// and all of them merged into one sector image.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/bytes.h"
#include "core/flux/sector_image.h"
#include "core/flux/tracks.h"

namespace halvorn {

enum class FluxFormat { none, hfe, scp, kryoFlux };

// The container a file is, by its first bytes (a KryoFlux stream by its name too).
FluxFormat fluxFormatOf(const std::string& fileName, ByteView bytes);

struct FluxFile {
    std::string name;  // the file's own name, without folders
    ByteView bytes;
    // In place of the bytes, for an SCP file too large to hold whole.
    const ByteSource* source = nullptr;
};

// One read of the disk: one HFE or SCP file, or every stream file of one KryoFlux set.
struct FluxReadInput {
    std::string label;  // the file's or the folder's name
    std::vector<FluxFile> files;
};

struct FluxRead {
    std::string label;
    TrackImageInfo info;   // of its container; for a KryoFlux set, over all its files
    int sectorsFound = 0;  // data fields found, over all revolutions
};

struct FluxDisk {
    std::vector<FluxRead> reads;
    std::optional<SectorImage> image;  // when any read gave a sector
    std::string reason;                // one line when none did
};

// Decodes each read track side by track side and merges their sectors.
FluxDisk decodeFluxDisk(const std::vector<FluxReadInput>& reads);

// "HFE v1, 80 × 2 tracks, 1,438 of 1,440 sectors good"; with several reads
// each format is named and "merged from N reads" is said.
std::string fluxDiskSummary(const FluxDisk& disk);

// 1438 → "1,438".
std::string groupedNumber(long long value);

}  // namespace halvorn
