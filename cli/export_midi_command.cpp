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

int runExportMidi(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("export-midi", kUsage, args, {kInsideFlag}, {"--out"});
    if (!line) return kExitUsage;
    const auto out = line->option("--out");
    if (!out || out->empty()) {
        std::cerr << "halvorn-cli: export-midi: --out DIR is required\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto source = sourceArgument("export-midi", kUsage, *line);
    if (!source) return kExitUsage;
    const StopOnSignals stopOnSignals;
    auto loaded = loadSource(*source, true, line->has(kInsideFlag));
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

const CommandRegistrar registrar(Command{"export-midi", kUsage, runExportMidi});

}  // namespace

}  // namespace halvorn::cli
