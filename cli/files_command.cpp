// halvorn-cli files SOURCE [--top-level] [--json]: read and classify a source.

#include <iostream>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/common/json.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "files SOURCE [--top-level] [--json]";

int runFiles(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("files", kUsage, args, {"--top-level", "--json"});
    if (!line) return kExitUsage;
    const auto source = sourceArgument("files", kUsage, *line);
    if (!source) return kExitUsage;
    const auto loaded = loadSource(*source, !line->has("--top-level"));
    if (!loaded) return kExitUsage;

    if (line->has("--json")) {
        Json files = Json::array();
        for (const auto& file : loaded->files) files.push_back(toJson(file));
        Json out;
        out["source"] = toJson(loaded->descriptor);
        out["files"] = std::move(files);
        std::cout << dumpJson(out) << "\n";
    } else {
        for (const auto& file : loaded->files) {
            std::cout << file.path << "\t" << file.detection.label << "\t" << file.detection.confidence << "\n";
        }
    }
    std::cout.flush();
    return std::cout ? kExitSuccess : kExitFailed;
}

const CommandRegistrar registrar(Command{"files", kUsage, runFiles});

}  // namespace

}  // namespace halvorn::cli
