/*
 * Checks what a file scan reports when the file changes during the read, and what a later copy
 * reads when the file has grown since. A tap passed to scanFileOnDisk receives the chunks and
 * changes the file on disk from inside its callback, so the change comes at a fixed offset without
 * threads or timing. The scan must keep the bytes it read and describe the change as damage.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "core/common/sha256.h"
#include "core/intake/file_scan.h"
#include "core/intake/source_entry.h"
#include "tests/core/intake/temp_folder.h"

namespace halvorn {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

constexpr std::size_t kChunk = 4096;

// Calls `change` once, when the chunk at `at` has been read: the source
// changes at a chosen offset, as it would under another program.
class ChangeAt : public ContentTap {
public:
    ChangeAt(std::uint64_t at, std::function<void()> change) : at_(at), change_(std::move(change)) {}
    // seen_ already includes the current chunk. With 4096-byte chunks and at_ = 8192, the change
    // runs after the second chunk, when 8192 >= 8192. Later chunks meet that condition too, so
    // done_ is what keeps it to one run.
    void update(ByteView chunk) override {
        seen_ += chunk.size();
        if (!done_ && seen_ >= at_) {
            done_ = true;
            change_();
        }
    }
    void finish(const ScannedFile&) override {}

private:
    std::uint64_t at_;
    std::function<void()> change_;
    std::uint64_t seen_ = 0;
    bool done_ = false;
};

void append(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << std::string(bytes, 'G');
}

TEST(ChangedSource, AFileThatChangesWhileReadIsScannedAsReadAndSaysHow) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> change;
        std::string damage;  // empty: unchanged
        std::int64_t bytesRead;
    };
    constexpr std::size_t kSize = 10 * kChunk;
    const std::vector<Case> cases = {
        {"unchanged", [](const fs::path&) {}, "", kSize},
        {"grows", [](const fs::path& f) { append(f, 3 * kChunk); },
         "changed while being read: grew past the 40960 bytes it had when listed", kSize},
        {"shrinks", [](const fs::path& f) { fs::resize_file(f, 5 * kChunk); },
         "changed while being read: shrank to 20480 of the 40960 bytes it had when listed", 5 * kChunk},
        {"rewritten in place",
         [](const fs::path& f) {
             // One byte is overwritten in the last of ten chunks, so the size stays the same and
             // only the modification time can show the change. It is set outright to one second
             // after the epoch, so the result does not depend on how finely the file system keeps
             // time.
             const int fd = ::open(f.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "X", 1, 9 * kChunk), 1);
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
             ::futimens(fd, times);
             ::close(fd);
         },
         "changed while being read: modified during the read", kSize},
        {"replaced under its name",
         [](const fs::path& f) {
             // The new file has the same size, so length alone cannot reveal the swap. The rename
             // puts another file under the name, while a handle already open still refers to the
             // old one.
             const fs::path other = f.string() + ".new";
             std::ofstream(other, std::ios::binary) << std::string(kSize, 'N');
             fs::rename(other, f);
         },
         "changed while being read: modified during the read", kSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path file = temp.write("Disk/SONG.T01", std::string(kSize, 'S'));
        ChangeAt tap(2 * kChunk, [&] { c.change(file); });
        const ScannedFile scanned =
            scanFileOnDisk(FileFacts{"SONG.T01", "Disk/SONG.T01", kSize, 0}, file, &tap, kChunk);
        EXPECT_EQ(scanned.damage.value_or(""), c.damage);
        EXPECT_EQ(scanned.size, c.bytesRead);
        // declaredSize is expected only with damage, where it keeps the listed 40960 bytes beside
        // the number actually read.
        EXPECT_EQ(scanned.declaredSize.has_value(), !c.damage.empty());
        if (!c.damage.empty()) {
            EXPECT_EQ(*scanned.declaredSize, static_cast<std::int64_t>(kSize));
        }
    }
}

// A later copy reads no more than the scan saw, however much the file grew.
TEST(ChangedSource, ACopyNeverReadsPastTheScannedSize) {
    TempFolder temp;
    const fs::path file = temp.write("Disk/A.SYX", "scanned bytes");
    SourceEntry entry;
    entry.scanned = scanFileOnDisk(FileFacts{"A.SYX", "Disk/A.SYX", 13, 0}, file, nullptr);
    entry.file = file;
    // Grows the file by 1 MiB after the scan. The copy must still stop at the 13 scanned bytes, or
    // its hash would not match the scan's.
    append(file, 1 << 20);
    std::uint64_t streamed = 0;
    streamEntryContent(entry, [&](ByteView chunk) { streamed += chunk.size(); });
    EXPECT_EQ(streamed, 13u);
    EXPECT_EQ(entrySha256(entry), *entry.scanned.sha256);
}

}  // namespace
}  // namespace halvorn
