#pragma once
// The one way content enters a rescue package. Paths are package-relative with
// "/" separators; every implementation sanitises each segment, creates missing
// folders and replaces an existing file only with a complete one. Failures
// throw FileSystemError; a failed write leaves nothing under its name.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/intake/records.h"

namespace halvorn {

inline constexpr const char* kSourceChanged = "The source file changed after it was read";
inline constexpr const char* kCopyMismatch = "The written copy does not match the source";

// One file a package run wrote, as it landed: its package-relative path (the
// sanitised segments joined by "/"), size and SHA-256.
struct WrittenFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
};

// Called with a function that appends a piece of the file's text.
using TextProducer = std::function<void(const std::function<void(std::string_view)>& append)>;

class PackageWriter {
public:
    virtual ~PackageWriter() = default;

    virtual void writeRelative(const std::string& relativePath, const std::string& text) = 0;
    virtual void writeRelative(const std::string& relativePath, ByteView bytes) = 0;
    // Text produced piece by piece, for a file too large to hold whole.
    virtual void writeStreamed(const std::string& relativePath, const TextProducer& produce) = 0;
    // Streams the entry's content into the package and returns the SHA-256 of
    // the copy as read back from where it landed; fails with "No readable file
    // bytes are available." when it has none. The copy takes its name only when
    // it holds the bytes the scan saw (the entry's SHA-256): otherwise
    // SourceReadError with kSourceChanged when the source no longer holds them,
    // FileSystemError with kCopyMismatch when the storage altered them.
    // Safe to call from several threads at once for different paths.
    virtual std::string writeRelative(const std::string& relativePath, const SourceEntry& entry) = 0;

    // Reads back what was written under relativePath and returns its SHA-256,
    // so an action can prove a copy is byte-identical to its source.
    virtual std::string writtenSha256(const std::string& relativePath) = 0;

    // Takes back a file this package run wrote (absent is no error).
    virtual void removeRelative(const std::string& relativePath) = 0;

    // Puts everything written so far onto stable storage; throws when the
    // storage reports that any of it was not written.
    virtual void makeDurable() = 0;

    // Every file written so far and not taken back, by path, for a writer
    // that keeps account of them (the package manifest lists them); none for
    // one that does not.
    [[nodiscard]] virtual std::vector<WrittenFile> writtenFiles() const { return {}; }
};

// "{kSourceChanged} (SHA-256 {read} instead of {scanned})." or the same with
// kCopyMismatch; for a copy whose check failed.
std::string copyMismatchText(const char* what, const std::string& found, const std::string& expected);

}  // namespace halvorn
