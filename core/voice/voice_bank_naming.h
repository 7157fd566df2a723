#pragma once
// File names of the voice banks of one export and of their manifests and debug
// files. Every name a bank gets is unique within the export, so no bank can
// replace another in the package.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/intake/records.h"

namespace halvorn {

inline constexpr const char* kVoiceDebugFolder = "debug/sy2tg77-safe/";
inline constexpr const char* kVoiceSysexFolder = "sysex/";

struct VoiceDebugFileNames {
    std::string manifest;   // bank file name + ".manifest.json"
    std::string debugJson;  // stem + ".sy2tg77-safe.decode.json"
    std::string debugText;  // stem + ".sy2tg77-safe.decode.txt"
};

// The name's suffix is a point, T or J and two digits, in either letter case:
// the part of the voice bank test that looks only at the name.
bool hasVoiceBankSuffix(const ScannedFile& file);

// sanitizeOutputStem(base name without its last extension, "source" when empty) + ".syx".
std::string defaultVoiceBankFileName(std::string_view sourceName);

// Bank file name per relative path, in the order given; a name already taken
// falls back to "STEM EXT.syx", then "STEM EXT_2.syx", "STEM EXT_3.syx", ...
std::map<std::string, std::string> assignVoiceBankFileNames(const std::vector<std::string>& relativePaths);

// The form two names share when they would land on the same file in the package
// (sanitised, letter case folded).
std::string clashKey(const std::string& fileName);

VoiceDebugFileNames voiceDebugFileNames(std::string_view bankFileName);

}  // namespace halvorn
