// halvorn-cli export-midi SOURCE --out DIR: one MIDI export package below DIR,
// its path on stdout.

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/package/report_model.h"
#include "core/package/session_log.h"
#include "host/export_package.h"
#include "ui/text/source_load_log.h"
#include "ui/text/text_table.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "export-midi SOURCE --out DIR";

std::function<void(const ProgressEvent&)> progressBar() {
    if (isatty(STDERR_FILENO) == 0) return {};
    return [](const ProgressEvent& event) {
        constexpr std::int64_t kWidth = 30;
        const std::int64_t filled =
            event.total <= 0 ? kWidth : std::min(kWidth, event.completed * kWidth / event.total);
        std::cerr << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << event.completed << "/"
                  << event.total << " " << event.message << std::flush;
    };
}

int runExportMidi(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("export-midi", kUsage, args, {}, {"--out"});
    if (!line) return kExitUsage;
    const auto out = line->option("--out");
    if (!out || out->empty()) {
        std::cerr << "halvorn-cli: export-midi: --out DIR is required\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto source = sourceArgument("export-midi", kUsage, *line);
    if (!source) return kExitUsage;
    const auto loaded = loadSource(*source);
    if (!loaded) return kExitUsage;

    // The log reads like the application's: its opening lines, then the load.
    const std::string language(kLanguageEnglish);
    std::vector<std::string> sessionLog = openingLogLines(language);
    for (const auto& message : sourceLoadMessages(language, loaded->descriptor, loaded->files)) {
        sessionLog.push_back(stampedLogLine(message));
    }

    host::ExportPackageArgs exportArgs;
    exportArgs.action = kActionMidi;
    exportArgs.parentDestination = *out;
    exportArgs.sourceFiles = loaded->entries;
    exportArgs.mode = kModeFile;
    exportArgs.sessionLog = std::move(sessionLog);
    const auto bar = progressBar();
    exportArgs.onProgress = bar;

    DiskReport report = mainWindowReport(loaded->descriptor, loaded->files, std::nullopt);
    ExportResult result;
    try {
        result = host::exportPackage(exportArgs, report);
    } catch (const std::exception& error) {
        if (bar) std::cerr << "\n";
        std::cerr << "halvorn-cli: export-midi: " << error.what() << "\n";
        return kExitFailed;
    }
    if (bar) std::cerr << "\n";
    if (!result.packageInfo) {
        std::cerr << "halvorn-cli: export-midi: the package folder was not reported\n";
        return kExitFailed;
    }

    // A file that could not be converted is part of a normal export (the
    // decoder is experimental); it is listed in the package's reports.
    std::cout << result.packageInfo->package_path << "\n";
    std::cout.flush();
    return std::cout ? kExitSuccess : kExitFailed;
}

const CommandRegistrar registrar(Command{"export-midi", kUsage, runExportMidi});

}  // namespace

}  // namespace halvorn::cli
