/*
 * Checks how scanned files become the browser's tree of containers, folders and items, and which
 * texts the browser shows for them. Small builders make ScannedFile records by hand, buildItemTree
 * turns them into nodes, and the tests then filter, flatten, search, count or describe those
 * nodes. Nodes are addressed by ids made from the file id, so the ids written out here are what
 * links a row to its folder and its file. One test also runs the mock disk through the same steps
 * and compares its container with the hand-written one. No test changes the shared detection
 * constants; a test that needs a variant edits its own copy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/analysis/browser_texts.h"
#include "core/analysis/item_tree.h"
#include "core/intake/mock_disk.h"

namespace halvorn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Detection verdicts as detection gives them for each kind of file.
const Detection kSmf{"midi", "Standard MIDI File", "confirmed", {}, false, "midi", std::nullopt};
const Detection kSysex{"sysex", "Raw SysEx Data", "confirmed", {}, false, "sysex", std::nullopt};
// Files with this detection become container nodes, also when they hold no analysis. The other
// detections here give plain file nodes.
const Detection kAllData{"all-data",         "Yamaha SY All Data container", "likely", {}, false,
                         "raw-preservation", "TXX_CONTAINER_ANALYSIS"};
// This detection alone gives no export. The file's name and signature decide whether it takes the
// voice bank route, as the cases for SY_SYNTH.J01 and OTHER.J02 show.
const Detection kSynthAll{"voice-bank", "Likely Yamaha Synthesizer All", "unsupported", {}, true, std::nullopt,
                          std::nullopt};
const Detection kKxx{"sequence", "Yamaha Kxx Sequence Candidate", "likely", {}, true, "raw-preservation", std::nullopt};
const Detection kDiskImage{"disk-image", "Disk Image", "unsupported", {}, true, std::nullopt, std::nullopt};
const Detection kUnknown{"unknown", "Unknown", "unknown", {}, true, "raw-preservation", std::nullopt};

// Fills a record from its path. "Disk/SONG.MID" with the default size gets the name SONG.MID, the
// id SONG.MID-1000-0 and the extension MID. The folder is not part of the id, so equal names with
// equal sizes share one, which the test on repeated ids relies on.
ScannedFile makeFile(const std::string& path, const Detection& detection, const std::string& signature = "00 01",
                     std::int64_t size = 1000) {
    ScannedFile file;
    // Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    file.name = path.substr(path.find_last_of('/') + 1);
    file.id = file.name + "-" + std::to_string(size) + "-0";
    file.path = path;
    const std::size_t dot = file.name.find_last_of('.');
    // A name without a dot keeps an empty extension.
    if (dot != std::string::npos) {
        for (char c : file.name.substr(dot + 1)) file.extension += static_cast<char>(std::toupper(c));
    }
    file.size = size;
    file.signature = signature;
    file.detection = detection;
    return file;
}

// A block found by its marker: the marker text is kept, the hex preview stays empty, and the
// status is the one the whole analysis carries.
ContainerBlock markerBlock(const std::string& marker, std::int64_t offset, std::int64_t length, double confidence) {
    return {"embedded-kseq", offset, length, confidence, marker, {}, "sequence suspected, parser incomplete"};
}

// The mock disk's DEMO_ALL.T01: "SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ" then F0 43 10 7E 00 F7.
ScannedFile demoAll() {
    ScannedFile file = makeFile("MOCK_DISK/DEMO_ALL.T01", kAllData, "53 59 38 30 20 41 4C 4C", 131072);
    // Replaces the id derived from the name, so that this file and the fourth mock file give the
    // same node ids.
    file.id = "mock-3";
    ContainerAnalysis analysis;
    analysis.sourceFileName = "DEMO_ALL.T01";
    analysis.containerType = "all-data-t";
    // The analysed content is 46 bytes, 40 of text and 6 of SysEx, while the file's own size above
    // is 131072. The tree shows the latter.
    analysis.fileSize = 46;
    // Markers may overlap: SEQ at 15 lies inside SY80_SEQALL at 10, and KSEQ at 25 inside COM-KSEQ
    // at 21. The bare SEQ entries are here to show that they get no row.
    analysis.markers = {{"SY80 ALL", 0, "ascii"},  {"SY80_SEQALL", 10, "ascii"}, {"SEQ", 15, "ascii"},
                        {"COM-KSEQ", 21, "ascii"}, {"KSEQ", 25, "ascii"},        {"SEQ", 26, "ascii"},
                        {"KSEQ", 29, "ascii"},     {"SEQ", 30, "ascii"},         {"SY1_SEQ", 33, "ascii"},
                        {"SEQ", 37, "ascii"},      {"F0 43", 40, "binary"}};
    analysis.blocks = {
        {"yamaha-sysex", 40, 6, 0.85, "F0 43", *HexPreview::fromText("F0 43 10 7E 00 F7"),
         "Yamaha SysEx candidate extracted"},
        markerBlock("SY80_SEQALL", 10, 19, 0.75),
        markerBlock("COM-KSEQ", 21, 19, 0.75),
        markerBlock("KSEQ", 25, 21, 0.75),
        markerBlock("KSEQ", 29, 17, 0.75),
        markerBlock("SY1_SEQ", 33, 16, 0.55),
    };
    analysis.conversionStatus = "sequence suspected, parser incomplete";
    file.containerAnalysis = analysis;
    return file;
}

// A container of 4096 bytes with the given markers and blocks. Analysis fields that are not set
// keep their defaults, so the tests using it rest on the two lists, the name and the detection.
ScannedFile containerWith(const std::string& path, std::vector<ContainerMarker> markers,
                          std::vector<ContainerBlock> blocks = {}) {
    ScannedFile file = makeFile(path, kAllData, "00 01", 4096);
    ContainerAnalysis analysis;
    analysis.sourceFileName = file.name;
    analysis.markers = std::move(markers);
    analysis.blocks = std::move(blocks);
    file.containerAnalysis = analysis;
    return file;
}

// Names of one level only. Children are not visited, so nested rows must be flattened first.
std::vector<std::string> namesOf(const std::vector<BrowserNode>& nodes) {
    std::vector<std::string> names;
    for (const BrowserNode& node : nodes) names.push_back(node.name);
    return names;
}

std::vector<std::string> idsOf(const std::vector<BrowserNode>& nodes) {
    std::vector<std::string> ids;
    for (const BrowserNode& node : nodes) ids.push_back(node.id);
    return ids;
}

// Appends the ids of a whole subtree, each parent before its children. Passing the result to
// flattenVisible as the expanded set opens every row.
void collectIds(const std::vector<BrowserNode>& nodes, std::vector<std::string>& out) {
    for (const BrowserNode& node : nodes) {
        out.push_back(node.id);
        collectIds(node.children, out);
    }
}

// Two containers and three plain files: the tree the filter cases run on.
std::vector<ScannedFile> mixedDisk() {
    // Tests pick files by their place in this list, such as tree[2] for SONG.MID or files[1] for
    // SOUNDS.T02, so a new entry belongs at the end.
    return {
        demoAll(),
        containerWith("Disk/SOUNDS.T02", {{"VOICE", 64, "ascii"}, {"MULTI", 32, "ascii"}}),
        makeFile("Disk/SONG.MID", kSmf),
        makeFile("Disk/SONG_ALL.K01", kKxx),
        makeFile("Disk/DISK.IMG", kDiskImage),
    };
}

// Follows one container through its three levels. The container carries the file, the folders
// group by kind, and the items point back to their folder and source.
TEST(ItemTree, DemoAllDataContainerOpensIntoThreeFolders) {
    const std::vector<BrowserNode> tree = buildItemTree({demoAll()});
    ASSERT_EQ(tree.size(), 1u);
    const BrowserNode& container = tree[0];
    EXPECT_EQ(container.id, "container:mock-3");
    // nodeIdForFile must agree with the tree, as it names the node from the file alone.
    EXPECT_EQ(container.id, nodeIdForFile(demoAll()));
    EXPECT_EQ(container.kind, "container");
    EXPECT_EQ(container.typeLabel, "Yamaha SY All Data container");
    // The two endings appear because the container holds sequence items and a SysEx item. A
    // container without either shows just the opening words.
    EXPECT_EQ(container.status, "Yamaha All Data container - opened / Sequence found / SysEx found");
    EXPECT_EQ(container.exportState, "rescue-ready");
    EXPECT_EQ(container.confidence, "likely");
    EXPECT_EQ(container.size, 131072);
    EXPECT_EQ(container.depth, 0);
    EXPECT_FALSE(container.parentId.has_value());
    ASSERT_TRUE(container.file);
    EXPECT_EQ(container.file->path, "MOCK_DISK/DEMO_ALL.T01");

    // Only folders that have items are made, so the voice and system folders are missing here.
    // ASSERT guards the indexing below.
    ASSERT_THAT(namesOf(container.children), ElementsAre("Songs / Sequences", "SysEx", "Technical / Raw Blocks"));
    EXPECT_THAT(idsOf(container.children),
                ElementsAre("group:mock-3:songs", "group:mock-3:sysex", "group:mock-3:technical"));
    for (const BrowserNode& folder : container.children) {
        EXPECT_EQ(folder.parentId, "container:mock-3");
        EXPECT_EQ(folder.kind, "folder");
        EXPECT_EQ(folder.typeLabel, "Folder");
        EXPECT_EQ(folder.depth, 1);
        // For a folder, size is the number of items in it and not a count of bytes.
        EXPECT_EQ(folder.size, static_cast<std::int64_t>(folder.children.size()));
        for (const BrowserNode& item : folder.children) {
            EXPECT_EQ(item.parentId, folder.id);
            EXPECT_EQ(item.depth, 2);
            EXPECT_EQ(item.sourceFile, "MOCK_DISK/DEMO_ALL.T01");
            // The scanned file hangs on the container node. An item has just the path of its
            // source.
            EXPECT_FALSE(item.file);
        }
    }

    const BrowserNode& songs = container.children[0];
    EXPECT_EQ(songs.status, "Sequence data found");
    EXPECT_EQ(songs.exportState, "midi-pending");
    EXPECT_THAT(namesOf(songs.children),
                ElementsAre("Sequencer All Header/Table", "KSEQ Sequence Container", "KSEQ Sequence Data",
                            "KSEQ Sequence Data", "Native Yamaha Sequence Payload"));
    // The last number counts the markers that become items, in the order of the analysis. SY80 ALL
    // takes 0, SY80_SEQALL 1, and the SEQ at 15 is passed over without using a number, so COM-KSEQ
    // gets 2.
    EXPECT_THAT(idsOf(songs.children),
                ElementsAre("marker:mock-3:10:SY80_SEQALL:1", "marker:mock-3:21:COM-KSEQ:2", "marker:mock-3:25:KSEQ:3",
                            "marker:mock-3:29:KSEQ:4", "marker:mock-3:33:SY1_SEQ:5"));
    const BrowserNode& header = songs.children[0];
    EXPECT_EQ(header.kind, "sequencer-header");
    EXPECT_EQ(header.marker, "SY80_SEQALL");
    EXPECT_EQ(header.typeLabel, "SY80_SEQALL");
    EXPECT_EQ(header.offset, 10);
    // A marker gives a position but no extent, so length stays unset; a block has both.
    EXPECT_FALSE(header.length.has_value());
    EXPECT_EQ(header.status, "Native Yamaha sequence found - MIDI conversion pending");
    EXPECT_EQ(header.confidence, "likely");

    const BrowserNode& sysex = container.children[1];
    ASSERT_EQ(sysex.children.size(), 1u);
    const BrowserNode& frame = sysex.children[0];
    EXPECT_EQ(frame.id, "block:mock-3:40:yamaha-sysex:0");
    EXPECT_EQ(frame.name, "Yamaha SysEx Block 001");
    EXPECT_EQ(frame.kind, "sysex");
    EXPECT_EQ(frame.marker, "F0 43");
    EXPECT_EQ(frame.offset, 40);
    EXPECT_EQ(frame.length, 6);
    // Confidence is text throughout the tree: a word such as "likely" for files and markers, the
    // number written out for blocks.
    EXPECT_EQ(frame.confidence, "0.85");
    EXPECT_EQ(frame.exportState, "sysex-ready");
    ASSERT_TRUE(frame.block);
    // The name is built from the container's name without its extension, the block type and the
    // decimal offset padded to eight digits, here 40.
    EXPECT_EQ(frame.extractedFileName, "DEMO_ALL_yamaha_sysex_offset_00000040.syx");

    const BrowserNode& technical = container.children[2];
    // The raw sequence item is added beside the header marker. The five sequence blocks of the
    // analysis get no rows of their own.
    EXPECT_THAT(idsOf(technical.children), ElementsAre("marker:mock-3:0:SY80 ALL:0", "raw-sequence:mock-3"));
    EXPECT_EQ(technical.children[0].name, "All Data Header");
    const BrowserNode& raw = technical.children[1];
    EXPECT_EQ(raw.name, "Raw Extracted Sequence Blocks");
    EXPECT_EQ(raw.kind, "raw-block");
    EXPECT_EQ(raw.typeLabel, "raw sequence");
    EXPECT_EQ(raw.exportState, "raw-ready");
    // It stands for no single place in the file, so it has neither marker nor offset.
    EXPECT_FALSE(raw.marker.has_value());
    EXPECT_FALSE(raw.offset.has_value());
}

TEST(ItemTree, MockDiskTreeFromRealAnalysis) {
    const std::vector<BrowserNode> tree = buildItemTree(makeMockFiles());
    std::vector<std::string> top;
    // Id, export state and status are joined into one string, so a failure shows all three for the
    // file concerned.
    for (const BrowserNode& node : tree) top.push_back(node.id + " " + node.exportState + " " + node.status);
    EXPECT_THAT(top,
                ElementsAre("file:mock-0 midi-ready Found", "file:mock-1 raw-ready Not convertible yet",
                            "file:mock-2 none Not convertible yet",
                            "container:mock-3 rescue-ready Yamaha All Data container - opened / Sequence found / "
                            "SysEx found",
                            "file:mock-4 raw-ready Kxx sequence - EXPORT MIDI runs the experimental decoder and the "
                            "song decoder",
                            "file:mock-5 raw-ready KSEQ song - EXPORT MIDI converts it with the song decoder",
                            "file:mock-6 raw-ready Not convertible yet"));

    // The container built from the analysed bytes is the one built from the
    // hand-written analysis above, row for row.
    const auto rowsOf = [](const BrowserNode& container) {
        std::vector<std::string> rows;
        std::vector<std::string> ids;
        // The container is wrapped in a list of one so that its own id is collected too; without
        // it the container would stay closed and give a single row.
        collectIds({container}, ids);
        for (const BrowserNode& row : flattenVisible({container}, std::set<std::string>(ids.begin(), ids.end()))) {
            rows.push_back(row.id + " | " + row.name + " | " + offsetCellText(row) + " | " + rowTitles(row).size +
                           " | " + row.confidence + " | " + row.status);
        }
        return rows;
    };
    // Equality shows that demoAll matches what the analysis finds in the mock bytes. If the marker
    // rules change, the hand-written analysis has to change with them.
    EXPECT_EQ(rowsOf(tree[3]), rowsOf(buildItemTree({demoAll()})[0]));
    // One container, 3 folders and 5 + 1 + 2 items make 12. The count also keeps the comparison
    // above from passing on two containers that failed to open.
    EXPECT_EQ(rowsOf(tree[3]).size(), 12u);
}

TEST(ItemTree, TopLevelFileNodesByDetection) {
    // This file and the next share a detection. The signature makes the difference: the first
    // takes the voice bank route, the second stays without an export.
    ScannedFile routeJ = makeFile("Disk/SY_SYNTH.J01", kSynthAll, "SY1 ALL");
    ScannedFile plainJ = makeFile("Disk/OTHER.J02", kSynthAll, "59 41 4D 41 48 41 2D 53");
    // A different label and a lower confidence must change neither the status nor the export state
    // of a MIDI file; both are still shown on the node as given.
    ScannedFile midiLikely = makeFile("Disk/PERF.X01", kSmf);
    midiLikely.detection.label = "SY99 Standard MIDI File";
    midiLikely.detection.confidence = "likely";
    struct Case {
        ScannedFile file;
        std::string status;
        std::string exportState;
    };
    // One case for each outcome of a plain file. The disk image and the text file share a status,
    // yet only the latter can be saved raw.
    const std::vector<Case> cases = {
        {routeJ, "Voice SysEx ready - SY2TG77-safe voice bank", "sysex-ready"},
        {plainJ, "Not convertible yet", "none"},
        {makeFile("Disk/A.MID", kSmf), "Found", "midi-ready"},
        {midiLikely, "Found", "midi-ready"},
        {makeFile("Disk/BULK.SYX", kSysex), "Found", "sysex-ready"},
        {makeFile("Disk/SONG.K01", kKxx),
         "Kxx sequence - EXPORT MIDI runs the experimental decoder and the song decoder", "raw-ready"},
        {makeFile("Disk/DISK.IMG", kDiskImage), "Not convertible yet", "none"},
        {makeFile("Disk/NOTES.TXT", kUnknown), "Not convertible yet", "raw-ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.path);
        const std::vector<BrowserNode> tree = buildItemTree({c.file});
        ASSERT_EQ(tree.size(), 1u);
        const BrowserNode& node = tree[0];
        EXPECT_EQ(node.id, "file:" + c.file.id);
        // Checked for plain files as well, since their ids start with "file:" instead of
        // "container:".
        EXPECT_EQ(node.id, nodeIdForFile(c.file));
        EXPECT_EQ(node.kind, "file");
        EXPECT_EQ(node.name, c.file.name);
        EXPECT_EQ(node.typeLabel, c.file.detection.label);
        EXPECT_EQ(node.confidence, c.file.detection.confidence);
        EXPECT_EQ(node.status, c.status);
        EXPECT_EQ(node.exportState, c.exportState);
        EXPECT_THAT(node.children, IsEmpty());
    }
}

// The route needs both halves. The name or the extension must be J or T with exactly two digits,
// and the signature must be one of the two accepted texts.
TEST(ItemTree, VoiceBankRouteNeedsSuffixAndSignature) {
    struct Case {
        std::string name;
        std::string extension;
        std::string signature;
        bool route;
    };
    // T1 and T001 have one digit too few and one too many. K01 has the right digits but the wrong
    // letter. The last three have a fitting suffix and fail on the signature alone.
    const std::vector<Case> cases = {
        {"SY_SYNTH.J01", "J01", "SY1 ALL", true},
        {"all.t99", "T99", "SY1 SYNALL", true},
        {"BANK.T05", "", "SY1 ALL", true},  // name alone is enough
        {"BANK", "J07", "SY1 ALL", true},   // extension alone is enough
        {"BANK.K01", "K01", "SY1 ALL", false},
        {"BANK.T1", "T1", "SY1 ALL", false},
        {"BANK.T001", "T001", "SY1 ALL", false},
        {"BANK.J01", "J01", "SY1 SEQALL", false},
        {"BANK.J01", "J01", "53 59 31 20 41 4C 4C", false},
        {"BANK.J01", "J01", "empty", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.extension + " / " + c.signature);
        ScannedFile file = makeFile("Disk/" + c.name, kSynthAll, c.signature);
        // Overrides the extension that makeFile took from the name, so that the two can disagree
        // and each be tested without the other.
        file.extension = c.extension;
        EXPECT_EQ(isVoiceBankRouteFile(file), c.route);
    }
}

// The voice bank route wins over the container's usual status and export state, though a sequence
// marker is present.
TEST(ItemTree, VoiceBankContainerIsSysexReady) {
    ScannedFile file = containerWith("Disk/SY1ALL.T03", {{"SY80 ALL", 0, "ascii"}, {"KSEQ", 20, "ascii"}});
    file.signature = "SY1 ALL";
    const BrowserNode container = buildItemTree({file})[0];
    EXPECT_EQ(container.status, "Voice SysEx ready - SY2TG77-safe voice bank");
    EXPECT_EQ(container.exportState, "sysex-ready");
    // The route changes the texts of the container, not its contents: the folders are built from
    // the markers as before.
    EXPECT_THAT(namesOf(container.children), ElementsAre("Songs / Sequences", "Technical / Raw Blocks"));
}

// Numbers and order come from different sources. An item's number is its place in the analysis
// list, while the folder sorts its items afterwards, so sorting before numbering would change the
// ids.
TEST(ItemTree, ContainerItemsNumberingAndFolderOrder) {
    // Markers and blocks deliberately out of offset order: numbering follows the
    // analysis lists, folder order follows offsets.
    const ScannedFile file = containerWith("Disk/MIXED.T04",
                                           {{"MThd", 2, "ascii"},
                                            {"SY1_SEQALL", 80, "ascii"},
                                            {"SONG", 90, "ascii"},
                                            {"VCED", 95, "ascii"},
                                            {"VOICE", 100, "ascii"},
                                            {"MULTI", 120, "ascii"},
                                            {"SYSTEM", 140, "ascii"},
                                            {"SYSTEM", 130, "ascii"},
                                            {"F0 43", 300, "binary"},
                                            {"F0 43", 200, "binary"}},
                                           {{"embedded-standard-midi", 2, 40, 0.95, "MThd", {}, ""},
                                            {"yamaha-sysex", 300, 10, 0.85, "F0 43", {}, ""},
                                            {"yamaha-sysex", 200, 10, 0.85, "", {}, ""},
                                            {"voice-data", 100, 20, 0.45, "VOICE", {}, ""}});
    const BrowserNode container = buildItemTree({file})[0];
    EXPECT_EQ(container.status, "Yamaha All Data container - opened / Sequence found / SysEx found");
    ASSERT_THAT(namesOf(container.children), ElementsAre("Songs / Sequences", "SysEx", "Voices / Sounds",
                                                         "System / Setup", "Technical / Raw Blocks"));
    // Here the key is MIXED.T04-4096-0, from the name and the fixed size containerWith uses.
    const std::string key = file.id;

    // SONG ranks before the sequencer header whatever the offsets.
    const BrowserNode& songs = container.children[0];
    // SONG lies at 90 and the sequencer data at 80, so sorting by offset alone would turn them
    // round.
    EXPECT_THAT(namesOf(songs.children), ElementsAre("Song Name / Song Marker Candidate", "Sequencer All Data"));
    EXPECT_EQ(songs.children[0].kind, "raw-block");

    // Embedded MIDI takes block number 0, so the SysEx blocks start at 002; the
    // folder orders by offset while the numbers keep block order.
    const BrowserNode& sysex = container.children[1];
    // Block ids count from 0 and names from 1. The block at 200 is third in the list, so its id
    // ends in 2 and its name in 003.
    EXPECT_THAT(idsOf(sysex.children),
                ElementsAre("block:" + key + ":200:yamaha-sysex:2", "block:" + key + ":300:yamaha-sysex:1"));
    EXPECT_THAT(namesOf(sysex.children), ElementsAre("Yamaha SysEx Block 003", "Yamaha SysEx Block 002"));
    EXPECT_EQ(sysex.children[0].typeLabel, "yamaha-sysex");  // a block without marker shows its type

    // Only listed markers become items (VCED and MThd do not; the voice-data block neither).
    const BrowserNode& sounds = container.children[2];
    EXPECT_THAT(namesOf(sounds.children), ElementsAre("Voice Data Candidate", "Multi/Performance Data Candidate"));
    // The listed markers count SY1_SEQALL 0, SONG 1, VOICE 2, MULTI 3, then SYSTEM at 140 as 4 and
    // at 130 as 5. The folder shows the one at 130 first.
    EXPECT_THAT(idsOf(container.children[3].children),
                ElementsAre("marker:" + key + ":130:SYSTEM:5", "marker:" + key + ":140:SYSTEM:4"));

    const BrowserNode& technical = container.children[4];
    // Embedded MIDI is put with the technical blocks and not with the songs, though it is the part
    // that is ready as MIDI.
    EXPECT_THAT(namesOf(technical.children), ElementsAre("Standard MIDI File", "Raw Extracted Sequence Blocks"));
    const BrowserNode& midi = technical.children[0];
    EXPECT_EQ(midi.id, "block:" + key + ":2:embedded-standard-midi:0");
    EXPECT_EQ(midi.kind, "embedded-midi");
    EXPECT_EQ(midi.exportState, "midi-ready");
    EXPECT_EQ(midi.confidence, "0.95");
    EXPECT_EQ(midi.length, 40);
}

TEST(ItemTree, SoundOnlyContainerHasOneFolderAndNoSuffix) {
    const BrowserNode container =
        buildItemTree({containerWith("Disk/V.T01", {{"VOICE", 10, "ascii"}, {"VOICE", 50, "ascii"}})})[0];
    // Sound markers add nothing to the status, which names just sequence and SysEx finds.
    EXPECT_EQ(container.status, "Yamaha All Data container - opened");
    ASSERT_THAT(namesOf(container.children), ElementsAre("Voices / Sounds"));
    // Two markers with the same text at different offsets stay two items.
    EXPECT_EQ(container.children[0].size, 2);
}

// A container stays a container when nothing in it can be listed, whether it was never analysed or
// has only markers that do not become items.
TEST(ItemTree, ContainerWithoutItemsIsEmptyAndCountsAsNoItem) {
    ScannedFile unanalysed = makeFile("Disk/EMPTY.T01", kAllData);
    // SEQ and TEMPO are recorded by the analysis but have no row in the tree, so this container
    // ends up as empty as the one without an analysis.
    const ScannedFile onlyUnlisted = containerWith("Disk/SEQ.T02", {{"SEQ", 0, "ascii"}, {"TEMPO", 9, "ascii"}});
    const std::vector<BrowserNode> tree = buildItemTree({unanalysed, onlyUnlisted});
    for (const BrowserNode& container : tree) {
        SCOPED_TRACE(container.name);
        EXPECT_EQ(container.kind, "container");
        EXPECT_THAT(container.children, IsEmpty());
        EXPECT_EQ(container.status, "Yamaha All Data container - opened");
        // Opening an empty container adds no row: the two containers remain the two rows.
        EXPECT_THAT(flattenVisible(tree, {container.id}), ::testing::SizeIs(2));
        const SelectionDetails details = selectionDetails(container);
        EXPECT_EQ(details.sysex, "Not found");
        EXPECT_EQ(details.note,
                  "Sequence data: Not found. SysEx data: Not found. Expand this file to view internal Yamaha data.");
    }
    const std::vector<CategoryCounter> counters = categoryCounters(tree);
    // An empty container must not be taken for a leaf. If it were, the item count would be 2
    // instead of 0.
    EXPECT_EQ(counters[0].count, "2 containers / 0 items");
    EXPECT_EQ(counters[1].count, "2");
}

// Scanned ids can repeat, but node ids must not, because selection, expansion and search go by id
// alone.
TEST(ItemTree, RepeatedFileIdsGetDistinctNodeIds) {
    // Same name, size and time in two folders: equal scanned ids.
    const ScannedFile first = demoAll();
    ScannedFile second = demoAll();
    second.path = "MOCK_DISK/COPY/DEMO_ALL.T01";
    ScannedFile plainA = makeFile("Disk/A/SONG.MID", kSmf);
    ScannedFile plainB = makeFile("Disk/B/SONG.MID", kSmf);
    // The premise of the test: if makeFile ever put the folder into the id, the checks below would
    // prove nothing.
    ASSERT_EQ(plainA.id, plainB.id);

    // The first file keeps the plain id, a repeat gets "@" and its path, and a repeat with the
    // same path as well gets "#2" on top. Ids of files seen first therefore do not depend on later
    // copies.
    const std::vector<BrowserNode> tree = buildItemTree({first, plainA, second, plainB, plainB});
    EXPECT_THAT(idsOf(tree),
                ElementsAre("container:mock-3", "file:SONG.MID-1000-0", "container:mock-3@MOCK_DISK/COPY/DEMO_ALL.T01",
                            "file:SONG.MID-1000-0@Disk/B/SONG.MID", "file:SONG.MID-1000-0@Disk/B/SONG.MID#2"));
    // The longer key is handed down, so folders and items of the copy differ from those of the
    // first container too.
    EXPECT_EQ(tree[2].children[0].id, "group:mock-3@MOCK_DISK/COPY/DEMO_ALL.T01:songs");
    EXPECT_EQ(tree[2].children[0].children[0].parentId, tree[2].children[0].id);

    std::vector<std::string> all;
    collectIds(tree, all);
    // A set drops repeats, so equal sizes mean that no id occurs twice at any level.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    // The copy is found as itself, not as the first file.
    const BrowserNode* copy = findNode(tree, tree[2].id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->file->path, "MOCK_DISK/COPY/DEMO_ALL.T01");
}

TEST(ItemTree, LeavesAndCategoryCounters) {
    const std::vector<BrowserNode> tree = buildItemTree(mixedDisk());
    // Leaves come in folder order, and neither the container nor its folders are among them.
    EXPECT_THAT(namesOf(leafNodes(tree[0])),
                ElementsAre("Sequencer All Header/Table", "KSEQ Sequence Container", "KSEQ Sequence Data",
                            "KSEQ Sequence Data", "Native Yamaha Sequence Payload", "Yamaha SysEx Block 001",
                            "All Data Header", "Raw Extracted Sequence Blocks"));
    // A plain file has no children and counts as its own leaf.
    EXPECT_THAT(namesOf(leafNodes(tree[2])), ElementsAre("SONG.MID"));

    // Items: 8 of DEMO_ALL, 2 sound candidates, 3 plain files.
    std::vector<std::string> got;
    // Counters overlap: the five sequence items are also the five with MIDI pending. DISK.IMG
    // falls under none of the special groups and shows up just in the total, and SONG.MID is MIDI
    // ready without counting as a sequence.
    for (const CategoryCounter& c : categoryCounters(tree)) got.push_back(c.key + " | " + c.label + " | " + c.count);
    EXPECT_THAT(got,
                ElementsAre("all | All Items | 2 containers / 13 items", "containers | Containers | 2",
                            "sequences | Songs / Sequences | 5", "sysex | SysEx | 1", "sounds | Voices / Sounds | 2",
                            "midi-ready | MIDI Ready | 1", "midi-pending | MIDI Pending | 5",
                            // header, raw sequence, two sound candidates, the Kxx file
                            "raw | Technical / Raw | 5", "unknown | Unknown | 0"));

    const std::vector<CategoryCounter> none = categoryCounters(buildItemTree(std::vector<ScannedFile>{}));
    ASSERT_EQ(none.size(), 9u);
    EXPECT_EQ(none[0].count, "0 containers / 0 items");
    // Starts at 1 because the first counter has its own wording with two numbers.
    for (std::size_t i = 1; i < none.size(); ++i) EXPECT_EQ(none[i].count, "0") << none[i].key;
}

// Filtering keeps the way down to a match: a container and a folder stay if something below them
// matches, and siblings that do not match go.
TEST(ItemTree, FilterTreeByKey) {
    const std::vector<BrowserNode> tree = buildItemTree(mixedDisk());
    struct Case {
        std::string key;
        std::vector<std::string> rows;  // flattened with everything expanded
    };
    // "containers" is the odd one: it keeps the top level whole, plain files included, and drops
    // what lies below. An unknown key gives an empty tree, just as a known key without matches
    // does.
    const std::vector<Case> cases = {
        {"containers", {"DEMO_ALL.T01", "SOUNDS.T02", "SONG.MID", "SONG_ALL.K01", "DISK.IMG"}},
        {"midi-pending",
         {"DEMO_ALL.T01", "Songs / Sequences", "Sequencer All Header/Table", "KSEQ Sequence Container",
          "KSEQ Sequence Data", "KSEQ Sequence Data", "Native Yamaha Sequence Payload"}},
        {"sequences",
         {"DEMO_ALL.T01", "Songs / Sequences", "Sequencer All Header/Table", "KSEQ Sequence Container",
          "KSEQ Sequence Data", "KSEQ Sequence Data", "Native Yamaha Sequence Payload"}},
        {"sysex", {"DEMO_ALL.T01", "SysEx", "Yamaha SysEx Block 001"}},
        {"sounds", {"SOUNDS.T02", "Voices / Sounds", "Multi/Performance Data Candidate", "Voice Data Candidate"}},
        {"midi-ready", {"SONG.MID"}},
        {"raw",
         {"DEMO_ALL.T01", "Technical / Raw Blocks", "All Data Header", "Raw Extracted Sequence Blocks", "SOUNDS.T02",
          "Voices / Sounds", "Multi/Performance Data Candidate", "Voice Data Candidate", "SONG_ALL.K01"}},
        {"unknown", {}},
        {"no-such-key", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<BrowserNode> filtered = filterTree(tree, c.key);
        std::vector<std::string> allIds;
        collectIds(filtered, allIds);
        // With each id of the filtered tree expanded, the rows list everything the filter kept,
        // and nothing is hidden by a closed folder.
        const std::set<std::string> everything(allIds.begin(), allIds.end());
        const std::vector<BrowserNode> rows = flattenVisible(filtered, everything);
        EXPECT_EQ(namesOf(rows), c.rows);
        for (const BrowserNode& row : rows) {
            const BrowserNode* original = findNode(tree, row.id);
            ASSERT_NE(original, nullptr) << row.id;  // ids survive filtering
            EXPECT_EQ(original->name, row.name);
        }
        // Rows alone would not show whether children were removed or merely absent from the
        // expanded set, so the nodes are checked as well.
        if (c.key == "containers") {
            for (const BrowserNode& row : rows) EXPECT_THAT(row.children, IsEmpty());
        }
    }
    // "all" leaves the tree as it is; with nothing expanded, that is one row for each top node.
    EXPECT_EQ(flattenVisible(filterTree(tree, "all"), {}).size(), tree.size());
}

TEST(ItemTree, FolderNamesOnlyMatchFolders) {
    // A plain file that happens to be named like a category folder is not one.
    ScannedFile named = makeFile("Disk/SysEx", kDiskImage);
    const std::vector<BrowserNode> tree = buildItemTree({named});
    // The file's name equals the folder's, so a filter that went by the name without looking at
    // the kind would let it through.
    EXPECT_THAT(filterTree(tree, "sysex"), IsEmpty());
}

TEST(ItemTree, FlattenFollowsExpansionPerId) {
    const std::vector<BrowserNode> tree = buildItemTree(mixedDisk());
    const std::string songs = "group:mock-3:songs";
    // With an empty set only the top level shows, whatever the nodes hold.
    EXPECT_THAT(namesOf(flattenVisible(tree, {})),
                ElementsAre("DEMO_ALL.T01", "SOUNDS.T02", "SONG.MID", "SONG_ALL.K01", "DISK.IMG"));
    // A folder expanded under a collapsed container stays hidden.
    EXPECT_EQ(flattenVisible(tree, {songs}).size(), 5u);
    // Opening the container adds its 3 folders to the 5 top rows, right below it, while the
    // folders themselves stay closed.
    EXPECT_THAT(namesOf(flattenVisible(tree, {"container:mock-3"})),
                ElementsAre("DEMO_ALL.T01", "Songs / Sequences", "SysEx", "Technical / Raw Blocks", "SOUNDS.T02",
                            "SONG.MID", "SONG_ALL.K01", "DISK.IMG"));
    // Each level needs its own id in the set. The SysEx folder now shows its one item between
    // itself and the next folder.
    const std::vector<BrowserNode> rows = flattenVisible(tree, {"container:mock-3", "group:mock-3:sysex"});
    EXPECT_THAT(namesOf(rows),
                ElementsAre("DEMO_ALL.T01", "Songs / Sequences", "SysEx", "Yamaha SysEx Block 001",
                            "Technical / Raw Blocks", "SOUNDS.T02", "SONG.MID", "SONG_ALL.K01", "DISK.IMG"));
    // Expanding a leaf id changes nothing.
    EXPECT_EQ(flattenVisible(tree, {"file:SONG.MID-1000-0"}).size(), 5u);
}

TEST(ItemTree, FindNodeSearchesDepthFirst) {
    const std::vector<BrowserNode> tree = buildItemTree(mixedDisk());
    // An item two levels down is found by its full id, which holds the file, offset, marker and
    // number.
    const BrowserNode* found = findNode(tree, "marker:mock-3:25:KSEQ:3");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->offset, 25);
    ASSERT_NE(findNode(tree, "file:DISK.IMG-1000-0"), nullptr);
    // An unknown id and an empty tree both give a null pointer, so callers must test the result
    // before using it.
    EXPECT_EQ(findNode(tree, "container:nothing"), nullptr);
    EXPECT_EQ(findNode({}, "container:mock-3"), nullptr);
}

TEST(BrowserTexts, SizeText) {
    // The unit is chosen from the byte count before rounding, so 1048575 shows as 1024 KB and not
    // 1.00 MB. Halves go up: 1536 is 1.5 KB and shows 2, and 1179648 is exactly 1.125 MB and shows
    // 1.13, where rounding to even would give 1.12. MB is the largest unit.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.00 MB"},
        {1179648, "1.13 MB"},
        {1174405, "1.12 MB"},
        {1468006, "1.40 MB"},
        {1073741824, "1024.00 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(sizeText(bytes), text) << bytes;
}

// Each node has short cell texts and longer titles. The cell gives 128 KB where the title gives
// 131072, and a status cell shortens the full sentence that the title keeps.
TEST(BrowserTexts, CellTextsAndRowTitles) {
    const std::vector<BrowserNode> tree = buildItemTree(mixedDisk());
    struct Case {
        std::string id;
        std::vector<std::string> cells;   // kind, offset, size, status, export
        std::vector<std::string> titles;  // name, kind, offset, size, status, export
    };
    // The size column depends on the kind of node: bytes with a unit for files and blocks, a plain
    // count for folders, and nothing for a marker, which has no length. The offset column says
    // "file" for top nodes but their title is empty.
    const std::vector<Case> cases = {
        {"container:mock-3",
         {"Container", "file", "128 KB", "Opened", "Rescue / SysEx / MIDI pending"},
         {"DEMO_ALL.T01", "Yamaha SY All Data container", "", "131072",
          "Yamaha All Data container - opened / Sequence found / SysEx found", "Rescue package"}},
        {"group:mock-3:songs",
         {"Folder", "", "5", "Sequence", "MIDI pending"},
         {"Songs / Sequences", "Folder", "", "5", "Sequence data found", "MIDI pending"}},
        {"group:mock-3:sysex", {"Folder", "", "1", "Yamaha SysEx", "SysEx"}, {}},
        {"group:mock-3:technical", {"Folder", "", "2", "Technical/raw Yamaha data preserved", "Raw"}, {}},
        {"block:mock-3:40:yamaha-sysex:0",
         {"F0 43", "40", "6 B", "SysEx ready", "SysEx"},
         {"Yamaha SysEx Block 001", "F0 43", "40", "6", "Yamaha SysEx data found - export available", "SysEx ready"}},
        {"marker:mock-3:10:SY80_SEQALL:1", {"SY80_SEQALL", "10", "", "MIDI pending", "MIDI pending"}, {}},
        {"raw-sequence:mock-3",
         {"Raw", "", "", "Raw", "Raw"},
         {"Raw Extracted Sequence Blocks", "raw sequence", "", "", "Raw sequence block saved for future decoder",
          "Raw"}},
        {"file:SONG.MID-1000-0", {"File", "file", "1000 B", "MIDI ready", "MIDI"}, {}},
        {"file:DISK.IMG-1000-0",
         {"File", "file", "1000 B", "Pending", ""},
         {"DISK.IMG", "Disk Image", "", "1000", "Not convertible yet", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const BrowserNode* node = findNode(tree, c.id);
        ASSERT_NE(node, nullptr);
        EXPECT_THAT((std::vector<std::string>{kindCellText(*node), offsetCellText(*node), sizeCellText(*node),
                                              statusCellText(*node), exportCellText(*node)}),
                    ::testing::ContainerEq(c.cells));
        // Cases without titles check the cells alone; an empty list does not mean that the titles
        // are empty.
        if (!c.titles.empty()) {
            const BrowserRowTitles t = rowTitles(*node);
            EXPECT_THAT((std::vector<std::string>{t.name, t.kind, t.offset, t.size, t.status, t.exportText}),
                        ::testing::ContainerEq(c.titles));
        }
    }

    // The fallbacks of the status cell for states without a label of their own.
    BrowserNode node;
    // With this export state the cell has to be worked out from the status text.
    node.exportState = "none";
    // Up to 18 characters are shown as they stand, and from 19 on the cell falls back to "Found".
    // "Not convertible" has 15 and would fit, so its change to "Pending" shows that this wording
    // is tested before the length.
    for (const auto& [status, cell] :
         std::vector<std::pair<std::string, std::string>>{{"Found", "Found"},
                                                          {"Eighteen chars ok.", "Eighteen chars ok."},
                                                          {"Nineteen chars long", "Found"},
                                                          {"Not convertible", "Pending"}}) {
        node.status = status;
        EXPECT_EQ(statusCellText(node), cell) << status;
    }
}

TEST(BrowserTexts, SelectionDetailsByCase) {
    // No markers at all, so the texts expected for this container can come from its name and
    // signature alone.
    ScannedFile voiceBank = containerWith("Disk/SY1ALL.T03", {});
    voiceBank.signature = "SY1 SYNALL";
    ScannedFile midiFile = makeFile("Disk/SONG.MID", kSmf);
    const ScannedFile oneSong = makeFile(
        "Disk/ONE.M01",
        {"kseq-candidate", "Yamaha KSEQ Candidate", "likely", {}, true, "raw-preservation", "KSEQ_TO_MIDI_PLANNED"});
    const ScannedFile kxx = makeFile("Disk/SEQ.K02", kKxx);
    // The files added below take places 5 to 8 after the five of mixedDisk, which is why files[6]
    // is SYS.T05 further down.
    std::vector<ScannedFile> files = mixedDisk();
    files.push_back(voiceBank);
    files.push_back(containerWith("Disk/SYS.T05", {{"SYSTEM", 8, "ascii"}}));
    files.push_back(oneSong);
    files.push_back(kxx);
    const std::vector<BrowserNode> tree = buildItemTree(files);
    // Returns the fields as a list so that a case can compare them in one go; 0 is the title, 3
    // the MIDI export and 6 the note. EXPECT is used because ASSERT needs a function that returns
    // nothing. A missing node then yields empty details, not a null access.
    const auto details = [&](const std::string& id) {
        const BrowserNode* node = findNode(tree, id);
        EXPECT_NE(node, nullptr) << id;
        const SelectionDetails d = node ? selectionDetails(*node) : SelectionDetails{};
        return std::vector<std::string>{d.title, d.type, d.status, d.midiExport, d.sysex, d.availableNow, d.note};
    };
    const std::string soundsId = "group:" + files[1].id + ":sounds";
    const std::string systemId = "group:" + files[6].id + ":system";

    // The voice bank texts replace the usual container texts, so the panel offers the bank export
    // and does not report sequence and SysEx finds.
    EXPECT_THAT(details("container:" + voiceBank.id),
                ElementsAre("SY1ALL.T03", "Yamaha SY1 Synthesizer All", "Voice SysEx ready", "Not available",
                            "SY2TG77-safe voice bank", "Voice SysEx Bank (.syx) / Save report",
                            "This SY1 ALL / SY1 SYNALL file can be converted by the guarded sy2tg77-safe Voice SysEx "
                            "route. It does not require embedded raw F0 43 SysEx frames."));
    EXPECT_THAT(details("container:mock-3"),
                ElementsAre("DEMO_ALL.T01", "Yamaha SY All Data container", "Opened and analyzed",
                            "Pending native decoder support", "Found",
                            "Save rescue package / Export SysEx if available / Save report",
                            "Sequence data: Found. SysEx data: Found. Expand this file to view internal Yamaha data."));
    // This container holds sounds alone, so both answers in the note turn to "Not found" although
    // it has items.
    EXPECT_EQ(details("container:" + files[1].id)[6],
              "Sequence data: Not found. SysEx data: Not found. Expand this file to view internal Yamaha data.");
    // Folder titles carry the number of items in brackets, and the note repeats it in words that
    // depend on the folder.
    EXPECT_THAT(details("group:mock-3:songs"),
                ElementsAre("Songs / Sequences (5)", "Folder", "Native Yamaha sequence data found",
                            "Pending native decoder support", "Not applicable",
                            "Save rescue package / save raw sequence blocks",
                            "5 sequence-related item(s) grouped from this Yamaha container."));
    EXPECT_THAT(details("group:mock-3:sysex"),
                ElementsAre("SysEx (1)", "Folder", "Yamaha SysEx data found", "Not applicable", "Export available",
                            "Export SysEx / Save rescue package", "1 SysEx block(s) can be preserved or exported."));
    EXPECT_THAT(details(soundsId),
                ElementsAre("Voices / Sounds (2)", "Folder", "Sound/voice data candidates found", "Not applicable",
                            "Not applicable", "Save rescue package / raw extraction",
                            "2 sound-related candidate item(s) grouped here."));
    EXPECT_THAT(
        details("group:mock-3:technical"),
        ElementsAre("Technical / Raw Blocks (2)", "Folder", "Technical/raw Yamaha data preserved", "Not available",
                    "Not applicable", "Save rescue package / raw extraction", "2 item(s) grouped here."));
    EXPECT_EQ(details(systemId)[0], "System / Setup (1)");
    // An item inside the container gets its own wording: the type is the marker text, and the
    // export is pending just as it is for the folder around it.
    EXPECT_THAT(details("marker:mock-3:25:KSEQ:3"),
                ElementsAre("KSEQ Sequence Data", "KSEQ", "Native Yamaha sequence found", "Pending decoder support",
                            "Not applicable", "Save raw sequence block / Save rescue package",
                            "Native Yamaha sequence data was found. Standard MIDI conversion waits for the event "
                            "decoder."));
    EXPECT_THAT(details("block:mock-3:40:yamaha-sysex:0"),
                ElementsAre("Yamaha SysEx Block 001", "F0 43", "Yamaha SysEx data found - export available",
                            "Not applicable", "Export available", "Export SysEx / Save rescue package",
                            "This block can be preserved as Yamaha SysEx data."));
    EXPECT_THAT(details("file:" + midiFile.id),
                ElementsAre("SONG.MID", "Standard MIDI File", "Found", "Available", "Not applicable",
                            "Save rescue package if source is selected", "Found"));
    // What EXPORT MIDI does with the instruments' song files, not "Not available".
    EXPECT_THAT(
        details("file:" + oneSong.id),
        ElementsAre("ONE.M01", "Yamaha KSEQ Candidate", "KSEQ song - EXPORT MIDI converts it with the song decoder",
                    "Song decoder (EXPORT MIDI)", "Not applicable", "Save rescue package if source is selected",
                    "KSEQ song - EXPORT MIDI converts it with the song decoder"));
    // A Kxx file names two decoders, the KSEQ song above just one, so the detection and not the
    // shared raw-ready state must decide this text.
    EXPECT_EQ(details("file:" + kxx.id)[3], "Experimental decoder and song decoder (EXPORT MIDI)");
    // A header marker has no text of its own, so its status serves as the note too.
    EXPECT_THAT(details("marker:mock-3:0:SY80 ALL:0"),
                ElementsAre("All Data Header", "SY80 ALL", "Found", "Not available", "Not applicable",
                            "Save rescue package if source is selected", "Found"));
}

TEST(BrowserTexts, ConfidenceText) {
    // The flag overrides the word, as the second "likely" shows. Text outside the four known
    // words, such as a block's 0.85 or an empty string, passes through unchanged.
    const struct {
        const char* confidence;
        bool unsupported;
        const char* text;
    } cases[] = {{"confirmed", false, "Confirmed"},
                 {"likely", false, "Likely"},
                 {"unknown", false, "Unknown"},
                 {"unsupported", false, "Unsupported"},
                 {"likely", true, "Unsupported"},
                 {"0.85", false, "0.85"},
                 {"", false, ""}};
    for (const auto& c : cases) EXPECT_EQ(confidenceText(c.confidence, c.unsupported), c.text) << c.confidence;
}

TEST(BrowserTexts, AllDataNoteListsSequenceMarkersAndBlockCounts) {
    // The list names sequence markers once each in the order found, so the two KSEQ entries give
    // one. SY80 ALL, the bare SEQ entries and F0 43 are left out. The SysEx count comes to 1 for
    // the single yamaha-sysex block.
    EXPECT_EQ(allDataSelectionNote(demoAll()),
              "Container status: sequence blocks found. Markers: SY80_SEQALL, COM-KSEQ, KSEQ, SY1_SEQ. Native event "
              "decoding: incomplete. MIDI export: not yet available for native Yamaha sequence blocks. SysEx "
              "candidates: 1. Embedded MIDI: 0.");
    // Without an analysis the note must still be complete: "none" for the markers and 0 for both
    // counts, with the opening words unchanged.
    const ScannedFile bare = makeFile("DISK/BARE.T01", kAllData);
    EXPECT_EQ(allDataSelectionNote(bare),
              "Container status: sequence blocks found. Markers: none. Native event decoding: incomplete. MIDI "
              "export: not yet available for native Yamaha sequence blocks. SysEx candidates: 0. Embedded MIDI: 0.");
}

TEST(ItemTreeJson, KeysInRecordOrderAndAbsentFieldsLeftOut) {
    const std::vector<BrowserNode> tree = buildItemTree({demoAll(), makeFile("Disk/EMPTY.T09", kAllData)});
    // Lists the keys in the order the object holds them, so the checks below fix the order as well
    // as the set of keys.
    const auto keysOf = [](const Json& j) {
        std::vector<std::string> keys;
        for (const auto& item : j.items()) keys.push_back(item.key());
        return keys;
    };
    const BrowserNode* frame = findNode(tree, "block:mock-3:40:yamaha-sysex:0");
    ASSERT_NE(frame, nullptr);
    const Json frameJson = toJson(*frame);
    // An item has no size, file or children key, as those are unset for it. Its extracted file
    // name is set on the node but does not appear in the JSON either.
    EXPECT_THAT(keysOf(frameJson),
                ElementsAre("id", "parentId", "name", "kind", "marker", "sourceFile", "offset", "length", "typeLabel",
                            "status", "exportState", "confidence", "depth", "block"));
    EXPECT_EQ(frameJson["block"]["offset"], 40);
    // Stays a string in the JSON, since the same field holds words for other nodes.
    EXPECT_EQ(frameJson["confidence"], "0.85");

    const Json container = toJson(tree[0]);
    // A top node has no parentId, and the marker, offset, length and block keys of an item are
    // missing here.
    EXPECT_THAT(keysOf(container), ElementsAre("id", "name", "kind", "sourceFile", "size", "typeLabel", "status",
                                               "exportState", "confidence", "depth", "file", "children"));
    EXPECT_EQ(container["file"]["id"], "mock-3");
    EXPECT_EQ(container["children"][0]["children"].size(), 5u);
    EXPECT_EQ(toJson(tree[1])["children"], Json::array());  // an empty container still carries its list

    // The field called exportText in the code is written under the key "export". The size is a
    // string as well, because these are texts for display.
    EXPECT_EQ(dumpJsonCompact(toJson(rowTitles(*frame))),
              R"({"name":"Yamaha SysEx Block 001","kind":"F0 43","offset":"40","size":"6",)"
              R"("status":"Yamaha SysEx data found - export available","export":"SysEx ready"})");
    EXPECT_THAT(keysOf(toJson(selectionDetails(*frame))),
                ElementsAre("title", "type", "status", "midiExport", "sysex", "availableNow", "note"));
    // The count is text too, since the first counter holds a phrase in the same field. It is 2
    // because the empty container counts as one.
    EXPECT_EQ(dumpJsonCompact(toJson(categoryCounters(tree)[1])),
              R"({"key":"containers","label":"Containers","count":"2"})");
}

}  // namespace
}  // namespace halvorn
