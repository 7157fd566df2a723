/*
 * Writes the package folder record and the copy counts as flat JSON objects whose keys repeat the
 * field names, so renaming a key changes what readers of the JSON see.
 */
#include "core/package/host_records.h"

namespace halvorn {

Json toJson(const DiskPackageInfo& value) {
    // Empty strings are written too, so a reader finds the same keys in each record.
    Json json = Json::object();
    json["parent_destination"] = value.parent_destination;
    json["backups_root"] = value.backups_root;
    json["package_path"] = value.package_path;
    json["package_name"] = value.package_name;
    json["original_files_path"] = value.original_files_path;
    json["image_path"] = value.image_path;
    json["exports_path"] = value.exports_path;
    json["midi_path"] = value.midi_path;
    json["sysex_path"] = value.sysex_path;
    json["raw_path"] = value.raw_path;
    json["debug_path"] = value.debug_path;
    json["reports_path"] = value.reports_path;
    json["logs_path"] = value.logs_path;
    json["created_at"] = value.created_at;
    return json;
}

Json toJson(const CopySummary& value) {
    Json json = Json::object();
    json["files_copied"] = value.files_copied;
    json["folders_created"] = value.folders_created;
    json["bytes_copied"] = value.bytes_copied;
    json["skipped"] = value.skipped;
    // The texts themselves, not their number; the key is present even after a copy without errors.
    json["errors"] = value.errors;
    return json;
}

}  // namespace halvorn
