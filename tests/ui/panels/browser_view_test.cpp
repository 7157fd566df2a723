// The browser and selection panels' contents computed from the mock disk's
// item tree and hand-made files: rows and their looks, chips, categories and
// the three cases of the selection panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/analysis/item_tree.h"
#include "core/intake/mock_disk.h"
#include "ui/panels/browser_view.h"

namespace halvorn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Turns a node tree, either empty, built from the mock files or built from a hand-made dump, into
// the texts the browser and selection panels show, and compares them with literal strings. Two
// helpers flatten row and label views into one line each, so a failed comparison prints readable
// text. Node ids such as these are the link between steps: they name the expanded and selected
// rows passed to browserRows and find nodes for selectionView. Files without a node go straight to
// selectionView and selectionNote.
const std::string kDemo = "container:mock-3";
const std::string kSongs = "group:mock-3:songs";

// One row becomes its id, a mark and its flags: "container:mock-3 v selected" is an open, selected
// container. The mark is " v" or " >" only when the row has children; a childless row gives " -"
// and its expanded flag is not looked at.
std::vector<std::string> rowLines(const std::vector<BrowserRowView>& rows) {
    std::vector<std::string> lines;
    for (const BrowserRowView& row : rows) {
        lines.push_back(row.id + (row.hasChildren ? (row.expanded ? " v" : " >") : " -") + (row.child ? " child" : "") +
                        (row.folder ? " folder" : "") + (row.selected ? " selected" : ""));
    }
    return lines;
}

// Joins label and value with "=", so a test can check the text, the order and the absence of rows
// in one comparison.
std::vector<std::string> labelsOf(const SelectionView& view) {
    std::vector<std::string> labels;
    for (const InfoRowView& row : view.rows) labels.push_back(row.label + "=" + row.value);
    return labels;
}

TEST(BrowserView, EmptyTreeShowsZeroChipsAllCategoriesNoRowsAndAwaitsScan) {
    const std::vector<BrowserNode> tree;
    // The same counters feed both the chips and the categories, so the two displays are checked
    // against one count.
    const auto counters = categoryCounters(tree);
    std::vector<std::string> chips;
    for (const ChipView& chip : chipViews(counters)) chips.push_back(chip.text + (chip.lit ? " lit" : ""));
    EXPECT_THAT(chips, ElementsAre("All Items 0 containers / 0 items", "Containers 0", "Songs / Sequences 0", "SysEx 0",
                                   "Voices / Sounds 0"));
    const auto categories = categoryViews(counters, "all");
    // A failed size check must end the test here, because indices 0 and 8 are read next.
    ASSERT_EQ(categories.size(), 9u);
    EXPECT_TRUE(categories[0].active);
    EXPECT_EQ(categories[8].title, "Unknown: 0");
    EXPECT_THAT(browserRows(tree, "all", {}, std::nullopt), IsEmpty());
    // With no node chosen and no scanned file to fall back on, there is nothing to preview. The
    // selection view then gets two null pointers and answers with no rows instead of failing.
    EXPECT_EQ(previewFileFor(tree, nullptr), nullptr);
    EXPECT_THAT(selectionView(nullptr, nullptr, TranslateUi("en")).rows, IsEmpty());
}

TEST(BrowserView, RowsFollowExpansionSelectionAndFilter) {
    // The node tree is built once and shared by all cases; filter and expansion are arguments of
    // browserRows, so no case depends on the one before it.
    const auto tree = buildItemTree(makeMockFiles());
    const struct {
        std::string filter;
        std::set<std::string> expanded;
        std::vector<std::string> rows;
    } cases[] = {
        {"all",
         {},
         {"file:mock-0 -", "file:mock-1 -", "file:mock-2 -", "container:mock-3 > selected", "file:mock-4 -",
          "file:mock-5 -", "file:mock-6 -"}},
        // A collapsed container hides its folders whatever their own expansion.
        {"containers",
         {kDemo},
         {"file:mock-0 -", "file:mock-1 -", "file:mock-2 -", "container:mock-3 - selected", "file:mock-4 -",
          "file:mock-5 -", "file:mock-6 -"}},
        {"sysex", {kDemo, kSongs}, {"container:mock-3 v selected", "group:mock-3:sysex > child folder"}},
        {"sequences",
         {kDemo, kSongs},
         {"container:mock-3 v selected", "group:mock-3:songs v child folder", "marker:mock-3:10:SY80_SEQALL:1 - child",
          "marker:mock-3:21:COM-KSEQ:2 - child", "marker:mock-3:25:KSEQ:3 - child", "marker:mock-3:29:KSEQ:4 - child",
          "marker:mock-3:33:SY1_SEQ:5 - child"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowLines(browserRows(tree, c.filter, c.expanded, kDemo)), c.rows) << c.filter;
    }

    // Only the container is expanded and nothing is selected. Three plain files come first, so the
    // container is row 3 and its first folder, the songs, is row 4.
    const auto rows = browserRows(tree, "all", {kDemo}, std::nullopt);
    const BrowserRowView& container = rows[3];
    EXPECT_EQ(container.rowTitle,
              "DEMO_ALL.T01 \u2014 Yamaha All Data container - opened / Sequence found / SysEx found");
    EXPECT_EQ(container.kindText, "Container");
    EXPECT_EQ(container.offsetText, "file");
    // The cell text and the text under titles are separate values for the same column, so a change
    // to one does not carry over to the other.
    EXPECT_EQ(container.exportText, "Rescue / SysEx / MIDI pending");
    EXPECT_EQ(container.titles.exportText, "Rescue package");
    const BrowserRowView& songs = rows[4];
    EXPECT_EQ(songs.statusText, "Sequence");
    // A folder shows its number of entries where a file shows a size: 5 matches the five markers
    // listed in the sequences case above.
    EXPECT_EQ(songs.sizeText, "5");
    EXPECT_EQ(songs.titles.kind, "Folder");
}

TEST(BrowserView, ChipsLightOnNonZeroCountsButNeverAll) {
    const auto counters = categoryCounters(buildItemTree(makeMockFiles()));
    std::vector<std::string> chips;
    for (const ChipView& chip : chipViews(counters)) chips.push_back(chip.text + (chip.lit ? " lit" : ""));
    // The first chip stays unlit although it counts 14 items; the others light as soon as their
    // count leaves zero, as 1 and 5 do here while the 0 of the voices does not.
    EXPECT_THAT(chips, ElementsAre("All Items 1 containers / 14 items", "Containers 1 lit", "Songs / Sequences 5 lit",
                                   "SysEx 1 lit", "Voices / Sounds 0"));
    const auto categories = categoryViews(counters, "sysex");
    EXPECT_FALSE(categories[0].active);
    EXPECT_TRUE(categories[3].active);
    EXPECT_EQ(categories[3].title, "SysEx: 1");
}

TEST(BrowserView, SelectionRowsByNodeKindAndPreviewFile) {
    const auto tree = buildItemTree(makeMockFiles());
    const TranslateUi en("en");
    const BrowserNode* songs = findNode(tree, kSongs);
    const BrowserNode* marker = findNode(tree, "marker:mock-3:21:COM-KSEQ:2");
    const BrowserNode* block = findNode(tree, "block:mock-3:40:yamaha-sysex:0");
    const BrowserNode* midi = findNode(tree, "file:mock-0");
    // Stops before any of the four pointers is used, as findNode is expected to give null for an
    // id that is not in the tree.
    ASSERT_TRUE(songs && marker && block && midi);

    // A folder has a parent: ITEM, its container's path, no marker, offset or length.
    const auto folderPreview = previewFileFor(tree, songs);
    ASSERT_TRUE(folderPreview);
    EXPECT_EQ(folderPreview->id, "mock-0");  // no file of its own: the first scanned file
    const SelectionView folder = selectionView(songs, folderPreview.get(), en);
    EXPECT_THAT(labelsOf(folder),
                ElementsAre("ITEM=Songs / Sequences (5)", "TYPE=Folder", "STATUS=Native Yamaha sequence data found",
                            "MIDI=Pending native decoder support", "SYSEX=Not applicable",
                            "AVAILABLE=Save rescue package / save raw sequence blocks", "PARENT=MOCK_DISK/DEMO_ALL.T01",
                            "NOTE=5 sequence-related item(s) grouped from this Yamaha container."));
    EXPECT_EQ(folder.hex, folderPreview->hexPreview);

    const auto markerRows = labelsOf(selectionView(marker, nullptr, en));
    // Skips the six rows from ITEM to AVAILABLE and the closing NOTE. Exactly three rows must
    // remain, which also proves that a marker has no LENGTH row. The iterator arithmetic needs at
    // least seven rows.
    EXPECT_THAT(std::vector<std::string>(markerRows.begin() + 6, markerRows.end() - 1),
                ElementsAre("PARENT=MOCK_DISK/DEMO_ALL.T01", "MARKER=COM-KSEQ", "OFFSET=21"));
    const auto blockRows = labelsOf(selectionView(block, nullptr, en));
    // NOTE is last, so the row before it is the block's length.
    EXPECT_EQ(blockRows[blockRows.size() - 2], "LENGTH=6");

    // A top-level node is a FILE whose parent is its own path; it previews itself.
    const auto own = previewFileFor(tree, midi);
    EXPECT_EQ(own.get(), midi->file.get());
    const auto fileRows = labelsOf(selectionView(midi, own.get(), TranslateUi("ru")));
    // Cuts the label off at the first "=", so the value can be compared without tying the test to
    // the Russian label.
    EXPECT_EQ(fileRows[0].substr(fileRows[0].find('=')), "=" + midi->name);
    EXPECT_NE(fileRows[0].substr(0, 4), "FILE");  // the label follows the language
    // The PARENT label stays the same in Russian, and it sits at index 6 as in the English folder
    // view.
    EXPECT_EQ(fileRows[6], "PARENT=" + midi->sourceFile);
}

// A dump's voices come right after its type, in the file's own panel and in the
// node's, slot and name kept together; the RU label follows the language.
TEST(BrowserView, SelectionListsTheVoicesOfADump) {
    ScannedFile dump;
    dump.id = "d";
    dump.name = "LEADS.SYX";
    dump.path = "DISK/LEADS.SYX";
    dump.detection = {"sysex", "Raw SysEx Data", "confirmed", {}, false, "sysex", std::nullopt};
    // The second voice has slot 2 and an empty name, so it is listed as the bare "2", while the
    // first gives "0" and "Pf:Grand" joined by a no-break space.
    dump.voiceDump = VoiceDumpSummary{3, 2, 2, {{0, 0, "Pf:Grand", 1}, {1664, 2, "", 5}}};
    const auto tree = buildItemTree({dump});
    ASSERT_EQ(tree.size(), 1u);
    const std::string voices = "VOICES=0\u00A0Pf:Grand; 2";
    EXPECT_EQ(labelsOf(selectionView(&tree[0], tree[0].file.get(), TranslateUi("en")))[2], voices);
    EXPECT_EQ(labelsOf(selectionView(nullptr, &dump, TranslateUi("en")))[2], voices);
    EXPECT_EQ(labelsOf(selectionView(nullptr, &dump, TranslateUi("ru")))[2], "ГОЛОСА=0\u00A0Pf:Grand; 2");

    // The summary itself stays set and only its list is emptied: a dump without listed voices must
    // not leave an empty VOICES row behind.
    dump.voiceDump->voices.clear();
    for (const auto& row : labelsOf(selectionView(nullptr, &dump, TranslateUi("en")))) {
        EXPECT_NE(row.substr(0, 7), "VOICES=");
    }
}

TEST(BrowserView, FileSelectionWithoutNode) {
    ScannedFile odd;
    odd.id = "odd";
    odd.name = "README";
    odd.path = "DISK/README";
    // 1536 bytes are 1.5 times 1024 and show as "2 KB", so the size is not cut down to 1.
    odd.size = 1536;
    odd.signature = "41 42";
    odd.detection = {"unknown", "Unknown", "likely", {}, true, "raw-preservation", std::nullopt};
    const TranslateUi en("en");
    const SelectionView view = selectionView(nullptr, &odd, en);
    // Without a node the first row is FILE and SIZE, PATH, EXT, CONF and SIG take the place of the
    // node rows. CONF says Unsupported although the detection carries "likely", and the empty
    // extension reads None.
    EXPECT_THAT(labelsOf(view), ElementsAre("FILE=README", "TYPE=Unknown", "SIZE=2 KB", "PATH=DISK/README", "EXT=None",
                                            "CONF=Unsupported", "SIG=41 42", "NOTE=Preserve raw"));
    EXPECT_EQ(view.hex, "No preview bytes available.");

    // The note by file kind, first match wins.
    const struct {
        std::string type;
        std::string extension;
        bool unsupported;
        std::string note;
    } notes[] = {
        {"kseq-candidate", "", false,
         "EXPORT MIDI converts KSEQ songs with the song decoder; Kxx files also get the experimental decode. Raw file "
         "is always preserved."},
        {"sequence", "k07", true,
         "EXPORT MIDI converts KSEQ songs with the song decoder; Kxx files also get the experimental decode. Raw file "
         "is always preserved."},
        {"unknown", "K7", true, "Preserve raw"},
        {"midi", "MID", false, "Exportable"},
    };
    // Each case starts from a fresh copy of the odd file, which is marked unsupported, so the flag
    // has to be set every time. The sequence case is unsupported too and still gets the MIDI note:
    // that choice comes before "Preserve raw".
    for (const auto& n : notes) {
        ScannedFile file = odd;
        file.detection.type = n.type;
        file.extension = n.extension;
        file.detection.unsupported = n.unsupported;
        EXPECT_EQ(selectionNote(file, en), n.note) << n.type << " " << n.extension;
    }
    // The All Data note reads the same in Russian.
    ScannedFile allData = odd;
    // The copy is still marked unsupported, yet the All Data note is expected, so this type also
    // goes ahead of "Preserve raw". The file has no markers, which the note spells out as "none".
    allData.detection.type = "all-data";
    EXPECT_EQ(selectionNote(allData, TranslateUi("ru")), selectionNote(allData, en));
    EXPECT_NE(selectionNote(allData, en).find("Markers: none"), std::string::npos);
}

}  // namespace
}  // namespace halvorn
