#pragma once
// The frame every export action shares: what it receives, what it hands to the
// closing step, and what it returns. An action owns nothing between runs.

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/json.h"
#include "core/intake/records.h"
#include "core/intake/source_intake.h"
#include "core/package/host_records.h"
#include "core/package/package_plan.h"
#include "core/package/package_writer.h"
#include "core/package/report_records.h"

namespace halvorn {

inline constexpr const char* kActionBackup = "backup";
inline constexpr const char* kActionMidi = "midi";
inline constexpr const char* kActionVoiceSysex = "voice-sysex";

inline constexpr const char* kModeFile = "file";
inline constexpr const char* kModeFilePlusRaw = "file-plus-raw";

struct ProgressEvent {
    std::string phase;  // "file-backup" or "export"
    std::int64_t completed = 0;
    std::int64_t total = 0;
    std::string message;
};

struct DecodedDiskOutput;  // core/package/decoded_disk.h

struct ExportRequest {
    std::string action;  // "backup", "voice-sysex" or "midi"
    std::string backupFolderName;
    std::vector<SourceEntry> sourceFiles;
    // The disk image itself, only for a back-up of a disk image source.
    std::optional<SourceEntry> imageFile;
    // The disk image whose file system the source files were read from; a
    // back-up keeps it whole in original_files/ beside them.
    std::optional<SourceEntry> containingImage;
    std::optional<std::string> mode;  // "file" or "file-plus-raw"
    // Files of the source that could not be read at all: a back-up cannot hold
    // them, and its package says so (missing, and named) instead of passing
    // for complete.
    std::vector<UnreadableFile> unreadableFiles;
    // A disk decoded from flux or emulator images: a back-up adds its decoded
    // sector image, sector map and disk map (and the images, unless kept already).
    std::shared_ptr<const DecodedDiskOutput> decodedDisk;
    // Completed in place by the closing step, so the caller sees its backup section.
    DiskReport report;
    std::vector<std::string> sessionLog;
    std::function<void(const ProgressEvent&)> onProgress;
    // The route's writeRelative; must outlive the action.
    PackageWriter* writer = nullptr;
    // Asked between files and before the closing step: an answer stops the
    // action (ActionStopped with that reason) and leaves the package incomplete.
    StopRequest stopRequested;
    // How many threads the action may use: a back-up copies that many files
    // at once (progress then counts copies in the order they finish), and the
    // two reports are written side by side.
    unsigned workers = 1;
    // The source files were copied into the package as they were scanned, so
    // the copy step only gives the copies their names and needs no disk space
    // a report would take from it.
    bool copiesStaged = false;
};

struct RawImageOutcome {
    std::string status;
    std::string reason;
};

struct ActionOutcome {
    std::int64_t copiedFiles = 0;
    std::int64_t failedFiles = 0;
    std::string rawImageStatus = "not-available";
    std::string rawImageFailureReason;
    std::int64_t midiExported = 0;
    std::int64_t sysexExported = 0;
    std::int64_t rawExported = 0;
    std::int64_t kseqAttempted = 0;
    std::int64_t kseqConverted = 0;
    std::int64_t kseqPreservedRaw = 0;
    std::vector<std::string> kseqFailures;
    MidiDecodeSummary midiDecode;
    std::vector<SysexFileEntry> sysexFiles;
    std::int64_t voiceSoundAttempted = 0;
    std::int64_t voiceSoundConverted = 0;
    std::int64_t unsupportedVoiceSound = 0;
    // Voice SysEx export: banks that are the instruments' own dumps (of sysexExported),
    // voice frames written into all banks, and dump frames refused.
    std::int64_t embeddedSysexExported = 0;
    std::int64_t sysexVoicesWritten = 0;
    std::int64_t sysexFramesRefused = 0;
    std::vector<std::string> messages;
    std::optional<std::vector<std::string>> debugFilesWritten;
    // Where below original_files/ the back-up kept the containing disk image.
    std::optional<std::string> containingImagePath;
    // Scanned paths of the source files a back-up could not copy.
    std::set<std::string> uncopiedPaths;
    // Source files copied with only the bytes that could be read (a broken
    // chain, an image cut short): in the package, but not whole.
    std::int64_t damagedFiles = 0;
    // Where each source entry's bytes are in the package, by the entry's
    // position (a back-up's copies; empty for the exports).
    std::vector<std::optional<std::string>> packagePaths;
    // Every file the package should hold and does not, with the reason.
    std::vector<UnreadableFile> missingFiles;
    // The unreadable source files among them: never source entries, the
    // manifest lists them on their own.
    std::vector<UnreadableFile> unreadableListed;
};

struct ExportResult {
    std::string backupFolderName;
    std::string fileBackupStatus;
    std::int64_t copiedFiles = 0;
    std::int64_t failedFiles = 0;
    std::string rawImageStatus;
    std::string rawImageFailureReason;
    std::int64_t midiExported = 0;
    std::int64_t sysexExported = 0;
    std::int64_t sysexVoicesWritten = 0;
    std::int64_t sysexFramesRefused = 0;
    SysexExportReport sysexExport;
    FullExportSummary fullExport;
    std::int64_t rawExported = 0;
    std::int64_t kseqAttempted = 0;
    std::int64_t kseqConverted = 0;
    std::int64_t kseqPreservedRaw = 0;
    std::vector<std::string> kseqFailures;
    MidiDecodeSummary midiDecode;
    std::vector<std::string> messages;
    std::optional<DiskPackageInfo> packageInfo;  // native route only
    // Files read only in part, and the package's verdict (what the caller may
    // say of it: exit code, LCD, log).
    std::int64_t damagedFiles = 0;
    PackageVerdict verdict = PackageVerdict::Complete;
    // Every file that should be in the package and is not, with the reason:
    // failed copies and unreadable source files alike.
    std::vector<UnreadableFile> missingFiles;
};

Json toJson(const ProgressEvent& value);
Json toJson(const ExportResult& value);

// The raw image status and reason of a back-up mode; an absent mode is "file".
RawImageOutcome rawImageOutcome(const std::optional<std::string>& mode);

MidiDecodeSummary emptyMidiDecode(std::int64_t kxxFileCount);

// Completes request.report's backup section, makes what the action wrote
// durable, then writes the text and JSON reports, the session log and the
// manifest through request.writer, in that order, and makes them durable. A
// failed write propagates as FileSystemError: no result is returned.
ExportResult closePackage(ExportRequest& request, const ActionOutcome& outcome);

// The JSON report, begun on a thread of its own while the action still runs:
// its file records, nearly all of its bytes, do not depend on the action's
// outcome. It writes up to the backup section, waits there until
// closePackage has completed that section, and takes its name only once the
// action's files are durable, exactly as closePackage's own report would.
// Dropped before that (the action stopped), it stops and leaves no file.
class JsonReportInAdvance {
public:
    explicit JsonReportInAdvance(ExportRequest& request);
    ~JsonReportInAdvance();
    JsonReportInAdvance(const JsonReportInAdvance&) = delete;
    JsonReportInAdvance& operator=(const JsonReportInAdvance&) = delete;

private:
    friend ExportResult closePackage(ExportRequest&, const ActionOutcome&, JsonReportInAdvance*);
    // The backup section is complete; the report takes its name once `durable` is ready.
    void resume(std::shared_future<void> durable);
    // Waits for the report; its failure, if any.
    std::exception_ptr finish();

    std::promise<std::shared_future<void>> resume_;
    bool resumed_ = false;
    std::future<void> writing_;
};

// closePackage for an action that began its JSON report in advance (or null).
ExportResult closePackage(ExportRequest& request, const ActionOutcome& outcome, JsonReportInAdvance* jsonReport);

// Dispatches by request.action. When the action stops on a failure (a write,
// the closing step), the package is left incomplete and says so (see
// abandonPackage) and PackageIncompleteError is thrown; std::invalid_argument
// for a request without a writer.
ExportResult runExportAction(ExportRequest& request);

}  // namespace halvorn
