#include <gtest/gtest.h>

#include <algorithm>

#include "core/intake/mock_disk.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn {
namespace {

std::string dumped(const ContainerBrowserSnapshot& snapshot) {
    return dumpJsonCompact(toJson(snapshot));
}

TEST(BrowserSnapshot, ReadsBackEverythingItWrote) {
    ContainerBrowserSnapshot written;
    written.source = SourceDescriptor{"mock", "MOCK DISK", 9, 123456, "synthetic"};
    written.files = makeMockFiles();
    // A file whose analysis carries markers, blocks and a fractional confidence.
    ASSERT_TRUE(std::any_of(written.files.begin(), written.files.end(), [](const ScannedFile& f) {
        return f.containerAnalysis && !f.containerAnalysis->blocks.empty();
    }));
    written.selectedId = "container:1";
    written.expandedIds = {"container:1", "group:1:sequences"};
    written.language = "ru";
    written.currentPackageName = "PKG";
    written.currentPackagePath = "/out/PKG";
    written.savedAt = "2026-01-02T03:04:05.006Z";

    EXPECT_EQ(dumped(parseBrowserSnapshot(dumped(written), "en")), dumped(written));
    // The text built from the files' text made once is the same text, even
    // when a label holds what looks like the files key.
    written.source->label = R"(x","files":[] "y)";
    EXPECT_EQ(snapshotText(written, snapshotFilesText(written.files)), dumped(written));
}

TEST(BrowserSnapshot, LaysStoredFieldsOverTheDefaults) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string expected;
    };
    const std::string empty =
        R"({"source":null,"files":[],"selectedId":null,"expandedIds":[],"language":"en","currentPackageName":null,)"
        R"("currentPackagePath":null,"savedAt":""})";
    const Case cases[] = {
        {"nothing stored", std::nullopt, empty},
        {"not JSON", std::string(R"({"files": [)"), empty},
        {"JSON but no object", std::string("[1,2]"), empty},
        {"ill-typed fields",
         std::string(R"({"source":"disk","files":{},"selectedId":7,"expandedIds":"a","language":"de","savedAt":1})"),
         empty},
        {"some fields, others default",
         std::string(R"({"selectedId":"file:2","expandedIds":["a",3,"b"],"language":"ru","files":[5,{"id":"9"}]})"),
         R"({"source":null,"files":[{"id":"9","name":"","path":"","extension":"","size":0,"signature":"",)"
         R"("detection":{"type":"","label":"","confidence":"","notes":[],"unsupported":false},"hexPreview":""}],)"
         R"("selectedId":"file:2","expandedIds":["a","b"],"language":"ru","currentPackageName":null,)"
         R"("currentPackagePath":null,"savedAt":""})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dumped(parseBrowserSnapshot(c.stored, "en")), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace halvorn
