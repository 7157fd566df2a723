// Real images written by drives, emulators and imaging tools, decoded against
// what is known of them: a ground-truth sector image, and for a disk without
// one, a count of its sectors made here by a second, naive method.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "core/flux/flux_disk.h"
#include "tests/core/flux/flux_encoders.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::referenceCrc;

const fs::path kFixtures = HALVORN_FLUX_FIXTURES;

Bytes slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the files' bytes together with the input built from them, so that they live as long as it
// does.
struct Loaded {
    std::vector<Bytes> store;
    FluxReadInput input;
};

// One read from a file, or from every stream file of a folder.
Loaded loadRead(const fs::path& path) {
    Loaded loaded;
    loaded.input.label = path.filename().string();
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::directory_iterator(path)) files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting gives the decoder the same sequence on
        // every system.
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    // With room for all files reserved, push_back doesn't relocate the elements already stored, so
    // references to them stay valid.
    loaded.store.reserve(files.size());
    for (const auto& file : files) {
        loaded.store.push_back(slurp(file));
        loaded.input.files.push_back({file.filename().string(), loaded.store.back()});
    }
    return loaded;
}

// A folder counts as one read, however many files it holds. The loaded bytes stay alive until the
// decoding is done.
FluxDisk decodePath(const fs::path& path) {
    const Loaded loaded = loadRead(path);
    return decodeFluxDisk({loaded.input});
}

TEST(RealFluxImages, SectorTestDiskEqualsItsSectorImageInEveryForm) {
    const Bytes truth = slurp(kFixtures / "sector_test_360k.img");
    // The loop below reads 720 sectors from this buffer, so a missing or short fixture has to stop
    // the test here.
    ASSERT_EQ(truth.size(), 720u * 512);
    for (const char* form : {"sector_test_360k.hfe", "kryoflux_360k"}) {
        SCOPED_TRACE(form);
        const FluxDisk disk = decodePath(kFixtures / form);
        ASSERT_TRUE(disk.image) << disk.reason;
        EXPECT_EQ(disk.image->geometry.name, "360 KB");
        EXPECT_EQ(countSectors(*disk.image).good, 720);
        const Bytes flat = flatSectorImage(*disk.image);
        ASSERT_EQ(flat.size(), truth.size());
        int equal = 0;
        for (std::size_t s = 0; s < 720; ++s) {
            // Counting equal sectors makes a failure say how many were right. The 720 come from 40
            // cylinders * 2 heads * 9 sectors, although the HFE file holds 42 tracks per side.
            equal += std::equal(flat.begin() + s * 512, flat.begin() + s * 512 + 512, truth.begin() + s * 512);
        }
        EXPECT_EQ(equal, 720);
    }
    EXPECT_EQ(fluxDiskSummary(decodePath(kFixtures / "sector_test_360k.hfe")),
              "HFE v1, 42 × 2 tracks, 720 of 720 sectors good");
}

using Place = std::tuple<int, int, int>;

// The second method: each side's cells as a text of '0' and '1' from a plain
// walk of the file's blocks, marks found with std::string::find, data bits
// taken one in two, and a bitwise CRC. It shares nothing with the decoder.
std::set<Place> naiveGoodSectors(const Bytes& hfe, std::map<std::pair<int, int>, int>& perSide) {
    std::set<Place> good;
    const int tracks = hfe[9];
    const std::string sync = "010001001000100101000100100010010100010010001001";
    // Clock and data cells alternate, clock first, so the data bits are the odd cells:
    // 0100010010001001 gives 10100001, or A1.
    const auto decodeByte = [](const std::string& cells, std::size_t at) {
        int value = 0;
        for (int i = 0; i < 8; ++i) value = (value << 1) | (cells[at + 2 * i + 1] == '1');
        return static_cast<std::uint8_t>(value);
    };
    for (int t = 0; t < tracks; ++t) {
        // The track list starts at byte 512 with four bytes per track: the offset in 512-byte
        // blocks, then the length in bytes, both low byte first. The length covers both sides.
        const std::size_t offset = (hfe[512 + t * 4] | (hfe[513 + t * 4] << 8)) * 512u;
        const std::size_t length = hfe[514 + t * 4] | (hfe[515 + t * 4] << 8);
        for (int side = 0; side < 2; ++side) {
            std::string cells;
            for (std::size_t i = 0; i < length / 2; ++i) {
                // Each 512-byte block holds 256 bytes of side 0 and then 256 of side 1: byte 300
                // of side 1 is at 512 + 256 + 44 = 812 from the track's start.
                const std::uint8_t b = hfe[offset + (i / 256) * 512 + side * 256 + i % 256];
                // HFE stores the first cell in the lowest bit, hence the walk upwards.
                for (int bit = 0; bit < 8; ++bit) cells.push_back(((b >> bit) & 1) ? '1' : '0');
            }
            for (std::size_t at = cells.find(sync); at != std::string::npos; at = cells.find(sync, at + 1)) {
                const std::size_t field = at + sync.size();
                // Data fields have the same sync and are passed over here by their mark; they are
                // read only through the ID before them.
                if (field + 7 * 16 > cells.size() || decodeByte(cells, field) != 0xFE) continue;
                // The CRC also covers the three A1 bytes of the sync, which are put in by hand
                // because decoding starts after them.
                Bytes id = {0xA1, 0xA1, 0xA1};
                for (int i = 0; i < 7; ++i) id.push_back(decodeByte(cells, field + 16 * i));
                if (referenceCrc(id) != 0) continue;  // a CRC over its own CRC leaves nothing
                const std::size_t dataSync = cells.find(sync, field + 7 * 16);
                // The data sync must follow closely, or the sector has lost its data field. In the
                // encoders' layout it comes 7 + 22 + 12 bytes after the ID mark's start, which is
                // 656 cells.
                if (dataSync == std::string::npos || dataSync - field > 1600) continue;
                const std::size_t dataField = dataSync + sync.size();
                if (dataField + 515 * 16 > cells.size() || decodeByte(cells, dataField) != 0xFB) continue;
                Bytes data = {0xA1, 0xA1, 0xA1};
                for (int i = 0; i < 515; ++i) data.push_back(decodeByte(cells, dataField + 16 * i));
                if (referenceCrc(data) != 0) continue;
                // The place is what the ID field claims, while perSide counts by the physical
                // track. A sector found twice is counted once.
                if (good.insert({id[4], id[5], id[6]}).second) ++perSide[{t, side}];
            }
        }
    }
    return good;
}

TEST(RealFluxImages, InstrumentFormattedDiskGivesTheSectorsASecondMethodCounts) {
    const Bytes hfe = slurp(kFixtures / "W30_Blank.hfe");
    std::map<std::pair<int, int>, int> perSide;
    const std::set<Place> expected = naiveGoodSectors(hfe, perSide);
    // Sides without a good sector have no entry in the map, and a side with only some of its nine
    // isn't counted as full.
    const int fullSides =
        static_cast<int>(std::count_if(perSide.begin(), perSide.end(), [](const auto& e) { return e.second == 9; }));
    EXPECT_EQ(fullSides, 156);  // of 164 track sides, as the fixture's notes also say

    const FluxDisk disk = decodePath(kFixtures / "W30_Blank.hfe");
    ASSERT_TRUE(disk.image) << disk.reason;
    EXPECT_EQ(describeGeometry(disk.image->geometry), "80 × 2 × 9 × 512 bytes (720 KB)");
    std::set<Place> decoded;
    for (const ImageSector& s : disk.image->sectors) {
        if (s.status == SectorStatus::good) decoded.insert({s.cylinder, s.head, s.record});
    }
    // Comparing whole sets catches sectors the decoder missed as well as ones it reported good
    // without cause.
    EXPECT_EQ(decoded, expected);
    // The file has 82 cylinders, two more than the geometry found for the disk.
    EXPECT_EQ(disk.reads.front().info.cylinders, 82);
}

TEST(RealFluxImages, DisksWithoutIbmSectorsSayWhyInOneLine) {
    const Bytes sector = slurp(kFixtures / "sector_test_360k.hfe");
    Bytes garbage(300000);
    std::uint32_t seed = 11;
    for (auto& b : garbage) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 23);
    Bytes hfeGarbage = garbage;
    // A real header in front of noise: the signature and track count hold, but the track list and
    // all after it are random.
    std::copy_n(sector.begin(), 512, hfeGarbage.begin());
    Bytes scpGarbage = garbage;
    std::copy_n("SCP", 3, scpGarbage.begin());
    // The reason is a fragment that must occur in the decoder's message, so the rest of the
    // wording is free.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // The cuts fall in three different places: inside the header, inside the list of 42 tracks
    // that runs from 512 to 680, and after the list but before any track data. The noise cases
    // expect just the format's name, and the empty file shows that an .hfe name alone isn't
    // enough.
    const std::vector<Case> cases = {
        {"double_density.hfe", slurp(kFixtures / "double_density.hfe"), "the disk looks unformatted"},
        {"Blank_AmigaDOS.hfe", slurp(kFixtures / "Blank_AmigaDOS.hfe"), "a disk of another format (Amiga?)"},
        {"header.hfe", Bytes(sector.begin(), sector.begin() + 300), "ends inside its 512-byte header"},
        {"list.hfe", Bytes(sector.begin(), sector.begin() + 600), "track list lies beyond the end"},
        {"tracks.hfe", Bytes(sector.begin(), sector.begin() + 1024), "no track's data lies inside the file"},
        {"noise.hfe", hfeGarbage, "HFE v1: "},
        {"noise.scp", scpGarbage, "SCP: "},
        {"noise.bin", garbage, "not an HFE, SCP or KryoFlux stream file"},
        {"empty.hfe", {}, "not an HFE, SCP or KryoFlux stream file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FluxDisk disk = decodeFluxDisk({FluxReadInput{c.name, {{c.name, c.bytes}}}});
        EXPECT_FALSE(disk.image);
        EXPECT_NE(disk.reason.find(c.reason), std::string::npos) << disk.reason;
        EXPECT_EQ(disk.reason.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace halvorn
