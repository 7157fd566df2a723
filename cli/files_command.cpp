// halvorn-cli files SOURCE... [--inside [--merge]] [--top-level] [--json]: read and classify a source.

#include <iostream>
#include <string>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/common/json_text.h"
#include "core/intake/records.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "files SOURCE... [--inside [--merge]] [--top-level] [--json]";
constexpr std::size_t kFlushBytes = 1 << 20;

int runFiles(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("files", kUsage, args, {"--top-level", "--json", kInsideFlag, kMergeFlag});
    if (!line) return kExitUsage;
    const auto sources = sourceArguments("files", kUsage, *line);
    if (!sources) return kExitUsage;
    const auto loaded = loadSources(*sources, !line->has("--top-level"), line->has(kInsideFlag));
    if (!loaded) return kExitUsage;

    if (line->has("--json")) {
        // Written record by record, straight from the records, in the layout one
        // dump of the whole document gives: a disk's analyses can run to hundreds
        // of megabytes of JSON, and a tree of it costs more than the scan.
        std::string text = "{\n  \"source\": ";
        JsonTextWriter head(text, 1);
        writeJson(head, loaded->descriptor);
        text += ",\n  \"files\": ";
        if (loaded->files.empty()) {
            text += "[]";
        } else {
            text += "[\n";
            const auto& files = loaded->files;
            for (std::size_t i = 0; i < files.size(); ++i) {
                text += "    ";
                JsonTextWriter record(text, 2);
                writeJson(record, files[i]);
                text += i + 1 < files.size() ? ",\n" : "\n";
                if (text.size() >= kFlushBytes) {
                    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
                    text.clear();
                }
            }
            text += "  ]";
        }
        text += "\n}\n";
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        for (const auto& file : loaded->files) {
            std::cout << escapedPath(file.path) << "\t" << file.detection.label << "\t" << file.detection.confidence
                      << "\n";
        }
    }
    std::cout.flush();
    return withDamage(std::cout ? kExitSuccess : kExitFailed, loaded->files);
}

const CommandRegistrar registrar(Command{"files", kUsage, runFiles});

}  // namespace

}  // namespace halvorn::cli
