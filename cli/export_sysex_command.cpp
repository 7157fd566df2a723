// halvorn-cli export-sysex SOURCE [--inside] --out DIR: one voice SysEx export package below
// DIR, its path on stdout.

#include <iostream>

#include "cli/package_command.h"
#include "cli/registry.h"
#include "cli/stop_signals.h"
#include "cli/source_loading.h"

namespace halvorn::cli {

namespace {

// Used for the registered usage line and for the error text, so both stay the same.
constexpr const char* kUsage = "export-sysex SOURCE [--inside] --out DIR";

// Checks the output folder and the source argument before any loading, so a usage error costs no
// disk read. The action constant is what selects the voice SysEx export; the writing itself is
// left to runPackageExport, whose return value becomes the exit status.
int runExportSysex(const CommandLine& line) {
    const auto out = outputFolderOption(line);
    // An absent --out and an empty one are refused alike, before the value becomes the package's
    // parent folder.
    if (!out || out->empty()) {
        std::cerr << "halvorn-cli: export-sysex: --out DIR is required\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto source = sourceArgument("export-sysex", kUsage, line);
    if (!source) return kExitUsage;
    // Must be a named object: it lives until the function returns and so spans both loading and
    // export, where an unnamed temporary would be gone at the end of this statement.
    const StopOnSignals stopOnSignals;
    // The true asks for files below the top folder too, the setting that the files command
    // switches off with --top-level.
    auto loaded = loadSource(*source, true, line.has(kInsideFlag));
    if (!loaded) return kExitUsage;

    host::ExportPackageArgs exportArgs;
    exportArgs.action = kActionVoiceSysex;
    exportArgs.parentDestination = *out;
    exportArgs.mode = kModeFile;
    ExportResult result;
    return runPackageExport("export-sysex", *loaded, std::move(exportArgs), result);
}

const CommandRegistrar registrar(Command{
    .name = "export-sysex",
    .usage = kUsage,
    .help = {.summary = "Writes one voice SysEx export package below DIR and prints its path. Each SY1 voice bank "
                        "is converted slot by slot into TG77-safe voice bulk-dump banks (.syx), with their manifests "
                        "and debug files. Each voice dump an instrument sent (.SYX) is judged frame by frame: a "
                        "wholly valid dump is copied unchanged and checked, a damaged one is written as its valid "
                        "frames only beside a frame list and the whole original, and sysex/voices.csv lists every "
                        "frame. Then the reports, the session log and the package manifest.",
             .arguments = {sourceArgumentHelp()},
             .options = {outOption(), insideOption(), mockOption()},
             .exitCodes = packageExitCodes(),
             .examples = {"halvorn-cli export-sysex /media/floppy --out ~/Rescue"}},
    .parsed = runExportSysex});

}  // namespace

}  // namespace halvorn::cli
