/*
 * Gathers what a batch left on disk and turns it into one catalogue that is written out in several
 * forms. For each finished disk, writeBatchCatalogue copies the disk's facts and exit status into
 * a source record, then packageRecords adds the manifest, report and file list of each package.
 * Each source is folded into the shared Catalogue, and only after the last one are duplicates
 * looked for and the output files written. Records that are missing or cannot be parsed become
 * null JSON instead of stopping the run.
 */
#include "cli/batch_catalogue.h"

#include <fstream>
#include <sstream>

#include "cli/catalogue_template.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_page.h"
#include "host/file_services.h"

namespace halvorn::cli {

namespace fs = std::filesystem;

namespace {

// Package files the catalogue reads are small records; anything larger is no
// record of ours.
constexpr std::uintmax_t kLargestRecord = std::uintmax_t{64} << 20;

// Gives nullopt for a file that is missing, too large or cannot be opened. The size is checked
// before opening, so an oversized file is not read into memory.
std::optional<std::string> readSmallFile(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || size > kLargestRecord) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// With exceptions turned off, a parse error yields a discarded value. It is turned into null here,
// so callers see one result for a missing file and a malformed one.
Json readJsonFile(const fs::path& path) {
    const auto text = readSmallFile(path);
    if (!text) return nullptr;
    Json parsed = Json::parse(*text, nullptr, false);
    return parsed.is_discarded() ? Json(nullptr) : parsed;
}

CataloguePackage packageRecords(const fs::path& out, const std::string& action, const std::string& relative) {
    CataloguePackage package;
    package.action = action;
    package.path = relative;
    const fs::path root = out / relative;
    // For the report action the relative path names the JSON file itself, not a package folder, so
    // there is no manifest and no folder to walk.
    if (action == kBatchReportAction) {
        package.report = readJsonFile(root);
        return package;
    }
    package.manifest = readJsonFile(root / "manifest.json");
    package.report = readJsonFile(root / "reports" / "disk_report.json");
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file(error)) package.files.push_back(fs::relative(it->path(), root, error).generic_string());
    }
    // Directory iteration has no specified order; sorting keeps the list the same from one run to
    // the next.
    std::sort(package.files.begin(), package.files.end());
    package.readText = [root](const std::string& path) -> std::optional<std::string> {
        // Only names the package's own records give, and only inside the package.
        if (path.find("..") != std::string::npos || (!path.empty() && path.front() == '/')) return std::nullopt;
        // root is a copy held by the lambda, because the lambda is called after this function has
        // returned.
        return readSmallFile(root / path);
    };
    return package;
}

}  // namespace

void writeBatchCatalogue(const fs::path& out, const std::vector<BatchCatalogueDisk>& disks) {
    // One disk's records at a time: a box of hundreds of disks is never held whole.
    Catalogue catalogue;
    for (const auto& finished : disks) {
        CatalogueSource source;
        source.name = finished.disk.name;
        source.source = finished.disk.shown;
        source.sha256 = finished.disk.sha256;
        source.size = static_cast<std::int64_t>(finished.disk.size);
        source.format = finished.disk.format;
        source.label = finished.disk.label;
        source.geometry = finished.disk.geometry;
        source.status = finished.status;
        source.exitCode = finished.exitCode;
        source.reason = finished.reason;
        for (const auto& [action, relative] : finished.packages) {
            source.packages.push_back(packageRecords(out, action, relative));
        }
        addToCatalogue(catalogue, source);
    }
    // Has to follow the loop: a file shared by two disks shows only once both are in the
    // catalogue.
    findDuplicates(catalogue);
    const fs::path folder = out / kCatalogueFolderName;
    host::createFolder(folder);
    host::writeTextFile(folder / "disks.csv", disksCsv(catalogue));
    host::writeTextFile(folder / "disks.json", dumpJson(disksJson(catalogue)) + "\n");
    host::writeTextFile(folder / "files.csv", filesCsv(catalogue));
    host::writeTextFile(folder / "duplicates.csv", duplicatesCsv(catalogue));
    host::writeTextFile(folder / "songs.csv", songsCsv(catalogue));
    host::writeTextFile(folder / "voices.csv", voicesCsv(catalogue));
    host::writeTextFile(folder / "index.html", fillCataloguePage(catalogueTemplate(), catalogueJson(catalogue)));
}

}  // namespace halvorn::cli
