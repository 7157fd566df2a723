#pragma once
// One file of a source turned into its ScannedFile record. The whole content is
// held only when the container analysis needs it; every other file is streamed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/bytes.h"
#include "core/common/sha256.h"
#include "core/intake/records.h"
#include "core/voice/voice_dump.h"

namespace halvorn {

// What the source says about a file before it is read.
struct FileFacts {
    std::string name;
    std::string path;             // relative path, first segment the chosen folder; the name when there is none
    std::int64_t size = 0;        // as the source reports it
    std::int64_t modifiedMs = 0;  // 0 when the source gives no time
};

// "empty", "MThd", "SysEx F0", "SY1 SYNALL", "SY1 ALL", or the first 8 bytes in hex.
std::string signatureText(ByteView firstBytes);

// Builds a ScannedFile from content fed in order, in chunks of any size. Only a
// file whose name makes it an All Data candidate and whose content does not
// prove otherwise is kept whole, so memory stays bounded for every other file.
class FileScanner {
public:
    explicit FileScanner(FileFacts facts);
    void update(ByteView chunk);
    // The whole content in one piece, in place of every update: it must stay
    // valid until finish() returns, and a container is analysed where it lies.
    void updateWhole(ByteView content);
    ScannedFile finish();

private:
    FileFacts facts_;
    bool mayNeedWhole_;
    Bytes whole_;
    ByteView borrowed_;  // from updateWhole
    Bytes header_;       // first 512 bytes
    std::uint64_t size_ = 0;
    bool hasF7_ = false;
    std::uint8_t lastByte_ = 0;
    std::unique_ptr<Sha256> hash_;
    // Frames of a file that may be a SysEx dump, judged as the bytes pass.
    bool sysexDecided_ = false;
    std::unique_ptr<DumpFrameScanner> dumpFrames_;
};

// The record from a whole content already in memory.
ScannedFile scanFileContent(const FileFacts& facts, ByteView content);

// Sees a file's bytes in the same read that scans them, so a back-up can copy
// each file while it is scanned instead of reading it a second time. A tap
// never fails the scan: it keeps its own failures to itself.
class ContentTap {
public:
    virtual ~ContentTap() = default;
    virtual void update(ByteView chunk) = 0;
    // After the last chunk, with the file's finished record; not called when
    // the file could not be read to its end.
    virtual void finish(const ScannedFile& file) = 0;
};

// The damage text of a file that changed while it was read ("changed while
// being read: grew past …"): it is copied as read, never called preserved.
inline constexpr const char* kChangedWhileRead = "changed while being read";

// Reads the file read-only in chunks and scans it, handing each chunk to `tap`
// as well when there is one; never more than facts.size bytes (a negative
// size: to its end). A file that grew, shrank or was modified while it was
// read is scanned as read, its `damage` says how it changed (kChangedWhileRead),
// `declaredSize` is the listed size and `size` the bytes read. Throws
// FileSystemError with the system's reason when it cannot be opened or read.
ScannedFile scanFileOnDisk(const FileFacts& facts, const std::filesystem::path& file, ContentTap* tap = nullptr,
                           std::size_t chunkSize = 1 << 20);

// Asks the system to start reading the first `size` bytes of `file` into its
// cache, for a scan that will read them soon. A hint only: nothing happens
// where the system has no such request or the file does not open.
void readAheadHint(const std::filesystem::path& file, std::int64_t size);

}  // namespace halvorn
