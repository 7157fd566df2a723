#pragma once
// Reading a source entry's content again, after the scan. Files are opened
// read-only; the mock disk hands over its bytes.

#include <cstddef>
#include <functional>
#include <string>

#include "core/common/bytes.h"
#include "core/intake/records.h"

namespace halvorn {

inline constexpr const char* kNoReadableFileBytes = "No readable file bytes are available.";
inline constexpr const char* kImageEndedEarly = "The disk image is shorter than when it was read.";

bool hasReadableContent(const SourceEntry& entry);

// The whole content. Throws SourceReadError with the system's text, or with
// kNoReadableFileBytes when the entry has neither a file nor bytes.
Bytes readEntryContent(const SourceEntry& entry);

// The SHA-256 of the entry's content as it reads now, streamed. Same failures as readEntryContent.
std::string entrySha256(const SourceEntry& entry);

// The content in chunks of at most chunkSize bytes, in order, without holding
// the whole file. Same failures as readEntryContent.
void streamEntryContent(const SourceEntry& entry, const std::function<void(ByteView)>& sink,
                        std::size_t chunkSize = 1 << 20);

}  // namespace halvorn
