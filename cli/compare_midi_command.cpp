// halvorn-cli compare-midi REFERENCE.mid CANDIDATE.mid [--tolerance TICKS]: a
// note-by-note comparison for a musician who recorded the instrument's own
// playback, or has an old export, and wants to know whether Halvorn's file
// plays the same song. Exit 0 when they agree within the tolerance, 1 when
// they differ, 2 for a usage error or a file that cannot be read as MIDI.

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/midi/midi_compare.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "compare-midi REFERENCE.mid CANDIDATE.mid [--tolerance TICKS]";
// Loads and parses one file, or prints the reason on stderr and returns nothing. The caller needs
// no message of its own and just maps the empty result to kExitUsage.
std::optional<SmfContent> readMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "halvorn-cli: compare-midi: cannot read " << path << "\n";
        return std::nullopt;
    }
    // Binary mode above keeps the bytes free of line-end translation. The extra parentheses around
    // the first iterator stop the line from being parsed as a function declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "halvorn-cli: compare-midi: cannot read " << path << "\n";
        return std::nullopt;
    }
    SmfContent content = readStandardMidiFile(bytes);
    // A parse failure arrives as a value in the content, not as an exception, so it must be tested
    // before the content is handed on.
    if (content.error) {
        std::cerr << "halvorn-cli: compare-midi: " << path << ": " << *content.error << "\n";
        return std::nullopt;
    }
    return content;
}

// Checks all arguments before opening a file, then reads the reference before the candidate; if
// the reference fails, the candidate is not read. kExitFailed is kept for files that were compared
// and differ, so a script can tell that from bad input, which gives kExitUsage.
int runCompareMidi(const CommandLine& commandLine) {
    const CommandLine* line = &commandLine;
    // The mock disk is refused explicitly, since this command compares two named files and has no
    // source to replace.
    if (line->positionals.size() != 2 || line->has("--mock")) {
        std::cerr << "halvorn-cli: compare-midi: REFERENCE.mid and CANDIDATE.mid are required\nUsage: halvorn-cli "
                  << kUsage << "\n";
        return kExitUsage;
    }
    std::int64_t tolerance = 0;
    if (const auto text = line->option("--tolerance")) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), tolerance);
        // The end test rejects trailing text: "10" is consumed whole, while "10x" stops at the x.
        // from_chars itself reports an empty text, a leading plus sign or a value too large for 64
        // bits, and the last test refuses negatives.
        if (error != std::errc() || end != text->data() + text->size() || tolerance < 0) {
            std::cerr << "halvorn-cli: compare-midi: --tolerance takes a number of ticks (0 or more)\n"
                         "Usage: halvorn-cli "
                      << kUsage << "\n";
            return kExitUsage;
        }
    }
    const auto reference = readMidi(line->positionals[0]);
    if (!reference) return kExitUsage;
    const auto candidate = readMidi(line->positionals[1]);
    if (!candidate) return kExitUsage;
    // The argument order matters: the tolerance is counted in the reference's ticks, and the
    // candidate is the file held to it.
    const MidiComparison comparison = compareMidi(*reference, *candidate, tolerance);
    // The report goes to stdout for agreeing and differing files alike; errors use stderr, so
    // redirected output holds only the report.
    std::cout << comparisonReport(comparison);
    return comparison.agrees() ? kExitSuccess : kExitFailed;
}

// Constructed during static initialisation, so nothing here calls it. The handler goes in as
// .parsed and receives a CommandLine with options and positionals already separated.
const CommandRegistrar registrar(Command{
    .name = "compare-midi",
    .usage = kUsage,
    .help = {.summary = "Compares two MIDI files of one song note by note. Notes are matched by channel, key and "
                        "start time; a candidate at another resolution is scaled to the reference's. When the "
                        "candidate's notes sit on other channels, the renumbering is named and the files do not "
                        "agree. Tempo maps and meters are compared too. Prints a summary line (notes: A/N agree, M "
                        "missing, E extra; tempo map equal|differs), then the meters, resolution and channel lines "
                        "and the first differences.",
             .arguments = {{"REFERENCE.mid", "the recording or earlier export to hold the candidate to", {}},
                           {"CANDIDATE.mid", "the file to check, e.g. Halvorn's midi/NAME.mid", {}}},
             .options = {{"--tolerance", "TICKS", "how far a note may drift and still agree, in the reference's "
                                                  "ticks (default 0)", {}}},
             .exitCodes = {{kExitSuccess, "the files agree within the tolerance"},
                           {kExitFailed, "they differ (the first differences are printed)"},
                           {kExitUsage, "usage error, or a file that cannot be read as MIDI"}},
             .examples = {"halvorn-cli compare-midi playback.mid package/midi/SONG.mid --tolerance 10"}},
    .parsed = runCompareMidi});

}  // namespace

}  // namespace halvorn::cli
