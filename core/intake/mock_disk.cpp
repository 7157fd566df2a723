/*
 * Builds the mock disk in memory from a fixed table of names, leading bytes and stated sizes. Each
 * row passes through the signature, detection and hex helpers to become a scanned record, and each
 * record then becomes an entry whose bytes are a text made from that record. The entries must
 * therefore be made from finished records, after the hex preview is set.
 */
#include "core/intake/mock_disk.h"

#include <string>

#include "core/analysis/container_analysis.h"
#include "core/common/hex.h"
#include "core/common/iso_time.h"
#include "core/intake/detection.h"
#include "core/intake/file_scan.h"
#include "core/intake/source_paths.h"

namespace halvorn {

namespace {

struct MockFile {
    const char* name;
    Bytes bytes;
    // Stated separately from the bytes, not derived from them: PERFORM1.X01 carries 18 bytes but
    // reports 34816.
    std::int64_t size;
};

std::vector<MockFile> mockTable() {
    Bytes allData = bytesOf("SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ");
    allData.insert(allData.end(), {0xF0, 0x43, 0x10, 0x7E, 0x00, 0xF7});
    return {
        {"PERFORM1.X01",
         {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0x4D, 0x54, 0x72, 0x6B},
         34816},
        {"BULK_DUMP.SYX", {0xF0, 0x43, 0x10, 0x7E, 0x00, 0x01, 0xF7}, 262144},
        {"SY_SYNTH.J01", bytesOf("YAMAHA-SY-SYNTH-RAW"), 131072},
        {"DEMO_ALL.T01", std::move(allData), 131072},
        {"SONG_ALL.K01", bytesOf("KSEQ-UNKNOWN-RAW"), 65536},
        {"ONE_SONG.M01", bytesOf("MSEQ-UNKNOWN-RAW"), 32768},
        {"NOTES.TXT", bytesOf("not a synth data file"), 2048},
    };
}

}  // namespace

std::vector<ScannedFile> makeMockFiles() {
    std::vector<ScannedFile> files;
    const auto table = mockTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MockFile& mock = table[i];
        const ByteView bytes(mock.bytes);
        ScannedFile file;
        // The id is the row's position, so the first row is "mock-0" and inserting a row renumbers
        // those after it.
        file.id = "mock-" + std::to_string(i);
        file.name = mock.name;
        file.path = std::string("MOCK_DISK/") + mock.name;
        file.extension = fileExtensionOf(mock.name);
        file.size = mock.size;
        // One minute per row: row 0 is at 00:30 and row 6 at 00:36, local time, so the UTC text
        // depends on the machine's time zone.
        file.modified = isoUtcFromMillis(millisFromLocalTime(2026, 5, 17, 0, 30 + static_cast<int>(i), 0));
        file.signature = signatureText(bytes.first(std::min<std::size_t>(bytes.size(), 512)));
        file.detection = detectFileType(mock.name, bytes);
        file.hexPreview = formatHexBytes(bytes, 64);
        // Needs the detection from just above; for other types the analysis stays null and is left
        // out of the JSON.
        if (file.detection.type == "all-data") file.containerAnalysis = analyzeAllDataContainer(mock.name, bytes);
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<SourceEntry> makeMockEntries(const std::vector<ScannedFile>& mockFiles) {
    std::vector<SourceEntry> entries;
    entries.reserve(mockFiles.size());
    for (const auto& file : mockFiles) {
        SourceEntry entry;
        entry.scanned = file;
        // With no file or extents set, reading this entry falls through to these bytes, whose
        // length is unrelated to the recorded size.
        entry.bytes = bytesOf("Synthetic mock content for " + file.name + " " + file.hexPreview);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace halvorn
