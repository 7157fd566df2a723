#include "core/package/manifest.h"

#include "core/analysis/item_tree.h"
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
    if (action == kActionBackup) return "Original file preserved";
    if (action == kActionMidi && isKxxFile(file)) return "Experimental Kxx MIDI export attempted";
    if (action == kActionVoiceSysex && isVoiceBankRouteFile(file))
        return "SY2TG77-safe Voice SysEx Bank export checked";
    if (isKxxFile(file)) return "Experimental Kxx MIDI export attempted; raw file preserved";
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
    manifest.summary = counts;
    for (const auto& entry : entries) {
        const auto& file = entry.scanned;
        manifest.files.push_back(
            {file.path, file.name, file.size, file.detection.label, file.sha256,
             uncopied.count(file.path) > 0 ? std::string(kOriginalNotCopied) : manifestFileStatus(file, action)});
    }
    return manifest;
}

std::string formatPackageManifest(const PackageManifest& manifest) {
    return dumpJson(toJson(manifest));
}

}  // namespace halvorn
