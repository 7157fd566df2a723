/*
 * Builds real FAT12 images, reads the files inside them as a source and compares the result with
 * what was put in. The first test covers listing, hashes, later reads and the untouched image; the
 * second damages a directory entry and follows the reason from the file record into the report;
 * the third feeds in data without a file system. Entries refer back to the image, so their content
 * is read from it again on demand and the image must still be there.
 */
#include "core/intake/image_contents.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/iso_time.h"
#include "core/common/sha256.h"
#include "core/image/mtools_image.h"
#include "core/intake/source_entry.h"
#include "core/package/report_model.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::buildImage;
using test_support::fixtureFiles;
using test_support::slurpBytes;
using test_support::TempFolder;

TEST(ImageContents, FilesInsideTheImageAreASourceReadBackByteForByte) {
    TempFolder temp;
    const auto files = fixtureFiles();
    const fs::path image = buildImage(temp, "DISK.IMG", "720", "SY77DISK", files);
    // Hash and modification time are taken before the first read, so that the checks at the end
    // can show that reading left both alone.
    const std::string imageSha = sha256Hex(slurpBytes(image));
    const auto imageTime = fs::last_write_time(image);

    const ImageContentsResult result = readImageContentsSource(image);
    ASSERT_TRUE(result.volume) << result.noFileSystemReason;
    const SourceDescriptor& d = result.source.descriptor;
    EXPECT_EQ(d.kind, "image-contents");
    EXPECT_EQ(d.label, "DISK.IMG");
    EXPECT_EQ(d.fileCount, static_cast<std::int64_t>(files.size()));
    // This is the size of the whole image, 720 * 1024 bytes, not the sum of the files in it.
    EXPECT_EQ(d.byteSize, 737280);
    EXPECT_EQ(d.note,
              "Files read from the FAT12 file system inside the disk image (label SY77DISK); the image is only read, "
              "and a back-up keeps it whole beside its files.");

    ASSERT_EQ(result.source.entries.size(), files.size());
    std::vector<std::string> paths;
    for (const auto& file : result.source.files) paths.push_back(file.path);
    auto sorted = paths;
    // Sorting a copy with the collation used for sources and comparing it with the original shows
    // that the files already came in that order.
    sortByPathCollation(sorted);
    EXPECT_EQ(paths, sorted);
    for (const auto& expected : files) {
        SCOPED_TRACE(expected.path);
        // Paths inside the image start with the image's own file name, as a folder source starts
        // with its folder's name.
        const std::string path = "DISK.IMG/" + expected.path;
        const auto it = std::find_if(result.source.entries.begin(), result.source.entries.end(),
                                     [&](const SourceEntry& e) { return e.scanned.path == path; });
        ASSERT_NE(it, result.source.entries.end());
        const std::string sha = sha256Hex(expected.content);
        EXPECT_EQ(it->scanned.sha256, sha);
        EXPECT_EQ(it->scanned.size, static_cast<std::int64_t>(expected.content.size()));
        EXPECT_EQ(it->scanned.modified, isoUtcFromMillis(test_support::fixtureMillis()));
        EXPECT_FALSE(it->scanned.damage);
        // Read again later, as an export does: from the image, opened read-only.
        EXPECT_EQ(sha256Hex(readEntryContent(*it)), sha);
        // Hashing the pieces as they arrive must give the same digest as the whole read, so no
        // chunk may be lost, repeated or out of order.
        Sha256 streamed;
        streamEntryContent(
            *it, [&](ByteView chunk) { streamed.update(chunk); }, 100);
        EXPECT_EQ(streamed.finishHex(), sha);
    }
    const auto& files0 = result.source.files;
    const auto allData = std::find_if(files0.begin(), files0.end(),
                                      [](const ScannedFile& f) { return f.path == "DISK.IMG/SONGS/DEMO_ALL.T01"; });
    ASSERT_NE(allData, files0.end());
    EXPECT_EQ(allData->detection.type, "all-data");
    EXPECT_TRUE(allData->containerAnalysis);

    // The image itself is kept as an entry apart from the files in it, which is why the file count
    // above does not include it.
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image->scanned.sha256, imageSha);
    EXPECT_EQ(result.image->scanned.detection.type, "disk-image");
    EXPECT_EQ(sha256Hex(readEntryContent(*result.image)), imageSha);
    // Reading never touches the image.
    EXPECT_EQ(sha256Hex(slurpBytes(image)), imageSha);
    EXPECT_EQ(fs::last_write_time(image), imageTime);

    ReadOptions topLevel;
    topLevel.recursive = false;
    const ImageContentsResult top = readImageContentsSource(image, topLevel);
    for (const auto& file : top.source.files) EXPECT_EQ(file.path.find("SONGS"), std::string::npos) << file.path;
    // Two of the fixture files lie below the top level and drop out when the read is not
    // recursive.
    EXPECT_EQ(top.source.files.size(), files.size() - 2);
}

TEST(ImageContents, DamagedFilesCarryTheirReasonIntoTheReport) {
    TempFolder temp;
    // 5 * 1024 bytes fill exactly five clusters of 1024, so the FAT chain has five links.
    const Bytes content = test_support::patternBytes(5 * 1024, 5);
    const fs::path image = buildImage(temp, "D.IMG", "720", "DAMAGE", {{"SONG.K01", content}});
    Bytes bytes = slurpBytes(image);
    const auto volume = readFatVolume(bytes).volume;
    ASSERT_TRUE(volume);
    // The size field of the one root entry now promises 8 clusters.
    for (std::size_t at = volume->geometry.rootOffset;; at += 32) {
        if (bytes[at + 11] != 0x0F && (bytes[at + 11] & 0x08) == 0) {
            // The size is little-endian at byte 28: 8000 is 0x1F40, stored as 0x40, 0x1F. The
            // upper two bytes are already zero, because 5120 fits in 16 bits. 8000 bytes need 8
            // clusters, while the chain still has 5.
            bytes[at + 28] = 8000 & 0xFF;
            bytes[at + 29] = 8000 >> 8;
            break;
        }
    }
    temp.write("D.IMG", bytes);

    const ImageContentsResult result = readImageContentsSource(image);
    ASSERT_EQ(result.source.files.size(), 1u);
    const ScannedFile& file = result.source.files[0];
    EXPECT_EQ(file.damage, "damaged: chain ends after 5 of 8 clusters");
    // Size and hash describe the 5 * 1024 bytes that could be read, not the 8000 the entry
    // promises.
    EXPECT_EQ(file.size, 5120);
    EXPECT_EQ(file.sha256, sha256Hex(content));
    EXPECT_NE(result.source.descriptor.note.find("1 damaged file(s) hold only what could be read."), std::string::npos);
    const auto warnings = reportWarnings(result.source.files);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "D.IMG/SONG.K01: damaged: chain ends after 5 of 8 clusters");
    EXPECT_EQ(toJson(file)["damage"], "damaged: chain ends after 5 of 8 clusters");

    // An image that shrank after the load fails the read instead of giving fewer bytes.
    fs::resize_file(image, volume->geometry.dataOffset + 1024);
    EXPECT_THROW(readEntryContent(result.source.entries[0]), FileSystemError);
}

TEST(ImageContents, AnImageWithoutAFileSystemSaysWhy) {
    TempFolder temp;
    // The length is that of a 720 KB disk, so the refusal has to come from the content.
    const fs::path image = temp.write("RANDOM.IMG", test_support::patternBytes(737280, 9));
    const ImageContentsResult result = readImageContentsSource(image);
    EXPECT_FALSE(result.volume);
    EXPECT_FALSE(result.image);
    EXPECT_TRUE(result.source.files.empty());
    // rfind with position 0 tests for a prefix; the rest of the text, which names the cause, is
    // left open.
    EXPECT_EQ(result.noFileSystemReason.rfind("No MS-DOS file system: ", 0), 0u) << result.noFileSystemReason;
    EXPECT_EQ(readImageFileSystem(image).reason, result.noFileSystemReason);
    // An image that cannot be opened throws, while one that opens but has no file system returns a
    // reason.
    EXPECT_THROW(readImageContentsSource(temp.path() / "missing.img"), FileSystemError);
}

}  // namespace
}  // namespace halvorn
