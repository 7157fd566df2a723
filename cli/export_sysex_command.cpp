// halvorn-cli export-sysex SOURCE [--inside] --out DIR: one voice SysEx export package below
// DIR, its path on stdout.

#include <iostream>

#include "cli/package_command.h"
#include "cli/registry.h"
#include "cli/stop_signals.h"
#include "cli/source_loading.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "export-sysex SOURCE [--inside] --out DIR";

int runExportSysex(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("export-sysex", kUsage, args, {kInsideFlag}, {"--out"});
    if (!line) return kExitUsage;
    const auto out = line->option("--out");
    if (!out || out->empty()) {
        std::cerr << "halvorn-cli: export-sysex: --out DIR is required\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto source = sourceArgument("export-sysex", kUsage, *line);
    if (!source) return kExitUsage;
    const StopOnSignals stopOnSignals;
    auto loaded = loadSource(*source, true, line->has(kInsideFlag));
    if (!loaded) return kExitUsage;

    host::ExportPackageArgs exportArgs;
    exportArgs.action = kActionVoiceSysex;
    exportArgs.parentDestination = *out;
    exportArgs.mode = kModeFile;
    ExportResult result;
    return runPackageExport("export-sysex", *loaded, std::move(exportArgs), result);
}

const CommandRegistrar registrar(Command{"export-sysex", kUsage, runExportSysex});

}  // namespace

}  // namespace halvorn::cli
