// halvorn-cli export-midi SOURCE [--inside] --out DIR: one MIDI export package below DIR,
// its path on stdout.

#include <iostream>

#include "cli/package_command.h"
#include "cli/registry.h"
#include "cli/stop_signals.h"
#include "cli/source_loading.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "export-midi SOURCE [--inside] --out DIR";

int runExportMidi(const CommandLine& line) {
    const auto out = outputFolderOption(line);
    if (!out || out->empty()) {
        std::cerr << "halvorn-cli: export-midi: --out DIR is required\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto source = sourceArgument("export-midi", kUsage, line);
    if (!source) return kExitUsage;
    const StopOnSignals stopOnSignals;
    auto loaded = loadSource(*source, true, line.has(kInsideFlag));
    if (!loaded) return kExitUsage;

    host::ExportPackageArgs exportArgs;
    exportArgs.action = kActionMidi;
    exportArgs.parentDestination = *out;
    exportArgs.mode = kModeFile;
    // A file that could not be converted is part of a normal export (the
    // decoder is experimental); it is listed in the package's reports.
    ExportResult result;
    return runPackageExport("export-midi", *loaded, std::move(exportArgs), result);
}

const CommandRegistrar registrar(Command{
    .name = "export-midi",
    .usage = kUsage,
    .help = {.summary = "Writes one MIDI export package below DIR and prints its path. Standard MIDI Files are "
                        "copied as they are; songs in one-song (.Mnn), sequencer (.Knn) and All Data (.Tnn) files "
                        "are written as Standard MIDI Files with their debug files; native sequence files also get "
                        "an experimental decoding, labelled as such. The package carries the reports, the session "
                        "log and the manifest.",
             .arguments = {sourceArgumentHelp()},
             .options = {outOption(), insideOption(), mockOption()},
             .exitCodes = packageExitCodes(),
             .examples = {"halvorn-cli export-midi /media/floppy --out ~/Rescue"}},
    .parsed = runExportMidi});

}  // namespace

}  // namespace halvorn::cli
