/*
 * Turns a file name and a few facts about its bytes into a verdict. evidenceOf reduces a content
 * to its size, first four bytes, the presence of F7 and its frame counts; detectFileType decides
 * from those and the name alone, so a caller that gathers the same evidence chunk by chunk gets
 * the same answer. The MThd signature is tried first, then SysEx framing, then the name rules in
 * table order, and "unknown" is what remains. Both ways into "sysex", by bytes or by name, end in
 * judgeSysex, where the frame counts settle what may be exported.
 */
#include "core/intake/detection.h"

#include <algorithm>
#include <cstring>

#include "core/voice/voice_dump.h"

namespace halvorn {

namespace {

// Plain ASCII arithmetic, independent of the locale; bytes outside a to z come back unchanged.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Suffix pattern: "T##" is the letter T and exactly two digits, anything else a
// literal extension, compared case-insensitively.
bool nameEndsWith(std::string_view name, std::string_view suffix) {
    // Only two '#' after one letter make a pattern. "SYX" also has three characters but no '#', so
    // it is compared literally below.
    const bool digits = suffix.size() == 3 && suffix[1] == '#' && suffix[2] == '#';
    if (digits) return hasYamahaSuffix(name, suffix[0]);
    // The extra character is the point. It also keeps start at 1 or more, so name[start - 1] below
    // stays inside the name: "SYX" alone fails, ".SYX" passes.
    if (name.size() < suffix.size() + 1) return false;
    const std::size_t start = name.size() - suffix.size();
    if (name[start - 1] != '.') return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // Only the name is raised to upper case, so a suffix written in lower case in the table
        // would never match.
        if (upper(name[start + i]) != suffix[i]) return false;
    }
    return true;
}

ExtensionRule rule(std::vector<std::string> suffixes, std::string type, std::string label, std::string confidence,
                   bool unsupported, std::optional<std::string> supportedExport,
                   std::optional<std::string> futureDecoder, std::string note) {
    return ExtensionRule{std::move(suffixes),      std::move(type), std::move(label),
                         std::move(confidence),    unsupported,     std::move(supportedExport),
                         std::move(futureDecoder), std::move(note)};
}

// The order is both the presentation order and the match order, so a new rule whose suffix
// overlaps an earlier one would not be reached for the shared names.
std::vector<ExtensionRule> buildRules() {
    const std::string raw = "raw-preservation";
    return {
        rule({"X##"}, "midi", "SY99 Standard MIDI File", "likely", false, "midi", std::nullopt,
             "SY99 manual lists X01-X99 as Standard MIDI File format 0; confirm by MThd header when possible."),
        rule({"MID", "MIDI"}, "midi", "Standard MIDI File", "likely", false, "midi", std::nullopt,
             "MIDI extension; confirm by MThd header when possible."),
        rule({"SYX"}, "sysex", "SysEx File", "likely", false, "sysex", std::nullopt,
             "SYX extension is commonly used for raw SysEx dumps."),
        rule({"T##"}, "all-data", "Yamaha SY All Data container", "likely", false, raw, "TXX_CONTAINER_ANALYSIS",
             "SY99 documentation lists T01-T99 as all data. The container is scanned for embedded MIDI, Yamaha "
             "SysEx, and proprietary sequence blocks; full Yamaha sequencer event decoding is still research work."),
        rule({"M##"}, "kseq-candidate", "Yamaha KSEQ Candidate", "likely", true, raw, "KSEQ_TO_MIDI_PLANNED",
             "Manuals list M01-M99 as KSEQ-related one-song files. KSEQ is not a Standard MIDI File; EXPORT MIDI "
             "converts the song with the song decoder. Raw file preserved."),
        rule({"J##"}, "voice-bank", "Likely Yamaha Synthesizer All", "unsupported", true, std::nullopt, std::nullopt,
             "Manuals list J01-J99 for SY77/SY99 synthesizer-all data; decoder not implemented yet."),
        rule({"K##"}, "sequence", "Yamaha Kxx Sequence Candidate", "likely", true, raw, std::nullopt,
             "Manuals list K01-K99 for sequencer-related data. Full native decoder support is not implemented; clean "
             "MIDI export is experimental and best-effort, and raw file is always preserved."),
        rule({"L##"}, "sequence", "Likely Yamaha ESEQ", "unsupported", true, std::nullopt, std::nullopt,
             "SY99 manual lists L01-L99 as ESEQ; decoder not implemented yet."),
        rule({"A##"}, "sequence", "Likely Yamaha NSEQ", "unsupported", true, std::nullopt, std::nullopt,
             "SY99 appendix lists A01-A99 for SY77 NSEQ among other Yamaha products; decoder not implemented yet."),
        rule({"W##"}, "sample", "Likely SY99 Sample", "unsupported", true, std::nullopt, std::nullopt,
             "SY99 manual lists W01-W99 as sample data; decoder not implemented yet."),
        rule({"C##"}, "card", "Likely SY99 Card Data", "unsupported", true, std::nullopt, std::nullopt,
             "SY99 manual lists C01-C99 as card data; decoder not implemented yet."),
        rule({"B##"}, "mdr", "Likely SY99 MDR Data", "unsupported", true, std::nullopt, std::nullopt,
             "SY99 manual lists B01-B99 as MDR data; decoder not implemented yet."),
        rule({"IMG", "IMA", "DSK", "HFE", "SCP"}, "disk-image", "Disk Image", "unsupported", true, std::nullopt,
             std::nullopt, "Image selected; filesystem parsing is future work."),
    };
}

// Filled by position, so this must follow the member order of Detection. The single note of the
// rule becomes the first entry of a list that judgeSysex may extend.
Detection fromRule(const ExtensionRule& r) {
    return Detection{r.type, r.label, r.confidence, {r.note}, r.unsupported, r.supportedExport, r.futureDecoder};
}

}  // namespace

bool startsWithAscii(ByteView bytes, std::size_t offset, std::string_view text) {
    // The offset is tested first because the sizes are unsigned and the subtraction would wrap.
    // With 10 bytes, offset 8 and a text of 4, the 2 bytes left are too few and the answer is
    // false.
    if (bytes.size() < offset || bytes.size() - offset < text.size()) return false;
    return std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

bool hasYamahaSuffix(std::string_view name, char letter) {
    if (name.size() < 4) return false;
    const std::size_t n = name.size();
    // "song.t07" matches 'T'; "song.t7" and "song.t007" do not, since the point must stand exactly
    // four characters from the end.
    return name[n - 4] == '.' && upper(name[n - 3]) == upper(letter) && isDigit(name[n - 2]) && isDigit(name[n - 1]);
}

const std::vector<ExtensionRule>& extensionRules() {
    // Immutable after first use; thread-safe initialisation.
    static const std::vector<ExtensionRule> rules = buildRules();
    return rules;
}

const ExtensionRule* matchExtensionRule(std::string_view name) {
    for (const auto& r : extensionRules()) {
        for (const auto& suffix : r.suffixes) {
            // The pointer leads into the static table, so it stays valid after the call and the
            // caller must not free it.
            if (nameEndsWith(name, suffix)) return &r;
        }
    }
    return nullptr;
}

bool mayHoldSysexFrames(std::string_view name, ByteView firstBytes) {
    // Looks at the first byte only, so the first non-empty chunk of a stream is enough to decide.
    // An empty content still qualifies by its .SYX name.
    return (!firstBytes.empty() && firstBytes[0] == 0xF0) || nameEndsWith(name, "SYX");
}

ContentEvidence evidenceOf(std::string_view name, ByteView content) {
    ContentEvidence evidence;
    // Splitting into frames is skipped for other files, whose two counts then stay zero.
    if (mayHoldSysexFrames(name, content)) {
        const VoiceDumpSummary frames = summarizeVoiceDump(splitVoiceDump(content));
        evidence.yamahaBulkFrames = frames.yamahaBulkFrames;
        evidence.validVoiceFrames = frames.validVoiceFrames;
    }
    evidence.size = content.size();
    // A content shorter than four bytes leaves the rest of firstBytes at zero, so readers must
    // check size before they trust those positions.
    std::copy_n(content.begin(), std::min<std::size_t>(4, content.size()), evidence.firstBytes);
    evidence.hasF7 = std::find(content.begin(), content.end(), std::uint8_t{0xF7}) != content.end();
    if (!content.empty()) evidence.lastByte = content.back();
    return evidence;
}

// A SysEx file is confirmed only by a frame that parses, and offered to the
// export only when it holds a voice frame the export will write: bytes that
// merely start with F0 are kept as raw data.
Detection judgeSysex(Detection detection, const ContentEvidence& evidence) {
    // Confidence and export are judged apart: three Yamaha bulk frames without a valid voice frame
    // give "confirmed", yet the file is marked unsupported and offered only as raw data.
    if (evidence.yamahaBulkFrames > 0) detection.confidence = "confirmed";
    if (evidence.validVoiceFrames > 0) {
        // Both branches set the flag and the export afresh, so whatever the rule or the caller put
        // there does not survive.
        detection.unsupported = false;
        detection.supportedExport = "sysex";
        detection.notes.push_back(std::to_string(evidence.validVoiceFrames) +
                                  " valid voice frame(s) found; the voice SysEx export writes them.");
    } else {
        detection.unsupported = true;
        detection.supportedExport = "raw-preservation";
        detection.notes.emplace_back(evidence.yamahaBulkFrames > 0
                                         ? "Yamaha SysEx frames found, but no valid voice frame; raw file preserved."
                                         : "No Yamaha SysEx frame with a matching byte count and checksum was "
                                           "found; raw file preserved.");
    }
    return detection;
}

Detection detectFileType(std::string_view name, const ContentEvidence& evidence) {
    // Content wins over the name: a file called SONG.T01 that starts with MThd is reported as
    // confirmed MIDI, not as all data.
    if (evidence.size >= 4 && std::memcmp(evidence.firstBytes, "MThd", 4) == 0) {
        return Detection{"midi", "Standard MIDI File", "confirmed", {"Detected by MThd header."}, false, "midi", {}};
    }
    // F0 without any F7 is not taken as SysEx here and falls through to the name. The F7 may stand
    // anywhere, not just at the end.
    if (evidence.size >= 1 && evidence.firstBytes[0] == 0xF0 && evidence.hasF7) {
        return judgeSysex(Detection{"sysex",
                                    "Raw SysEx Data",
                                    "likely",
                                    {"Detected MIDI SysEx framing byte F0 with an F7 terminator present."},
                                    false,
                                    "sysex",
                                    {}},
                          evidence);
    }
    if (const ExtensionRule* r = matchExtensionRule(name)) {
        // A .SYX name alone does not earn the export its rule promises; the frame counts must
        // still bear it out.
        return r->type == "sysex" ? judgeSysex(fromRule(*r), evidence) : fromRule(*r);
    }
    return Detection{
        "unknown", "Unknown",          "unknown", {"No supported signature or known Yamaha suffix was detected."},
        true,      "raw-preservation", {}};
}

Detection detectFileType(std::string_view name, ByteView content) {
    return detectFileType(name, evidenceOf(name, content));
}

}  // namespace halvorn
