/*
 * Turns a disk decoded from flux into package content in two stages. decodedDiskOutput builds the
 * label, the list of sectors not read good, the sector map JSON and the disk map SVG in memory and
 * writes nothing; writeDecodedDisk then puts them into the package and records the result in the
 * outcome. An empty sectorImage is the signal between the two that there is no decoded image or
 * map to write. A failed copy of an original is counted and the work goes on, while a failure
 * writing the decoded files leaves the function as an exception.
 */
#include "core/package/decoded_disk.h"

#include "core/common/errors.h"
#include "core/common/json.h"
#include "core/common/sha256.h"
#include "core/flux/disk_map.h"
#include "core/image/sector_damage.h"
#include "core/intake/source_entry.h"
#include "core/package/package_naming.h"

namespace halvorn {

namespace {

// Caps the sectors named in the closing message, so a badly damaged disk does not flood the log.
constexpr std::size_t kSectorsListed = 20;

// Cuts at the last dot only: "DISK1.hfe" gives "DISK1", and the joined label "a.hfe + b.hfe" gives
// "a.hfe + b". A name whose only dot comes first, such as ".hfe", stays whole, so the stem is not
// cut to nothing. Sanitising comes last, on the stem itself.
std::string stemOf(const std::string& label) {
    const std::size_t dot = label.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? label : label.substr(0, dot);
    return sanitizePathSegment(stem);
}

}  // namespace

std::shared_ptr<const DecodedDiskOutput> decodedDiskOutput(const ImageContentsResult& contents,
                                                           bool originalsKeptElsewhere) {
    if (!contents.flux) return nullptr;
    const FluxContents& flux = *contents.flux;
    auto out = std::make_shared<DecodedDiskOutput>();
    for (std::size_t i = 0; i < flux.disk.reads.size(); ++i) {
        if (i > 0) out->label += " + ";
        out->label += flux.disk.reads[i].label;
    }
    out->originals = flux.originals;
    out->originalsKeptElsewhere = originalsKeptElsewhere;
    out->summary = flux.summary;
    // With no image, the originals and the summary are still returned, so the originals can be
    // kept; the maps stay empty.
    if (!flux.disk.image) return out;
    const SectorImage& image = *flux.disk.image;
    out->sectorImage = flux.sectorImage;
    for (const ImageSector& s : image.sectors) {
        if (s.status != SectorStatus::good)
            out->notGood.push_back(sectorName(s) + " (" + sectorStatusText(s.status) + ")");
    }
    std::vector<std::string> labels;
    for (const FluxRead& read : flux.disk.reads) labels.push_back(read.label);
    Json map = sectorMapJson(image, labels);
    Json reads = Json::array();
    for (const FluxRead& read : flux.disk.reads) {
        Json one;
        one["label"] = read.label;
        one["format"] = read.info.format;
        one["cylinders"] = read.info.cylinders;
        one["heads"] = read.info.heads;
        one["revolutions"] = read.info.revolutions;
        one["sectorsFound"] = read.sectorsFound;
        if (!read.info.warnings.empty()) one["warnings"] = read.info.warnings;
        reads.push_back(std::move(one));
    }
    map["reads"] = std::move(reads);
    map["fillPattern"] =
        "32-byte lines \"MISSING C079 H1 R018\" (or \"BAD CRC\", \"DISAGREE\"), padded with '.' and "
        "ended by a line feed, repeated over each sector not read good";
    std::vector<FileSectors> files;
    // Without a volume the map has no "damagedFiles" key; with an undamaged one it has an empty
    // array.
    if (contents.volume) {
        Json damaged = Json::array();
        for (const FatFile& file : contents.volume->files) {
            // Extents become sectors by the image's own sector size, so the disk map can relate
            // files to sectors.
            files.push_back(
                {file.path, sectorsOfExtents(file.extents, static_cast<std::uint64_t>(image.geometry.sectorBytes))});
            if (file.damage) {
                Json one;
                one["path"] = file.path;
                one["damage"] = *file.damage;
                damaged.push_back(std::move(one));
            }
        }
        map["damagedFiles"] = std::move(damaged);
    }
    out->sectorMapJson = dumpJson(map);
    out->diskMapSvg = diskMapSvg(image, labels, files, out->label + ": " + flux.summary);
    return out;
}

void writeDecodedDisk(PackageWriter& writer, PackagePathPlan& plan, const DecodedDiskOutput& disk,
                      ActionOutcome& outcome) {
    if (!disk.originalsKeptElsewhere) {
        for (const SourceEntry& original : disk.originals) {
            // The name is taken before the attempt, so a copy that fails still uses it up.
            const std::string target = plan.take("original_files/" + disk.label + "/" + original.scanned.path);
            try {
                if (!hasReadableContent(original)) throw SourceReadError(kNoReadableFileBytes);
                const std::string written = writer.writeRelative(target, original);
                // Compares the hash of what was written with the one from the scan. On a mismatch
                // the copy is removed before the throw, so the catch below counts it as failed and
                // no wrong copy keeps the name. An original without a scanned hash is not
                // compared.
                if (original.scanned.sha256 && written != *original.scanned.sha256) {
                    writer.removeRelative(target);
                    throw FileSystemError(copyMismatchText(kCopyMismatch, written, *original.scanned.sha256));
                }
                ++outcome.copiedFiles;
                outcome.messages.push_back("Flux image kept whole as " + target + ".");
            } catch (const std::exception& error) {
                // The error ends here, so the next original is still tried.
                ++outcome.failedFiles;
                outcome.missingFiles.push_back({original.scanned.path, error.what()});
                outcome.messages.push_back("Could not copy image " + original.scanned.path + ": " + error.what());
            }
        }
    }
    if (disk.sectorImage.empty()) {
        outcome.messages.push_back("Decoded " + disk.summary + ": no sector image is written.");
        return;
    }
    const std::string imagePath = plan.take("decoded/" + stemOf(disk.label) + ".img");
    writer.writeRelative(imagePath, ByteView(disk.sectorImage));
    writer.writeRelative(plan.take("reports/sector_map.json"), disk.sectorMapJson);
    writer.writeRelative(plan.take("reports/disk_map.svg"), disk.diskMapSvg);
    std::string message = "Decoded " + disk.summary + "; sector image written as " + imagePath;
    if (disk.notGood.empty()) {
        message += ".";
    } else {
        message +=
            ", " + std::to_string(disk.notGood.size()) + " sector(s) not read good filled with the fill pattern: ";
        // With 23 such sectors, 20 are named and " and 3 more" follows.
        for (std::size_t i = 0; i < disk.notGood.size() && i < kSectorsListed; ++i) {
            if (i > 0) message += ", ";
            message += disk.notGood[i];
        }
        if (disk.notGood.size() > kSectorsListed) {
            message +=
                " and " + std::to_string(disk.notGood.size() - kSectorsListed) + " more (reports/sector_map.json)";
        }
        message += ".";
    }
    outcome.messages.push_back(message);
}

}  // namespace halvorn
