#include <gtest/gtest.h>

#include "core/common/json_text.h"
#include "core/intake/mock_disk.h"
#include "core/intake/records.h"
#include "core/intake/source_intake.h"

namespace halvorn {
namespace {

std::string streamed(const ScannedFile& file, int depth = 0) {
    std::string text;
    JsonTextWriter out(text, depth);
    writeJson(out, file);
    return text;
}

// Records with every optional field both present and absent, strings that
// need escapes or are not UTF-8, and doubles of every form.
std::vector<ScannedFile> oddRecords() {
    std::vector<ScannedFile> files = makeMockFiles();
    ScannedFile odd = files.front();
    odd.name =
        std::string("A \"quoted\" \\ name\t\x01\x1f\x7f \xff\xfe\xc3 \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
    odd.path = "Disk/" + odd.name + "\n2";
    odd.modified.reset();
    odd.sha256.reset();
    odd.detection.notes = {};
    odd.detection.supportedExport.reset();
    odd.detection.futureDecoder = "kxx";
    odd.damage = "damaged: chain ends after 3 of 5 clusters";
    ContainerAnalysis analysis;
    analysis.sourceFileName = "\xe2\x82";  // cut-off UTF-8 at the end
    analysis.printableStrings = {"", "SY80 ALL", "\x80"};
    analysis.markers = {{"SY80", 0, "ascii"}, {"\xf0", -1, "binary"}};
    for (const double confidence : {0.0, -0.0, 1.0, 1.0, 0.5, 0.1 + 0.2, 1e-7, 123456789.125, -2.5e300, 0.5}) {
        analysis.blocks.push_back(
            {"yamaha-sysex", 9, 12, confidence, "F0 43", HexPreview(bytesOf("\xF0\x43")), "ready"});
    }
    odd.containerAnalysis = analysis;
    files.push_back(odd);
    // Block members that do not fit the one-piece buffer or need escapes: a
    // name of thousands of bytes, vocabulary texts with quotes and control
    // bytes, a full preview, more distinct confidences than are kept.
    ContainerAnalysis wide;
    wide.sourceFileName = std::string(3000, 'n') + ".ALL";
    Bytes full(HexPreview::kCapacity);
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<std::uint8_t>(0xFF - i * 3);
    for (int i = 0; i < 7; ++i) {
        wide.markers.push_back({i % 2 ? "F0 43" : "\"SY\"\x01", i, "binary"});
        wide.blocks.push_back({i % 2 ? "yamaha-sysex" : "odd \"type\"", i * 1000, i, 0.125 * i,
                               i % 3 ? "F0 43" : "\x7f", HexPreview(full), i % 2 ? "ready" : "\tstatus"});
    }
    ScannedFile wideFile = files.front();
    wideFile.containerAnalysis = wide;
    files.push_back(wideFile);
    ScannedFile empty;
    empty.containerAnalysis = ContainerAnalysis{};
    files.push_back(empty);
    return files;
}

TEST(JsonTextWriter, SameBytesAsTheDumpedRecord) {
    for (const ScannedFile& file : oddRecords()) {
        EXPECT_EQ(streamed(file), dumpJson(toJson(file))) << file.name;
    }
    SourceDescriptor descriptor = describeMockSource();
    std::string text;
    JsonTextWriter out(text);
    writeJson(out, descriptor);
    EXPECT_EQ(text, dumpJson(toJson(descriptor)));
}

// Each byte that needs an escape or is not ASCII, at every place in a
// string of two words and a bit, and an indent deeper than any report has.
TEST(JsonTextWriter, EscapesFoundAnywhereInAStringAndDeepIndents) {
    ScannedFile file = makeMockFiles().front();
    for (const char special : {'"', '\\', '\x00', '\x1f', '\x7f', '\x80', '\xff'}) {
        for (std::size_t at = 0; at < 17; ++at) {
            file.name = std::string(17, 'a');
            file.name[at] = special;
            ASSERT_EQ(streamed(file), dumpJson(toJson(file))) << static_cast<int>(special) << " at " << at;
        }
    }
    const auto deeper = [](const ScannedFile& record) {
        std::string text = dumpJson(toJson(record));
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            text.insert(at + 1, std::string(80, ' '));
        }
        return text;
    };
    EXPECT_EQ(streamed(file, 40), deeper(file));
    for (const ScannedFile& record : oddRecords()) EXPECT_EQ(streamed(record, 40), deeper(record)) << record.name;
}

// Placed two levels down, every line after the first carries the deeper
// indent, as a dump of the whole document would give.
TEST(JsonTextWriter, NestedRecordsKeepTheDocumentLayout) {
    const std::vector<ScannedFile> files = oddRecords();
    Json document = Json::object();
    document["files"] = Json::array();
    for (const auto& file : files) document["files"].push_back(toJson(file));

    std::string text = "{\n  \"files\": [\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        text += "    " + streamed(files[i], 2) + (i + 1 < files.size() ? ",\n" : "\n");
    }
    text += "  ]\n}";
    EXPECT_EQ(text, dumpJson(document));
}

}  // namespace
}  // namespace halvorn
