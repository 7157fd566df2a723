#pragma once
// The one way content enters a rescue package. Paths are package-relative with
// "/" separators; every implementation sanitises each segment, creates missing
// folders and replaces an existing file. Failures throw FileSystemError.

#include <string>

#include "core/common/bytes.h"
#include "core/intake/records.h"

namespace halvorn {

class PackageWriter {
public:
    virtual ~PackageWriter() = default;

    virtual void writeRelative(const std::string& relativePath, const std::string& text) = 0;
    virtual void writeRelative(const std::string& relativePath, ByteView bytes) = 0;
    // Reads the entry's content then (streamed where the entry is a file);
    // fails with "No readable file bytes are available." when it has none.
    virtual void writeRelative(const std::string& relativePath, const SourceEntry& entry) = 0;

    // Reads back what was written under relativePath and returns its SHA-256,
    // so an action can prove a copy is byte-identical to its source.
    virtual std::string writtenSha256(const std::string& relativePath) = 0;
};

}  // namespace halvorn
