/*
 * Turns status names, paths and detection types into the short texts and yes/no answers the front
 * panel works with. The functions keep no state, so their answers depend only on the arguments and
 * the text table. A load first yields a status name, which is later turned into words through a
 * table key, so the status stays independent of the language. Path shortening counts and cuts
 * through the two local helpers, which keeps a multi-byte UTF-8 character whole.
 */
#include "ui/main_window/main_window_texts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/package/report_summary.h"
#include "ui/text/text_table.h"

namespace halvorn {

namespace {

// Byte offsets of the code points of `text`, plus its size at the end.
std::vector<std::size_t> codePointStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes look like 10xxxxxx, so any other byte starts a code point: "aé"
        // (61 C3 A9) gives 0 and 1, then 3 as the end.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // The closing entry keeps the list non-empty, so the minus one in codePointCount cannot wrap
    // around.
    starts.push_back(text.size());
    return starts;
}

std::size_t codePointCount(std::string_view text) {
    return codePointStarts(text).size() - 1;
}

}  // namespace

std::string lcdStatusAfterLoad(const std::vector<ScannedFile>& files, bool hasOutputFolder) {
    // One matching file is enough, and it outranks the folder question, even when no output folder
    // is known.
    const bool experimental = std::any_of(
        files.begin(), files.end(), [](const ScannedFile& file) { return isKxxFile(file) || isTNumberAllData(file); });
    if (experimental) return "kseqExperimental";
    return hasOutputFolder ? "sourceSelected" : "chooseSaveLocation";
}

std::string lcdStatusMessage(std::string_view status, std::string_view language) {
    // Names match exactly, case included; a status without an entry here shows as an empty
    // message.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kKeys{{
        {"insertDisk", "lcd.insertDisk"},
        {"sourceSelected", "lcd.sourceSelected"},
        {"scanningFiles", "lcd.scanningFiles"},
        {"chooseSaveLocation", "lcd.chooseSaveLocation"},
        {"backupComplete", "lcd.backupComplete"},
        {"exportComplete", "lcd.exportComplete"},
        {"reportSaved", "lcd.reportSaved"},
        {"unsupportedFormat", "lcd.unsupportedFormat"},
        {"backupFailed", "lcd.backupFailed"},
        {"kseqExperimental", "lcd.kseqExperimental"},
        {"diskPackageCreated", "lcd.diskPackageCreated"},
        {"packageDamaged", "lcd.packageDamaged"},
    }};
    for (const auto& [name, key] : kKeys) {
        if (name == status) return lookupText(language, key);
    }
    return {};
}

std::string shortenPath(std::string_view path) {
    const std::size_t length = codePointCount(path);
    if (length <= 38) return std::string(path);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
        pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    pieces.push_back(path.substr(start));
    std::string tail;
    // Five pieces a/b/c/d/e start at index 2 and give c/d/e. With three or fewer the tail equals
    // the whole path, so the length test below fails and the text is cut instead.
    const std::size_t first = pieces.size() > 3 ? pieces.size() - 3 : 0;
    for (std::size_t i = first; i < pieces.size(); ++i) {
        if (i > first) tail += '/';
        tail += pieces[i];
    }
    if (codePointCount(tail) < length) return ".../" + tail;
    const auto starts = codePointStarts(path);
    // The path has at least 39 code points here, so index 35 exists.
    return std::string(path.substr(0, starts[35])) + "...";
}

std::string rawImageStatusText(std::string_view status) {
    if (status == "available") return "Available";
    if (status == "not-available") return "Not available";
    if (status == "permission-required") return "Permission required";
    if (status == "failed") return "Failed";
    if (status == "created") return "Created successfully";
    // An unlisted status is shown as it came.
    return std::string(status);
}

bool isSequenceLike(const ScannedFile& file) {
    const auto& type = file.detection.type;
    return type == "sequence" || type == "kseq-candidate" || type == "all-data";
}

bool isKxxFile(const ScannedFile& file) {
    return file.detection.type == "kseq-candidate" || hasNumberedExtension(file, 'K');
}

std::string joinFolder(std::string_view base, std::string_view name) {
    // "/a/b//" with "midi" gives "/a/b/midi"; a base of "/" or an empty one gives "/midi".
    std::size_t end = base.size();
    while (end > 0 && (base[end - 1] == '/' || base[end - 1] == '\\')) --end;
    std::string joined(base.substr(0, end));
    joined += '/';
    joined += name;
    return joined;
}

}  // namespace halvorn
