// halvorn-cli files SOURCE [--inside] [--top-level] [--json]: read and classify a source.

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/common/json.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "files SOURCE [--inside] [--top-level] [--json]";

// A dumped value placed at a deeper level: every line after the first gets the
// prefix. JSON strings never hold a raw line feed, so this cannot touch content.
std::string nested(const std::string& text, const std::string& prefix) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        out.push_back(c);
        if (c == '\n') out += prefix;
    }
    return out;
}

int runFiles(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("files", kUsage, args, {"--top-level", "--json", kInsideFlag});
    if (!line) return kExitUsage;
    const auto source = sourceArgument("files", kUsage, *line);
    if (!source) return kExitUsage;
    const auto loaded = loadSource(*source, !line->has("--top-level"), line->has(kInsideFlag));
    if (!loaded) return kExitUsage;

    if (line->has("--json")) {
        // Written file by file, in the layout one dump of the whole document
        // gives: a disk's analyses can run to hundreds of megabytes of JSON.
        std::cout << "{\n  \"source\": " << nested(dumpJson(toJson(loaded->descriptor)), "  ") << ",\n  \"files\": ";
        if (loaded->files.empty()) {
            std::cout << "[]";
        } else {
            std::cout << "[\n";
            // Two threads turn a batch of records into text while the order of
            // the output stays the order of the files.
            constexpr std::size_t kBatch = 32;
            const auto& files = loaded->files;
            std::vector<std::string> texts(kBatch);
            for (std::size_t start = 0; start < files.size(); start += kBatch) {
                const std::size_t count = std::min(kBatch, files.size() - start);
                std::atomic<std::size_t> next{0};
                auto work = [&] {
                    for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
                        texts[k] = nested(dumpJson(toJson(files[start + k])), "    ");
                    }
                };
                {
                    std::jthread helper(work);
                    work();
                }
                for (std::size_t k = 0; k < count; ++k) {
                    std::cout << "    " << texts[k] << (start + k + 1 < files.size() ? ",\n" : "\n");
                }
            }
            std::cout << "  ]";
        }
        std::cout << "\n}\n";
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
