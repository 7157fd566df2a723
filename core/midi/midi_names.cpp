/*
 * Derives output file names from text alone, without looking at the disk. The Kxx functions all go
 * through kxxBase, which reduces a path to its last component without the extension;
 * cleanMidiNames runs it over the paths twice, first to count the bases and then to tell shared
 * ones apart. OutputNameClaims is the one part with state: it remembers the names it has handed
 * out, so the order of the claims decides which file keeps the plain name.
 */
#include "core/midi/midi_names.h"

#include <algorithm>

#include "core/package/package_naming.h"

namespace halvorn {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return lowerAscii(c); });
    return out;
}

// Only the text is folded, so the suffix must be passed in lower case; ".MID" as a suffix would
// match nothing.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && lowerAscii(text.substr(text.size() - suffix.size())) == suffix;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view lastComponent(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string kxxBase(std::string_view path) {
    std::string_view base = lastComponent(path);
    if (isKxxName(base)) base.remove_suffix(4);
    // A name that is nothing but its extension would give a hidden ".mid" that
    // the package writer cannot keep as such.
    if (sanitizePathSegment(base) == "unnamed") return "unnamed";
    return std::string(base);
}

}  // namespace

bool isKxxName(std::string_view name) {
    const std::size_t n = name.size();
    return n >= 4 && name[n - 4] == '.' && (name[n - 3] == 'K' || name[n - 3] == 'k') && isDigit(name[n - 2]) &&
           isDigit(name[n - 1]);
}

std::string cleanMidiName(std::string_view name) {
    return kxxBase(name) + ".mid";
}

std::map<std::string, std::string> cleanMidiNames(const std::vector<std::string>& paths) {
    std::map<std::string, int> baseCounts;
    // The count must be complete before any name is built, or the first path of a shared base
    // would still look unique.
    for (const std::string& path : paths) ++baseCounts[kxxBase(path)];
    std::map<std::string, std::string> names;
    for (const std::string& path : paths) {
        const std::string base = kxxBase(path);
        const std::string_view last = lastComponent(path);
        if (baseCounts[base] > 1 && isKxxName(last)) {
            // The three characters after the point, such as "K01"; isKxxName has ensured that they
            // exist.
            std::string extension(last.substr(last.size() - 3));
            extension[0] = 'K';
            names[path] = base + " " + extension + ".mid";
        } else {
            names[path] = base + ".mid";
        }
    }
    return names;
}

DecodeReportNames decodeReportNames(std::string_view midiName) {
    std::string_view stem = midiName;
    if (endsWithIgnoringCase(stem, ".midi")) {
        stem.remove_suffix(5);
    } else if (endsWithIgnoringCase(stem, ".mid")) {
        stem.remove_suffix(4);
    }
    return {std::string(stem) + ".decode.json", std::string(stem) + ".decode.txt"};
}

std::string midiOutputName(std::string_view name) {
    std::string clean = sanitizePathSegment(name);
    if (endsWithIgnoringCase(clean, ".mid") || endsWithIgnoringCase(clean, ".midi")) return clean;
    // Only the last extension goes: "a.b.syx" becomes "a.b.mid", and a name without a point simply
    // gains ".mid".
    const std::size_t dot = clean.rfind('.');
    if (dot != std::string::npos) clean.resize(dot);
    return clean + ".mid";
}

std::string OutputNameClaims::claim(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::string candidate = name;
    // Names are compared sanitised and in lower case but returned as given: after "SONG.mid", a
    // claim for "song.mid" returns "song (2).mid". Each try starts from the original stem, so the
    // suffixes do not pile up.
    for (int copy = 2; taken_.count(lowerAscii(sanitizePathSegment(candidate))) > 0; ++copy) {
        candidate = stem + " (" + std::to_string(copy) + ")" + extension;
    }
    taken_.insert(lowerAscii(sanitizePathSegment(candidate)));
    return candidate;
}

}  // namespace halvorn
