#pragma once
// Checking a finished package against its manifest, long after it was made:
// every file the manifest lists must be there with its size and SHA-256, and
// nothing else may be (the manifest itself aside).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

// A file found in the package folder: its path below the package root ("/"
// between segments, the name's bytes as the file system gives them).
struct FoundPackageFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
};

// What the manifest says the package holds.
struct ListedPackage {
    std::string status;  // the manifest's verdict: "complete", "completed with damage", "incomplete"
    struct File {
        std::string path;  // exact bytes (from pathBytes where the manifest gives it)
        std::uint64_t size = 0;
        std::string sha256;
    };
    std::vector<File> files;
};

inline constexpr const char* kManifestName = "manifest.json";

// The listing of a manifest's text; nothing, with the reason in `error`, when
// the text is no manifest this program wrote (no "contents" list).
std::optional<ListedPackage> readManifestListing(std::string_view manifestText, std::string& error);

struct PackageDifference {
    std::string kind;  // "differs", "missing" or "added"
    std::string path;
    std::string detail;  // for "differs": what was found against what is listed
};

// Every difference between the listing and what was found, by path.
std::vector<PackageDifference> comparePackage(const ListedPackage& listed, const std::vector<FoundPackageFile>& found);

}  // namespace halvorn
