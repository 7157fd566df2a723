#pragma once
// File type detection: content signatures first (Standard MIDI File, SysEx),
// then the Yamaha disk file families by their name suffix.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/intake/records.h"

namespace halvorn {

// False when the bytes are shorter than offset plus the text; otherwise whether
// the bytes from offset on spell the text.
bool startsWithAscii(ByteView bytes, std::size_t offset, std::string_view text);

struct ExtensionRule {
    std::vector<std::string> suffixes;  // upper case, without the point; "T##" = T and two digits
    std::string type;
    std::string label;
    std::string confidence;
    bool unsupported = false;
    std::optional<std::string> supportedExport;
    std::optional<std::string> futureDecoder;
    std::string note;
};

// The name rules, in their presentation order.
const std::vector<ExtensionRule>& extensionRules();

// The first rule whose suffix the name ends with, if any.
const ExtensionRule* matchExtensionRule(std::string_view name);

// True when the name ends in a point, the given letter and exactly two decimal
// digits (letters compared without regard to case).
bool hasYamahaSuffix(std::string_view name, char letter);

// The verdict for one file from its name and whole content.
Detection detectFileType(std::string_view name, ByteView content);

// What detection needs to know about a content, gathered without holding it:
// lets a streamed file get exactly the verdict of detectFileType.
struct ContentEvidence {
    std::uint64_t size = 0;
    std::uint8_t firstBytes[4] = {0, 0, 0, 0};  // the first min(size, 4) bytes
    bool hasF7 = false;
    std::uint8_t lastByte = 0;  // meaningful when size > 0
    // Counted only for a content that may hold SysEx frames (mayHoldSysexFrames).
    std::int64_t yamahaBulkFrames = 0;  // whole Yamaha bulk frames, count and checksum holding
    std::int64_t validVoiceFrames = 0;  // of those, voice frames the voice export writes
};

// A .SYX name, or a content that starts with F0: the files whose frames are
// counted and judged.
bool mayHoldSysexFrames(std::string_view name, ByteView firstBytes);

ContentEvidence evidenceOf(std::string_view name, ByteView content);
Detection detectFileType(std::string_view name, const ContentEvidence& evidence);

}  // namespace halvorn
