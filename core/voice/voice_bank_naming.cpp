#include "core/voice/voice_bank_naming.h"

#include <cctype>
#include <set>

#include "core/package/package_naming.h"

namespace halvorn {
namespace {

struct SplitName {
    std::string stem;
    std::string extension;  // without the point; empty when there is none
    bool hasExtension = false;
};

SplitName splitLastExtension(std::string_view base) {
    SplitName split;
    const auto dot = base.rfind('.');
    if (dot == std::string_view::npos) {
        split.stem = std::string(base);
    } else {
        split.stem = std::string(base.substr(0, dot));
        split.extension = std::string(base.substr(dot + 1));
        split.hasExtension = true;
    }
    if (split.stem.empty()) split.stem = "source";
    return split;
}

std::string asciiUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

constexpr std::size_t kMaxOutputStemLength = 80;

// At most maxBytes bytes, never ending inside a UTF-8 sequence.
std::string cutUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isVoiceSuffix(std::string_view text) {
    if (text.size() != 3) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return (letter == 'T' || letter == 'J') && isDigit(text[1]) && isDigit(text[2]);
}

}  // namespace

// Two names clash when they land on the same file: the writer sanitises every
// segment, and a case-insensitive file system (the macOS default) treats
// BANK.syx and bank.syx as one file.
std::string clashKey(const std::string& fileName) {
    return asciiLower(sanitizePathSegment(fileName));
}

bool hasVoiceBankSuffix(const ScannedFile& file) {
    std::string_view extension = file.extension;
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    if (isVoiceSuffix(extension)) return true;
    const std::string_view name = file.name;
    return name.size() >= 4 && name[name.size() - 4] == '.' && isVoiceSuffix(name.substr(name.size() - 3));
}

std::string defaultVoiceBankFileName(std::string_view sourceName) {
    return sanitizeOutputStem(splitLastExtension(baseName(sourceName)).stem) + ".syx";
}

std::map<std::string, std::string> assignVoiceBankFileNames(const std::vector<std::string>& relativePaths) {
    std::map<std::string, std::string> names;
    std::set<std::string> taken;
    const auto take = [&](const std::string& path, const std::string& candidate) {
        if (taken.count(clashKey(candidate)) > 0) return false;
        taken.insert(clashKey(candidate));
        names[path] = candidate;
        return true;
    };
    for (const auto& path : relativePaths) {
        const SplitName split = splitLastExtension(baseName(path));
        if (take(path, sanitizeOutputStem(split.stem) + ".syx")) continue;
        const std::string qualified = split.hasExtension ? split.stem + " " + asciiUpper(split.extension) : split.stem;
        const std::string qualifiedStem = sanitizeOutputStem(qualified);
        if (take(path, qualifiedStem + ".syx")) continue;
        for (int n = 2;; ++n) {
            // Keep the counter inside the 80-character stem: the debug file names
            // are cut to 80 characters, and a counter cut off there would give
            // two banks the same debug files.
            std::string counter = "_";
            counter += std::to_string(n);
            if (take(path, cutUtf8(qualifiedStem, kMaxOutputStemLength - counter.size()) + counter + ".syx")) break;
        }
    }
    return names;
}

VoiceDebugFileNames voiceDebugFileNames(std::string_view bankFileName) {
    std::string_view stem = bankFileName;
    if (stem.size() >= 4 && asciiLower(std::string(stem.substr(stem.size() - 4))) == ".syx") {
        stem.remove_suffix(4);
    }
    const std::string sanitized = sanitizeOutputStem(stem);
    return {std::string(bankFileName) + ".manifest.json", sanitized + ".sy2tg77-safe.decode.json",
            sanitized + ".sy2tg77-safe.decode.txt"};
}

}  // namespace halvorn
