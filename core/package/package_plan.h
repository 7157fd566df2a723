#pragma once
// Where each file of a package lands, decided once, before anything is
// written, and what the package as a whole can claim once the action is done.
// The CLI's exit code, the application's LCD and lamps, the session log, the
// report and the manifest all print the one verdict decided here.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace halvorn {

// The package-relative path `relativePath` lands on: its sanitised segments
// (splitPackagePath) joined by "/".
std::string landedPackagePath(std::string_view relativePath);

// Hands out package paths in the order asked: each path as it lands, or, when
// an earlier one landed there already (letter case ignored, since the package
// may sit on a disk that ignores it), the first free "stem (n).ext", its stem
// shortened so the name stays within kMaxNameBytes. No two paths handed out
// can name the same file.
class PackagePathPlan {
public:
    std::string take(std::string_view relativePath);
    // Whether `relativePath` would land on a name already handed out.
    [[nodiscard]] bool isTaken(std::string_view relativePath) const;

private:
    std::unordered_set<std::string> taken_;  // landed paths, folded to lower case
};

enum class PackageVerdict {
    Complete,             // every file the package should hold is there, whole
    CompletedWithDamage,  // every file is there, but some hold only what could be read
    Incomplete,           // files it should hold are missing
};

// Missing files outweigh damage: a package that lacks files is incomplete
// whatever else it holds.
PackageVerdict packageVerdict(std::int64_t missingFiles, std::int64_t damagedFiles);

// The file back-up status of the report: "completed-with-errors" (files could
// not be copied), "completed-with-damage" (copies of damaged files hold only
// what could be read), "completed" or "not-started".
std::string fileBackupStatus(std::int64_t copiedFiles, std::int64_t failedFiles, std::int64_t damagedFiles);

// The words a message or a report puts after "package": "complete",
// "completed with damage" or "incomplete".
std::string verdictWords(PackageVerdict verdict);

}  // namespace halvorn
