/*
 * Turns requested paths into the ones a package uses, and file counts into its verdict and status
 * words. A path is cleaned and joined, then looked up by a lower-cased key among those the plan
 * has already given out; a clash gets a number before the extension. The plan remembers what it
 * hands out, so results depend on the order of calls.
 */
#include "core/package/package_plan.h"

#include <cctype>

#include "core/package/package_naming.h"

namespace halvorn {

namespace {

// The cast matters: std::tolower is undefined for a negative char, which a byte of a UTF-8 name
// can be.
std::string foldedKey(std::string path) {
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

}  // namespace

std::string landedPackagePath(std::string_view relativePath) {
    std::string landed;
    for (const std::string& segment : splitPackagePath(relativePath)) {
        if (!landed.empty()) landed.push_back('/');
        landed += segment;
    }
    return landed.empty() ? std::string("unnamed") : landed;
}

bool PackagePathPlan::isTaken(std::string_view relativePath) const {
    return taken_.count(foldedKey(landedPackagePath(relativePath))) != 0;
}

std::string PackagePathPlan::take(std::string_view relativePath) {
    std::string landed = landedPackagePath(relativePath);
    // The insert both tests and reserves; the returned path keeps its own letter case.
    if (taken_.insert(foldedKey(landed)).second) return landed;
    const std::size_t slash = landed.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : landed.substr(0, slash + 1);
    const std::string name = landed.substr(folder.size());
    // After "A/B.SYX", asking for "a/b.syx" gives "a/b (2).syx"; if that is taken too, (3) is
    // tried.
    for (int n = 2;; ++n) {
        std::string candidate = folder + nameWithin(name, " (" + std::to_string(n) + ")");
        if (taken_.insert(foldedKey(candidate)).second) return candidate;
    }
}

PackageVerdict packageVerdict(std::int64_t missingFiles, std::int64_t damagedFiles) {
    if (missingFiles > 0) return PackageVerdict::Incomplete;
    if (damagedFiles > 0) return PackageVerdict::CompletedWithDamage;
    return PackageVerdict::Complete;
}

std::string fileBackupStatus(std::int64_t copiedFiles, std::int64_t failedFiles, std::int64_t damagedFiles) {
    // Failures outrank damage: 10 copied, 1 failed and 3 damaged gives "completed-with-errors".
    if (failedFiles > 0) return "completed-with-errors";
    if (damagedFiles > 0) return "completed-with-damage";
    if (copiedFiles > 0) return "completed";
    return "not-started";
}

std::string verdictWords(PackageVerdict verdict) {
    switch (verdict) {
        case PackageVerdict::Complete:
            return "complete";
        case PackageVerdict::CompletedWithDamage:
            return "completed with damage";
        case PackageVerdict::Incomplete:
            break;
    }
    // A value outside the enum also ends here, so it cannot read as complete.
    return "incomplete";
}

}  // namespace halvorn
