// Disks written here as HFE v1, HFE v3 and SCP (with jitter, drift and several
// revolutions) by the test encoders, after the encoders are shown to write a
// sector exactly as the real HFE file holds it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/flux/flux_disk.h"
#include "core/flux/hfe.h"
#include "core/flux/mfm.h"
#include "core/flux/scp.h"
#include "tests/core/flux/flux_encoders.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A file that can't be opened gives an empty buffer here rather than an error, so a missing
// fixture shows up later as a failed expectation on its contents.
Bytes slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same seed gives the same bytes on each run. The top byte of each step is kept because the
// low bits of such a generator repeat after a few steps, which would make sectors look alike and
// hide a swap.
Bytes patternImage(std::size_t sectors, std::uint32_t seed) {
    Bytes bytes(sectors * 512);
    for (auto& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// Stops at the end of the cells, so a range that runs over gives a shorter text. As text, cells
// can be searched and cut with std::string.
std::string cellText(const Cells& cells, std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count && i < cells.size(); ++i) text.push_back(cells[i] ? '1' : '0');
    return text;
}

// Cylinder 0 of the real disk, both heads: each sector's ID and data fields,
// sync to CRC, cell for cell as the encoder writes them from the sector image.
TEST(FluxEncoders, WriteSectorsCellForCellAsTheRealHfeHoldsThem) {
    const fs::path dir = HALVORN_FLUX_FIXTURES;
    const Bytes image = slurp(dir / "sector_test_360k.img");
    std::vector<CellTrack> real;
    readHfe(slurp(dir / "sector_test_360k.hfe"), [&](CellTrack&& t) {
        if (t.cylinder == 0) real.push_back(std::move(t));
    });
    ASSERT_EQ(real.size(), 2u);
    const std::string sync(48, ' ');
    for (const CellTrack& track : real) {
        const Cells mine = ibmTrack(image, 0, track.head, TrackLayout{});
        Cells theirs(track.cellCount);
        // Cells are packed high bit first: cell 10 is bit 5 of byte 1.
        for (std::size_t i = 0; i < track.cellCount; ++i) theirs[i] = (track.bits[i / 8] >> (7 - i % 8)) & 1;
        const std::string a = cellText(mine, 0, mine.size());
        const std::string b = cellText(theirs, 0, theirs.size());
        // The raw sync word 4489 three times over. The index mark is synced with 5224 instead, so
        // only ID and data fields are found.
        const std::string tripleSync = "010001001000100101000100100010010100010010001001";
        int fields = 0;
        // Each field: the sync, its mark, and the bytes up to its CRC (ID 6, data 514).
        for (std::size_t at = a.find(tripleSync), bt = b.find(tripleSync); at != std::string::npos;
             at = a.find(tripleSync, at + 1), bt = b.find(tripleSync, bt + 1)) {
            // Both searches advance one field at a time, so the nth field is compared with the nth
            // and the gaps may differ in length. Without this stop, npos + 1 would wrap to 0 and
            // start the second search over.
            ASSERT_NE(bt, std::string::npos);
            // The 16 cells after the 48 of the sync are the mark; FE opens an ID field, and
            // anything else is taken as a data field.
            const bool id =
                mfmDataByte(static_cast<std::uint16_t>(std::stoul(a.substr(at + 48, 16), nullptr, 2))) == 0xFE;
            // An ID field is its mark, four ID bytes and two CRC bytes: 48 + 16 * 7 = 160 cells. A
            // data field is its mark, 512 bytes and the CRC: 48 + 16 * 515 = 8288 cells.
            const std::size_t length = 48 + 16 * (id ? 7 : 515);
            EXPECT_EQ(a.substr(at, length), b.substr(bt, length)) << "head " << track.head << " field " << fields;
            ++fields;
        }
        // Nine sectors with two fields each; this also fails if the search found nothing to
        // compare.
        EXPECT_EQ(fields, 18);
    }
}

struct Form {
    const char* name;
    int sectorsPerTrack;
    const char* format;  // "hfe1", "hfe3", "scp"
    double speed = 1.0;
};

// The HFE bit rate must agree with the layout from optionsFor: 200000 cells in a 200 ms turn are 1
// µs each, which is 500 kbit/s, and 100000 cells give 250.
Bytes encode(const Form& form, const Bytes& image, const EncodeOptions& options) {
    if (std::string(form.format) == "scp") return imageToScp(image, options, 2, false);
    return encodeHfe(imageTracks(image, options, false), std::string(form.format) == "hfe3",
                     form.sectorsPerTrack == 18 ? 500 : 250);
}

EncodeOptions optionsFor(int sectorsPerTrack) {
    EncodeOptions options;
    // 18 sectors with this gap take 146 + 18 * 682 = 12422 bytes of the track's 12500, so the last
    // sector isn't cut off when ibmTrack trims to length.
    if (sectorsPerTrack == 18) options.layout = TrackLayout{18, 108, 200000};
    return options;
}

TEST(FluxEncoders, EveryFormDecodesToTheImageItWasMadeFrom) {
    const std::vector<Form> forms = {
        {"720 KB HFE v1", 9, "hfe1"},   {"720 KB HFE v3", 9, "hfe3"},   {"720 KB SCP", 9, "scp"},
        {"1.44 MB HFE v1", 18, "hfe1"}, {"1.44 MB HFE v3", 18, "hfe3"}, {"1.44 MB SCP", 18, "scp"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // 80 cylinders of two heads: 1440 sectors at 9 per track, 2880 at 18.
        const Bytes image = patternImage(160u * static_cast<std::size_t>(form.sectorsPerTrack), 5);
        const Bytes file = encode(form, image, optionsFor(form.sectorsPerTrack));
        // The name has no extension, so the form can only be told from the bytes.
        const FluxDisk disk = decodeFluxDisk({FluxReadInput{"disk", {{"disk", file}}}});
        ASSERT_TRUE(disk.image) << disk.reason;
        EXPECT_EQ(disk.image->geometry.name, form.sectorsPerTrack == 18 ? "1.44 MB" : "720 KB");
        EXPECT_EQ(countSectors(*disk.image).good, 160 * form.sectorsPerTrack);
        EXPECT_TRUE(flatSectorImage(*disk.image) == image);
    }
}

TEST(FluxEncoders, ClockFollowsHeavyJitterAndASlowDrive) {
    const Bytes image = patternImage(1440, 9);
    EncodeOptions options;
    options.cylinders = 4;
    const std::vector<SideCells> tracks = imageTracks(image, options, false);
    for (const double speed : {0.97, 1.03}) {
        SCOPED_TRACE(speed);
        // Seeded anew for each speed, so both runs start from the same noise. The spread of 160 ns
        // is 8 % of a 2000 ns cell, against the 5 % that imageToScp uses.
        Jitter jitter(3);
        std::vector<ScpTrack> scp;
        for (int c = 0; c < 4; ++c) {
            for (int h = 0; h < 2; ++h)
                scp.push_back({c, h, {cellsToFlux(tracks[c].side[h], 2000, 160, jitter, speed)}});
        }
        const FluxDisk disk = decodeFluxDisk({FluxReadInput{"disk", {{"disk.scp", encodeScp(scp, 1)}}}});
        ASSERT_TRUE(disk.image) << disk.reason;
        // Four cylinders, two heads and nine sectors, though the pattern covers a whole disk.
        EXPECT_EQ(countSectors(*disk.image).good, 72);
    }
}

// Records count from 1, cylinders and heads from 0: C12 H1 R5 is (12 * 2 + 1) * 9 + 4 = 229. The
// result points into the image, which must outlive it, and at() throws when the place lies
// outside.
const ImageSector& sectorAt(const SectorImage& image, int c, int h, int r) {
    return image.sectors.at(static_cast<std::size_t>((c * 2 + h) * image.geometry.sectorsPerTrack + r - 1));
}

TEST(SectorMerge, GoodCopyWinsAndTheMapSaysWhereItCameFrom) {
    const Bytes image = patternImage(1440, 21);
    EncodeOptions options;
    options.damaged = {12, 1, 5};
    const Bytes once = imageToScp(image, options, 2, false);   // revolution 0 spoiled only
    const Bytes always = imageToScp(image, options, 2, true);  // both revolutions spoiled
    const Bytes intact = encodeHfe(imageTracks(image, options, false), false);

    const FluxDisk revolutions = decodeFluxDisk({FluxReadInput{"a.scp", {{"a.scp", once}}}});
    ASSERT_TRUE(revolutions.image);
    const ImageSector& saved = sectorAt(*revolutions.image, 12, 1, 5);
    EXPECT_EQ(saved.status, SectorStatus::good);
    ASSERT_TRUE(saved.origin);
    EXPECT_EQ(saved.origin->revolution, 1);
    // One copy from each revolution, of which only the second has a matching CRC.
    EXPECT_EQ(saved.copies, 2);
    EXPECT_EQ(saved.goodCopies, 1);

    const FluxDisk bad = decodeFluxDisk({FluxReadInput{"b.scp", {{"b.scp", always}}}});
    ASSERT_TRUE(bad.image);
    const ImageSector& broken = sectorAt(*bad.image, 12, 1, 5);
    EXPECT_EQ(broken.status, SectorStatus::badCrc);
    // ibmTrack takes the CRC before it flips the bit, so the stored value belongs to the intact
    // bytes.
    EXPECT_NE(broken.crcStored, broken.crcComputed);
    ASSERT_EQ(broken.data.size(), 512u);
    EXPECT_EQ(broken.data[100], image[(24 + 1) * 9 * 512 + 4 * 512 + 100] ^ 0x10);  // the bytes as read are kept
    EXPECT_EQ(countSectors(*bad.image).good, 1439);
    const Bytes flat = flatSectorImage(*bad.image);
    // The flat image carries a text in place of the bad sector's bytes, which stay available only
    // in the sector itself.
    const std::string fill(flat.begin() + (25 * 9 + 4) * 512, flat.begin() + (25 * 9 + 4) * 512 + 32);
    EXPECT_EQ(fill, "BAD CRC C012 H1 R005...........\n");
    EXPECT_EQ(fluxDiskSummary(bad), "SCP, 80 × 2 tracks, 2 revolutions, 1,439 of 1,440 sectors good");

    const FluxDisk merged =
        decodeFluxDisk({FluxReadInput{"b.scp", {{"b.scp", always}}}, FluxReadInput{"c.hfe", {{"c.hfe", intact}}}});
    ASSERT_TRUE(merged.image);
    EXPECT_EQ(countSectors(*merged.image).good, 1440);
    EXPECT_TRUE(flatSectorImage(*merged.image) == image);
    const ImageSector& mended = sectorAt(*merged.image, 12, 1, 5);
    ASSERT_TRUE(mended.origin);
    EXPECT_EQ(mended.origin->read, 1);
    // Where both reads are good and agree, the first one is named as the origin.
    EXPECT_EQ(sectorAt(*merged.image, 0, 0, 1).origin->read, 0);
    const Json map = sectorMapJson(*merged.image, {"b.scp", "c.hfe"});
    // Tracks are listed by cylinder * 2 + head, so C12 H1 is 25, and record 5 is at index 4.
    const Json& entry = map["tracks"][25]["sectors"][4];
    EXPECT_EQ(entry["status"], "good");
    EXPECT_EQ(entry["source"]["readLabel"], "c.hfe");
    // Two SCP revolutions and one HFE copy.
    EXPECT_EQ(entry["copies"], 3);
}

TEST(SectorMerge, GoodCopiesThatDisagreeAreNotTakenOnTrust) {
    const Bytes image = patternImage(1440, 2);
    Bytes other = image;
    other[7 * 512] ^= 0xFF;  // C0 H0 R8, with a CRC that holds for its bytes
    EncodeOptions options;
    const FluxDisk disk =
        decodeFluxDisk({FluxReadInput{"1", {{"1.hfe", encodeHfe(imageTracks(image, options, false), false)}}},
                        FluxReadInput{"2", {{"2.hfe", encodeHfe(imageTracks(other, options, false), true)}}}});
    ASSERT_TRUE(disk.image);
    const ImageSector& sector = sectorAt(*disk.image, 0, 0, 8);
    EXPECT_EQ(sector.status, SectorStatus::disagreeing);
    ASSERT_EQ(sector.disagreeing.size(), 1u);
    // The sector keeps the first read's copy, and the one listed as disagreeing is from the
    // second.
    EXPECT_EQ(sector.disagreeing.front().read, 1);
    EXPECT_EQ(countSectors(*disk.image).disagreeing, 1);
    // The string copies its 20 bytes before the temporary image is destroyed at the end of the
    // statement. The text is cut just before the last digit of R008.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(flatSectorImage(*disk.image).data()) + 7 * 512, 20),
              "DISAGREE C000 H0 R00");
}

}  // namespace
}  // namespace halvorn

namespace halvorn {
namespace {

// A forged table whose revolutions all point at the same flux must not make a
// track hold more counts than the file has room for.
TEST(ScpReader, RevolutionsThatShareTheirFluxAreNotReadTwice) {
    test_support::Cells cells(4000, 0);
    for (std::size_t i = 0; i < cells.size(); i += 3) cells[i] = 1;
    test_support::Jitter jitter(1);
    const auto flux = test_support::cellsToFlux(cells, 2000, 0, jitter);
    Bytes file = test_support::encodeScp({{0, 0, {flux, flux}}}, 2);
    // The first entry of the track table at 0x10, low byte first; three bytes are enough for so
    // small a file.
    const std::size_t track = file[0x10] | (file[0x11] << 8) | (file[0x12] << 16);
    // After the 4-byte track header each revolution has a 12-byte entry of duration, count and
    // data offset, so the offsets stand at 12 and 24 from the track's start.
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(track + 4 + 8), 4,
                file.begin() + static_cast<std::ptrdiff_t>(track + 16 + 8));  // revolution 1 → revolution 0's data
    // Every interval here is far below 65536 ticks and so takes exactly two bytes, and revolution
    // 1's data is the last thing in the file.
    file.resize(file.size() - flux.size() * 2);                               // and its own data gone
    std::size_t counts = 0;
    const TrackImageInfo info = readScp(file, [&](FluxTrack&& t) { counts += t.intervals.size(); });
    // Each revolution has 1334 counts, or 2668 bytes, in a file of 3384. Reading the shared flux
    // twice would claim 5336 bytes and fail here.
    EXPECT_LE(counts * 2, file.size());
    ASSERT_FALSE(info.warnings.empty());
    EXPECT_NE(info.warnings.back().find("point beyond the end of the file"), std::string::npos);
}

}  // namespace
}  // namespace halvorn
