// Files read from disks decoded out of HFE, SCP and KryoFlux images: mtools
// builds the FAT12 disks and extracts the files again, so every SHA-256 here
// is checked against an independent FAT implementation.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/image/mtools_image.h"
#include "core/intake/image_contents.h"
#include "core/intake/source_entry.h"
#include "tests/core/flux/flux_encoders.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Keeps the image mtools wrote together with the files put on it, so a test can compare decoded
// sectors with bytes and decoded files with files. sectorsPerTrack doubles as the density flag: 18
// selects high density in the helpers below, any other value double density.
struct Disk {
    fs::path image;
    Bytes bytes;
    std::vector<ImageFile> files;
    int sectorsPerTrack = 9;
};

// Adds a 23000-byte song to the fixture files. On a 720K disk it needs 23 clusters of 1024 bytes,
// 46 sectors, so its data runs over several tracks.
Disk buildDisk(const TempFolder& temp, const std::string& format) {
    Disk disk;
    disk.files = fixtureFiles();
    disk.files.push_back({"SONGS/BIG_SONG.K02", patternBytes(23000, 4)});
    disk.image = buildImage(temp, "DISK" + format + ".IMG", format, "SY77DISK", disk.files);
    disk.bytes = slurpBytes(disk.image);
    disk.sectorsPerTrack = format == "1440" ? 18 : 9;
    return disk;
}

std::string mcopySha(const TempFolder& temp, const fs::path& image, const std::string& path) {
    const fs::path out = temp.path() / "mcopy-out";
    // The output name is the same on each call, so the earlier extract goes first; otherwise a
    // failed copy could leave the previous file's bytes to be hashed.
    fs::remove(out);
    runMtools({"mcopy", "-n", "-i", image.string(), "::/" + path, out.string()});
    return sha256Hex(slurpBytes(out));
}

// The sectors (grid indices) mtools says a file's clusters occupy.
std::set<std::size_t> mtoolsSectors(const Disk& disk, const std::string& path) {
    // mshowfat prints the cluster runs: "::/X <3-7><9-9>".
    const int dataStart = disk.sectorsPerTrack == 18 ? 33 : 14;
    // FAT numbers data clusters from 2, hence the cluster - 2 below. On a 720K disk the data area
    // starts at sector 14 (1 boot, 6 FAT, 7 root directory), so cluster 3 covers 14 + 1 * 2 = 16
    // and 17. On a 1440K disk it starts at 33 and a cluster is one sector.
    const int perCluster = disk.sectorsPerTrack == 18 ? 1 : 2;
    FILE* pipe =
        popen(("MTOOLS_SKIP_CHECK=1 mshowfat -i '" + disk.image.string() + "' '::/" + path + "'").c_str(), "r");
    std::string text;
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    if (pipe != nullptr) pclose(pipe);
    std::set<std::size_t> sectors;
    const std::regex run("<(\\d+)-(\\d+)>");
    // Each run adds its clusters with both ends included. The set sorts the sectors, so begin() is
    // the lowest one. If the pipe did not open, the text is empty and so is the set.
    for (std::sregex_iterator it(text.begin(), text.end(), run), end; it != end; ++it) {
        for (int cluster = std::stoi((*it)[1]); cluster <= std::stoi((*it)[2]); ++cluster) {
            for (int s = 0; s < perCluster; ++s)
                sectors.insert(static_cast<std::size_t>(dataStart + (cluster - 2) * perCluster + s));
        }
    }
    return sectors;
}

EncodeOptions optionsFor(const Disk& disk) {
    EncodeOptions options;
    if (disk.sectorsPerTrack == 18) options.layout = TrackLayout{18, 108, 200000};
    return options;
}

// Strips the label and the slash from each path: for "disk.hfe" the first 9 characters go, leaving
// "SONGS/BIG_SONG.K02". The pointers lead into result.source.entries, so the result must outlive
// the map.
std::map<std::string, const SourceEntry*> byPath(const ImageContentsResult& result, const std::string& label) {
    std::map<std::string, const SourceEntry*> out;
    for (const SourceEntry& e : result.source.entries) out[e.scanned.path.substr(label.size() + 1)] = &e;
    return out;
}

TEST(FluxContents, FilesOfEveryEncodingHashAsMcopyExtractsThem) {
    TempFolder temp;
    for (const std::string format : {"720", "1440"}) {
        const Disk disk = buildDisk(temp, format);
        const EncodeOptions options = optionsFor(disk);
        const int rate = disk.sectorsPerTrack == 18 ? 500 : 250;
        EncodeOptions damagedOnce = options;
        // Cylinder 3, head 1, sector 2: the order in which the next test prints them.
        damagedOnce.damaged = {3, 1, 2};
        const std::vector<std::pair<std::string, Bytes>> encodings = {
            {"disk.hfe", encodeHfe(imageTracks(disk.bytes, options, false), false, rate)},
            {"disk3.hfe", encodeHfe(imageTracks(disk.bytes, options, false), true, rate)},
            // Two revolutions, the first spoiled in one sector: the second saves it.
            {"disk.scp", imageToScp(disk.bytes, damagedOnce, 2, false)},
        };
        for (const auto& [name, bytes] : encodings) {
            SCOPED_TRACE(format + " " + name);
            // Each format gets its own folder, so the names can repeat without one image
            // overwriting another.
            const fs::path file = temp.write(format + "/" + name, bytes);
            ASSERT_TRUE(isFluxImageSource(file));
            const ImageContentsResult result = readImageContentsSource(file);
            ASSERT_TRUE(result.volume) << result.noFileSystemReason;
            ASSERT_TRUE(result.flux);
            EXPECT_TRUE(result.flux->sectorImage == disk.bytes);
            ASSERT_TRUE(result.image);
            EXPECT_EQ(result.image->scanned.sha256, sha256Hex(bytes));  // the original, kept whole
            const auto entries = byPath(result, name);
            // Looking up the expected names would not notice an extra entry; the count does.
            ASSERT_EQ(entries.size(), disk.files.size());
            for (const ImageFile& f : disk.files) {
                ASSERT_TRUE(entries.count(f.path)) << f.path;
                const SourceEntry& entry = *entries.at(f.path);
                EXPECT_EQ(entry.scanned.sha256, mcopySha(temp, disk.image, f.path)) << f.path;
                // The content is read again through the entry, so the hash in the record and the
                // bytes a caller gets later cannot drift apart.
                EXPECT_EQ(sha256Hex(readEntryContent(entry)), entry.scanned.sha256);
                EXPECT_FALSE(entry.scanned.damage) << f.path;
            }
        }
    }
}

TEST(FluxContents, ABadSectorDamagesExactlyTheFilesOnItAndASecondReadMendsIt) {
    TempFolder temp;
    const Disk disk = buildDisk(temp, "720");
    // The first sector of the big song, by mtools' own account of its clusters.
    const std::set<std::size_t> songSectors = mtoolsSectors(disk, "SONGS/BIG_SONG.K02");
    ASSERT_FALSE(songSectors.empty());
    // With two sectors to a cluster, the one after the lowest lies in the same cluster and is
    // therefore still the song's.
    const std::size_t lba = *songSectors.begin() + 1;
    EncodeOptions options;
    // Turns the sector index into cylinder, head and 1-based sector for 9 sectors on each of 2
    // sides. Index 64 gives 64 / 18 = 3, 64 / 9 % 2 = 1 and 64 % 9 + 1 = 2.
    options.damaged = {static_cast<int>(lba / 18), static_cast<int>(lba / 9 % 2), static_cast<int>(lba % 9 + 1)};
    std::set<std::string> onSector;
    for (const ImageFile& f : disk.files) {
        if (mtoolsSectors(disk, f.path).count(lba)) onSector.insert(f.path);
    }
    // The sector must belong to the song alone, or the set of damaged files expected below would
    // be a different one.
    ASSERT_EQ(onSector, std::set<std::string>{"SONGS/BIG_SONG.K02"});

    const fs::path bad = temp.write("bad.scp", imageToScp(disk.bytes, options, 2, true));
    const ImageContentsResult damaged = readImageContentsSource(bad);
    ASSERT_TRUE(damaged.volume) << damaged.noFileSystemReason;
    std::set<std::string> named;
    for (const SourceEntry& e : damaged.source.entries) {
        if (e.scanned.damage) named.insert(e.scanned.path.substr(std::string("bad.scp/").size()));
    }
    // Equality works both ways: the song must be named, and no other file may be.
    EXPECT_EQ(named, onSector);
    char place[40];
    std::snprintf(place, sizeof place, "C%d H%d R%d (bad-crc)", options.damaged[0], options.damaged[1],
                  options.damaged[2]);
    EXPECT_EQ(*byPath(damaged, "bad.scp").at("SONGS/BIG_SONG.K02")->scanned.damage,
              std::string("damaged: sectors not read good: ") + place);
    // 80 cylinders with 2 sides of 9 sectors make 1,440; the one bad sector leaves 1,439.
    EXPECT_NE(damaged.source.descriptor.note.find("1,439 of 1,440 sectors good"), std::string::npos)
        << damaged.source.descriptor.note;

    // The options still name the damaged sector, but the merge below relies on this copy holding
    // it whole.
    const fs::path good = temp.write("good.hfe", encodeHfe(imageTracks(disk.bytes, options, false), false));
    // The order of the list matters: it sets the read numbers checked below, 0 for bad.scp and 1
    // for good.hfe, and the order of the names in the label, which is also the path prefix.
    const ImageContentsResult merged = readFluxContentsSource({bad, good});
    ASSERT_TRUE(merged.volume);
    ASSERT_TRUE(merged.flux);
    EXPECT_EQ(merged.source.descriptor.label, "bad.scp + good.hfe");
    for (const auto& [path, entry] : byPath(merged, "bad.scp + good.hfe")) {
        EXPECT_FALSE(entry->scanned.damage) << path;
        EXPECT_EQ(entry->scanned.sha256, mcopySha(temp, disk.image, path)) << path;
    }
    // Sectors are indexed like the sector image. The damaged one has to come from the second read,
    // while sector 0, good in both, stays with the first.
    const ImageSector& mended = merged.flux->disk.image->sectors[lba];
    ASSERT_TRUE(mended.origin);
    EXPECT_EQ(mended.origin->read, 1);
    EXPECT_EQ(merged.flux->disk.image->sectors[0].origin->read, 0);
    EXPECT_EQ(merged.flux->originals.size(), 2u);
}

TEST(FluxContents, AKryoFluxFolderIsOneReadAndADiskWithoutFatStillGivesItsSectors) {
    const fs::path dir = HALVORN_FLUX_FIXTURES;
    ASSERT_TRUE(isFluxImageSource(dir / "kryoflux_360k"));
    EXPECT_FALSE(isFluxImageSource(dir));  // more than stream files
    EXPECT_FALSE(isFluxImageSource(dir / "sector_test_360k.img"));
    EXPECT_TRUE(isFluxImageSource(dir / "W30_Blank.hfe"));

    const ImageContentsResult result = readImageContentsSource(dir / "kryoflux_360k");
    EXPECT_FALSE(result.volume);
    EXPECT_EQ(result.noFileSystemReason.rfind("No MS-DOS file system: ", 0), 0u) << result.noFileSystemReason;
    ASSERT_TRUE(result.flux);
    EXPECT_TRUE(result.flux->sectorImage == slurpBytes(dir / "sector_test_360k.img"));
    // One stream file for each of the 40 cylinders on each of the 2 sides.
    EXPECT_EQ(result.flux->originals.size(), 80u);
    EXPECT_EQ(result.flux->originals.front().scanned.path, "kryoflux_360k/track00.0.raw");
    EXPECT_EQ(result.flux->summary, "KryoFlux stream, 40 × 2 tracks, 3 revolutions, 720 of 720 sectors good");

    // An unformatted disk still sets flux, with an empty sectorImage, so having flux does not mean
    // having sectors.
    const ImageContentsResult blank = readImageContentsSource(dir / "double_density.hfe");
    EXPECT_EQ(blank.noFileSystemReason,
              "No MS-DOS file system: HFE v1: no MFM sync marks on any track: the disk looks unformatted.");
    ASSERT_TRUE(blank.flux);
    EXPECT_TRUE(blank.flux->sectorImage.empty());
    EXPECT_EQ(readImageFileSystem(dir / "double_density.hfe").reason, blank.noFileSystemReason);
}

}  // namespace
}  // namespace halvorn
