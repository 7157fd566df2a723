/*
 * Merges the sectors found in several reads of one disk into a single image with a status for each
 * place. assembleSectorImage groups the copies by the cylinder, head and record of their IDs,
 * derives the grid from what the tracks have in common, and merges the copies of each place;
 * copies that do not fit the grid go to a separate list. Grid sectors are stored by cylinder, then
 * head, then record, and both the flat image and the JSON map depend on that order. While merging,
 * copies are pointers into the caller's reads, which must not change until assembly is done.
 */
#include "core/flux/sector_image.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace halvorn {

namespace {

// A grid beyond this is no floppy disk; IDs that claim one are kept as extra sectors.
constexpr int kMaxCylinders = 100;
// Also bounds the loops and the reserved space in assembleSectorImage: at most 100 × 2 × 64
// places.
constexpr int kMaxSectorsPerTrack = 64;
// Twice the largest floppy there is (2.88 MB): a grid the IDs claim beyond it is cut at the cylinder.
constexpr long kMaxGridBytes = 6L << 20;

struct Copy {
    const FoundSector* found;
    // Index of the read, from 0; the JSON output uses it to look up the read's label.
    int read;
};

using Place = std::tuple<int, int, int>;  // cylinder, head, record

SectorOrigin originOf(const Copy& copy) {
    return {copy.read, copy.found->revolution, copy.found->trackCylinder, copy.found->trackHead};
}

template <typename Key>
Key modeOf(const std::map<Key, int>& counts, Key fallback) {
    Key best = fallback;
    int most = 0;
    for (const auto& [key, count] : counts) {
        // Keys come in ascending order and only a higher count replaces the best, so a tie goes to
        // the smallest key: 9 and 18 with three votes each give 9. An empty map gives the
        // fallback.
        if (count > most) {
            most = count;
            best = key;
        }
    }
    return best;
}

std::string geometryName(const DiskGeometry& g) {
    // Names only two-sided disks with 512-byte sectors; an empty name is left out of the text and
    // the JSON.
    if (g.sectorBytes != 512 || g.heads != 2) return "";
    if (g.cylinders == 40 && g.sectorsPerTrack == 9) return "360 KB";
    if (g.cylinders == 80 && g.sectorsPerTrack == 9) return "720 KB";
    if (g.cylinders == 80 && g.sectorsPerTrack == 10) return "800 KB";
    if (g.cylinders == 80 && g.sectorsPerTrack == 15) return "1.2 MB";
    if (g.cylinders == 80 && g.sectorsPerTrack == 18) return "1.44 MB";
    if (g.cylinders == 80 && g.sectorsPerTrack == 21) return "1.68 MB";
    return "";
}

DiskGeometry findGeometry(const std::map<Place, std::vector<Copy>>& places) {
    std::map<std::pair<int, int>, std::pair<int, int>> trackRange;  // (c, h) → lowest, highest record
    std::map<int, int> sizes;
    int cylinders = 0;
    int heads = 0;
    for (const auto& [place, copies] : places) {
        const auto [c, h, r] = place;
        // Such a place has no say in the geometry. It lies off the grid, so its copies end up
        // among the extra sectors.
        if (c >= kMaxCylinders || h > 1) continue;
        // Cylinders and heads are the highest numbers seen and not a vote: a single ID for
        // cylinder 81 makes the grid 82 cylinders long, before the size limit below.
        cylinders = std::max(cylinders, c + 1);
        heads = std::max(heads, h + 1);
        auto [it, fresh] = trackRange.try_emplace({c, h}, r, r);
        if (!fresh) {
            it->second.first = std::min(it->second.first, r);
            it->second.second = std::max(it->second.second, r);
        }
        // One vote per place, from its first copy, so a sector read many times weighs no more than
        // one read once. The list is never empty, because a place is created by adding a copy to
        // it.
        ++sizes[copies.front().found->sizeCode];
    }
    DiskGeometry g;
    // Nothing usable was found, so the geometry goes back with its initial values. Going on would
    // leave no heads and divide by zero further down.
    if (trackRange.empty()) return g;
    std::map<int, int> firsts;
    std::map<int, int> lasts;
    for (const auto& [track, range] : trackRange) {
        ++firsts[range.first];
        ++lasts[range.second];
    }
    // A vote among tracks keeps one damaged track from shifting the grid: if 79 tracks begin at
    // record 1 and one has lost it and begins at 2, the first record is 1.
    g.firstRecord = modeOf(firsts, 1);
    // The two votes are independent, so the last record could come out below the first; the outer
    // maximum keeps at least one sector per track.
    const int last = std::max(modeOf(lasts, g.firstRecord), g.firstRecord);
    g.sectorsPerTrack = std::min(last - g.firstRecord + 1, kMaxSectorsPerTrack);
    // The votes are for size codes: 2 gives 512 bytes. The cap at 7 matches the decoder's and
    // bounds the shift.
    g.sectorBytes = 128 << std::min(modeOf(sizes, 2), 7);
    g.cylinders = cylinders;
    g.heads = heads;
    const long cylinderBytes = static_cast<long>(heads) * g.sectorsPerTrack * g.sectorBytes;
    // With 2 heads, 18 sectors and 512 bytes a cylinder takes 18432 bytes and the limit allows
    // 341, so nothing is cut. With 64 sectors of 16384 bytes it takes 2 MiB, and 3 cylinders
    // remain.
    g.cylinders = static_cast<int>(std::min<long>(cylinders, std::max(1L, kMaxGridBytes / cylinderBytes)));
    // Comes last, because the name depends on the cylinder count after the cut.
    g.name = geometryName(g);
    return g;
}

// The copies of one place, in read, revolution and track order, made into one sector.
ImageSector mergeCopies(int c, int h, int r, const std::vector<Copy>& copies) {
    ImageSector sector;
    sector.cylinder = c;
    sector.head = h;
    sector.record = r;
    // Set even if no copy has data, so an ID without its data field differs from a place never
    // seen.
    sector.idFound = !copies.empty();
    const Copy* firstGood = nullptr;
    const Copy* firstBad = nullptr;
    // Distinct good contents with how many copies hold each, in the order first seen.
    std::vector<std::pair<const Copy*, int>> contents;
    for (const Copy& copy : copies) {
        if (!copy.found->hasData) continue;
        ++sector.copies;
        if (!copy.found->dataCrcOk) {
            // Bad copies are not compared with each other; the first one stands for them if no
            // good copy turns up.
            if (firstBad == nullptr) firstBad = &copy;
            continue;
        }
        ++sector.goodCopies;
        if (firstGood == nullptr) firstGood = &copy;
        // Contents are compared byte for byte, since two copies can each have a valid CRC and
        // still differ. The deleted flag plays no part.
        auto same = std::find_if(contents.begin(), contents.end(),
                                 [&](const auto& entry) { return entry.first->found->data == copy.found->data; });
        if (same == contents.end()) {
            contents.emplace_back(&copy, 1);
        } else {
            ++same->second;
        }
    }
    const Copy* chosen = nullptr;
    if (!contents.empty()) {
        // The content most copies hold; a tie goes to the one read first.
        auto best = contents.begin();
        for (auto it = contents.begin(); it != contents.end(); ++it) {
            if (it->second > best->second) best = it;
        }
        chosen = best->first;
        // A majority picks the data but does not settle the status: three copies of one content
        // and one of another give the first content, marked disagreeing, with the odd copy's
        // origin listed. Bad copies do not affect this.
        sector.status = contents.size() == 1 ? SectorStatus::good : SectorStatus::disagreeing;
        for (const Copy& copy : copies) {
            if (copy.found->hasData && copy.found->dataCrcOk && copy.found->data != chosen->found->data) {
                sector.disagreeing.push_back(originOf(copy));
            }
        }
    } else if (firstBad != nullptr) {
        chosen = firstBad;
        sector.status = SectorStatus::badCrc;
    }
    // If no copy had data, nothing is chosen and the sector has no origin, CRCs or bytes to
    // report.
    if (chosen != nullptr) {
        sector.data = chosen->found->data;
        // The origin is the first copy that held the chosen content, though others may have held
        // it too.
        sector.origin = originOf(*chosen);
        sector.crcStored = chosen->found->dataCrcStored;
        sector.crcComputed = chosen->found->dataCrcComputed;
        sector.deleted = chosen->found->deleted;
    }
    return sector;
}

std::string hexText(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

std::string hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

Json originJson(const SectorOrigin& origin, const std::vector<std::string>& labels) {
    Json out;
    out["read"] = origin.read;
    // The index is written in any case; the label is added only if the caller gave one for that
    // read.
    if (origin.read >= 0 && static_cast<std::size_t>(origin.read) < labels.size()) {
        out["readLabel"] = labels[static_cast<std::size_t>(origin.read)];
    }
    out["revolution"] = origin.revolution;
    out["trackCylinder"] = origin.trackCylinder;
    out["trackHead"] = origin.trackHead;
    return out;
}

Json sectorJson(const ImageSector& s, const std::vector<std::string>& labels) {
    Json out;
    out["record"] = s.record;
    out["status"] = sectorStatusText(s.status);
    if (s.origin) out["source"] = originJson(*s.origin, labels);
    out["copies"] = s.copies;
    out["goodCopies"] = s.goodCopies;
    if (s.crcStored) out["crcStored"] = hex16(*s.crcStored);
    if (s.crcComputed) out["crcComputed"] = hex16(*s.crcComputed);
    if (s.deleted) out["deleted"] = true;
    // Tells a missing sector whose ID was read from one that left no trace.
    if (s.status == SectorStatus::missing) out["idFound"] = s.idFound;
    if (!s.disagreeing.empty()) {
        Json others = Json::array();
        for (const auto& origin : s.disagreeing) others.push_back(originJson(origin, labels));
        out["disagreeingCopies"] = std::move(others);
    }
    // The flat image puts a fill pattern in place of these bytes, so the map is where they can
    // still be found.
    if (s.status == SectorStatus::badCrc) out["bytesAsRead"] = hexText(s.data);
    return out;
}

}  // namespace

const char* sectorStatusText(SectorStatus status) {
    switch (status) {
        case SectorStatus::good:
            return "good";
        case SectorStatus::badCrc:
            return "bad-crc";
        case SectorStatus::missing:
            return "missing";
        case SectorStatus::disagreeing:
            return "duplicate-disagreeing";
    }
    // Reached only by a value outside the enumeration.
    return "missing";
}

SectorImage assembleSectorImage(const std::vector<std::vector<FoundSector>>& reads) {
    std::map<Place, std::vector<Copy>> places;
    for (std::size_t read = 0; read < reads.size(); ++read) {
        for (const FoundSector& found : reads[read]) {
            if (!found.idCrcOk) continue;
            // Copies are added read by read and in each read's own order. mergeCopies relies on
            // this when it settles a tie or picks a bad copy by taking the first.
            places[{found.cylinder, found.head, found.record}].push_back({&found, static_cast<int>(read)});
        }
    }
    SectorImage image;
    image.reads = static_cast<int>(reads.size());
    image.geometry = findGeometry(places);
    const DiskGeometry& g = image.geometry;
    image.sectors.reserve(static_cast<std::size_t>(g.cylinders * g.heads * g.sectorsPerTrack));
    for (int c = 0; c < g.cylinders; ++c) {
        for (int h = 0; h < g.heads; ++h) {
            for (int r = g.firstRecord; r < g.firstRecord + g.sectorsPerTrack; ++r) {
                const auto it = places.find({c, h, r});
                // A copy of another size cannot fill a grid sector. A place with no fitting copy
                // still gets an entry, merged from an empty list, so the grid has no gaps.
                std::vector<Copy> fitting;
                if (it != places.end()) {
                    for (const Copy& copy : it->second) {
                        if ((128 << std::min<int>(copy.found->sizeCode, 7)) == g.sectorBytes) fitting.push_back(copy);
                    }
                }
                image.sectors.push_back(mergeCopies(c, h, r, fitting));
            }
        }
    }
    for (const auto& [place, copies] : places) {
        const auto [c, h, r] = place;
        const bool onGrid =
            c < g.cylinders && h < g.heads && r >= g.firstRecord && r < g.firstRecord + g.sectorsPerTrack;
        std::vector<Copy> outside;
        for (const Copy& copy : copies) {
            // The exact opposite of the test for the grid, so each copy is used once. A place can
            // appear in both lists: on a 512-byte grid, a 1024-byte copy of record 3 becomes an
            // extra sector beside the grid's own record 3.
            if (!onGrid || (128 << std::min<int>(copy.found->sizeCode, 7)) != g.sectorBytes) outside.push_back(copy);
        }
        if (!outside.empty()) image.extra.push_back(mergeCopies(c, h, r, outside));
    }
    return image;
}

SectorCounts countSectors(const SectorImage& image) {
    SectorCounts counts;
    // Only grid sectors are counted, so the four numbers add up to the size of the grid; extra
    // sectors are left out.
    for (const ImageSector& s : image.sectors) {
        switch (s.status) {
            case SectorStatus::good:
                ++counts.good;
                break;
            case SectorStatus::badCrc:
                ++counts.badCrc;
                break;
            case SectorStatus::missing:
                ++counts.missing;
                break;
            case SectorStatus::disagreeing:
                ++counts.disagreeing;
                break;
        }
    }
    return counts;
}

std::string describeGeometry(const DiskGeometry& g) {
    // Gives for example "80 × 2 × 18 × 512 bytes (1.44 MB)".
    std::string text = std::to_string(g.cylinders) + " × " + std::to_string(g.heads) + " × " +
                       std::to_string(g.sectorsPerTrack) + " × " + std::to_string(g.sectorBytes) + " bytes";
    if (!g.name.empty()) text += " (" + g.name + ")";
    return text;
}

Bytes fillPattern(SectorStatus status, int cylinder, int head, int record, std::size_t bytes) {
    // Any status other than these two is labelled as missing.
    const char* kind = status == SectorStatus::badCrc        ? "BAD CRC"
                       : status == SectorStatus::disagreeing ? "DISAGREE"
                                                             : "MISSING";
    char line[64];
    std::snprintf(line, sizeof line, "%s C%03d H%d R%03d", kind, cylinder, head, record);
    std::string unit(line);
    // Text and dots fill 31 characters and a newline makes 32, so 512 bytes show as 16 equal
    // lines. For example, "MISSING C005 H1 R009" is followed by 11 dots.
    unit.resize(31, '.');
    unit.push_back('\n');
    Bytes out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(unit[i % unit.size()]);
    return out;
}

Bytes flatSectorImage(const SectorImage& image) {
    const auto size = static_cast<std::size_t>(image.geometry.sectorBytes);
    Bytes out;
    out.reserve(image.sectors.size() * size);
    for (const ImageSector& s : image.sectors) {
        // Only undisputed data is written. A disagreeing sector gets the pattern although
        // mergeCopies chose a content for it, and so does one whose length is not the grid's. Each
        // sector adds exactly size bytes either way, which keeps the offsets fixed: with 2 heads
        // and 9 sectors of 512 bytes, cylinder 1, head 0 begins at 18 × 512 = 9216.
        if (s.status == SectorStatus::good && s.data.size() == size) {
            out.insert(out.end(), s.data.begin(), s.data.end());
        } else {
            const Bytes fill = fillPattern(s.status, s.cylinder, s.head, s.record, size);
            out.insert(out.end(), fill.begin(), fill.end());
        }
    }
    return out;
}

std::string sectorName(const ImageSector& s) {
    char text[40];
    std::snprintf(text, sizeof text, "C%d H%d R%d", s.cylinder, s.head, s.record);
    return text;
}

Json sectorMapJson(const SectorImage& image, const std::vector<std::string>& readLabels) {
    const DiskGeometry& g = image.geometry;
    Json out;
    Json geometry;
    geometry["cylinders"] = g.cylinders;
    geometry["heads"] = g.heads;
    geometry["sectorsPerTrack"] = g.sectorsPerTrack;
    geometry["firstRecord"] = g.firstRecord;
    geometry["sectorBytes"] = g.sectorBytes;
    if (!g.name.empty()) geometry["name"] = g.name;
    out["geometry"] = std::move(geometry);
    Json reads = Json::array();
    for (const auto& label : readLabels) reads.push_back(label);
    out["reads"] = std::move(reads);
    const SectorCounts counts = countSectors(image);
    Json summary;
    summary["good"] = counts.good;
    summary["badCrc"] = counts.badCrc;
    summary["missing"] = counts.missing;
    summary["disagreeing"] = counts.disagreeing;
    out["counts"] = std::move(summary);
    Json tracks = Json::array();
    // The step must not be 0, or the loop below would never end.
    const auto perTrack = static_cast<std::size_t>(std::max(g.sectorsPerTrack, 1));
    // Cuts the sector list into tracks by count alone, which works because the grid holds an entry
    // for each place, missing ones included.
    for (std::size_t at = 0; at < image.sectors.size(); at += perTrack) {
        Json track;
        track["cylinder"] = image.sectors[at].cylinder;
        track["head"] = image.sectors[at].head;
        Json sectors = Json::array();
        for (std::size_t i = at; i < at + perTrack && i < image.sectors.size(); ++i) {
            sectors.push_back(sectorJson(image.sectors[i], readLabels));
        }
        track["sectors"] = std::move(sectors);
        tracks.push_back(std::move(track));
    }
    out["tracks"] = std::move(tracks);
    // Extra sectors belong to no track of the grid, so each carries its own cylinder and head. The
    // key is absent when there are none.
    if (!image.extra.empty()) {
        Json extra = Json::array();
        for (const ImageSector& s : image.extra) {
            Json one = sectorJson(s, readLabels);
            one["cylinder"] = s.cylinder;
            one["head"] = s.head;
            extra.push_back(std::move(one));
        }
        out["sectorsOutsideGrid"] = std::move(extra);
    }
    return out;
}

}  // namespace halvorn
