/*
 * Checks how a SysEx file is split into frames, which verdict each frame gets, and what the voice
 * export then writes. Banks are built from the fixture frames, damaged in one place, and passed
 * both to splitVoiceDump and through a scan and a full export into a MemoryPackageWriter. Its file
 * map is then read back and compared with the verdicts. The sizes used throughout follow from the
 * fixtures: a voice frame is its body plus eight bytes, so the usual 824 makes 832.
 */
#include <gtest/gtest.h>

#include "core/common/json.h"
#include "core/intake/file_scan.h"
#include "core/package/export_records.h"
#include "core/package/memory_package_writer.h"
#include "core/voice/voice_dump.h"
#include "core/voice/voice_dump_export.h"
#include "core/voice/voice_sysex_export.h"
#include "voice_dump_fixtures.h"
#include "voice_fixtures.h"

namespace halvorn {
namespace {

using testing::append;
using testing::dumpChecksum;
using testing::instrumentVoiceFrame;

// A source entry as the scan makes it, so detection sees the bytes too.
SourceEntry scannedEntry(const std::string& path, const Bytes& bytes) {
    SourceEntry entry;
    // Name and path are given separately, and the size must match the bytes passed beside it. The
    // bytes are also stored in the entry, since the export reads them from there and the scan
    // result alone would not do.
    entry.scanned = scanFileContent(
        FileFacts{path.substr(path.rfind('/') + 1), path, static_cast<std::int64_t>(bytes.size()), 0}, bytes);
    entry.bytes = bytes;
    return entry;
}

ExportResult exportAll(MemoryPackageWriter& writer, std::vector<SourceEntry> sources) {
    ExportRequest request;
    request.action = kActionVoiceSysex;
    request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
    request.sourceFiles = std::move(sources);
    request.mode = kModeFile;
    // The request only points to the writer. The caller owns it and looks through its files after
    // the run.
    request.writer = &writer;
    return runExportAction(request);
}

std::vector<std::string> codes(const std::vector<DumpFrame>& frames) {
    std::vector<std::string> out;
    for (const auto& frame : frames) out.emplace_back(verdictCode(frame.verdict));
    return out;
}

// Three voices; `damage` changes the middle one.
template <typename Damage>
Bytes bankWith(Damage damage, Bytes* kept = nullptr) {
    // The frames are damaged before they are joined, so `damage` may also shorten one, and the
    // next frame then follows without a gap. `kept` receives the first and last frames, which is
    // the expected bank only when the middle one is refused.
    Bytes first = instrumentVoiceFrame(0, "Pf:Grand");
    Bytes middle = instrumentVoiceFrame(1, "SP*Pegasus", 4);
    // A shorter body makes this frame 213 + 8 = 221 bytes long, so the bank cannot be split by one
    // fixed length.
    Bytes last = instrumentVoiceFrame(2, "Bs,Fretls", 5, 213);
    damage(middle, last);
    Bytes all;
    append(all, first);
    append(all, middle);
    append(all, last);
    if (kept) {
        kept->clear();
        append(*kept, first);
        append(*kept, last);
    }
    return all;
}

Bytes nonVoiceYamahaFrame() {
    // A system set-up frame: a whole Yamaha bulk frame that carries no voice.
    Bytes body = bytesOf("LM  8101SY");
    // Keeps the ten header characters and fills the rest up to 60 bytes. 60 is below 128, so the
    // low count byte holds it all and the high one stays 0. Count and checksum are right, which
    // leaves the header as the only ground for refusal.
    body.resize(60, 0x11);
    Bytes frame = {0xF0, 0x43, 0x00, 0x7A, 0x00, static_cast<std::uint8_t>(body.size())};
    append(frame, body);
    frame.push_back(dumpChecksum(body));
    frame.push_back(0xF7);
    return frame;
}

struct DumpCase {
    std::string what;
    Bytes bytes;
    // One code per frame, in file order. The number of "valid" entries is also the expected count
    // of voices written, and the rest that of frames refused.
    std::vector<std::string> verdicts;
    std::string status;         // of the export
    std::optional<Bytes> bank;  // what lands in sysex/, absent for none
    std::string bankName;       // under sysex/
};

std::vector<DumpCase> dumpCases() {
    const auto nothing = [](Bytes&, Bytes&) {};
    // Used again by the cases below: bankWith clears and refills it, so each case has to be added
    // before the next bank is built.
    Bytes kept;
    std::vector<DumpCase> cases;
    const Bytes whole = bankWith(nothing);
    cases.push_back({"valid bank", whole, {"valid", "valid", "valid"}, "copied", whole, "BANK.syx"});

    // The checksum is the byte before F7. Flipping its lowest bit always makes it wrong while it
    // stays below 0x80, so no other verdict applies.
    Bytes bad = bankWith([](Bytes& m, Bytes&) { m[m.size() - 2] ^= 0x01; }, &kept);
    cases.push_back({"one bad checksum",
                     bad,
                     {"valid", "bad-checksum", "valid"},
                     "valid-frames-only",
                     kept,
                     "BANK valid frames only.syx"});

    // The count says one byte more than the frame holds.
    Bytes longCount = bankWith([](Bytes& m, Bytes&) { m[5] = static_cast<std::uint8_t>(m[5] + 1); }, &kept);
    cases.push_back({"count one byte too long",
                     longCount,
                     {"valid", "bad-count", "valid"},
                     "valid-frames-only",
                     kept,
                     "BANK valid frames only.syx"});

    // The top bit set on a data byte leaves its low seven bits, so the checksum still holds.
    Bytes high = bankWith([](Bytes& m, Bytes&) { m[100] |= 0x80; }, &kept);
    cases.push_back({"data byte >= 0x80",
                     high,
                     {"valid", "data-byte-high", "valid"},
                     "valid-frames-only",
                     kept,
                     "BANK valid frames only.syx"});

    // Cutting 40 bytes takes the F7 away too, so the frame runs into the end of the file. Here the
    // first two frames survive, 1664 bytes, and not the pair in `kept`.
    Bytes cutLast = bankWith([](Bytes&, Bytes& l) { l.resize(l.size() - 40); });
    Bytes firstTwo(cutLast.begin(), cutLast.begin() + static_cast<std::ptrdiff_t>(2 * (824 + 8)));
    cases.push_back({"truncated last frame",
                     cutLast,
                     {"valid", "valid", "truncated"},
                     "valid-frames-only",
                     firstTwo,
                     "BANK valid frames only.syx"});

    // A capture cut short mid-frame, the next frame starting straight after.
    Bytes cutMiddle = bankWith([](Bytes& m, Bytes&) { m.resize(300); }, &kept);
    cases.push_back({"frame cut short by the next F0",
                     cutMiddle,
                     {"valid", "truncated", "valid"},
                     "valid-frames-only",
                     kept,
                     "BANK valid frames only.syx"});

    Bytes system = nonVoiceYamahaFrame();
    append(system, nonVoiceYamahaFrame());
    cases.push_back({"non-voice Yamaha frames",
                     system,
                     {"not-voice-frame", "not-voice-frame"},
                     "no-valid-frame",
                     std::nullopt,
                     ""});

    // The maker byte is 0x41 where the voice frames have 0x43.
    const Bytes roland = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    cases.push_back({"non-Yamaha SysEx", roland, {"not-voice-frame"}, "no-valid-frame", std::nullopt, ""});
    return cases;
}

TEST(VoiceDump, EachFrameGetsItsVerdictAndTheExportWritesWhatItAllows) {
    for (const DumpCase& c : dumpCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codes(splitVoiceDump(c.bytes)), c.verdicts);

        MemoryPackageWriter writer;
        const ExportResult result = exportAll(writer, {scannedEntry("DISK/BANK.SYX", c.bytes)});
        std::vector<std::string> banks;
        for (const auto& [path, bytes] : writer.files) {
            // The voice list lies in the same folder as the banks, so it is left out. What remains
            // must be exactly the one expected bank, or none.
            if (path.rfind("sysex/", 0) == 0 && path != kVoicesCsvPath) banks.push_back(path);
        }
        // The frame list takes the name of the reduced bank, or the plain stem when no bank is
        // written.
        const std::string frames = std::string(kVoiceDumpDebugFolder) +
                                   (c.status == "no-valid-frame" ? "BANK" : "BANK valid frames only") + ".frames.txt";
        if (c.bank) {
            ASSERT_EQ(banks, std::vector<std::string>{"sysex/" + c.bankName});
            EXPECT_EQ(writer.files.at("sysex/" + c.bankName), *c.bank);
            const Json manifest =
                Json::parse(writer.text(std::string(kVoiceDumpDebugFolder) + c.bankName + ".manifest.json"));
            EXPECT_EQ(manifest["copy"], c.status == "copied" ? "unchanged" : "valid-frames-only");
            EXPECT_EQ(manifest["sha256"], writer.writtenSha256("sysex/" + c.bankName));
            EXPECT_EQ(result.sysexExported, 1);
        } else {
            EXPECT_TRUE(banks.empty());
            EXPECT_EQ(result.sysexExported, 0);
            EXPECT_EQ(result.sysexExport.unsupportedVoiceSound, 1);
        }
        // Damage is never silent: a frame list in debug/ and the original kept whole.
        EXPECT_EQ(writer.has(frames), c.status != "copied");
        // Compared as equal, so this also fails when an original turns up unasked. An unchanged
        // copy already holds every byte of the source.
        EXPECT_EQ(writer.has("original_files/DISK/BANK.SYX"), c.status == "valid-frames-only");
        if (c.status == "valid-frames-only") {
            EXPECT_EQ(writer.files.at("original_files/DISK/BANK.SYX"), c.bytes);
        }
        if (writer.has(frames)) {
            const std::string list = writer.text(frames);
            for (const auto& verdict : splitVoiceDump(c.bytes)) {
                EXPECT_NE(list.find("offset " + std::to_string(verdict.offset) + ", "), std::string::npos) << list;
            }
        }
        const std::int64_t valid = std::count(c.verdicts.begin(), c.verdicts.end(), "valid");
        EXPECT_EQ(result.sysexVoicesWritten, valid);
        EXPECT_EQ(result.sysexFramesRefused, static_cast<std::int64_t>(c.verdicts.size()) - valid);
    }
}

TEST(VoiceDump, VoiceFramesTellSlotModeAndNameAsTheyHoldThem) {
    const std::vector<DumpFrame> frames = splitVoiceDump(bankWith([](Bytes&, Bytes&) {}));
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_TRUE(frames[1].voice);
    EXPECT_EQ(frames[1].voice->slot, 1);
    EXPECT_EQ(frames[1].voice->mode, 4);
    EXPECT_EQ(frames[1].voice->name, "SP*Pegasus");
    EXPECT_EQ(frames[0].voice->name, "Pf:Grand");  // trailing blanks cut
    // Two full frames of 832 bytes come before the third one.
    EXPECT_EQ(frames[2].offset, 2u * 832u);

    // A byte outside printable ASCII never reaches a name as it is.
    Bytes odd = instrumentVoiceFrame(7, "Bell");
    // Six frame bytes, the ten header characters, 14 zeros, memory type, number and mode take up
    // 33 bytes, so index 34 is the second letter of the name. 0x7F is still a legal data byte,
    // which keeps the frame valid.
    odd[34] = 0x7F;
    // The body starts after six bytes and ends before the checksum and F7, hence size - 8. Without
    // the new sum the verdict would be bad-checksum.
    odd[odd.size() - 2] = dumpChecksum(ByteView(odd).subspan(6, odd.size() - 8));
    const auto oddFrames = splitVoiceDump(odd);
    EXPECT_EQ(oddFrames[0].verdict, DumpFrameVerdict::valid);
    EXPECT_EQ(oddFrames[0].voice->name, "B?ll");
}

// The scan sees a file in pieces; its verdicts must be those of the whole.
TEST(VoiceDump, ScanInPiecesGivesTheVerdictsOfTheWhole) {
    // Two bytes before the first F0 belong to no frame. They are counted as stray and still shift
    // the offsets, so the first frame starts at 2.
    Bytes bytes = {0x00, 0x00};
    append(bytes, bankWith([](Bytes& m, Bytes&) { m[m.size() - 2] ^= 0x01; }));
    append(bytes, nonVoiceYamahaFrame());
    bytes.push_back(0xF0);
    DumpFrameScanner scanner;
    // Seven does not divide the frame length of 832, so the cuts fall at different places in
    // successive frames. The last piece is shorter, and min keeps subspan within the data.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        scanner.update(ByteView(bytes).subspan(at, std::min<std::size_t>(7, bytes.size() - at)));
    }
    // The lone F0 at the end is known to be truncated only once the scanner is told that no more
    // bytes will come.
    scanner.finish();
    const auto whole = splitVoiceDump(bytes);
    ASSERT_EQ(scanner.frames().size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(scanner.frames()[i].offset, whole[i].offset);
        EXPECT_EQ(scanner.frames()[i].verdict, whole[i].verdict);
    }
    EXPECT_EQ(codes(whole),
              (std::vector<std::string>{"valid", "bad-checksum", "valid", "not-voice-frame", "truncated"}));
    EXPECT_EQ(scanner.strayBytes(), 2u);
}

TEST(VoiceDump, VoicesCsvHasOneRowPerFrameAcrossBanks) {
    MemoryPackageWriter writer;
    const Bytes damaged = bankWith([](Bytes& m, Bytes&) { m[m.size() - 2] ^= 0x01; });
    const ExportResult result =
        exportAll(writer, {scannedEntry("D/A.SYX", bankWith([](Bytes&, Bytes&) {})), scannedEntry("D/B.SYX", damaged),
                           scannedEntry("D/A.J01", testing::makeVoiceBank(testing::convertibleModes()))});
    EXPECT_EQ(result.sysexExported, 3);
    // Three voices from the whole dump, two from the damaged one and 64 from the native bank.
    EXPECT_EQ(result.sysexVoicesWritten, 3 + 2 + 64);
    EXPECT_EQ(result.sysexFramesRefused, 1);
    // The native bank keeps its name; the dump beside it gives way.
    EXPECT_TRUE(writer.has("sysex/A.syx"));
    EXPECT_TRUE(writer.has("sysex/A SYX.syx"));
    EXPECT_TRUE(writer.has("sysex/B valid frames only.syx"));
    // The refused frame keeps its row, with the bank column empty. A name with a comma is quoted.
    // The 64 native voices are not listed, as the rows stand for dump frames.
    EXPECT_EQ(writer.text(kVoicesCsvPath),
              "bank,slot,name,mode,source file,frame offset,verdict\r\n"
              "sysex/A SYX.syx,0,Pf:Grand,2AFM mono,D/A.SYX,0,valid\r\n"
              "sysex/A SYX.syx,1,SP*Pegasus,2AFM poly,D/A.SYX,832,valid\r\n"
              "sysex/A SYX.syx,2,\"Bs,Fretls\",1AWM poly,D/A.SYX,1664,valid\r\n"
              "sysex/B valid frames only.syx,0,Pf:Grand,2AFM mono,D/B.SYX,0,valid\r\n"
              ",1,SP*Pegasus,2AFM poly,D/B.SYX,832,bad-checksum\r\n"
              "sysex/B valid frames only.syx,2,\"Bs,Fretls\",1AWM poly,D/B.SYX,1664,valid\r\n");
    // The two dumps count as embedded SysEx and the native bank as converted, which together make
    // the three exported. The message below speaks of the dumps alone, so it says 5 voices and not
    // 69.
    EXPECT_EQ(result.sysexExport.embeddedSysExExported, 2);
    EXPECT_EQ(result.sysexExport.voiceSoundConverted, 1);
    EXPECT_NE(std::find(result.messages.begin(), result.messages.end(),
                        "Instrument voice dumps: 2 bank(s) written, 5 voice(s), 1 frame(s) refused; voice list "
                        "sysex/voices.csv."),
              result.messages.end());
}

}  // namespace
}  // namespace halvorn
