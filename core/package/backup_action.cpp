#include "core/package/backup_action.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "core/common/errors.h"
#include "core/common/parallel.h"
#include "core/intake/source_entry.h"
#include "core/package/package_naming.h"
#include "core/package/decoded_disk.h"
#include "core/package/package_plan.h"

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

}  // namespace

std::string backupTarget(const std::string& sourcePath) {
    return "original_files/" + sourcePath;
}

bool everyFileLandsOnItsOwnName(const std::vector<std::string>& sourcePaths) {
    PackagePathPlan plan;
    for (const std::string& path : sourcePaths) {
        if (plan.isTaken(backupTarget(path))) return false;
        plan.take(backupTarget(path));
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
    // The image a source was read from is copied once, with a progress report;
    // given as the image file too, it is not counted twice.
    const auto total = static_cast<std::int64_t>(request.sourceFiles.size()) +
                       (request.containingImage || request.imageFile ? 1 : 0);

    // Names are handed out in source order before any copy starts, so which
    // file gets "(2)" does not depend on which thread is faster, and the name
    // a copy lands on is the one the manifest, the report and the log give.
    PackagePathPlan plan;
    std::vector<std::string> targets;
    targets.reserve(request.sourceFiles.size());
    for (const SourceEntry& entry : request.sourceFiles) {
        targets.push_back(plan.take(backupTarget(entry.scanned.path)));
    }
    outcome.packagePaths.resize(request.sourceFiles.size());
    std::vector<std::optional<std::string>> failures(request.sourceFiles.size());
    std::mutex progressMutex;
    std::int64_t finished = 0;
    std::atomic<bool> stopped{false};
    forEachInParallel(request.sourceFiles.size(), request.workers, [&](std::size_t i) {
        if (stopped || (request.stopRequested && request.stopRequested())) {
            stopped = true;
            return;
        }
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
    // Copies made side by side share the disk: one that ran out of room may
    // have lost it to a larger copy that failed and was taken back. Each is
    // tried once more, alone, so a nearly full disk still takes what fits.
    for (std::size_t i = 0; i < request.sourceFiles.size() && !stopped; ++i) {
        if (!failures[i] || failures[i]->find(std::strerror(ENOSPC)) == std::string::npos) continue;
        try {
            copyVerified(writer, targets[i], request.sourceFiles[i]);
            failures[i].reset();
        } catch (const std::exception& error) {
            failures[i] = error.what();
        }
    }
    if (stopped) {
        // What was copied stays; the package is left incomplete and says why.
        throw ActionStopped(request.stopRequested ? request.stopRequested().value_or("Stopped.") : "Stopped.");
    }
    for (std::size_t i = 0; i < request.sourceFiles.size(); ++i) {
        const ScannedFile& file = request.sourceFiles[i].scanned;
        const std::string& path = file.path;
        if (failures[i]) {
            ++outcome.failedFiles;
            outcome.uncopiedPaths.insert(path);
            outcome.missingFiles.push_back({path, *failures[i]});
            outcome.messages.push_back("Could not copy " + path + ": " + *failures[i]);
            continue;
        }
        outcome.packagePaths[i] = targets[i];
        const std::string asIs = backupTarget(path);
        if (targets[i] != landedPackagePath(asIs)) {
            outcome.messages.push_back("Copied " + path + " to " + targets[i] +
                                       " because another source file lands on the same package name.");
        } else if (targets[i] != asIs) {
            outcome.messages.push_back("Copied " + path + " to " + targets[i] +
                                       " because its name cannot be used in the package as it is.");
        }
        if (file.damage) {
            ++outcome.damagedFiles;
            outcome.messages.push_back("Damaged " + path + ": " + *file.damage + "; the copy holds the " +
                                       std::to_string(file.size) + " byte(s) that could be read" +
                                       (file.declaredSize ? " of " + std::to_string(*file.declaredSize) : "") + ".");
        }
        ++outcome.copiedFiles;
    }
    // A file the source could not give at all is as missing from the package
    // as a failed copy, and named the same way.
    for (const UnreadableFile& file : request.unreadableFiles) {
        ++outcome.failedFiles;
        outcome.missingFiles.push_back(file);
        outcome.unreadableListed.push_back(file);
        outcome.messages.push_back("Could not copy " + file.path + ": " + file.reason);
    }

    // The files read from a disk image are only what its file system gave; the
    // image itself keeps everything else (deleted entries, damaged chains).
    std::optional<std::string> containingImagePath;
    if (request.containingImage) {
        const std::string& name = request.containingImage->scanned.name;
        try {
            const std::string target = plan.take("original_files/" + name + "/" + name);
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
            outcome.missingFiles.push_back({name, error.what()});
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
            outcome.missingFiles.push_back({"image/" + safeName, error.what()});
            outcome.messages.push_back("Could not copy image " + name + ": " + error.what());
        }
    }

    if (request.decodedDisk) writeDecodedDisk(writer, plan, *request.decodedDisk, outcome);

    const RawImageOutcome raw = rawImageOutcome(request.mode);
    outcome.rawImageStatus = raw.status;
    outcome.rawImageFailureReason = raw.reason;
    if (containingImagePath) {
        outcome.rawImageStatus = "created";
        outcome.rawImageFailureReason = "Disk image kept whole as original_files/" + *containingImagePath + ".";
        outcome.containingImagePath = containingImagePath;
    }
    outcome.midiDecode = emptyMidiDecode(0);
    // A package that lacks a file it should hold does not call itself
    // complete, nor does one whose copies hold only part of a file.
    switch (packageVerdict(outcome.failedFiles, outcome.damagedFiles)) {
        case PackageVerdict::Incomplete:
            outcome.messages.push_back("Backup-only package incomplete: " + std::to_string(outcome.failedFiles) +
                                       " file(s) could not be copied.");
            break;
        case PackageVerdict::CompletedWithDamage:
            outcome.messages.push_back("Backup-only package completed with damage: " +
                                       std::to_string(outcome.damagedFiles) +
                                       " file(s) hold only the bytes that could be read.");
            break;
        case PackageVerdict::Complete:
            outcome.messages.emplace_back("Backup-only package complete.");
            break;
    }
    return closePackage(request, outcome, jsonReport ? &*jsonReport : nullptr);
}

}  // namespace halvorn
