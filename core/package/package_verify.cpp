/*
 * Parses a manifest into a list of files and compares that list with what a folder was found to
 * hold. Parsing stops at the first malformed entry and returns no listing at all, rather than a
 * partial one. Paths are matched as exact bytes, which is why a hex form in the manifest replaces
 * the plain text. The comparison reads no disk: sizes and hashes come from the caller.
 */
#include "core/package/package_verify.h"

#include <algorithm>
#include <map>

#include "core/common/json.h"

namespace halvorn {

namespace {

// Two digits make one byte, high half first: "4a" is 4 * 16 + 10 = 74. An odd length, a capital
// letter or any other character gives nullopt; an empty string gives an empty result.
std::optional<std::string> fromLowerHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

}  // namespace

std::optional<ListedPackage> readManifestListing(std::string_view manifestText, std::string& error) {
    // The false turns parse exceptions off, so bad text comes back as a discarded value.
    const Json manifest = Json::parse(manifestText, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        error = "manifest.json is not valid JSON";
        return std::nullopt;
    }
    const auto contents = manifest.find("contents");
    if (contents == manifest.end() || !contents->is_array()) {
        error = "manifest.json lists no package contents (made by an older version, or not by this program)";
        return std::nullopt;
    }
    ListedPackage listed;
    if (const auto status = manifest.find("status"); status != manifest.end() && status->is_string()) {
        listed.status = status->get<std::string>();
    }
    for (const Json& entry : *contents) {
        const auto path = entry.find("path");
        const auto size = entry.find("size");
        const auto sha = entry.find("sha256");
        // is_number_unsigned turns away negative and fractional sizes, which the conversion to
        // uint64 below would otherwise change silently.
        if (path == entry.end() || !path->is_string() || size == entry.end() || !size->is_number_unsigned() ||
            sha == entry.end() || !sha->is_string()) {
            error = "manifest.json has a contents entry without path, size and sha256";
            return std::nullopt;
        }
        ListedPackage::File file{path->get<std::string>(), size->get<std::uint64_t>(), sha->get<std::string>()};
        // JSON strings hold Unicode text, so a name whose bytes are not valid UTF-8 needs this hex
        // form. A pathBytes that is not a string is ignored and the plain path stays.
        if (const auto bytes = entry.find("pathBytes"); bytes != entry.end() && bytes->is_string()) {
            const auto exact = fromLowerHex(bytes->get<std::string>());
            if (!exact) {
                error = "manifest.json has a pathBytes entry that is not hexadecimal: " + bytes->get<std::string>();
                return std::nullopt;
            }
            file.path = *exact;
        }
        listed.files.push_back(std::move(file));
    }
    return listed;
}

std::vector<PackageDifference> comparePackage(const ListedPackage& listed, const std::vector<FoundPackageFile>& found) {
    std::map<std::string, const FoundPackageFile*> onDisk;
    // The map points into `found`, so that vector must not change while it is in use. The manifest
    // is left out because it would otherwise show up as "added". If a path occurs twice, emplace
    // keeps the first.
    for (const FoundPackageFile& file : found) {
        if (file.path != kManifestName) onDisk.emplace(file.path, &file);
    }
    std::vector<PackageDifference> differences;
    std::map<std::string, bool> seen;
    for (const ListedPackage::File& file : listed.files) {
        seen[file.path] = true;
        const auto there = onDisk.find(file.path);
        if (there == onDisk.end()) {
            differences.push_back({"missing", file.path, ""});
        } else if (there->second->sha256 != file.sha256 || there->second->size != file.size) {
            differences.push_back({"differs", file.path,
                                   std::to_string(there->second->size) + " bytes, SHA-256 " + there->second->sha256 +
                                       "; listed " + std::to_string(file.size) + " bytes, SHA-256 " + file.sha256});
        }
    }
    for (const auto& [path, file] : onDisk) {
        if (seen.count(path) == 0) differences.push_back({"added", path, ""});
    }
    // So far the missing and differing files stand in listing order with the added ones behind
    // them; sorting merges the two groups, and equal paths keep their order.
    std::stable_sort(differences.begin(), differences.end(),
                     [](const PackageDifference& a, const PackageDifference& b) { return a.path < b.path; });
    return differences;
}

}  // namespace halvorn
