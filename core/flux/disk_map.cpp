/*
 * Builds the picture as one string: the geometry fixes all coordinates first, then come the title,
 * the head captions, a cell per sector and the legend. Sectors are placed by their own cylinder,
 * head and record, while files are matched to them by position in image.sectors, so FileSectors
 * indices must refer to that same list. lookOf and markOf serve both cells and legend, which keeps
 * the two in step.
 */
#include "core/flux/disk_map.h"

#include <algorithm>
#include <map>

#include "core/common/xml_text.h"

namespace halvorn {

namespace {

// All in SVG user units. kCell is the pitch from cell to cell; the square drawn is one less,
// leaving a gap. kHeadGap is the space between head blocks, where the next caption goes.
constexpr int kCell = 11;
constexpr int kMargin = 40;
constexpr int kHeadGap = 34;

// Okabe and Ito's palette: blue, orange, reddish purple, told apart by every common colour vision.
struct Look {
    const char* fill;
    const char* label;
};

Look lookOf(SectorStatus status) {
    switch (status) {
        case SectorStatus::good:
            return {"#0072B2", "good"};
        case SectorStatus::badCrc:
            return {"#E69F00", "bad CRC (bytes kept in the sector map)"};
        case SectorStatus::disagreeing:
            return {"#CC79A7", "good copies disagree"};
        case SectorStatus::missing:
            // Leaves the switch to share the last return, so a value outside the enumerators would
            // be drawn as missing too.
            break;
    }
    return {"#FFFFFF", "missing"};
}


// A mark besides the colour, so the map reads in grey too: a dot for bad, a cross for missing, a bar for disagreeing.
std::string markOf(SectorStatus status, int x, int y) {
    // kCell / 2 is 5, the middle of the 10-unit square; the fixed offsets below are fitted to that
    // size and must change with kCell.
    const std::string cx = std::to_string(x + kCell / 2);
    const std::string cy = std::to_string(y + kCell / 2);
    switch (status) {
        case SectorStatus::badCrc:
            return "<circle cx=\"" + cx + "\" cy=\"" + cy + "\" r=\"2\" fill=\"#000\"/>";
        case SectorStatus::missing:
            return "<path d=\"M" + std::to_string(x + 2) + " " + std::to_string(y + 2) +
                   "l7 7m0 -7l-7 7\" stroke=\"#555\"/>";
        case SectorStatus::disagreeing:
            return "<rect x=\"" + std::to_string(x + 2) + "\" y=\"" + std::to_string(y + 4) +
                   "\" width=\"7\" height=\"2\" fill=\"#000\"/>";
        case SectorStatus::good:
            break;
    }
    return "";
}

}  // namespace

std::string diskMapSvg(const SectorImage& image, const std::vector<std::string>& readLabels,
                       const std::vector<FileSectors>& files, const std::string& title) {
    const DiskGeometry& g = image.geometry;
    // From grid index to the paths using it. The pointers refer into files, which outlives this
    // map, so no path is copied.
    std::map<std::size_t, std::vector<const std::string*>> filesOn;
    for (const FileSectors& file : files) {
        for (std::size_t s : file.sectors) filesOn[s].push_back(&file.path);
    }
    const int columns = std::max(g.cylinders, 1);
    const int rows = std::max(g.sectorsPerTrack, 1);
    const int width = std::max(kMargin + columns * kCell + 20, 460);
    const int blockHeight = rows * kCell + kHeadGap;
    // The last block has no gap below it, so one is taken off: two heads of 9 records give 40 + 2
    // * 133 - 34 + 16 = 288.
    const int legendTop = kMargin + std::max(g.heads, 1) * blockHeight - kHeadGap + 16;
    const int height = legendTop + 5 * 18 + 10;
    const SectorCounts counts = countSectors(image);
    std::string svg;
    svg.reserve(image.sectors.size() * 220 + 4096);
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    svg += "<title>" + escapeXml(title) + "</title>\n<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" fill=\"#FAFAFA\"/>\n";
    svg += "<text x=\"" + std::to_string(kMargin) + "\" y=\"18\" font-size=\"13\" font-weight=\"bold\">" +
           escapeXml(title) + "</text>\n";
    for (int h = 0; h < g.heads; ++h) {
        const int top = kMargin + h * blockHeight;
        svg += "<text x=\"" + std::to_string(kMargin) + "\" y=\"" + std::to_string(top - 6) + "\">Head " +
               std::to_string(h) + " — cylinders 0–" + std::to_string(g.cylinders - 1) + " across, records " +
               std::to_string(g.firstRecord) + "–" + std::to_string(g.firstRecord + g.sectorsPerTrack - 1) +
               " down</text>\n";
        // 18 records are labelled in steps of 2, 9 in steps of 1. Under 9 the division gives 0,
        // and without the floor of 1 the loop would not end.
        for (int r = 0; r < g.sectorsPerTrack; r += std::max(1, g.sectorsPerTrack / 9)) {
            svg += "<text x=\"" + std::to_string(kMargin - 6) + "\" y=\"" + std::to_string(top + r * kCell + 9) +
                   "\" text-anchor=\"end\" font-size=\"8\">R" + std::to_string(g.firstRecord + r) + "</text>\n";
        }
    }
    for (std::size_t i = 0; i < image.sectors.size(); ++i) {
        const ImageSector& s = image.sectors[i];
        const int x = kMargin + s.cylinder * kCell;
        // With 9 records numbered from 1, record 3 on head 1 lands at 40 + 133 + 22 = 195.
        const int y = kMargin + s.head * blockHeight + (s.record - g.firstRecord) * kCell;
        const Look look = lookOf(s.status);
        std::string tip = sectorName(s) + ": " + look.label;
        // read and revolution count from 0 and are shown from 1; index 2 without a label becomes
        // "read 3".
        if (s.origin) {
            tip += "; from ";
            const auto read = static_cast<std::size_t>(s.origin->read);
            tip += read < readLabels.size() ? readLabels[read] : "read " + std::to_string(read + 1);
            tip += ", revolution " + std::to_string(s.origin->revolution + 1);
        }
        if (const auto it = filesOn.find(i); it != filesOn.end()) {
            tip += "; files:";
            for (const std::string* path : it->second) tip += " " + *path;
        }
        // The title is the first child of the group, so hovering over the square or its mark shows
        // it. The tip is escaped once, whole, as labels and paths may hold & or <.
        svg += "<g><title>" + escapeXml(tip) + "</title><rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"" + std::to_string(kCell - 1) + "\" height=\"" + std::to_string(kCell - 1) + "\" fill=\"" +
               look.fill + "\" stroke=\"" + (filesOn.count(i) ? "#000" : "#999") + "\" stroke-width=\"" +
               (filesOn.count(i) ? "1" : "0.5") + "\"/>" + markOf(s.status, x, y) + "</g>\n";
    }
    const std::pair<SectorStatus, int> legend[] = {{SectorStatus::good, counts.good},
                                                   {SectorStatus::badCrc, counts.badCrc},
                                                   {SectorStatus::missing, counts.missing},
                                                   {SectorStatus::disagreeing, counts.disagreeing}};
    int y = legendTop;
    for (const auto& [status, count] : legend) {
        const Look look = lookOf(status);
        svg += "<rect x=\"" + std::to_string(kMargin) + "\" y=\"" + std::to_string(y) +
               "\" width=\"10\" height=\"10\" fill=\"" + look.fill + "\" stroke=\"#999\" stroke-width=\"0.5\"/>" +
               markOf(status, kMargin, y);
        svg += "<text x=\"" + std::to_string(kMargin + 16) + "\" y=\"" + std::to_string(y + 9) + "\">" + look.label +
               ": " + std::to_string(count) + "</text>\n";
        y += 18;
    }
    // y has moved past the four legend rows, so this line takes the fifth.
    svg += "<text x=\"" + std::to_string(kMargin) + "\" y=\"" + std::to_string(y + 9) +
           "\">A black outline marks a sector that holds file data; hover a cell for its files.</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace halvorn
