#include "core/package/backup_action.h"

#include <cctype>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "core/common/errors.h"
#include "core/common/parallel.h"
#include "core/intake/source_entry.h"
#include "core/package/package_naming.h"

namespace halvorn {

namespace {

// The writer takes only the bytes the scan saw and reads its copy back: an
// archive that holds a silently altered copy is worse than one that reports a
// failed copy, so a copy that does not match is taken back.
void copyVerified(PackageWriter& writer, const std::string& relativePath, const SourceEntry& entry) {
    if (!hasReadableContent(entry)) throw SourceReadError(kNoReadableFileBytes);
    const std::string written = writer.writeRelative(relativePath, entry);
    const std::string expected = entry.scanned.sha256 ? *entry.scanned.sha256 : entrySha256(entry);
    if (written != expected) {
        writer.removeRelative(relativePath);
        throw FileSystemError(copyMismatchText(kCopyMismatch, written, expected));
    }
}

// The package-relative path as it will land on disk, folded to lower case: two
// source names that sanitise alike ("A?.T01" and "A*.T01"), or differ only in
// case on a case-insensitive disk, would otherwise overwrite each other.
std::string landingKey(const std::string& relativePath) {
    std::string key;
    for (const std::string& segment : splitPackagePath(relativePath)) {
        if (!key.empty()) key.push_back('/');
        key += segment;
    }
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// "original_files/Disk/A_.T01" -> "original_files/Disk/A_ (2).T01", first free number.
std::string uniqueTarget(const std::string& relativePath, std::set<std::string>& taken) {
    if (taken.insert(landingKey(relativePath)).second) return relativePath;
    const std::size_t slash = relativePath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = relativePath.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = relativePath.size();
    for (int n = 2;; ++n) {
        std::string candidate = relativePath.substr(0, dot) + " (" + std::to_string(n) + ")" + relativePath.substr(dot);
        if (taken.insert(landingKey(candidate)).second) return candidate;
    }
}

}  // namespace

std::string backupTarget(const std::string& sourcePath) {
    return "original_files/" + sourcePath;
}

bool everyFileLandsOnItsOwnName(const std::vector<std::string>& sourcePaths) {
    std::unordered_set<std::string> keys;
    keys.reserve(sourcePaths.size());
    for (const std::string& path : sourcePaths) {
        if (!keys.insert(landingKey(backupTarget(path))).second) return false;
    }
    return true;
}

ExportResult backUpFiles(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    PackageWriter& writer = *request.writer;
    // With the copies already made, only named here, the JSON report is
    // written while they are; it waits for their outcome before its last part.
    std::optional<JsonReportInAdvance> jsonReport;
    if (request.copiesStaged && request.workers > 1) jsonReport.emplace(request);

    ActionOutcome outcome;
    outcome.messages.emplace_back("Backup-only package started. MIDI and SysEx export were not run.");
    const auto total = static_cast<std::int64_t>(request.sourceFiles.size()) + (request.imageFile ? 1 : 0) +
                       (request.containingImage ? 1 : 0);

    // Names are handed out in source order before any copy starts, so which
    // file gets "(2)" does not depend on which thread is faster.
    std::set<std::string> taken;
    std::vector<std::string> targets;
    targets.reserve(request.sourceFiles.size());
    for (const SourceEntry& entry : request.sourceFiles) {
        targets.push_back(uniqueTarget(backupTarget(entry.scanned.path), taken));
    }
    std::vector<std::optional<std::string>> failures(request.sourceFiles.size());
    std::mutex progressMutex;
    std::int64_t finished = 0;
    forEachInParallel(request.sourceFiles.size(), request.workers, [&](std::size_t i) {
        try {
            copyVerified(writer, targets[i], request.sourceFiles[i]);
        } catch (const std::exception& error) {
            failures[i] = error.what();
        }
        const std::lock_guard lock(progressMutex);
        ++finished;
        if (!failures[i] && request.onProgress) {
            request.onProgress({"file-backup", finished, total, "Copied " + request.sourceFiles[i].scanned.path});
        }
    });
    for (std::size_t i = 0; i < request.sourceFiles.size(); ++i) {
        const std::string& path = request.sourceFiles[i].scanned.path;
        if (failures[i]) {
            ++outcome.failedFiles;
            outcome.uncopiedPaths.insert(path);
            outcome.messages.push_back("Could not copy " + path + ": " + *failures[i]);
            continue;
        }
        if (targets[i] != backupTarget(path)) {
            outcome.messages.push_back("Copied " + path + " to " + targets[i] +
                                       " because another source file lands on the same package name.");
        }
        ++outcome.copiedFiles;
    }

    // The files read from a disk image are only what its file system gave; the
    // image itself keeps everything else (deleted entries, damaged chains).
    std::optional<std::string> containingImagePath;
    if (request.containingImage) {
        const std::string& name = request.containingImage->scanned.name;
        try {
            const std::string target = uniqueTarget("original_files/" + name + "/" + name, taken);
            copyVerified(writer, target, *request.containingImage);
            ++outcome.copiedFiles;
            containingImagePath = target.substr(std::string("original_files/").size());
            outcome.messages.push_back("Disk image kept whole as " + target + ".");
            if (request.onProgress) {
                request.onProgress({"file-backup", static_cast<std::int64_t>(request.sourceFiles.size()) + 1, total,
                                    "Copied " + name});
            }
        } catch (const std::exception& error) {
            ++outcome.failedFiles;
            outcome.messages.push_back("Could not copy image " + name + ": " + error.what());
        }
    }

    if (request.imageFile && request.mode == kModeFilePlusRaw) {
        const std::string& name = request.imageFile->scanned.name;
        const std::string safeName = sanitizePathSegment(name);
        try {
            copyVerified(writer, "image/" + safeName, *request.imageFile);
            outcome.messages.push_back("Image source copied to image/" + safeName + ".");
        } catch (const std::exception& error) {
            ++outcome.failedFiles;
            outcome.messages.push_back("Could not copy image " + name + ": " + error.what());
        }
    }

    const RawImageOutcome raw = rawImageOutcome(request.mode);
    outcome.rawImageStatus = raw.status;
    outcome.rawImageFailureReason = raw.reason;
    if (containingImagePath) {
        outcome.rawImageStatus = "created";
        outcome.rawImageFailureReason = "Disk image kept whole as original_files/" + *containingImagePath + ".";
        outcome.containingImagePath = containingImagePath;
    }
    outcome.midiDecode = emptyMidiDecode(0);
    // A package that lacks a file it should hold does not call itself complete.
    if (outcome.failedFiles > 0) {
        outcome.messages.push_back("Backup-only package incomplete: " + std::to_string(outcome.failedFiles) +
                                   " file(s) could not be copied.");
    } else {
        outcome.messages.emplace_back("Backup-only package complete.");
    }
    return closePackage(request, outcome, jsonReport ? &*jsonReport : nullptr);
}

}  // namespace halvorn
