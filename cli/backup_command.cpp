// halvorn-cli backup SOURCE --out DIR [--mode file|file-plus-raw]: one back-up
// package below DIR, its path on stdout.

#include <unistd.h>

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

constexpr const char* kUsage = "backup SOURCE --out DIR [--mode file|file-plus-raw]";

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

int fail(const std::string& message) {
    std::cerr << "halvorn-cli: backup: " << message << "\n";
    return kExitFailed;
}

int runBackup(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("backup", kUsage, args, {}, {"--out", "--mode"});
    if (!line) return kExitUsage;
    const auto out = line->option("--out");
    const std::string mode = line->option("--mode").value_or("file");
    if (!out || out->empty() || (mode != kModeFile && mode != kModeFilePlusRaw)) {
        std::cerr << "halvorn-cli: backup: "
                  << (!out || out->empty() ? "--out DIR is required" : "unknown mode '" + mode + "'")
                  << "\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto source = sourceArgument("backup", kUsage, *line);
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
    exportArgs.action = kActionBackup;
    exportArgs.parentDestination = *out;
    exportArgs.sourceFiles = loaded->entries;
    if (loaded->descriptor.kind == "image" && !loaded->entries.empty()) exportArgs.imageFile = loaded->entries.front();
    exportArgs.mode = mode;
    exportArgs.sessionLog = std::move(sessionLog);
    const auto bar = progressBar();
    exportArgs.onProgress = bar;

    DiskReport report = mainWindowReport(loaded->descriptor, loaded->files, std::nullopt);
    ExportResult result;
    try {
        result = host::exportPackage(exportArgs, report);
    } catch (const std::exception& error) {
        if (bar) std::cerr << "\n";
        return fail(error.what());
    }
    if (bar) std::cerr << "\n";

    std::cout << result.packageInfo->package_path << "\n";
    std::cout.flush();
    if (!std::cout) return kExitFailed;

    // A package that lacks a source file must not pass for a complete back-up.
    if (result.failedFiles > 0 || !loaded->unreadable.empty()) {
        for (const auto& message : result.messages) {
            if (message.rfind("Could not copy", 0) == 0) std::cerr << "halvorn-cli: backup: " << message << "\n";
        }
        for (const auto& file : loaded->unreadable) {
            std::cerr << "halvorn-cli: backup: not in the package (unreadable): " << file.path << "\n";
        }
        return fail("completed with errors: " +
                    std::to_string(result.failedFiles + static_cast<std::int64_t>(loaded->unreadable.size())) +
                    " file(s) missing from the package");
    }
    return kExitSuccess;
}

const CommandRegistrar registrar(Command{"backup", kUsage, runBackup});

}  // namespace

}  // namespace halvorn::cli
