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
constexpr const char* kHelp =
    "Compares two MIDI files of one song note by note. Notes are matched by channel, key and start time;\n"
    "--tolerance TICKS (in the reference's ticks, default 0) allows that much drift. A candidate at another\n"
    "resolution is scaled to the reference's. When the candidate's notes sit on other channels, the\n"
    "renumbering is named and the files do not agree. Tempo maps and meters are compared too.\n"
    "Prints a summary line (notes: A/N agree, M missing, E extra; tempo map equal|differs), then the\n"
    "meters, resolution and channel lines and the first differences.\n"
    "Exit status: 0 they agree, 1 they differ, 2 usage error or unreadable file.\n";

std::optional<SmfContent> readMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "halvorn-cli: compare-midi: cannot read " << path << "\n";
        return std::nullopt;
    }
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "halvorn-cli: compare-midi: cannot read " << path << "\n";
        return std::nullopt;
    }
    SmfContent content = readStandardMidiFile(bytes);
    if (content.error) {
        std::cerr << "halvorn-cli: compare-midi: " << path << ": " << *content.error << "\n";
        return std::nullopt;
    }
    return content;
}

int runCompareMidi(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << "Usage: halvorn-cli " << kUsage << "\n" << kHelp;
            return kExitSuccess;
        }
    }
    const auto line = parseCommandLine("compare-midi", kUsage, args, {}, {"--tolerance"});
    if (!line) return kExitUsage;
    if (line->positionals.size() != 2 || line->has("--mock")) {
        std::cerr << "halvorn-cli: compare-midi: REFERENCE.mid and CANDIDATE.mid are required\nUsage: halvorn-cli "
                  << kUsage << "\n";
        return kExitUsage;
    }
    std::int64_t tolerance = 0;
    if (const auto text = line->option("--tolerance")) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), tolerance);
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
    const MidiComparison comparison = compareMidi(*reference, *candidate, tolerance);
    std::cout << comparisonReport(comparison);
    return comparison.agrees() ? kExitSuccess : kExitFailed;
}

const CommandRegistrar registrar(Command{"compare-midi", kUsage, runCompareMidi});

}  // namespace

}  // namespace halvorn::cli
