/*
 * Makes the names and paths that a package uses on disk. A relative path is split at either kind
 * of slash, each segment is cleaned and then fitted to a byte limit, and the results are joined
 * under the package root. Text is walked by whole UTF-8 characters while the limits on path
 * segments count bytes. The functions keep no state, so the same input gives the same name.
 */
#include "core/package/package_naming.h"

#include <algorithm>
#include <cstdio>

#include "core/common/utf8.h"

namespace halvorn {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool isForbiddenInName(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below, which
    // would forbid every non-ASCII character.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return true;
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

// Replaces every run of characters matching `matches` with `replacement`.
template <typename Predicate>
std::string collapseRuns(std::string_view text, Predicate matches, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    bool inRun = false;
    while (pos < text.size()) {
        const Utf8Char ch = decodeUtf8At(text, pos);
        // The predicate gets both the position and the decoded character, so it can test a single
        // byte or a code point.
        if (matches(text, pos, ch)) {
            // Only the first character of a run adds the replacement: with "_" for slashes, "a//b"
            // becomes "a_b".
            if (!inRun) out += replacement;
            inRun = true;
        } else {
            out.append(text.substr(pos, ch.length));
            inRun = false;
        }
        pos += ch.length;
    }
    return out;
}

// A byte that does not decode is never taken for white space and so stays in the name.
bool isTrimmable(const Utf8Char& ch, char byte) {
    if (byte == '.' || byte == '_' || byte == '-') return true;
    return ch.valid && isUnicodeWhiteSpace(ch.codePoint);
}

// Only the ends are trimmed: "..a.b-" gives "a.b". If everything is trimmable, start reaches the
// end of the text and the result is empty.
std::string trimEnds(std::string_view text) {
    // Leading: walk forward over trimmable characters.
    std::size_t start = 0;
    while (start < text.size()) {
        const Utf8Char ch = decodeUtf8At(text, start);
        if (!isTrimmable(ch, text[start])) break;
        start += ch.length;
    }
    // Trailing: walk forward, remembering where the last kept character ends.
    std::size_t end = start;
    std::size_t pos = start;
    while (pos < text.size()) {
        const Utf8Char ch = decodeUtf8At(text, pos);
        pos += ch.length;
        // pos has already moved on, so the character's first byte lies ch.length back.
        if (!isTrimmable(ch, text[pos - ch.length])) end = pos;
    }
    return std::string(text.substr(start, end - start));
}

}  // namespace

// The time is UTC, as no time zone is applied. The index is padded to at least three digits: 7
// becomes 007, while 1234 stays whole.
std::string defaultPackageName(std::int64_t sessionIndex, std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds down even before the epoch, which keeps the time of day from going negative.
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss clock{seconds - day};
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Disk_%03lld_%04d-%02u-%02u_%02lld-%02lld-%02lld",
                  static_cast<long long>(sessionIndex), static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return buffer;
}

std::string stemmedPackageName(std::string_view stem, std::int64_t index, std::chrono::system_clock::time_point time) {
    // The time part of the default name, after "Disk_001".
    const std::string stamp = defaultPackageName(1, time).substr(std::string("Disk_001").size());
    std::string mark;
    // The first package of a stem carries no number; index 2 adds "_2" after the time.
    if (index > 1) mark.append("_").append(std::to_string(index));
    // No dot: the time goes at the end of the name, never before an "extension".
    std::string safe = sanitizePathSegment(stem);
    std::replace(safe.begin(), safe.end(), '.', '_');
    // Time and number are passed as the mark, so a stem that is too long is cut and they are kept.
    return nameWithin(safe, stamp + mark);
}

// The order of the steps matters. Control characters such as a tab turn into underscores before
// white space is looked at, so they do not become blanks. Underscores are collapsed after the
// steps that create them: "a/:b" becomes "a_:b", then "a__b", then "a_b".
std::string sanitizePathSegment(std::string_view name) {
    std::string text = collapseRuns(
        name, [](std::string_view t, std::size_t p, const Utf8Char&) { return isSeparator(t[p]); }, "_");
    text = collapseRuns(
        text, [](std::string_view t, std::size_t p, const Utf8Char&) { return isForbiddenInName(t[p]); }, "_");
    text = collapseRuns(
        text,
        [](std::string_view, std::size_t, const Utf8Char& ch) { return ch.valid && isUnicodeWhiteSpace(ch.codePoint); },
        " ");
    text = collapseRuns(
        text, [](std::string_view t, std::size_t p, const Utf8Char&) { return t[p] == '_'; }, "_");
    text = trimEnds(text);
    // Names made up only of trimmed characters, such as "..", end here as well.
    if (text.empty()) return "unnamed";
    return text;
}

std::vector<std::string> splitPackagePath(std::string_view relativePath) {
    std::vector<std::string> segments;
    std::size_t pos = 0;
    while (pos < relativePath.size()) {
        while (pos < relativePath.size() && isSeparator(relativePath[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < relativePath.size() && !isSeparator(relativePath[pos])) ++pos;
        // Empty segments are dropped, so "a//b/" gives "a" and "b". A ".." segment comes out as
        // "unnamed", not as a step up to the parent folder.
        if (pos > start) segments.push_back(nameWithin(sanitizePathSegment(relativePath.substr(start, pos - start))));
    }
    return segments;
}

std::string nameWithin(std::string_view name, std::string_view mark) {
    if (name.size() + mark.size() <= kMaxNameBytes) {
        std::string whole(name);
        if (mark.empty()) return whole;
        // The mark goes before the last dot: "song.mid" with "_2" becomes "song_2.mid". A dot at
        // the very start opens no extension, so ".cfg" becomes ".cfg_2".
        std::size_t dot = whole.rfind('.');
        if (dot == std::string::npos || dot == 0) dot = whole.size();
        return whole.insert(dot, mark);
    }
    // An "extension" longer than this is part of the name, and is what gets cut.
    constexpr std::size_t kLongestExtension = 32;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kLongestExtension) dot = name.size();
    const std::string_view extension = name.substr(dot);
    // The inner min keeps the unsigned subtraction from wrapping: when mark and extension alone
    // exceed the limit, the room is 0.
    const std::size_t room = kMaxNameBytes - std::min(kMaxNameBytes, mark.size() + extension.size());
    std::size_t cut = 0;
    while (cut < dot) {
        const std::size_t next = cut + decodeUtf8At(name, cut).length;
        // Only whole characters are kept: with room for 10 bytes and 9 used, a character of 3
        // bytes would end at 12, so the cut stays at 9.
        if (next > room) break;
        cut = next;
    }
    std::string fitted = std::string(name.substr(0, cut)) + std::string(mark) + std::string(extension);
    if (fitted.size() > kMaxNameBytes) fitted.resize(kMaxNameBytes);  // only a mark or extension past all sense
    // The cut may leave a dot or blank at the end that sanitising removes:
    // the name is made a fixed point, so writing it again lands on it.
    for (std::string again = sanitizePathSegment(fitted); again != fitted; again = sanitizePathSegment(fitted)) {
        // The loop's step assigns `again` anew before it is compared, so moving from it here is
        // fine.
        fitted = std::move(again);
    }
    return fitted;
}

// Milder than sanitizePathSegment: blanks and dots stay, and each replaced character gives its own
// underscore, so "a::b" becomes "a__b".
std::string sanitizeOutputStem(std::string_view stem) {
    std::string text(stem);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    // A stem of nothing but dots would name a folder such as "..", so it is replaced.
    if (!text.empty() && text.find_first_not_of('.') == std::string::npos) return "source";
    // Cut at 80 characters, never inside a UTF-8 sequence.
    std::size_t pos = 0;
    for (int count = 0; count < 80 && pos < text.size(); ++count) pos += decodeUtf8At(text, pos).length;
    text.resize(pos);
    if (text.empty()) return "source";
    return text;
}

// Returns the last segment that is not empty, with its bytes unchanged: "dir/a.txt/" gives
// "a.txt". A path of separators alone gives "source".
std::string baseName(std::string_view path) {
    std::string_view last;
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && isSeparator(path[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < path.size() && !isSeparator(path[pos])) ++pos;
        if (pos > start) last = path.substr(start, pos - start);
    }
    if (last.empty()) return "source";
    return std::string(last);
}

std::string packageFilePath(std::string_view packagePath, std::string_view relativePath) {
    std::string root(packagePath);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::vector<std::string> segments = splitPackagePath(relativePath);
    // An empty relative path still names a file, so the result is never the package folder itself.
    if (segments.empty()) segments.push_back("unnamed");
    for (const auto& segment : segments) {
        // A root of "/" keeps its slash above, and this test avoids doubling it: "/" and "a" give
        // "/a". An empty root gives the relative path "a".
        if (!root.empty() && root.back() != '/') root += '/';
        root += segment;
    }
    return root;
}

}  // namespace halvorn
