/*
 * Builds the byte streams and source entries that the MIDI tests feed to the decoders and the
 * exporter, without touching the disk. A stream can be used as it is or placed in a song file, and
 * the entry builder wraps either as a source record.
 */
#pragma once
// Small byte fixtures shared by the MIDI tests.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/common/bytes.h"
#include "core/intake/records.h"

namespace halvorn::testing {

// F0 00, twenty times "delta 8, short note key 60 velocity 100, 8 ticks", F2.
inline Bytes twentyNoteStream() {
    Bytes bytes = {0xF0, 0x00};
    for (int i = 0; i < 20; ++i) bytes.insert(bytes.end(), {0x88, 0xC2, 0x3C, 0x64});
    bytes.push_back(0xF2);
    return bytes;
}

// A one-song file: marker, channel table at 0x42C, event stream from 0x1000.
inline Bytes kseqFile(const Bytes& stream, const std::array<std::uint8_t, 16>& channels = {},
                      const std::string& marker = "SY1_SEQALL") {
    // Exactly 0x1000 bytes, so the stream appended below starts at that offset.
    Bytes bytes(0x1000, 0x00);
    std::copy(marker.begin(), marker.end(), bytes.begin());
    std::copy(channels.begin(), channels.end(), bytes.begin() + 0x42C);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

inline SourceEntry sourceEntry(const std::string& path, const std::string& type, std::optional<Bytes> bytes,
                               bool unsupported = false) {
    SourceEntry entry;
    entry.scanned.id = path;
    entry.scanned.path = path;
    const auto slash = path.find_last_of('/');
    // "DISK/SONG.MID" gives the name "SONG.MID" and the extension "MID", without the dot and with
    // its case kept.
    entry.scanned.name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = entry.scanned.name.find_last_of('.');
    entry.scanned.extension = dot == std::string::npos ? "" : entry.scanned.name.substr(dot + 1);
    // Must be read before bytes is moved away below. Without bytes the size is 0.
    entry.scanned.size = bytes ? static_cast<std::int64_t>(bytes->size()) : 0;
    entry.scanned.detection.type = type;
    entry.scanned.detection.label = type;
    entry.scanned.detection.confidence = "likely";
    entry.scanned.detection.unsupported = unsupported;
    entry.bytes = std::move(bytes);
    return entry;
}

}  // namespace halvorn::testing
