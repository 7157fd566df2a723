/*
 * Feeds hand-built byte strings to analyzeAllDataContainer and checks the markers, blocks,
 * warnings and status that come back. Blocks come from three sources: embedded MIDI files, SysEx
 * frames and text markers, and the tests cover the limits of each as well as their order in one
 * result. Small helpers build the input and flatten results into tuples, so a whole list is
 * compared at once. Two further tests compare fast search code with a plain version of the same
 * work, using random input from fixed seeds so that a failure can be repeated.
 */
#include "core/analysis/container_analysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>

namespace halvorn {
namespace {

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes int so that values such as 0xF0 can be listed without a cast. Each is cut to its low 8
// bits.
Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// An SMF header (length 6, format 0) declaring `tracks`, then `present` tracks
// of `trackLength` bytes each.
Bytes smf(int tracks, int present, std::uint32_t trackLength = 4, std::uint32_t headerLength = 6) {
    // The header takes 14 bytes whatever length it declares, and only the low byte of that length
    // is set. With the defaults a track adds 8 + 4 bytes, so one track makes 26 bytes and two make
    // 38.
    Bytes out =
        concat({bytesOf("MThd"), bytes({0, 0, 0, static_cast<int>(headerLength)}), bytes({0, 0, 0, tracks, 0, 96})});
    for (int t = 0; t < present; ++t) {
        // The declared length is written in full, big-endian, but at most 4 data bytes follow. A
        // huge length therefore costs no memory and yields a track that runs past the end of the
        // file.
        out = concat({out, bytesOf("MTrk"),
                      bytes({static_cast<int>(trackLength >> 24), static_cast<int>((trackLength >> 16) & 0xFF),
                             static_cast<int>((trackLength >> 8) & 0xFF), static_cast<int>(trackLength & 0xFF)}),
                      Bytes(std::min<std::uint32_t>(trackLength, 4), 0)});
    }
    return out;
}

using MarkerRow = std::tuple<std::string, std::int64_t>;
using BlockRow = std::tuple<std::string, std::int64_t, std::int64_t, double, std::string>;

// Keeps the order of the analysis, so comparing rows checks the sorting as well as the content.
std::vector<MarkerRow> markerRows(const ContainerAnalysis& a) {
    std::vector<MarkerRow> rows;
    for (const auto& m : a.markers) rows.emplace_back(m.marker, m.offset);
    return rows;
}

std::vector<BlockRow> blockRows(const ContainerAnalysis& a) {
    std::vector<BlockRow> rows;
    for (const auto& b : a.blocks) rows.emplace_back(b.type, b.offset, b.length, b.confidence, b.marker);
    return rows;
}

// Expected whenever sequence markers turn up, even if no pattern or drum marker is present, as in
// the demo file.
constexpr const char* kPatternWarning =
    "Pattern/chained drum sequence may exist in Yamaha sequencer data; full SMF export requires event decoding and "
    "possible pattern linearization.";
constexpr const char* kNothingFound =
    "No embedded MIDI, SysEx, or known Yamaha sequence markers were found; container still preserved for future "
    "reverse engineering.";

TEST(ContainerAnalysis, DemoAllDataFile) {
    // The pieces start at offsets 0, 10, 21, 29, 33 and 40. The expected offsets below depend on
    // this, so a change to the text or its two spaces shifts them.
    const Bytes demo =
        concat({bytesOf("SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ"), bytes({0xF0, 0x43, 0x10, 0x7E, 0x00, 0xF7})});
    ASSERT_EQ(demo.size(), 46u);
    const ContainerAnalysis a = analyzeAllDataContainer("DEMO_ALL.T01", demo);

    // Markers may overlap: COM-KSEQ at 21 also yields KSEQ at 25 and SEQ at 26. A search that
    // jumped past each hit would lose the inner ones.
    EXPECT_EQ(markerRows(a), (std::vector<MarkerRow>{{"SY80 ALL", 0},
                                                     {"SY80_SEQALL", 10},
                                                     {"SEQ", 15},
                                                     {"COM-KSEQ", 21},
                                                     {"KSEQ", 25},
                                                     {"SEQ", 26},
                                                     {"KSEQ", 29},
                                                     {"SEQ", 30},
                                                     {"SY1_SEQ", 33},
                                                     {"SEQ", 37},
                                                     {"F0 43", 40}}));
    EXPECT_EQ(a.markers.back().kind, "binary");
    EXPECT_EQ(a.markers.front().kind, "ascii");
    // The SysEx block comes first although its offset is the highest. A marker block runs to the
    // next marker more than 16 bytes on, or to the end of the file: from 10, the marker at 26 is
    // exactly 16 away and is passed over, so 29 ends the block at length 19. From 33 only 13 bytes
    // remain, and the minimum raises the length to 16.
    EXPECT_EQ(blockRows(a), (std::vector<BlockRow>{{"yamaha-sysex", 40, 6, 0.85, "F0 43"},
                                                   {"embedded-kseq", 10, 19, 0.75, "SY80_SEQALL"},
                                                   {"embedded-kseq", 21, 19, 0.75, "COM-KSEQ"},
                                                   {"embedded-kseq", 25, 21, 0.75, "KSEQ"},
                                                   {"embedded-kseq", 29, 17, 0.75, "KSEQ"},
                                                   {"embedded-kseq", 33, 16, 0.55, "SY1_SEQ"}}));
    EXPECT_EQ(extractedFileName(a, a.blocks[0]), "DEMO_ALL_yamaha_sysex_offset_00000040.syx");
    EXPECT_EQ(a.blocks[0].rawPreview, "F0 43 10 7E 00 F7");
    EXPECT_EQ(a.blocks[0].status, "Yamaha SysEx candidate extracted");
    EXPECT_EQ(extractedFileName(a, a.blocks[5]), "DEMO_ALL_embedded_kseq_offset_00000033.raw");
    EXPECT_EQ(a.blocks[5].status, "sequence suspected, parser incomplete");
    // The last block reaches past the end of the file; its preview does not.
    EXPECT_EQ(a.blocks[5].rawPreview, "53 59 31 5F 53 45 51 F0 43 10 7E 00 F7");
    EXPECT_EQ(a.warnings, std::vector<std::string>{kPatternWarning});
    EXPECT_EQ(a.conversionStatus, "sequence suspected, parser incomplete");
    EXPECT_EQ(a.containerType, "all-data-t");
    EXPECT_EQ(a.fileSize, 46);
    // Bytes outside printable ASCII show as dots, so the final six bytes become ".C.~..".
    EXPECT_EQ(a.headerAscii, "SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ.C.~..");
    EXPECT_EQ(a.printableStrings, std::vector<std::string>{"SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ"});

    const Json json = toJson(a);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    // The keys are compared as a list, so their order is part of the output format and moving a
    // field fails here.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"sourceFileName", "containerType", "fileSize", "headerHex", "headerAscii",
                                        "printableStrings", "markers", "blocks", "warnings", "conversionStatus"}));
    EXPECT_EQ(json["blocks"][0].dump(),
              R"({"type":"yamaha-sysex","offset":40,"length":6,"confidence":0.85,"marker":"F0 43",)"
              R"("rawPreview":"F0 43 10 7E 00 F7","extractedFileName":"DEMO_ALL_yamaha_sysex_offset_00000040.syx",)"
              R"("status":"Yamaha SysEx candidate extracted"})");
}

// The marker search skips most offsets; on dense inputs of marker fragments it
// must still find exactly what a check at every offset finds.
TEST(ContainerAnalysis, MarkerSearchMatchesAPlainSearch) {
    // Some entries are prefixes or tails of others, such as SY1_SEQ and SEQ within SY1_SEQALL. The
    // list must match the markers the analysis knows, since a marker missing on either side makes
    // the results differ.
    const std::vector<std::string> markers = {
        "MThd",     "MTrk",     "SY80 ALL", "SY80_SEQALL", "SY1 SEQALL", "SY1_SEQALL", "SY1_SEQ", "COM-KSEQ",
        "LM__KSEQ", "LM__NSEQ", "LM__SS",   "LM 8101",     "KSEQ",       "NSEQ",       "ESEQ",    "SONG",
        "SEQ",      "TMP",      "TEMPO",    "VOICE",       "VCED",       "VMEM",       "ACED",    "MULTI",
        "PERFORM",  "PCED",     "PMEM",     "SYSTEM",      "SETUP",      "DRUM",       "PATTERN"};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bytes content;
        // Zero pieces are possible, so empty content is among the inputs.
        const std::size_t pieces = random() % 40;
        for (std::size_t p = 0; p < pieces; ++p) {
            const std::string& m = markers[random() % markers.size()];
            switch (random() % 4) {
                case 0:
                    content.insert(content.end(), m.begin(), m.end());
                    break;
                case 1:
                    // Dropping the first letter gives near misses, and sometimes another marker:
                    // KSEQ without its K is SEQ.
                    content.insert(content.end(), m.begin() + 1, m.end());
                    break;
                case 2:
                    content.insert(content.end(), {0xF0, 0x43});
                    break;
                default:
                    // One time in three this adds a bare F0, which tests F0 bytes without a
                    // following 43, or with one that arrives by chance.
                    content.push_back(static_cast<std::uint8_t>(random() % 3 == 0 ? 0xF0 : random() % 256));
            }
        }
        std::vector<MarkerRow> expected;
        for (std::size_t at = 0; at < content.size(); ++at) {
            std::vector<std::string> here;
            for (const auto& m : markers) {
                // The length test must come first, or memcmp would read past the end. The
                // subtraction cannot wrap because the loop keeps the offset below the size.
                if (content.size() - at >= m.size() && std::memcmp(content.data() + at, m.data(), m.size()) == 0) {
                    here.push_back(m);
                }
            }
            if (content.size() - at >= 2 && content[at] == 0xF0 && content[at + 1] == 0x43) here.push_back("F0 43");
            // Several markers can begin at one offset, and the analysis lists them in text order:
            // SY1_SEQ before SY1_SEQALL.
            std::sort(here.begin(), here.end());
            for (const auto& m : here) expected.emplace_back(m, static_cast<std::int64_t>(at));
        }
        ASSERT_EQ(markerRows(analyzeAllDataContainer("R.T01", content)), expected) << "round " << round;
    }
}

TEST(ContainerAnalysis, EmptyFile) {
    // Empty input is a normal case: each list stays empty, and the result still carries a warning
    // and a status.
    const ContainerAnalysis a = analyzeAllDataContainer("EMPTY.T01", Bytes{});
    EXPECT_TRUE(a.markers.empty());
    EXPECT_TRUE(a.blocks.empty());
    EXPECT_EQ(a.headerHex, "");
    EXPECT_EQ(a.headerAscii, "");
    EXPECT_TRUE(a.printableStrings.empty());
    EXPECT_EQ(a.warnings, std::vector<std::string>{kNothingFound});
    EXPECT_EQ(a.conversionStatus, "no song/sequence data found");
}

TEST(ContainerAnalysis, SysexFrames) {
    struct Case {
        std::string what;
        Bytes content;
        std::vector<std::pair<std::int64_t, std::int64_t>> frames;
        std::vector<std::string> warnings;
    };
    // A frame needs at least one byte between F0 43 and the first F7. In the second case it runs
    // from offset 1 to the F7 at 6, giving length 6, and the F0 43 inside neither starts a frame
    // nor warns. Without any later F7 each start gets its own warning, followed by one with the
    // total. The nothing-found warning depends on more than the marker list, for it appears even
    // where a bare F0 43 is present.
    const std::vector<Case> cases = {
        {"three-byte frame is neither complete nor truncated", bytes({0xF0, 0x43, 0xF7}), {}, {kNothingFound}},
        {"a frame runs to the first F7, inner F0 43 included",
         bytes({0x00, 0xF0, 0x43, 0xF0, 0x43, 0x01, 0xF7, 0xF7}),
         {{1, 6}},
         {}},
        {"every unterminated start is a candidate",
         bytes({0xF0, 0x43, 0x00, 0xF7, 0xF0, 0x43, 0x01, 0xF0, 0x43}),
         {{0, 4}},
         {"Truncated Yamaha SysEx candidate at offset 4.", "Truncated Yamaha SysEx candidate at offset 7.",
          "2 possible Yamaha SysEx starts had no matching F7 terminator."}},
        {"F7 directly after F0 43 does not count", bytes({0xF0, 0x43, 0xF7, 0x01, 0xF7}), {}, {kNothingFound}},
        {"non-Yamaha SysEx is not a frame", bytes({0xF0, 0x41, 0x00, 0xF7}), {}, {kNothingFound}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ContainerAnalysis a = analyzeAllDataContainer("X.T01", c.content);
        std::vector<std::pair<std::int64_t, std::int64_t>> frames;
        for (const auto& b : a.blocks) {
            // Marker text could add blocks of other types, so only SysEx frames are collected.
            if (b.type == "yamaha-sysex") frames.emplace_back(b.offset, b.length);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(a.warnings, c.warnings);
    }
}

TEST(ContainerAnalysis, EmbeddedMidiFiles) {
    struct Case {
        std::string what;
        Bytes content;
        std::vector<std::pair<std::int64_t, std::int64_t>> midi;
    };
    // A MIDI file counts only if its header length is 6, it declares at least one track and each
    // declared track lies fully inside the data. For the length near 2^32, track data starts at
    // 22, and 22 + 0xFFFFFFF0 in 32 bits would wrap to 6, which looks like a valid end. The sum
    // therefore needs a wider type or a check against the bytes left.
    const std::vector<Case> cases = {
        {"one track, trailing bytes excluded", concat({bytesOf("junk"), smf(1, 1), bytesOf("tail")}), {{4, 26}}},
        {"two tracks", smf(2, 2), {{0, 38}}},
        {"zero tracks declared", smf(0, 1), {}},
        {"header length 7", smf(1, 1, 4, 7), {}},
        {"second declared track missing", smf(2, 1), {}},
        {"track runs past the end", smf(1, 1, 100), {}},
        {"track length near 2^32", smf(1, 1, 0xFFFFFFF0u), {}},
        {"header cut short", bytesOf("MThd\x00"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ContainerAnalysis a = analyzeAllDataContainer("X.T01", c.content);
        std::vector<std::pair<std::int64_t, std::int64_t>> midi;
        for (const auto& b : a.blocks) {
            if (b.type == "embedded-standard-midi") midi.emplace_back(b.offset, b.length);
        }
        EXPECT_EQ(midi, c.midi);
        // The letters MThd or MTrk alone do not change the status; a complete file is needed.
        EXPECT_EQ(a.conversionStatus, c.midi.empty() ? "no song/sequence data found" : "embedded MIDI found");
    }

    // Embedded MIDI wins the status; the sequence markers still warn.
    const ContainerAnalysis both = analyzeAllDataContainer("X.T01", concat({bytesOf("KSEQ"), smf(1, 1)}));
    EXPECT_EQ(both.conversionStatus, "embedded MIDI found");
    EXPECT_EQ(both.warnings, std::vector<std::string>{kPatternWarning});
    // The MIDI block leads although KSEQ stands before it in the data, so blocks are grouped by
    // kind first and not simply sorted by offset.
    EXPECT_EQ(both.blocks.front().type, "embedded-standard-midi");
    EXPECT_EQ(extractedFileName(both, both.blocks.front()), "X_embedded_standard_midi_offset_00000004.mid");
    EXPECT_DOUBLE_EQ(both.blocks.front().confidence, 0.95);
}

TEST(ContainerAnalysis, MarkerBlocksFamiliesAndLimits) {
    // Sound-family markers: only the first 32 occurrences become blocks.
    Bytes many;
    // Each piece is 8 bytes long, so marker number i sits at offset 8 * i.
    for (int i = 0; i < 40; ++i) many = concat({many, bytesOf("VCED....")});
    const ContainerAnalysis sounds = analyzeAllDataContainer("S.T01", many);
    EXPECT_EQ(sounds.markers.size(), 40u);
    ASSERT_EQ(sounds.blocks.size(), 32u);
    // Index 31 at offset 248 shows that the earliest 32 markers are the ones kept. The limit
    // applies to blocks only, as the marker list still holds 40.
    EXPECT_EQ(sounds.blocks.back().offset, 31 * 8);
    EXPECT_EQ(sounds.blocks[0].type, "voice-data");
    EXPECT_DOUBLE_EQ(sounds.blocks[0].confidence, 0.55);
    EXPECT_EQ(sounds.blocks[0].status, "sound/performance/system data suspected");
    EXPECT_EQ(sounds.blocks[0].length, 24);  // next marker more than 16 bytes on is at 24
    EXPECT_EQ(sounds.conversionStatus, "no song/sequence data found");
    // Sound blocks are enough to hold back the nothing-found warning, though the status still says
    // that there is no sequence data.
    EXPECT_TRUE(sounds.warnings.empty());

    struct Case {
        std::string marker, type;
        double confidence;
    };
    // Confidence belongs to the marker and not to the block type: PERFORM and PMEM are both
    // performance-data, at 0.45 and 0.55.
    const std::vector<Case> cases = {
        {"SONG", "possible-sequence", 0.55},   {"PATTERN", "possible-pattern", 0.55},
        {"DRUM", "possible-pattern", 0.55},    {"NSEQ", "embedded-nseq", 0.55},
        {"ESEQ", "embedded-eseq", 0.55},       {"LM__KSEQ", "embedded-kseq", 0.75},
        {"SY1 SEQALL", "embedded-kseq", 0.75}, {"MULTI", "multi-data", 0.45},
        {"PERFORM", "performance-data", 0.45}, {"SYSTEM", "system-setup", 0.45},
        {"SETUP", "system-setup", 0.45},       {"PMEM", "performance-data", 0.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        const ContainerAnalysis a = analyzeAllDataContainer("S.T01", bytesOf(c.marker));
        // More than one block is allowed, because a long marker can contain a shorter one:
        // LM__KSEQ also holds KSEQ. The first block must come from the full marker.
        ASSERT_FALSE(a.blocks.empty());
        EXPECT_EQ(a.blocks[0].marker, c.marker);
        EXPECT_EQ(a.blocks[0].type, c.type);
        EXPECT_DOUBLE_EQ(a.blocks[0].confidence, c.confidence);
    }
    // Markers that are found but make no block.
    for (const char* quiet : {"SY80 ALL", "LM__SS", "LM 8101", "TEMPO", "TMP", "MTrk"}) {
        const ContainerAnalysis a = analyzeAllDataContainer("S.T01", bytesOf(quiet));
        // Checking that the marker was found proves that the missing block is a decision and not a
        // failed search.
        EXPECT_FALSE(a.markers.empty()) << quiet;
        EXPECT_TRUE(a.blocks.empty()) << quiet;
    }

    // Lengths clamp to 16..65536; markers are case-sensitive.
    Bytes big(100000, 0);
    // Copies just the four letters, without the terminating zero. With no marker far enough on,
    // the block would reach the end at 100000, so the upper limit cuts it to 65536.
    std::copy_n("KSEQ", 4, big.begin());
    const ContainerAnalysis clamped = analyzeAllDataContainer("B.T01", big);
    EXPECT_EQ(clamped.blocks[0].length, 65536);
    EXPECT_EQ(clamped.blocks[0].rawPreview.size(), 64u);
    // Each of the 64 preview bytes takes two hex digits, with a space between bytes and none at
    // the end: 64 * 3 - 1 = 191 characters.
    EXPECT_EQ(clamped.blocks[0].rawPreview.text().size(), 64u * 3 - 1);
    EXPECT_TRUE(analyzeAllDataContainer("B.T01", bytesOf("kseq song")).markers.empty());
}

TEST(ContainerAnalysis, NamesTypesAndPrintableStrings) {
    // The type follows from the extension, a letter in either case and two digits, so .T1 is
    // unknown. In the file name a run of unsuitable characters becomes one underscore: " (" gives
    // one, and so does the whole Cyrillic stem. Dots inside the stem stay, and an empty stem is
    // replaced by yamaha_block.
    const std::vector<std::tuple<std::string, std::string, std::string>> names = {
        {"DEMO_ALL.T01", "all-data-t", "DEMO_ALL_yamaha_sysex_offset_00000000.syx"},
        {"my song (1).t05", "all-data-t", "my_song_1__yamaha_sysex_offset_00000000.syx"},
        {"a.b.J02", "synth-all-j", "a.b_yamaha_sysex_offset_00000000.syx"},
        {"K.k03", "sequencer-all-k", "K_yamaha_sysex_offset_00000000.syx"},
        {"M.M04", "one-song-m", "M_yamaha_sysex_offset_00000000.syx"},
        {".T01", "all-data-t", "yamaha_block_yamaha_sysex_offset_00000000.syx"},
        {"Песня.T1", "unknown", "__yamaha_sysex_offset_00000000.syx"},
    };
    for (const auto& [name, type, proposed] : names) {
        // The content is the shortest complete SysEx frame and is the same for each name, so
        // differences in the result come from the name alone.
        const ContainerAnalysis a = analyzeAllDataContainer(name, bytes({0xF0, 0x43, 0x00, 0xF7}));
        EXPECT_EQ(a.containerType, type) << name;
        ASSERT_EQ(a.blocks.size(), 1u);
        EXPECT_EQ(extractedFileName(a, a.blocks[0]), proposed) << name;
    }

    // A string needs four printable characters, so "abc" is dropped. Zero, 0x80 and the line feed
    // each end a string, and the second "abcd" is left out as a duplicate.
    Bytes text = concat(
        {bytesOf("abc"), bytes({0}), bytesOf("abcd"), bytes({0x80}), bytesOf("wxyz"), bytes({0x0A}), bytesOf("abcd")});
    for (int i = 0; i < 310; ++i) text = concat({text, bytes({0}), bytesOf("s" + std::to_string(1000 + i))});
    const ContainerAnalysis a = analyzeAllDataContainer("P.T01", text);
    ASSERT_EQ(a.printableStrings.size(), 300u);
    EXPECT_EQ(a.printableStrings[0], "abcd");
    EXPECT_EQ(a.printableStrings[1], "wxyz");
    EXPECT_EQ(a.printableStrings[2], "s1000");
    // Of the 300 places "abcd" and "wxyz" take two, which leaves 298 for the numbered strings:
    // s1000 to s1297. The rest are cut off.
    EXPECT_EQ(a.printableStrings.back(), "s1297");
}

// The vector filter must pass exactly the pairs the portable loop passes:
// every byte pair once at an even offset (and, shifted by one, at odd ones),
// then text full of marker pieces and F0 bytes, at every length and alignment
// around the filter's 32-byte steps.
TEST(ContainerAnalysis, VectorPairFilterAgreesWithThePortableLoop) {
    // Holds 65536 pairs in 131072 bytes, each starting at an even offset.
    Bytes everyPair;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            everyPair.push_back(static_cast<std::uint8_t>(first));
            everyPair.push_back(static_cast<std::uint8_t>(second));
        }
    }
    // The flag selects the code path: false for the portable loop, whose result serves as the
    // reference, and true for the vector filter.
    const auto portable = detail::markerPairHits(everyPair, false);
    EXPECT_EQ(detail::markerPairHits(everyPair, true), portable);
    EXPECT_GT(portable.size(), 256u);  // (x, F0) for every x, and the markers' own pairs
    // Leaving out the first byte moves the pairs to odd offsets, so an error tied to position
    // within a step cannot hide.
    const ByteView shifted = ByteView(everyPair).subspan(1);
    EXPECT_EQ(detail::markerPairHits(shifted, true), detail::markerPairHits(shifted, false));

    const std::string pieces = "MThdMTrkSY80 ALLSEQALLKSEQNSEQESEQSONGTEMPOVOICEPERFORMSYSTEMSETUPDRUMPATTERN";
    std::mt19937 random(77);
    // Sizes from 0 to 200 include inputs shorter than one 32-byte step, exact multiples and one
    // byte to either side, where the code for the leftover bytes takes over.
    for (std::size_t size = 0; size <= 200; ++size) {
        Bytes text(size);
        for (auto& byte : text) {
            // Of eight equally likely picks, one gives F0, one gives 43, four give a letter from
            // the marker text and two give a random byte. Pure random bytes would seldom form a
            // pair that passes the filter.
            const unsigned pick = random() % 8;
            byte = pick == 0 ? 0xF0 : pick == 1 ? 0x43 : pick < 6 ? static_cast<std::uint8_t>(pieces[random() % pieces.size()])
                                                                  : static_cast<std::uint8_t>(random());
        }
        EXPECT_EQ(detail::markerPairHits(text, true), detail::markerPairHits(text, false)) << size;
    }
}

}  // namespace
}  // namespace halvorn
