/*
 * Checks readFatVolume against FAT12 floppy images that mtools builds in a temporary folder, so
 * names, sizes and bytes are compared with a second implementation. Undamaged images of two
 * formats must come back byte for byte. A fixture then parses one good image and uses the offsets
 * from that parse to patch copies of it. Damage to a file must still give a readable volume with a
 * reason for that file, while a broken boot sector or table area must give no volume and one
 * sentence.
 */
#include "core/image/fat_volume.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/common/sha256.h"
#include "core/image/mtools_image.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::buildImage;
using test_support::fixtureFiles;
using test_support::ImageFile;
using test_support::patternBytes;
using test_support::slurpBytes;
using test_support::TempFolder;

// Joins the file's extents in order into the bytes they cover in `image`. An extent that runs
// outside the image is reported as a failure and ends the copy, so the result then holds only what
// came before it. The checks are EXPECT because ASSERT needs a function that returns void.
Bytes contentOf(const FatFile& file, ByteView image) {
    Bytes out;
    for (const ByteRange& extent : file.extents) {
        EXPECT_LE(extent.offset, image.size());
        EXPECT_LE(extent.length, image.size() - extent.offset);
        // The length is compared with what remains after the offset instead of adding the two,
        // since the sum of two huge values could wrap round and look small.
        if (extent.offset > image.size() || extent.length > image.size() - extent.offset) return out;
        out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(extent.offset),
                   image.begin() + static_cast<std::ptrdiff_t>(extent.offset + extent.length));
    }
    return out;
}

const FatFile* findFile(const FatVolume& volume, const std::string& path) {
    for (const auto& file : volume.files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

TEST(FatVolume, ReadsEveryFileOfMtoolsImagesByteForByte) {
    struct Format {
        std::string name;
        std::uint32_t totalSectors, clusterBytes, rootEntries;
    };
    // Both formats have 512-byte sectors, but the cluster sizes differ, so the same 3000-byte file
    // takes 3 clusters on the first and 6 on the second.
    for (const Format& format : {Format{"720", 1440, 1024, 112}, Format{"1440", 2880, 512, 224}}) {
        SCOPED_TRACE(format.name);
        TempFolder temp;
        const auto files = fixtureFiles();
        const Bytes image = slurpBytes(buildImage(temp, "DISK.IMG", format.name, "SY77DISK", files));
        const FatReadResult read = readFatVolume(image);
        ASSERT_TRUE(read.volume) << read.reason;
        const FatVolume& volume = *read.volume;

        EXPECT_EQ(volume.fatType, "FAT12");
        EXPECT_EQ(volume.label, "SY77DISK");
        EXPECT_EQ(volume.geometry.bytesPerSector, 512u);
        EXPECT_EQ(volume.geometry.totalSectors, format.totalSectors);
        EXPECT_EQ(volume.geometry.clusterBytes, format.clusterBytes);
        EXPECT_EQ(volume.geometry.rootEntries, format.rootEntries);
        EXPECT_EQ(volume.geometry.fatCount, 2u);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(volume.problems.empty()) << volume.problems.front();
        EXPECT_EQ(volume.folders, std::vector<std::string>{"SONGS"});
        ASSERT_EQ(volume.files.size(), files.size());

        std::uint32_t usedClusters = 1;  // the SONGS folder
        for (const ImageFile& expected : files) {
            SCOPED_TRACE(expected.path);
            const FatFile* file = findFile(volume, expected.path);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->declaredSize, expected.content.size());
            EXPECT_EQ(file->readableSize, expected.content.size());
            EXPECT_EQ(sha256Hex(contentOf(*file, image)), sha256Hex(expected.content));
            EXPECT_FALSE(file->damage) << *file->damage;
            ASSERT_TRUE(file->modified);
            // DOS stores seconds in steps of two. The fixture time has 0 seconds, so it comes back
            // exactly.
            EXPECT_EQ(formatDosTimestamp(*file->modified), "1993-04-01 12:30:00");
            // Rounds up to whole clusters: 5000 bytes in 1024-byte clusters give (5000 + 1023) /
            // 1024 = 5, and the empty file gives 0 because it owns no cluster.
            usedClusters +=
                static_cast<std::uint32_t>((expected.content.size() + format.clusterBytes - 1) / format.clusterBytes);
        }
        // The loop above has already asserted that this path is found, so the pointer is not null
        // here.
        EXPECT_EQ(findFile(volume, "My Long Song Name.mid")->shortName, "MYLONG~1.MID");
        EXPECT_EQ(volume.freeClusters, volume.geometry.clusterCount - usedClusters);
        EXPECT_EQ(volume.freeBytes, std::uint64_t{volume.freeClusters} * format.clusterBytes);
        EXPECT_EQ(volume.lostClusters, 0u);
    }
}

// Two files on a 720 KB image, A of exactly 5 clusters and B of 3, then bytes
// of the image patched the way real disks go wrong.
class DamagedImage : public ::testing::Test {
protected:
    // A's 5120 bytes fill its last cluster to the end, while B's 3000 bytes use two clusters and
    // 952 bytes of a third. A failed ASSERT here keeps the test body from running, so the tests
    // can rely on both files being in base_.
    void SetUp() override {
        a_ = patternBytes(5 * 1024, 7);
        b_ = patternBytes(3000, 8);
        image_ = test_support::slurpBytes(buildImage(temp_, "D.IMG", "720", "DAMAGE", {{"A.BIN", a_}, {"B.BIN", b_}}));
        const FatReadResult read = readFatVolume(image_);
        ASSERT_TRUE(read.volume) << read.reason;
        base_ = *read.volume;
        ASSERT_EQ(base_.files.size(), 2u);
    }

    std::uint32_t firstCluster(std::size_t file) const { return base_.files[file].firstCluster; }

    // Sets FAT entry n in the given copies (1-based).
    void setFat(Bytes& image, std::uint32_t n, std::uint16_t value, std::initializer_list<int> copies) const {
        const auto& g = base_.geometry;
        for (int copy : copies) {
            // FAT12 packs two entries into three bytes, so entry n starts at byte n + n / 2. Entry
            // 4 is the low 12 bits of bytes 6 and 7; entry 5 is the high 12 bits of bytes 7 and 8.
            const std::size_t at = g.fatOffset + static_cast<std::size_t>(copy - 1) * g.sectorsPerFat * 512 + n + n / 2;
            std::uint16_t pair = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
            // The four bits kept by the mask belong to the neighbouring entry. Writing 0xFFF to
            // entry 5 sets the pair to 0xFFF0 plus the old low four bits, which are the top of
            // entry 4.
            pair = (n & 1) != 0 ? static_cast<std::uint16_t>((pair & 0x000F) | (value << 4))
                                : static_cast<std::uint16_t>((pair & 0xF000) | (value & 0x0FFF));
            image[at] = static_cast<std::uint8_t>(pair & 0xFF);
            image[at + 1] = static_cast<std::uint8_t>(pair >> 8);
        }
    }

    // The root directory entry of file `index`.
    std::size_t entryAt(std::size_t index) const {
        // `index` must be that of an existing file, as the walk ends only at a match. It reads
        // image_, not a patched copy, so the offset belongs to the undamaged layout.
        const std::size_t root = base_.geometry.rootOffset;
        std::size_t seen = 0;
        for (std::size_t at = root;; at += 32) {
            // Passes over deleted entries (0xE5), long-name entries (attribute 0x0F) and the
            // volume label (0x08). seen++ comes after those tests so that only entries passing
            // them are counted.
            if (image_[at] != 0xE5 && image_[at + 11] != 0x0F && (image_[at + 11] & 0x08) == 0 && seen++ == index) {
                return at;
            }
        }
    }

    TempFolder temp_;
    // a_ and b_ are the true contents. image_ stays unpatched, since the tests change copies of
    // it.
    Bytes a_, b_, image_;
    // Parse of the unpatched image, which supplies the offsets and cluster numbers for the
    // patches.
    FatVolume base_;
};

TEST_F(DamagedImage, EachFaultGivesItsReasonAndOnlyTheBytesTheImageHolds) {
    const std::uint32_t a0 = firstCluster(0);
    const std::uint32_t b0 = firstCluster(1);
    ASSERT_EQ(b0, a0 + 5);  // mtools lays both out contiguously
    // Used to cut the image 100 bytes into the fifth data cluster: 4 * 1024 + 100 = 4196 bytes of
    // A remain, and none of B, which lies behind it.
    const std::size_t dataOffset = base_.geometry.dataOffset;

    struct Case {
        std::string name;
        std::function<void(Bytes&)> patch;
        std::optional<std::string> damageA, damageB;
        std::uint64_t readableA, readableB;
        std::string problem;  // one expected volume problem, or empty for none
    };
    const std::vector<Case> cases = {
        {"chain loop",
         [&](Bytes& im) {
             // The third cluster points back to the first, so 3 * 1024 = 3072 bytes are readable,
             // and a0 + 3 and a0 + 4 become the two clusters without an owner.
             setFat(im, a0 + 2, static_cast<std::uint16_t>(a0), {1, 2});
         },
         "damaged: chain loops back to cluster " + std::to_string(a0) + " after 3 of 5 clusters", std::nullopt, 3072,
         3000, "2 allocated clusters belong to no file or folder"},
        {"chain leaves the volume",
         [&](Bytes& im) {
             // 0xFF0 is 4080, past the last cluster of a 720 KB volume but below the bad-cluster
             // mark 0xFF7 and the end marks from 0xFF8.
             setFat(im, a0 + 2, 0xFF0, {1, 2});
         },
         "damaged: chain leaves the volume at cluster 4080 after 3 of 5 clusters", std::nullopt, 3072, 3000,
         "2 allocated clusters belong to no file or folder"},
        {"size beyond the chain",
         [&](Bytes& im) {
             // The size is a little-endian field at offset 28 of the entry. 8000 is 0x1F40, so
             // patching the two low bytes is enough, and it claims 8 clusters of 1024 bytes
             // against the 5 in the chain.
             const std::size_t at = entryAt(0) + 28;
             im[at] = 8000 & 0xFF;
             im[at + 1] = 8000 >> 8;
         },
         "damaged: chain ends after 5 of 8 clusters", std::nullopt, 5120, 3000, ""},
        {"cross-linked files",
         [&](Bytes& im) {
             // B now runs b0, b0 + 1, a0 + 3. Its length is still 3000, but the last 952 bytes
             // come from A, which is why its content is not compared below, and b0 + 2 loses its
             // owner.
             setFat(im, b0 + 1, static_cast<std::uint16_t>(a0 + 3), {1, 2});
         },
         "damaged: cross-linked with B.BIN at cluster " + std::to_string(a0 + 3),
         "damaged: cross-linked with A.BIN at cluster " + std::to_string(a0 + 3), 5120, 3000,
         "1 allocated cluster belongs to no file or folder"},
        {"first FAT copy broken", [&](Bytes& im) { setFat(im, a0 + 2, 0xFFF, {1}); },
         "damaged: FAT copies differ on its chain; read from FAT copy 2", std::nullopt, 5120, 3000,
         "FAT copies differ in 1 cluster entry"},
        // The first copy, the one DOS and the instruments read, holds the whole
        // chain: the file is intact and only the volume has a problem.
        {"second FAT copy broken", [&](Bytes& im) { setFat(im, a0 + 2, 0, {2}); }, std::nullopt, std::nullopt, 5120,
         3000, "FAT copies differ in 1 cluster entry"},
        {"both FAT copies broken differently",
         [&](Bytes& im) {
             // Copy 1 now ends the chain at a0 + 2 and copy 2 marks that cluster free, so neither
             // copy leads to all 5 clusters.
             setFat(im, a0 + 2, 0xFFF, {1});
             setFat(im, a0 + 2, 0, {2});
         },
         "damaged: FAT copies differ on its chain; read from FAT copy 1; chain ends after 3 of 5 clusters",
         std::nullopt, 3072, 3000, "FAT copies differ in 1 cluster entry"},
        {"bad-cluster mark in the chain",
         [&](Bytes& im) {
             // The cluster a0 + 3 is still read, as only its link is bad, so 4 clusters count and
             // a0 + 4 is left over.
             setFat(im, a0 + 3, 0xFF7, {1, 2});
         },
         "damaged: chain reaches a bad-cluster mark after 4 of 5 clusters", std::nullopt, 4096, 3000,
         "1 allocated cluster belongs to no file or folder"},
        {"no first cluster",
         [&](Bytes& im) {
             // Offsets 26 and 27 hold the first cluster number; with 0 there, nothing leads to A's
             // 5 clusters.
             im[entryAt(0) + 26] = 0;
             im[entryAt(0) + 27] = 0;
         },
         "damaged: no cluster chain for its 5120 bytes", std::nullopt, 0, 3000,
         "5 allocated clusters belong to no file or folder"},
        {"image cut short", [&](Bytes& im) { im.resize(dataOffset + 4 * 1024 + 100); },
         "damaged: the image ends inside cluster " + std::to_string(a0 + 4),
         "damaged: chain runs past the end of the image at cluster " + std::to_string(b0) + " after 0 of 3 clusters",
         4196, 0, "the image holds " + std::to_string(dataOffset + 4 * 1024 + 100) + " of the volume's 737280 bytes"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = image_;
        c.patch(image);
        const FatReadResult read = readFatVolume(image);
        ASSERT_TRUE(read.volume) << read.reason;
        const FatVolume& volume = *read.volume;
        ASSERT_EQ(volume.files.size(), 2u);
        const FatFile& a = volume.files[0];
        const FatFile& b = volume.files[1];
        EXPECT_EQ(a.damage, c.damageA);
        EXPECT_EQ(b.damage, c.damageB);
        EXPECT_EQ(a.readableSize, c.readableA);
        EXPECT_EQ(b.readableSize, c.readableB);
        // What is read is the start of the real content, never bytes from elsewhere.
        const Bytes readA = contentOf(a, image);
        const Bytes readB = contentOf(b, image);
        // The sizes must match before std::equal runs, because it takes as many bytes from a_ as
        // readA has.
        ASSERT_EQ(readA.size(), c.readableA);
        ASSERT_EQ(readB.size(), c.readableB);
        EXPECT_TRUE(std::equal(readA.begin(), readA.end(), a_.begin()));
        if (c.name != "cross-linked files") {
            EXPECT_TRUE(std::equal(readB.begin(), readB.end(), b_.begin()));
        }
        if (c.problem.empty()) {
            EXPECT_TRUE(volume.problems.empty()) << volume.problems.front();
        } else {
            // Other problems may stand beside the expected one; this asks only that it is present.
            EXPECT_NE(std::find(volume.problems.begin(), volume.problems.end(), c.problem), volume.problems.end())
                << (volume.problems.empty() ? std::string("no problems") : volume.problems.front());
        }
        EXPECT_EQ(damagedFileCount(volume), (c.damageA ? 1u : 0u) + (c.damageB ? 1u : 0u));
    }
}

TEST_F(DamagedImage, BytesWithoutAFileSystemSayWhyInOneSentence) {
    const std::size_t tables = base_.geometry.dataOffset;
    struct Case {
        std::string name;
        std::function<void(Bytes&)> patch;
        std::string reason;
    };
    // Two numbers follow from the patches. With one sector per FAT, 1440 sectors less 1 boot, 2
    // FAT and 7 root directory sectors leave 1430, or 715 clusters of two, but 512 bytes of FAT
    // hold only 341 entries. The fill byte 0xF6 read twice as a 16-bit field is 0xF6F6, or 63222.
    const std::vector<Case> cases = {
        {"bytes per sector 0", [](Bytes& im) { im[11] = im[12] = 0; },
         "No MS-DOS file system: bytes per sector is 0, not a power of two from 128 to 4096."},
        {"three sectors per cluster", [](Bytes& im) { im[13] = 3; },
         "No MS-DOS file system: sectors per cluster is 3, not a power of two up to 128."},
        {"no FAT copies", [](Bytes& im) { im[16] = 0; }, "No MS-DOS file system: the boot sector gives 0 FAT copies."},
        {"FAT32 layout", [](Bytes& im) { im[22] = im[23] = 0; },
         "No MS-DOS file system: sectors per FAT is 0 (FAT32 is not read)."},
        {"no root directory", [](Bytes& im) { im[17] = im[18] = 0; },
         "No MS-DOS file system: the root directory has no entries (FAT32 is not read)."},
        {"media byte", [](Bytes& im) { im[21] = 0x12; },
         "No MS-DOS file system: media byte 12 is not a DOS media byte."},
        {"FAT too small", [](Bytes& im) { im[22] = 1; },
         "No MS-DOS file system: a FAT of 1 sectors cannot describe 715 clusters."},
        {"shorter than a boot sector", [](Bytes& im) { im.resize(100); },
         "No MS-DOS file system: the image is smaller than one boot sector."},
        {"cut inside the tables", [](Bytes& im) { im.resize(3000); },
         "No MS-DOS file system: the image ends inside the file system's tables (" + std::to_string(tables) +
             " bytes needed, 3000 present)."},
        {"unformatted", [](Bytes& im) { std::fill(im.begin(), im.end(), 0xF6); },
         "No MS-DOS file system: bytes per sector is 63222, not a power of two from 128 to 4096."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = image_;
        c.patch(image);
        const FatReadResult read = readFatVolume(image);
        EXPECT_FALSE(read.volume);
        EXPECT_EQ(read.reason, c.reason);
    }
}

// The long name sits in directory entries of its own, tied to the short entry by a checksum over
// the short name, while start cluster and size are in the short entry alone.
TEST(FatVolume, LongNamesSurviveOnlyWithTheirShortEntry) {
    TempFolder temp;
    const Bytes content = patternBytes(100, 3);
    Bytes image = slurpBytes(buildImage(temp, "L.IMG", "1440", "LONG", {{"Ünïcode song name.mid", content}}));
    const FatReadResult read = readFatVolume(image);
    ASSERT_TRUE(read.volume);
    ASSERT_EQ(read.volume->files.size(), 1u);
    EXPECT_EQ(read.volume->files[0].name, "Ünïcode song name.mid");
    const std::string shortName = read.volume->files[0].shortName;

    // A changed short name breaks the checksum: the long name no longer belongs to it.
    const std::size_t root = read.volume->geometry.rootOffset;
    for (std::size_t at = root;; at += 32) {
        if (image[at + 11] != 0x0F && (image[at + 11] & 0x08) == 0) {
            image[at] = 'Z';
            break;
        }
    }
    const FatReadResult changed = readFatVolume(image);
    ASSERT_TRUE(changed.volume);
    EXPECT_EQ(changed.volume->files[0].name, changed.volume->files[0].shortName);
    EXPECT_EQ(changed.volume->files[0].name.front(), 'Z');
    EXPECT_NE(changed.volume->files[0].name, shortName);
    // Start cluster and size were not touched, so the content must be the same under the new name.
    EXPECT_EQ(sha256Hex(contentOf(changed.volume->files[0], image)), sha256Hex(content));
}

}  // namespace
}  // namespace halvorn
