/*
 * Runs the whole Voice SysEx action against an in-memory package and checks what was written, in
 * which order, and what was reported. Each source entry is either passed over or converted. A
 * converted bank gets its debug files first, and then, if its status allows, the .syx and its
 * manifest. The reports, session log and package manifest close the package, unless a write fails
 * and the run stops. The written banks are also split again and compared with their own manifests.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/package/export_records.h"
#include "core/package/memory_package_writer.h"
#include "core/voice/voice_frame.h"
#include "core/voice/voice_sysex_export.h"
#include "voice_fixtures.h"

namespace halvorn {
namespace {

using testing::allModes;
using testing::convertibleModes;
using testing::makeVoiceBank;

// Builds a source entry as a disk scan would describe it. The signature is passed separately from
// the bytes, so a test can make the two disagree, and nullopt stands for an entry without content.
SourceEntry entry(const std::string& path, const std::string& signature, std::optional<Bytes> bytes) {
    SourceEntry e;
    e.scanned.path = path;
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so a path such as SONG.MID is
    // its own name.
    e.scanned.name = path.substr(path.rfind('/') + 1);
    const auto dot = e.scanned.name.rfind('.');
    e.scanned.extension = dot == std::string::npos ? "" : e.scanned.name.substr(dot + 1);
    e.scanned.signature = signature;
    e.scanned.id = path;
    // The size must be read before the bytes are moved away below. It stays at its default when
    // there is no content.
    if (bytes) e.scanned.size = static_cast<std::int64_t>(bytes->size());
    e.bytes = std::move(bytes);
    return e;
}

// Holds the request together with the writer and progress list it refers to. The request keeps a
// pointer to the writer and a callback that captures this, so the object must stay where it was
// built: a copy would still report to the original.
struct ExportRun {
    MemoryPackageWriter writer;
    std::vector<ProgressEvent> progress;
    ExportRequest request;
    std::vector<std::string> messages;

    explicit ExportRun(std::vector<SourceEntry> sources) {
        request.action = kActionVoiceSysex;
        request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
        request.sourceFiles = std::move(sources);
        request.mode = kModeFile;
        request.sessionLog = {"[00:31:36] ready"};
        request.onProgress = [this](const ProgressEvent& e) { progress.push_back(e); };
        request.writer = &writer;
    }
    ExportResult run() { return runExportAction(request); }
};

// Takes the modes by value and overwrites the given slots, so the caller's pattern is untouched.
// The slot numbers index the vector unchecked and must be below its size.
Bytes withModes(std::vector<std::uint8_t> modes, std::initializer_list<std::pair<int, std::uint8_t>> changes) {
    for (const auto& [slot, mode] : changes) modes[static_cast<std::size_t>(slot)] = mode;
    return makeVoiceBank(modes);
}

const std::string kDebug = "debug/sy2tg77-safe/";

// Mixes one entry of each kind in a single run, so order, numbering and totals are checked across
// skipped, written and refused banks together.
TEST(VoiceSysexExport, WritesExactlyTheFilesEachStatusAllows) {
    ExportRun run({
        entry("DISK/BANK.T01", "SY1 SEQALL", bytesOf("SY1 SEQALL data")),         // All Data, no voice bank
        entry("DISK/BANK.J01", "SY1 SYNALL", makeVoiceBank(convertibleModes())),  // success
        entry("DISK/SONG.MID", "MThd", bytesOf("MThd")),                          // not a voice bank
        entry("DISK/PART.J02", "SY1 SYNALL", withModes(convertibleModes(), {{4, 0}, {9, 2}})),  // partial
        entry("DISK/GONE.J05", "SY1 ALL", std::nullopt),                                        // nothing to read
        entry("DISK/BAD.J03", "SY1 SYNALL", withModes(convertibleModes(), {{17, 11}})),         // blocked
        entry("DISK/ODD.T04", "SY1 ALL", bytesOf("SY2 ALL")),                                   // unsupported
    });
    const ExportResult result = run.run();

    // BANK.T01 writes nothing but has already claimed the name BANK, so BANK.J01 comes out as BANK
    // J01. BAD and ODD leave only their debug files, and manifest.json comes last of all.
    EXPECT_EQ(run.writer.writeOrder,
              (std::vector<std::string>{
                  kDebug + "BANK J01.sy2tg77-safe.decode.json", kDebug + "BANK J01.sy2tg77-safe.decode.txt",
                  "sysex/BANK J01.syx", kDebug + "BANK J01.syx.manifest.json", kDebug + "PART.sy2tg77-safe.decode.json",
                  kDebug + "PART.sy2tg77-safe.decode.txt", "sysex/PART.syx", kDebug + "PART.syx.manifest.json",
                  kDebug + "BAD.sy2tg77-safe.decode.json", kDebug + "BAD.sy2tg77-safe.decode.txt",
                  kDebug + "ODD.sy2tg77-safe.decode.json", kDebug + "ODD.sy2tg77-safe.decode.txt",
                  "reports/disk_report.txt", "reports/disk_report.json", "logs/session_log.txt", "manifest.json"}));

    EXPECT_EQ(result.sysexExported, 2);
    EXPECT_EQ(result.rawImageStatus, "not-available");
    EXPECT_EQ(result.rawImageFailureReason, "Raw image backup was not requested by Voice SysEx export.");
    // Four entries are tried and split into 2 exported and 2 unsupported. BAD counts as
    // unsupported although its header is fine, and ODD because its bytes contradict its signature.
    // The entry without content is not counted as an attempt.
    EXPECT_EQ(result.fullExport.voiceSound.attempted, 4);
    EXPECT_EQ(result.fullExport.voiceSound.exported, 2);
    EXPECT_EQ(result.fullExport.voiceSound.unsupported, 2);

    // Progress once per entry with content; the entry without content is passed over silently.
    std::vector<std::pair<std::int64_t, std::string>> progress;
    // The completed value is the entry's place in the source list, not a running count. It
    // therefore jumps from 4 to 6 at GONE.J05, while the total still includes that entry.
    for (const auto& e : run.progress) {
        EXPECT_EQ(e.phase, "export");
        EXPECT_EQ(e.total, 7);
        progress.emplace_back(e.completed, e.message);
    }
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::string>>{
                            {1, "SysEx export skipped DISK/BANK.T01"},
                            {2, "Voice SysEx export checked DISK/BANK.J01"},
                            {3, "SysEx export skipped DISK/SONG.MID"},
                            {4, "Voice SysEx export checked DISK/PART.J02"},
                            {6, "Voice SysEx export checked DISK/BAD.J03"},
                            {7, "Voice SysEx export checked DISK/ODD.T04"},
                        }));

    // Two opening lines are followed by four lines for each written bank, at 2 to 5 and 6 to 9,
    // and then one line for each refused bank. Lines for a written bank start with the bare file
    // name, those for a refused one with the full path.
    const auto& m = result.messages;
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[0], "SY2TG77-safe Voice SysEx export started.");
    EXPECT_EQ(m[1], "Voice SysEx Bank export started. MIDI, raw backup, and disk image outputs were not created.");
    EXPECT_EQ(m[2], "BANK.J01: Voice SysEx exported: 64 slots scanned, all exportable frames written.");
    EXPECT_EQ(m[4], "BANK.J01: Voice SysEx output path: sysex/BANK J01.syx");
    EXPECT_EQ(m[5], "BANK.J01: Voice SysEx manifest path: " + kDebug + "BANK J01.syx.manifest.json");
    EXPECT_EQ(
        m[10],
        "DISK/BAD.J03: Voice SysEx export blocked: reconstructed frames did not pass checksum/parser validation.");
    EXPECT_EQ(m[11],
              "DISK/ODD.T04: Voice SysEx export is not available for this file. Supported headers: SY1 ALL / "
              "SY1 SYNALL.");
    // Totals cover written banks only: 64 + 62 = 126 frames and the 2 slots skipped in PART.J02.
    // The 63 frames and the one skipped slot of BAD.J03 are left out.
    EXPECT_EQ(std::vector<std::string>(m.end() - 2, m.end()),
              (std::vector<std::string>{
                  "SY2TG77-safe Voice SysEx exported: 2 file(s), 126 frame(s), 2 skipped slot(s).",
                  "Voice SysEx Bank export complete: 2 .syx file(s).",
              }));
    // The closing message is in the saved log too, so it has to be added before the session log is
    // written.
    EXPECT_NE(run.writer.text("logs/session_log.txt").find(m.back()), std::string::npos);

    // The debug files name the bank's final file and the manifest's package path.
    const Json debug = Json::parse(run.writer.text(kDebug + "BANK J01.sy2tg77-safe.decode.json"));
    EXPECT_EQ(debug["outputFileName"], "BANK J01.syx");
    EXPECT_EQ(debug["manifestFileName"], kDebug + "BANK J01.syx.manifest.json");
    const std::string debugText = run.writer.text(kDebug + "BANK J01.sy2tg77-safe.decode.txt");
    EXPECT_NE(debugText.find("\nOutput: BANK J01.syx\nManifest: " + kDebug + "BANK J01.syx.manifest.json\n"),
              std::string::npos);
    EXPECT_NE(run.writer.text(kDebug + "BAD.sy2tg77-safe.decode.txt").find("\nStatus: blocked\n"), std::string::npos);
}

// The promise every written bank keeps: it re-splits into exactly the frames its
// manifest counts, all accepted, and the manifest's digest is of the bytes written.
TEST(VoiceSysexExport, EveryWrittenBankMatchesItsManifest) {
    // Two sources share a file name, so the second is written as VOICES T01.syx. Its first and
    // last slots are skipped, which tests a bank with gaps at both ends.
    ExportRun run({
        entry("A/VOICES.T01", "SY1 ALL", makeVoiceBank(allModes(1), "SY1 ALL")),
        entry("B/VOICES.T01", "SY1 SYNALL", withModes(convertibleModes(), {{0, 0}, {63, 2}})),
        entry("C/MIXED.J01", "SY1 SYNALL", makeVoiceBank(convertibleModes())),
    });
    const ExportResult result = run.run();
    ASSERT_EQ(result.sysexExported, 3);

    int banks = 0;
    for (const auto& [path, bytes] : run.writer.files) {
        // A search that may match only at position 0 is a prefix test. It passes over debug files,
        // reports and logs.
        if (path.rfind("sysex/", 0) != 0) continue;
        ++banks;
        SCOPED_TRACE(path);
        // Removes the six characters of the sysex/ prefix.
        const std::string bankName = path.substr(6);
        const Json manifest = Json::parse(run.writer.text(kDebug + bankName + ".manifest.json"));
        EXPECT_EQ(manifest["outputFileName"], bankName);
        const BankSplit split = splitVoiceBank(bytes);
        EXPECT_EQ(split.frameCount, manifest["frameCount"].get<int>());
        EXPECT_EQ(split.parserValidCount, split.frameCount);
        // The manifest digest is compared with the writer's own digest and with a fresh hash of
        // the stored bytes, so a change made on the way to the package would show.
        EXPECT_EQ(manifest["sha256"], run.writer.writtenSha256(path));
        EXPECT_EQ(manifest["sha256"], sha256Hex(bytes));
    }
    // Guards the loop above, which would pass without checking a thing if no path matched the
    // prefix.
    EXPECT_EQ(banks, 3);
    // All 64 slots have mode 1, so the size is 64 * 832 = 53248.
    EXPECT_EQ(run.writer.files.at("sysex/VOICES.syx").size(), 53248u);
    EXPECT_TRUE(run.writer.has("sysex/VOICES T01.syx"));
}

TEST(VoiceSysexExport, SourceWithoutVoiceBanksStillClosesThePackage) {
    ExportRun run({entry("SONG.MID", "MThd", bytesOf("MThd"))});
    const ExportResult result = run.run();
    // The four closing files are written even when no entry qualifies, so the package is complete
    // and its log tells why it holds no bank.
    EXPECT_EQ(run.writer.writeOrder, (std::vector<std::string>{"reports/disk_report.txt", "reports/disk_report.json",
                                                               "logs/session_log.txt", "manifest.json"}));
    EXPECT_EQ(result.sysexExported, 0);
    EXPECT_EQ(std::vector<std::string>(result.messages.end() - 2, result.messages.end()),
              (std::vector<std::string>{
                  "Voice SysEx export is not available for this file. Supported headers: SY1 ALL / SY1 SYNALL.",
                  "No valid Voice SysEx Bank .syx files were created.",
              }));
}

TEST(VoiceSysexExport, FailedWriteStopsAtOnceWithoutClosing) {
    // The second bank would export without trouble. That none of its files appear shows that the
    // run ends at the first failed write and does not move on to the next entry.
    ExportRun run({
        entry("BANK.J01", "SY1 SYNALL", makeVoiceBank(convertibleModes())),
        entry("MORE.J02", "SY1 SYNALL", makeVoiceBank(convertibleModes())),
    });
    // The bank file is the third write of its entry, so both debug files are already in the
    // package when it fails.
    run.writer.failingPaths = {"sysex/BANK.syx"};
    run.writer.failureMessage = "No space left on device";
    // The stopped package says so: the error names the file that failed and the
    // closing files that were never written, and only a short session log follows.
    EXPECT_THROW(
        {
            try {
                // The inner handler inspects the message and then rethrows, because EXPECT_THROW
                // has to see the exception itself to confirm its type.
                run.run();
            } catch (const FileSystemError& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find("Package incomplete"), std::string::npos) << message;
                EXPECT_NE(message.find("Not written: sysex/BANK.syx (No space left on device)"), std::string::npos)
                    << message;
                throw;
            }
        },
        FileSystemError);
    // The failed path is not recorded as written, and the reports and manifest.json are absent,
    // which marks the package as unfinished.
    EXPECT_EQ(run.writer.writeOrder,
              (std::vector<std::string>{kDebug + "BANK.sy2tg77-safe.decode.json",
                                        kDebug + "BANK.sy2tg77-safe.decode.txt", "logs/session_log.txt"}));
    // Progress for an entry is sent only after its files are written, so a failure within the
    // first entry leaves no event.
    EXPECT_TRUE(run.progress.empty());
}

}  // namespace
}  // namespace halvorn
