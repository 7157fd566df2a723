/*
 * Stores package files in a map and can be set up to fail on chosen paths or after a number of
 * writes. The write methods gather their whole content first and end in store, which applies those
 * failures and records the write under the mutex. That mutex is not recursive, so store and
 * writtenSha256 must be called without holding it.
 */
#include "core/package/memory_package_writer.h"

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_entry.h"

namespace halvorn {

void MemoryPackageWriter::store(const std::string& relativePath, Bytes bytes) {
    const std::lock_guard lock(mutex_);
    if (failingPaths.count(relativePath) > 0) throw FileSystemError(failureMessage);
    // Counts writes, not files: writing one path twice uses up two, and a removal gives none back.
    // With a limit of 2 the third write throws.
    if (writesBeforeFull && writeOrder.size() >= *writesBeforeFull) throw FileSystemError("No space left on device");
    files[relativePath] = std::move(bytes);
    writeOrder.push_back(relativePath);
}

void MemoryPackageWriter::writeRelative(const std::string& relativePath, const std::string& text) {
    store(relativePath, Bytes(text.begin(), text.end()));
}

void MemoryPackageWriter::writeRelative(const std::string& relativePath, ByteView bytes) {
    store(relativePath, Bytes(bytes.begin(), bytes.end()));
}

void MemoryPackageWriter::writeStreamed(const std::string& relativePath, const TextProducer& produce) {
    Bytes bytes;
    // The pieces collect in a local buffer, so a producer that throws leaves nothing stored.
    produce([&](std::string_view piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
    store(relativePath, std::move(bytes));
}

std::string MemoryPackageWriter::writeRelative(const std::string& relativePath, const SourceEntry& entry) {
    {
        // Tested before the source is read, so a path set to fail reports the write failure
        // whatever state the source is in.
        const std::lock_guard lock(mutex_);
        if (failingPaths.count(relativePath) > 0) throw FileSystemError(failureMessage);
    }
    Bytes content = readEntryContent(entry);
    const std::string read = sha256Hex(content);
    // An entry without a scanned hash is copied without this comparison.
    if (entry.scanned.sha256 && *entry.scanned.sha256 != read) {
        throw SourceReadError(copyMismatchText(kSourceChanged, read, *entry.scanned.sha256));
    }
    store(relativePath, std::move(content));
    return writtenSha256(relativePath);
}

void MemoryPackageWriter::removeRelative(const std::string& relativePath) {
    const std::lock_guard lock(mutex_);
    // writeOrder keeps the path, so it still shows that the write took place.
    files.erase(relativePath);
}

void MemoryPackageWriter::makeDurable() {}

std::string MemoryPackageWriter::writtenSha256(const std::string& relativePath) {
    const std::lock_guard lock(mutex_);
    auto it = files.find(relativePath);
    if (it == files.end()) throw FileSystemError("No such file or directory");
    return sha256Hex(it->second);
}

std::string MemoryPackageWriter::text(const std::string& relativePath) const {
    auto it = files.find(relativePath);
    // A missing file and an empty one both give an empty string; has() tells them apart.
    if (it == files.end()) return {};
    return std::string(it->second.begin(), it->second.end());
}

}  // namespace halvorn
