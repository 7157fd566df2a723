#pragma once
// The instruments' own voice dumps in the voice SysEx export. A dump whose
// frames are all valid goes to sysex/ unchanged, its copy read back and checked;
// a dump with damaged frames gives a bank of its valid frames only, under a name
// that says so, with a per-frame verdict list in debug/ and the original kept
// whole under original_files/; a dump with no valid frame writes no bank and
// says why. Every frame becomes a row of the package's voices.csv.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/intake/records.h"
#include "core/package/package_writer.h"
#include "core/voice/voice_dump.h"

namespace halvorn {

inline constexpr const char* kVoiceDumpDebugFolder = "debug/voice-dumps/";
inline constexpr const char* kVoiceDumpExporter = "instrument-voice-dump";
inline constexpr const char* kVoiceDumpBlockType = "instrument-voice-dump";
inline constexpr const char* kVoiceDumpValidFramesBlockType = "instrument-voice-dump-valid-frames";
inline constexpr const char* kVoicesCsvPath = "sysex/voices.csv";

struct VoiceCsvRow {
    std::string bank;  // the bank file in the package holding the frame; empty for a refused frame
    std::optional<int> slot;
    std::string name;
    std::string mode;  // the mode's label, or its number when the table has none
    std::string sourceFile;
    std::uint64_t frameOffset = 0;
    std::string verdict;  // verdictCode
};

struct VoiceDumpOutcome {
    std::string status;                       // "copied", "valid-frames-only" or "no-valid-frame"
    std::optional<std::string> bankPath;      // "sysex/" + bank file name
    std::optional<std::string> manifestPath;  // in debug/voice-dumps/
    std::vector<std::string> debugFiles;      // package-relative, in the order written
    std::int64_t frames = 0;
    std::int64_t validFrames = 0;
    std::int64_t refusedFrames = 0;
    std::string reason;  // describeVerdicts of the file's frames
    std::vector<std::string> messages;
};

// Everything one export needs across its dump files: the bank names taken in
// sysex/, the originals kept, and the voices.csv rows.
struct VoiceDumpExportState {
    std::set<std::string> takenBankNames;
    std::set<std::string> takenOriginals;
    std::vector<VoiceCsvRow> rows;
};

// Writes one dump file's outputs through `writer`; `bankName` is the name the
// export assigned it. A failed write or a copy that does not read back as
// written throws FileSystemError.
VoiceDumpOutcome exportVoiceDump(PackageWriter& writer, const SourceEntry& entry, ByteView content,
                                 const std::string& bankName, VoiceDumpExportState& state);

// The bank of a damaged dump: "STEM valid frames only.syx", numbered when a
// name that lands on the same file is taken.
std::string validFramesBankName(const std::string& bankName, std::set<std::string>& takenBankNames);

// RFC 4180: a header line, then one line per row, CR LF line ends; a field
// holding a comma, a quote or a line end is quoted.
std::string formatVoicesCsv(const std::vector<VoiceCsvRow>& rows);

}  // namespace halvorn
