// halvorn-cli report SOURCE [--inside] [--json]: the main window's report for a source,
// without writing a package.

#include <iostream>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/package/report_format.h"
#include "core/package/report_model.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "report SOURCE [--inside] [--json]";

int runReport(const CommandLine& line) {
    const auto source = sourceArgument("report", kUsage, line);
    if (!source) return kExitUsage;
    const auto loaded = loadSource(*source, true, line.has(kInsideFlag));
    if (!loaded) return kExitUsage;

    const DiskReport report = mainWindowReport(loaded->descriptor, loaded->files, std::nullopt);
    std::cout << (line.has("--json") ? formatReportJson(report) : formatReportText(report)) << "\n";
    // Flushed before the stream is tested: output to a full disk may sit in the buffer and fail
    // only here. The status is then kExitFailed, which withDamage leaves alone even when files are
    // damaged.
    std::cout.flush();
    return withDamage(std::cout ? kExitSuccess : kExitFailed, loaded->files);
}

// Constructing this object puts the command in the table during static initialisation. It sets
// parsed and not run, so runReport receives a CommandLine instead of raw words. exitCodes keeps
// its default, the standard four, which are the ones runReport can return.
const CommandRegistrar registrar(Command{
    .name = "report",
    .usage = kUsage,
    .help = {.summary = "Prints the disk report of the source, as the main window makes it, without writing a "
                        "package: the text report, or with --json the JSON report.",
             .arguments = {sourceArgumentHelp()},
             .options = {{"--json", "", "the JSON report instead of the text report", {}},
                         insideOption(),
                         mockOption()},
             .examples = {"halvorn-cli report /media/floppy > disk_report.txt"}},
    .parsed = runReport});

}  // namespace

}  // namespace halvorn::cli
