/*
 * Builds the record behind manifest.json from the outcome of a package run and writes it out as
 * JSON text. The build step takes the scanned source entries first, then the files that could not
 * be read, then the files the run wrote. A status chosen from the action and the kind of file
 * gives way to copy failures, and in a back-up to damage. The format step only prints what the
 * record holds, so a new fact has to be put into the record first and then given a key there.
 */
#include "core/package/manifest.h"

#include "core/analysis/item_tree.h"
#include "core/common/hex.h"
#include "core/common/json_text.h"
#include "core/common/utf8.h"
#include "core/package/package_naming.h"
#include "core/intake/detection.h"
#include "core/intake/file_scan.h"
#include "core/package/export_records.h"
#include "core/package/report_model.h"
#include "core/package/report_summary.h"

namespace halvorn {

namespace {

// One test is enough: the first looks at the name alone, the second at the whole scan record.
bool isKxxFile(const ScannedFile& file) {
    return hasYamahaSuffix(file.name, 'K') || hasNumberedExtension(file, 'K');
}

}  // namespace

// The list is built once, on the first call, and the returned reference stays valid for the rest
// of the program.
const std::vector<std::string>& declaredPackageLayout() {
    static const std::vector<std::string> layout = {"original_files", "extracted_sysex", "extracted_sequence_blocks",
                                                    "analysis",       "reports",         "logs",
                                                    "manifest.json"};
    return layout;
}

// The first matching rule wins, so the order carries meaning. A Kxx file in a back-up reads as
// preserved and in the MIDI action as an attempted export; in another action it reaches the later
// Kxx line, unless the voice bank test takes it first.
std::string manifestFileStatus(const ScannedFile& file, const std::string& action) {
    if (action == kActionBackup) return "Original file preserved";
    if (action == kActionMidi && isKxxFile(file)) return "Experimental Kxx MIDI export attempted";
    if (action == kActionVoiceSysex && isVoiceBankRouteFile(file))
        return "SY2TG77-safe Voice SysEx Bank export checked";
    if (isKxxFile(file)) return "Experimental Kxx MIDI export attempted; raw file preserved";
    if (file.detection.type == "all-data")
        return "Native Yamaha sequence found - MIDI conversion pending decoder support";
    // No rule matched, so the status repeats the label that the entry also carries as its type.
    return file.detection.label;
}

// A short form for callers that know only which copies failed. The other details keep their
// defaults: status "complete", no package paths, no unreadable files and no contents.
PackageManifest buildPackageManifest(const std::vector<SourceEntry>& entries, const std::string& packageName,
                                     const std::string& action, const ManifestSummary& counts,
                                     std::chrono::system_clock::time_point now, const std::set<std::string>& uncopied) {
    ManifestDetails details;
    details.uncopied = uncopied;
    return buildPackageManifest(entries, packageName, action, counts, now, details);
}

// Records keep the order of `entries`. Package paths are matched to them by position and failed
// copies by scanned path, so reordering `entries` means reordering details.packagePaths with it.
PackageManifest buildPackageManifest(const std::vector<SourceEntry>& entries, const std::string& packageName,
                                     const std::string& action, const ManifestSummary& counts,
                                     std::chrono::system_clock::time_point now, const ManifestDetails& details) {
    PackageManifest manifest;
    manifest.createdAt = isoUtc(now);
    manifest.packageName = packageName;
    manifest.packageLayout = declaredPackageLayout();
    manifest.summary = counts;
    manifest.files.reserve(entries.size() + details.unreadable.size());
    // JSON text has to be valid UTF-8, which a path from a disk need not be. Such a path also gets
    // its raw bytes in hex: the letter a followed by byte 0xFF gives "61ff". A valid path gives
    // nothing, and its key is left out.
    const auto bytesOf = [](const std::string& path) -> std::optional<std::string> {
        if (isValidUtf8(path)) return std::nullopt;
        return lowerHex(path);
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& file = entries[i].scanned;
        const bool copied = details.uncopied.count(file.path) == 0;
        // A failed copy overrides the status for the action, whatever kind of file it is. The
        // values are filled in by position, so they must follow the order of the struct's fields.
        ManifestFileEntry entry{file.path, file.name, file.size, file.detection.label, file.sha256,
                                !copied ? std::string(kOriginalNotCopied) : manifestFileStatus(file, action)};
        // The path list may be shorter than `entries`, or empty: entries past its end get no
        // package path.
        if (copied && i < details.packagePaths.size()) entry.packagePath = details.packagePaths[i];
        entry.pathBytes = bytesOf(file.path);
        if (entry.packagePath) entry.packagePathBytes = bytesOf(*entry.packagePath);
        if (file.damage) {
            // The damage texts speak of a copy of the original, so they apply only to a back-up
            // whose copy landed. The sizes and the reason below are recorded for the other cases
            // too.
            if (copied && action == kActionBackup) {
                // Searching backwards from position 0 can match only at the very start, so this is
                // a prefix test. The damage text must therefore begin with kChangedWhileRead for a
                // changed file to be told from a damaged one.
                entry.status = file.damage->rfind(kChangedWhileRead, 0) == 0 ? kOriginalChanged : kOriginalDamaged;
            }
            // The scanned size doubles as the number of bytes read: a file declared as 1000 bytes
            // with a scanned size of 600 is listed with declaredSize 1000 and bytesRead 600.
            entry.declaredSize = file.declaredSize;
            entry.bytesRead = file.size;
            entry.reason = *file.damage;
        }
        manifest.files.push_back(std::move(entry));
    }
    // These files have no scan record, so the name comes from the path, the size is 0 and there is
    // no hash or package path.
    for (const UnreadableFile& file : details.unreadable) {
        ManifestFileEntry entry{file.path, baseName(file.path), 0, kUnreadableType, std::nullopt, kOriginalNotCopied};
        entry.pathBytes = bytesOf(file.path);
        entry.bytesRead = 0;
        entry.reason = file.reason;
        manifest.files.push_back(std::move(entry));
    }
    // Taken as the caller gave it, not worked out from the failures listed above.
    manifest.status = details.status;
    manifest.contents.reserve(details.contents.size());
    for (const WrittenFile& written : details.contents) manifest.contents.push_back(manifestContentOf(written));
    return manifest;
}

ManifestContentEntry manifestContentOf(const WrittenFile& written) {
    return {written.path, static_cast<std::int64_t>(written.size), written.sha256,
            isValidUtf8(written.path) ? std::nullopt : std::optional(lowerHex(written.path))};
}

// The order of the calls is the order of the keys, so a change here must be matched in toJson for
// the two layouts to stay the same.
std::string formatPackageManifest(const PackageManifest& manifest) {
    // Written straight out, in the layout a dump of toJson(manifest) has: a
    // package lists every source file, and the tree would cost more than the text.
    std::string text;
    JsonTextWriter out(text);
    out.beginObject();
    out.key("app");
    out.value(manifest.app);
    out.key("createdAt");
    out.value(manifest.createdAt);
    out.key("packageName");
    out.value(manifest.packageName);
    out.key("packageLayout");
    out.value(manifest.packageLayout);
    out.key("summary");
    JsonTextWriter::FlatObject summary(out);
    summary.member("originalFiles", manifest.summary.originalFiles);
    summary.member("failedFiles", manifest.summary.failedFiles);
    summary.member("midiFiles", manifest.summary.midiFiles);
    summary.member("sysexFiles", manifest.summary.sysexFiles);
    summary.member("rawFiles", manifest.summary.rawFiles);
    summary.member("damagedFiles", manifest.summary.damagedFiles);
    summary.end();
    out.key("files");
    out.beginArray();
    for (const ManifestFileEntry& file : manifest.files) {
        JsonTextWriter::FlatObject entry(out);
        entry.member("path", file.path);
        entry.member("name", file.name);
        entry.member("size", file.size);
        entry.member("type", file.type);
        // An optional value that is not set leaves its key out; no null is written.
        if (file.sha256) entry.member("sha256", *file.sha256);
        entry.member("status", file.status);
        if (file.packagePath) entry.member("packagePath", *file.packagePath);
        if (file.pathBytes) entry.member("pathBytes", *file.pathBytes);
        if (file.packagePathBytes) entry.member("packagePathBytes", *file.packagePathBytes);
        if (file.declaredSize) entry.member("declaredSize", *file.declaredSize);
        if (file.bytesRead) entry.member("bytesRead", *file.bytesRead);
        if (file.reason) entry.member("reason", *file.reason);
        entry.end();
    }
    out.endArray();
    out.key("status");
    out.value(manifest.status);
    out.key("contents");
    out.beginArray();
    for (const ManifestContentEntry& file : manifest.contents) {
        JsonTextWriter::FlatObject entry(out);
        entry.member("path", file.path);
        entry.member("size", file.size);
        entry.member("sha256", file.sha256);
        if (file.pathBytes) entry.member("pathBytes", *file.pathBytes);
        entry.end();
    }
    out.endArray();
    out.endObject();
    return text;
}

}  // namespace halvorn
