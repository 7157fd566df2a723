/*
 * Builds sources and scanned files by hand or from the mock disk and compares the log lines they
 * produce, in order. The kind in the source descriptor decides whether a scan summary follows the
 * file lines: folders and image contents get one, the mock disk and a bare image do not. The last
 * checks cover the opening lines and the per-file lines when called on their own.
 */
#include <gtest/gtest.h>

#include "core/intake/mock_disk.h"
#include "core/intake/source_intake.h"
#include "ui/text/source_load_log.h"

namespace halvorn {
namespace {

TEST(SourceLoadLog, MockLoadHasOneLinePerFileAndNoScanSummary) {
    const auto files = makeMockFiles();
    const auto lines = sourceLoadMessages("en", describeMockSource(), files);
    // Two opening lines come before the file lines, so seven files make nine lines. The assertion
    // also stops the test before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 2 + files.size());
    EXPECT_EQ(lines[0], "Source selected: mock disk MOCK_DISK");
    EXPECT_EQ(lines[1], "Files discovered: 7");
    for (const auto& line : lines) EXPECT_EQ(line.find("Scan complete"), std::string::npos);
}

TEST(SourceLoadLog, FolderAndImageLinesInBothLanguages) {
    ScannedFile tFile;
    tFile.name = "SONG.T01";
    tFile.extension = "T01";
    tFile.detection = {"all-data", "Yamaha SY All Data container", "likely", {}, false, {}, {}};
    ScannedFile unknown;
    unknown.name = "NOTES.TXT";
    unknown.extension = "TXT";
    unknown.detection = {"unknown", "Unknown", "unknown", {}, true, {}, {}};
    const std::vector<ScannedFile> files = {tFile, unknown};

    const SourceDescriptor folder{"folder", "SY DISK", 2, std::nullopt, ""};
    // Comparing the whole list fixes the order and the count: two opening lines, two file lines,
    // the summary and the closing .T01 note, six in total.
    EXPECT_EQ(sourceLoadMessages("en", folder, files),
              (std::vector<std::string>{
                  "Source selected: folder SY DISK",
                  "Files discovered: 2",
                  "SONG.T01 — Yamaha SY All Data container — scanned for embedded sequencer data",
                  "NOTES.TXT — Unknown — Preserve raw",
                  "Scan complete: 1 sequence candidates, 0 MIDI files, 0 SysEx files, 1 unknown.",
                  "Deep .T01 marker scan is not implemented yet. Next step: locate SY80_SEQALL / COM-KSEQ / SY1_SEQ "
                  "blocks.",
              }));

    const SourceDescriptor image{"image", "DISK.IMG", 1, std::nullopt, ""};
    // The same unknown file adds no summary here, which leaves the two opening lines and one file
    // line.
    EXPECT_EQ(sourceLoadMessages("en", image, {unknown}).size(), 3u);

    // The files inside an image are read like a folder's, summary included.
    const SourceDescriptor contents{"image-contents", "DISK.IMG", 2, std::nullopt, ""};
    const auto inside = sourceLoadMessages("ru", contents, files);
    // Six again, as for the folder: the language changes the wording, not the number of lines.
    ASSERT_EQ(inside.size(), 6u);
    EXPECT_EQ(inside.front(), "Выбран источник: файлы внутри образа DISK.IMG");

    const auto ru = openingLogLines("ru");
    ASSERT_EQ(ru.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ru[0].rfind("[00:31:36] ", 0), 0u);
    EXPECT_NE(ru[0], openingLogLines("en")[0]);
    // The label comes from the detection and stays as it is, while the status text is translated.
    EXPECT_EQ(fileClassificationMessages("ru", {unknown})[0], "NOTES.TXT — Unknown — Сохранить raw");
}

}  // namespace
}  // namespace halvorn
