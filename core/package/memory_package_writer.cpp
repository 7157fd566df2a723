#include "core/package/memory_package_writer.h"

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_entry.h"

namespace halvorn {

void MemoryPackageWriter::store(const std::string& relativePath, Bytes bytes) {
    if (failingPaths.count(relativePath) > 0) throw FileSystemError(failureMessage);
    files[relativePath] = std::move(bytes);
    writeOrder.push_back(relativePath);
}

void MemoryPackageWriter::writeRelative(const std::string& relativePath, const std::string& text) {
    store(relativePath, Bytes(text.begin(), text.end()));
}

void MemoryPackageWriter::writeRelative(const std::string& relativePath, ByteView bytes) {
    store(relativePath, Bytes(bytes.begin(), bytes.end()));
}

void MemoryPackageWriter::writeRelative(const std::string& relativePath, const SourceEntry& entry) {
    if (failingPaths.count(relativePath) > 0) throw FileSystemError(failureMessage);
    store(relativePath, readEntryContent(entry));
}

std::string MemoryPackageWriter::writtenSha256(const std::string& relativePath) {
    auto it = files.find(relativePath);
    if (it == files.end()) throw FileSystemError("No such file or directory");
    return sha256Hex(it->second);
}

std::string MemoryPackageWriter::text(const std::string& relativePath) const {
    auto it = files.find(relativePath);
    if (it == files.end()) return {};
    return std::string(it->second.begin(), it->second.end());
}

}  // namespace halvorn
