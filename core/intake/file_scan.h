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
    ScannedFile finish();

private:
    FileFacts facts_;
    bool mayNeedWhole_;
    Bytes whole_;
    Bytes header_;  // first 512 bytes
    std::uint64_t size_ = 0;
    bool hasF7_ = false;
    std::uint8_t lastByte_ = 0;
    std::unique_ptr<Sha256> hash_;
};

// The record from a whole content already in memory.
ScannedFile scanFileContent(const FileFacts& facts, ByteView content);

// Reads the file read-only in chunks and scans it. Throws FileSystemError with
// the system's reason when it cannot be opened or read.
ScannedFile scanFileOnDisk(const FileFacts& facts, const std::filesystem::path& file, std::size_t chunkSize = 1 << 20);

}  // namespace halvorn
