/*
 * Checks that a browser snapshot survives the trip to JSON text and back, that damaged or partial
 * text falls back to defaults, and that the file list can be located inside the text. Whole
 * snapshots are compared as compact JSON, and single fields where the text handed to the browser
 * window leaves some out. The span tests guard what the window model depends on: it cuts the file
 * list out by that span and reuses the files of its last read when only the rest of the text
 * changed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/intake/mock_disk.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn {
namespace {

// Comparing the written form covers all that toJson writes in one string. A field it leaves out
// cannot show up as a difference here.
std::string dumped(const ContainerBrowserSnapshot& snapshot) {
    return dumpJsonCompact(toJson(snapshot));
}

TEST(BrowserSnapshot, ReadsBackEverythingItWrote) {
    ContainerBrowserSnapshot written;
    written.source = SourceDescriptor{"mock", "MOCK DISK", 9, 123456, "synthetic"};
    // Without such a file the marker and block loops further down could run zero times and pass
    // without checking anything.
    written.files = makeMockFiles();
    // A file whose analysis carries markers, blocks and a fractional confidence.
    ASSERT_TRUE(std::any_of(written.files.begin(), written.files.end(), [](const ScannedFile& f) {
        return f.containerAnalysis && !f.containerAnalysis->blocks.empty();
    }));
    // A dump's voices, which the browser window lists by name.
    written.files.front().voiceDump = VoiceDumpSummary{2, 1, 1, {{832, 5, "Pf:Grand", 1}}};
    written.selectedId = "container:1";
    written.expandedIds = {"container:1", "group:1:sequences"};
    // Differs from the default "en" given to the parser, so the test fails if the stored language
    // is ignored.
    written.language = "ru";
    written.currentPackageName = "PKG";
    written.currentPackagePath = "/out/PKG";
    written.savedAt = "2026-01-02T03:04:05.006Z";

    // Done before the label is changed and on the full form; the shorter text for the browser
    // window is checked field by field after it.
    EXPECT_EQ(dumped(parseBrowserSnapshot(dumped(written), "en")), dumped(written));
    // The text built from the files' text made once carries the same head,
    // even when a label holds what looks like the files key.
    written.source->label = R"(x","files":[] "y)";
    const std::string handedOver = snapshotText(written, snapshotFilesText(written.files));
    const ContainerBrowserSnapshot read = parseBrowserSnapshot(handedOver, "en");
    EXPECT_EQ(read.source->label, written.source->label);
    EXPECT_EQ(read.selectedId, written.selectedId);
    // It leaves out what the browser window never shows, and keeps all the
    // item tree and the selection panel are made of.
    for (const char* unused : {"\"rawPreview\"", "\"printableStrings\"", "\"headerHex\"", "\"headerAscii\""}) {
        EXPECT_EQ(handedOver.find(unused), std::string::npos) << unused;
    }
    // An assertion, because the loop uses one index for both lists.
    ASSERT_EQ(read.files.size(), written.files.size());
    for (std::size_t i = 0; i < read.files.size(); ++i) {
        const ScannedFile& a = read.files[i];
        const ScannedFile& b = written.files[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(a.detection.type, b.detection.type);
        EXPECT_EQ(a.hexPreview, b.hexPreview);
        // Stops here when only one side has an analysis; after that, testing one side is enough
        // for the skip and for both dereferences.
        ASSERT_EQ(a.containerAnalysis.has_value(), b.containerAnalysis.has_value());
        if (!a.containerAnalysis) continue;
        const auto& x = *a.containerAnalysis;
        const auto& y = *b.containerAnalysis;
        ASSERT_EQ(x.markers.size(), y.markers.size());
        for (std::size_t m = 0; m < x.markers.size(); ++m) {
            EXPECT_EQ(x.markers[m].marker, y.markers[m].marker);
            EXPECT_EQ(x.markers[m].offset, y.markers[m].offset);
        }
        ASSERT_EQ(x.blocks.size(), y.blocks.size());
        for (std::size_t k = 0; k < x.blocks.size(); ++k) {
            EXPECT_EQ(x.blocks[k].type, y.blocks[k].type);
            EXPECT_EQ(x.blocks[k].offset, y.blocks[k].offset);
            EXPECT_EQ(x.blocks[k].length, y.blocks[k].length);
            // An exact comparison, so a fractional confidence must be written with enough digits
            // to read back as the same value.
            EXPECT_EQ(x.blocks[k].confidence, y.blocks[k].confidence);
            EXPECT_EQ(x.blocks[k].status, y.blocks[k].status);
        }
        EXPECT_EQ(x.conversionStatus, y.conversionStatus);
    }
}

TEST(BrowserSnapshot, LaysStoredFieldsOverTheDefaults) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string expected;
    };
    // What the reader gives with nothing usable stored. The language in it is the default passed
    // to the parser, not a fixed value.
    const std::string empty =
        R"({"source":null,"files":[],"selectedId":null,"expandedIds":[],"language":"en","currentPackageName":null,)"
        R"("currentPackagePath":null,"savedAt":"","songFiles":{}})";
    // A field of the wrong type falls back to its default, while a wrong element inside a good
    // list or map is dropped alone. So the expanded ids "a", 3, "b" become "a", "b", the 5 among
    // the files vanishes, and the path stored as 4 under "8" is left out. A file with just an id
    // is kept, its other fields at their defaults. The unknown language "de" gives "en".
    const Case cases[] = {
        {"nothing stored", std::nullopt, empty},
        {"not JSON", std::string(R"({"files": [)"), empty},
        {"JSON but no object", std::string("[1,2]"), empty},
        {"ill-typed fields",
         std::string(R"({"source":"disk","files":{},"selectedId":7,"expandedIds":"a","language":"de","savedAt":1,)"
                     R"("songFiles":[]})"),
         empty},
        {"some fields, others default",
         std::string(R"({"selectedId":"file:2","expandedIds":["a",3,"b"],"language":"ru","files":[5,{"id":"9"}],)"
                     R"("songFiles":{"9":"/disk/SONG.M01","8":4}})"),
         R"({"source":null,"files":[{"id":"9","name":"","path":"","extension":"","size":0,"signature":"",)"
         R"("detection":{"type":"","label":"","confidence":"","notes":[],"unsupported":false},"hexPreview":""}],)"
         R"("selectedId":"file:2","expandedIds":["a","b"],"language":"ru","currentPackageName":null,)"
         R"("currentPackagePath":null,"savedAt":"","songFiles":{"9":"/disk/SONG.M01"}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dumped(parseBrowserSnapshot(c.stored, "en")), c.expected) << c.what;
    }
}

TEST(BrowserSnapshot, FindsTheTopLevelFileList) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> files;  // the text the span covers
    };
    // The key counts only as a member of the outermost object, not inside a string or a nested
    // object. With duplicates the last one decides, even when it is no list: a list followed by
    // null gives no span at all. Text that ends too early gives none either, though the list
    // itself may be complete.
    const Case cases[] = {
        {"plain", R"({"source":null,"files":[{"id":"1"}],"selectedId":null})", R"([{"id":"1"}])"},
        {"spaced", " {\n \"files\" : [1, [2]] ,\"x\":1}", "[1, [2]]"},
        {"the key inside a string and a nested object",
         R"({"source":{"label":"\"files\":[9]","files":[8]},"files":["]\"["],"savedAt":""})", R"(["]\"["])"},
        {"named twice: the last counts", R"({"files":[1],"files":[2]})", "[2]"},
        {"last member", R"({"a":{"b":[{}]},"files":[]})", "[]"},
        {"no files", R"({"source":null})", std::nullopt},
        {"files not a list", R"({"files":{"a":1}})", std::nullopt},
        {"the last files not a list", R"({"files":[1],"files":null})", std::nullopt},
        {"not an object", R"([{"files":[1]}])", std::nullopt},
        {"cut short", R"({"files":[1,"2)", std::nullopt},
        {"unclosed object", R"({"files":[1])", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TextSpan> span = snapshotFilesSpan(c.text);
        // Both sides must agree before the expected text is dereferenced.
        ASSERT_EQ(span.has_value(), c.files.has_value()) << c.what;
        if (span) {
            // The span takes in both brackets and its end lies one past the closing one. In the
            // "last member" case the list opens at 24 and closes at 25, so the span is 24 to 26
            // and two characters are cut out.
            EXPECT_EQ(c.text.substr(span->begin, span->end - span->begin), *c.files) << c.what;
        }
    }
    // The writer's own text, whatever its labels hold.
    ContainerBrowserSnapshot written;
    written.source = SourceDescriptor{"mock", R"(x","files":[] "y)", 9, 123456, "synthetic"};
    written.files = makeMockFiles();
    const std::string files = snapshotFilesText(written.files);
    const std::string text = snapshotText(written, files);
    const std::optional<TextSpan> span = snapshotFilesSpan(text);
    ASSERT_TRUE(span);
    // Compares with the exact text handed to the writer, so the list must be embedded unchanged
    // and found again at its full length.
    EXPECT_EQ(text.substr(span->begin, span->end - span->begin), files);
}

}  // namespace
}  // namespace halvorn
