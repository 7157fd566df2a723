/*
 * Delivers an entry's content to a sink, chunk by chunk, from one of three places: byte ranges
 * inside an image, a file on disk, or bytes held in memory. streamEntryContent makes that choice,
 * and a file wins over in-memory bytes when an entry has both. Hashing and whole-content reads are
 * sinks on top of it, so they share its bounds and its errors. Each call opens the file anew and
 * keeps no state between calls.
 */
#include "core/intake/source_entry.h"

#include <sys/types.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "core/common/errors.h"
#include "core/common/sha256.h"

namespace halvorn {

namespace {

// Lets unique_ptr own the stream, so it is closed on every exit, including a throw from the sink.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};

std::unique_ptr<std::FILE, FileCloser> openReadOnly(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw SourceReadError(std::strerror(errno));
    return file;
}

// The ranges of a file inside a disk image. An image that has shrunk since it
// was read fails the copy rather than yielding a shorter file.
void streamExtents(std::FILE* file, const std::vector<ByteRange>& extents, const std::function<void(ByteView)>& sink,
                   std::size_t chunkSize) {
    std::uint64_t total = 0;
    for (const ByteRange& extent : extents) total += extent.length;
    ReadBuffer buffer(static_cast<std::int64_t>(std::min<std::uint64_t>(total, chunkSize)), chunkSize);
    for (const ByteRange& extent : extents) {
        if (extent.offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
            fseeko(file, static_cast<off_t>(extent.offset), SEEK_SET) != 0) {
            throw SourceReadError(std::strerror(errno));
        }
        // A range of 2500 bytes with a 1024-byte buffer is read as 1024, 1024 and 452. A chunk
        // never spans two ranges, since each range starts with its own seek.
        for (std::uint64_t left = extent.length; left > 0;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            const std::size_t got = std::fread(buffer.data(), 1, want, file);
            // Bytes read before a failure still reach the sink, so a caller may hold partial
            // output when the exception arrives.
            if (got > 0) sink(ByteView(buffer.data(), got));
            if (got < want) {
                if (std::ferror(file)) throw SourceReadError(std::strerror(errno));
                throw SourceReadError(kImageEndedEarly);
            }
            left -= got;
        }
    }
}

}  // namespace

// Tests only that a place to read from is set; opening the file can still fail later.
bool hasReadableContent(const SourceEntry& entry) {
    return entry.file.has_value() || entry.bytes.has_value();
}

void streamEntryContent(const SourceEntry& entry, const std::function<void(ByteView)>& sink, std::size_t chunkSize) {
    // Must come before the plain file case, which would read the image from its first byte instead
    // of the entry's ranges.
    if (entry.file && entry.extents) {
        auto file = openReadOnly(*entry.file);
        streamExtents(file.get(), *entry.extents, sink, chunkSize);
        return;
    }
    if (entry.file) {
        auto file = openReadOnly(*entry.file);
        ReadBuffer buffer(entry.scanned.size, chunkSize);
        // The bytes the scan saw, and no more: a file that grew since is copied
        // as it was scanned (the copy's hash proves it), never followed. An
        // entry that was never scanned (no digest) is read to its end.
        const bool bounded = entry.scanned.sha256.has_value() && entry.scanned.size >= 0;
        auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(entry.scanned.size, 0));
        for (;;) {
            const std::size_t want =
                bounded ? static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)) : buffer.size();
            const std::size_t got = want == 0 ? 0 : std::fread(buffer.data(), 1, want, file.get());
            if (got > 0) sink(ByteView(buffer.data(), got));
            left -= bounded ? got : 0;
            // With a scanned size of 2500 and a 1024-byte buffer, the reads are 1024, 1024 and
            // 452, then want is 0. That last test is what ends a bounded read, because 0 < 0 is
            // false.
            if (got < want || want == 0) {
                if (std::ferror(file.get())) throw SourceReadError(std::strerror(errno));
                break;
            }
        }
        return;
    }
    if (entry.bytes) {
        const Bytes& bytes = *entry.bytes;
        // A chunk size of 0 becomes 1, or the offset would never advance.
        const std::size_t step = chunkSize == 0 ? 1 : chunkSize;
        for (std::size_t offset = 0; offset < bytes.size(); offset += step) {
            const std::size_t count = std::min(step, bytes.size() - offset);
            sink(ByteView(bytes.data() + offset, count));
        }
        return;
    }
    throw SourceReadError(kNoReadableFileBytes);
}

std::string entrySha256(const SourceEntry& entry) {
    Sha256 digest;
    streamEntryContent(entry, [&](ByteView chunk) { digest.update(chunk); });
    return digest.finishHex();
}

Bytes readEntryContent(const SourceEntry& entry) {
    // Memory-only entries are copied in one step; the file check keeps the same precedence as
    // streaming.
    if (entry.bytes && !entry.file) return *entry.bytes;
    Bytes content;
    streamEntryContent(entry, [&](ByteView chunk) { content.insert(content.end(), chunk.begin(), chunk.end()); });
    return content;
}

}  // namespace halvorn
