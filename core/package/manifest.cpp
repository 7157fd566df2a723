/*
 * Builds the package manifest from the source entries and formats it as JSON text.
 * buildPackageManifest stamps the time, takes over the counts it is given and picks a status for
 * each file; formatPackageManifest then writes that record out member by member. Nothing here
 * touches the package itself: the caller gets the text and has to store it.
 */
#include "core/package/manifest.h"

#include "core/analysis/item_tree.h"
#include "core/common/json_text.h"
#include "core/intake/detection.h"
#include "core/package/export_records.h"
#include "core/package/report_model.h"
#include "core/package/report_summary.h"

namespace halvorn {

namespace {

bool isKxxFile(const ScannedFile& file) {
    return hasYamahaSuffix(file.name, 'K') || hasNumberedExtension(file, 'K');
}

}  // namespace

const std::vector<std::string>& declaredPackageLayout() {
    static const std::vector<std::string> layout = {"original_files", "extracted_sysex", "extracted_sequence_blocks",
                                                    "analysis",       "reports",         "logs",
                                                    "manifest.json"};
    return layout;
}

std::string manifestFileStatus(const ScannedFile& file, const std::string& action) {
    // The first match wins, so the order decides the wording. A Kxx file reads "Original file
    // preserved" in a back-up and "attempted" in a MIDI export; in a voice export it reads
    // "attempted; raw file preserved", unless isVoiceBankRouteFile accepts it first.
    if (action == kActionBackup) return "Original file preserved";
    if (action == kActionMidi && isKxxFile(file)) return "Experimental Kxx MIDI export attempted";
    if (action == kActionVoiceSysex && isVoiceBankRouteFile(file))
        return "SY2TG77-safe Voice SysEx Bank export checked";
    if (isKxxFile(file)) return "Experimental Kxx MIDI export attempted; raw file preserved";
    // Comes after the Kxx tests, so a Kxx file detected as "all-data" keeps its Kxx wording.
    if (file.detection.type == "all-data")
        return "Native Yamaha sequence found - MIDI conversion pending decoder support";
    return file.detection.label;
}

PackageManifest buildPackageManifest(const std::vector<SourceEntry>& entries, const std::string& packageName,
                                     const std::string& action, const ManifestSummary& counts,
                                     std::chrono::system_clock::time_point now, const std::set<std::string>& uncopied) {
    PackageManifest manifest;
    manifest.createdAt = isoUtc(now);
    manifest.packageName = packageName;
    manifest.packageLayout = declaredPackageLayout();
    // Taken as given, not counted from the entries.
    manifest.summary = counts;
    for (const auto& entry : entries) {
        const auto& file = entry.scanned;
        // The values are matched to the entry's members by position, and several are strings, so a
        // swapped pair would still compile.
        manifest.files.push_back(
            {file.path, file.name, file.size, file.detection.label, file.sha256,
             uncopied.count(file.path) > 0 ? std::string(kOriginalNotCopied) : manifestFileStatus(file, action)});
    }
    return manifest;
}

std::string formatPackageManifest(const PackageManifest& manifest) {
    // Written straight out, in the layout a dump of toJson(manifest) has: a
    // package lists every source file, and the tree would cost more than the text.
    std::string text;
    JsonTextWriter out(text);
    // The order of the calls is the order of the keys, so a member added to toJson(manifest) has
    // to be added here at the same place.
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
    summary.end();
    out.key("files");
    out.beginArray();
    for (const ManifestFileEntry& file : manifest.files) {
        JsonTextWriter::FlatObject entry(out);
        entry.member("path", file.path);
        entry.member("name", file.name);
        entry.member("size", file.size);
        entry.member("type", file.type);
        // A file without a hash gets no "sha256" key at all.
        if (file.sha256) entry.member("sha256", *file.sha256);
        entry.member("status", file.status);
        entry.end();
    }
    out.endArray();
    out.endObject();
    return text;
}

}  // namespace halvorn
