/*
 * Judges the names and relative paths of a source's files and builds their extension and identity
 * texts. The path tests share one splitter that accepts both slash kinds, so doubled or outer
 * separators do not shift the segment positions they count.
 */
#include "core/intake/source_paths.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace halvorn {

namespace {

// The pieces point into the given path's characters and hold just as long as those do.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == '/' || path[i] == '\\')) ++i;
        const std::size_t start = i;
        while (i < path.size() && path[i] != '/' && path[i] != '\\') ++i;
        if (i > start) pieces.push_back(path.substr(start, i - start));
    }
    return pieces;
}

}  // namespace

bool isIgnoredSourcePath(std::string_view path) {
    const auto pieces = splitPath(path);
    const std::string_view name = pieces.empty() ? std::string_view{} : pieces.back();
    if (name == ".DS_Store" || name.starts_with("._")) return true;
    if (std::find(pieces.begin(), pieces.end(), "__MACOSX") != pieces.end()) return true;
    // Starts after the chosen folder and stops before the file name, so neither is held to the
    // reserved names: exports/a.mid is kept, Disk/exports/a.mid is dropped.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        if (std::find(kReservedOutputFolders.begin(), kReservedOutputFolders.end(), pieces[i]) !=
            kReservedOutputFolders.end()) {
            return true;
        }
    }
    return false;
}

bool isTopLevelPath(std::string_view path) {
    return splitPath(path).size() <= 2;
}

std::string fileExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    std::string extension(name.substr(dot + 1));
    const bool ascii = std::all_of(extension.begin(), extension.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        for (char& c : extension) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return extension;
    }
    // ICU's root locale keeps the result the same under any user locale; a Turkish one would turn
    // i into a dotted capital.
    std::string upper;
    icu::UnicodeString::fromUTF8(extension).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
    return upper;
}

std::string fileIdOf(std::string_view name, std::int64_t size, std::int64_t modifiedMs) {
    return std::string(name) + "-" + std::to_string(size) + "-" + std::to_string(modifiedMs);
}

}  // namespace halvorn
