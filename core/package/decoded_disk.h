#pragma once
// What a back-up of a disk decoded from flux or emulator images adds to its
// package: the image files kept whole, the decoded sector image (the fill
// pattern where a sector is not good, each such sector listed), the sector map
// and the disk map.

#include <memory>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/intake/image_contents.h"
#include "core/intake/records.h"
#include "core/package/export_records.h"
#include "core/package/package_plan.h"
#include "core/package/package_writer.h"

namespace halvorn {

struct DecodedDiskOutput {
    std::string label;                    // the read's name, or the reads' names joined by " + "
    std::vector<SourceEntry> originals;   // the flux or emulator files as read
    bool originalsKeptElsewhere = false;  // backed up already, as the source or its image
    std::string summary;                  // "HFE v1, 80 × 2 tracks, 1,438 of 1,440 sectors good"
    Bytes sectorImage;                    // empty when no sector was read
    std::vector<std::string> notGood;     // "C12 H1 R5 (bad-crc)", in grid order
    std::string sectorMapJson;
    std::string diskMapSvg;
};

// What a back-up adds for the decoded disk of `contents` (which has flux);
// `originalsKeptElsewhere` when the image files are backed up already.
std::shared_ptr<const DecodedDiskOutput> decodedDiskOutput(const ImageContentsResult& contents,
                                                           bool originalsKeptElsewhere);

// Writes original_files/{label}/{each original}, decoded/{label stem}.img,
// reports/sector_map.json and reports/disk_map.svg, counting each copy and
// failure into the outcome with its message.
void writeDecodedDisk(PackageWriter& writer, PackagePathPlan& plan, const DecodedDiskOutput& disk,
                      ActionOutcome& outcome);

}  // namespace halvorn
