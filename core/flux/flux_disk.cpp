/*
 * Turns each read into a list of found sectors and merges the lists once the last read is done.
 * The container readers call back per track side: flux first gets a cell length estimated and is
 * cut into cells, HFE cells come ready, and both end in decodeCells, which fills the read's list
 * and tally. A read that gives nothing keeps a reason but does not stop the others. If no read
 * gave a sector, the disk fails with the first such reason.
 */
#include "core/flux/flux_disk.h"

#include <algorithm>
#include <map>

#include "core/flux/hfe.h"
#include "core/flux/kryoflux.h"
#include "core/flux/mfm.h"
#include "core/flux/pll.h"
#include "core/flux/scp.h"

namespace halvorn {

namespace {

// Summed over all track sides of one read and used to explain why it gave no sector.
struct TrackTally {
    std::size_t syncWords = 0;  // counted only on tracks without IBM marks
    int syncMarks = 0;
    int idMarks = 0;
};

void decodeCells(CellTrack&& cells, std::vector<FoundSector>& found, FluxRead& read, TrackTally& tally) {
    MfmTrackResult result = decodeMfmTrack(cells);
    tally.syncMarks += result.syncMarks;
    tally.idMarks += result.idMarks;
    // A second scan, made when the IBM decoder saw no sync mark, to tell a foreign MFM format from
    // a blank disk.
    if (result.syncMarks == 0) tally.syncWords += countSyncWords(cells);
    for (FoundSector& sector : result.sectors) {
        if (sector.hasData) ++read.sectorsFound;
        found.push_back(std::move(sector));
    }
}

// One stream file reports its own place plus one, as track 79 gives 80 cylinders, so the maximum
// is right there and a sum is not. Track sides do add up.
void mergeInfo(TrackImageInfo& into, const TrackImageInfo& one) {
    into.cylinders = std::max(into.cylinders, one.cylinders);
    into.heads = std::max(into.heads, one.heads);
    into.revolutions = std::max(into.revolutions, one.revolutions);
    into.trackSides += one.trackSides;
}

// Meant for a read with no sector at all, and tested from the strongest evidence down, so the
// sentence names the step where decoding stopped.
std::string noSectorsReason(const FluxRead& read, const TrackTally& tally) {
    const std::string& format = read.info.format;
    if (tally.idMarks > 0) {
        return format + ": " + groupedNumber(tally.idMarks) +
               " sector ID marks were found, none with a good CRC; no IBM sector could be read.";
    }
    if (tally.syncMarks > 0) {
        return format + ": IBM sync marks but no sector ID marks; no IBM sector could be read.";
    }
    if (tally.syncWords > 0) {
        return format + ": MFM sync words but no IBM sector marks: a disk of another format (Amiga?).";
    }
    return format + ": no MFM sync marks on any track: the disk looks unformatted.";
}

}  // namespace

FluxFormat fluxFormatOf(const std::string& fileName, ByteView bytes) {
    // Contents win over the name: a file called track00.0.raw with an HFE signature is taken as
    // HFE.
    if (looksLikeHfe(bytes)) return FluxFormat::hfe;
    if (looksLikeScp(bytes)) return FluxFormat::scp;
    if (kryoFluxTrackOfName(fileName)) return FluxFormat::kryoFlux;
    return FluxFormat::none;
}

FluxDisk decodeFluxDisk(const std::vector<FluxReadInput>& inputs) {
    FluxDisk disk;
    std::vector<std::vector<FoundSector>> found(inputs.size());
    std::string firstReason;
    for (std::size_t r = 0; r < inputs.size(); ++r) {
        const FluxReadInput& input = inputs[r];
        FluxRead read;
        read.label = input.label;
        TrackTally tally;
        // Its references last for this turn of the loop; the cell length is estimated anew for
        // each track side.
        const auto fluxSink = [&](FluxTrack&& flux) {
            const double cell = estimateCellNanoseconds(flux);
            decodeCells(fluxToCells(flux, cell), found[r], read, tally);
        };
        const FluxFormat format =
            input.files.empty() ? FluxFormat::none : fluxFormatOf(input.files.front().name, input.files.front().bytes);
        // Asked before the format, because a file given by source may have no bytes for a
        // signature test to see.
        if (input.files.size() == 1 && input.files.front().source != nullptr) {
            read.info = readScp(*input.files.front().source, fluxSink);
        } else if (format == FluxFormat::hfe && input.files.size() == 1) {
            read.info = readHfe(input.files.front().bytes,
                                [&](CellTrack&& cells) { decodeCells(std::move(cells), found[r], read, tally); });
        } else if (format == FluxFormat::scp && input.files.size() == 1) {
            read.info = readScp(input.files.front().bytes, fluxSink);
        } else if (format == FluxFormat::kryoFlux) {
            read.info.format = "KryoFlux stream";
            std::vector<std::string> faults;
            for (const FluxFile& file : input.files) {
                const auto place = kryoFluxTrackOfName(file.name);
                if (!place) continue;
                const TrackImageInfo one = readKryoFluxStream(file.bytes, place->first, place->second, fluxSink);
                mergeInfo(read.info, one);
                if (!one.reason.empty()) faults.push_back(file.name + ": " + one.reason);
                for (const auto& warning : one.warnings) read.info.warnings.push_back(file.name + ": " + warning);
            }
            // A set fails when no file gave flux; otherwise faulty files are just counted in a
            // warning, so a few bad tracks do not lose the disk.
            if (read.info.trackSides == 0) {
                read.info.reason = faults.empty() ? "KryoFlux stream: no stream file holds any flux." : faults.front();
            } else if (!faults.empty()) {
                read.info.warnings.push_back(std::to_string(faults.size()) + " stream file(s) hold no flux");
            }
        } else {
            read.info.reason = input.label + ": not an HFE, SCP or KryoFlux stream file.";
        }
        // A reason from the container reader is kept; this one is for a container that could be
        // read but held no sector.
        if (read.info.reason.empty() && found[r].empty()) read.info.reason = noSectorsReason(read, tally);
        if (firstReason.empty() && !read.info.reason.empty() && found[r].empty()) firstReason = read.info.reason;
        disk.reads.push_back(std::move(read));
    }
    const bool any = std::any_of(found.begin(), found.end(), [](const auto& f) { return !f.empty(); });
    if (!any) {
        disk.reason = firstReason.empty() ? "No IBM sector could be read." : firstReason;
        return disk;
    }
    disk.image = assembleSectorImage(found);
    return disk;
}

std::string groupedNumber(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: in 1438 that is at i = 1, with
        // three left, giving 1,438.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return value < 0 ? "-" + out : out;
}

std::string fluxDiskSummary(const FluxDisk& disk) {
    std::string text;
    for (std::size_t i = 0; i < disk.reads.size(); ++i) {
        const TrackImageInfo& info = disk.reads[i].info;
        if (i > 0) text += "; ";
        text += info.format + ", " + std::to_string(info.cylinders) + " × " + std::to_string(info.heads) + " tracks";
        if (info.revolutions > 1) text += ", " + std::to_string(info.revolutions) + " revolutions";
    }
    if (disk.reads.size() > 1) text += "; merged from " + std::to_string(disk.reads.size()) + " reads";
    if (!disk.image) return text + "; " + disk.reason;
    const SectorCounts counts = countSectors(*disk.image);
    text += ", " + groupedNumber(counts.good) + " of " +
            groupedNumber(static_cast<long long>(disk.image->sectors.size())) + " sectors good";
    return text;
}

}  // namespace halvorn
