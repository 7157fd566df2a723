// halvorn-cli inspect FILE [--json]: everything the program can say about one file.

#include <filesystem>
#include <iostream>
#include <sstream>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/common/errors.h"
#include "core/common/json.h"
#include "core/intake/file_scan.h"
#include "core/intake/source_entry.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "inspect FILE [--json]";
constexpr std::size_t kBlocksShown = 12;

std::string describeFile(const ScannedFile& file) {
    std::ostringstream out;
    out << "File:       " << file.path << "\n";
    out << "Size:       " << file.size << " bytes\n";
    if (file.modified) out << "Modified:   " << *file.modified << "\n";
    out << "Type:       " << file.detection.label << " (" << file.detection.type << ", " << file.detection.confidence
        << ")\n";
    for (const auto& note : file.detection.notes) out << "Note:       " << note << "\n";
    if (file.detection.supportedExport) out << "Export:     " << *file.detection.supportedExport << "\n";
    out << "Signature:  " << file.signature << "\n";
    if (file.sha256) out << "SHA-256:    " << *file.sha256 << "\n";
    out << "Hex:        " << file.hexPreview << "\n";
    if (const auto& analysis = file.containerAnalysis) {
        out << "\nContainer:  " << analysis->containerType << ", " << analysis->conversionStatus << "\n";
        out << "Markers:    " << analysis->markers.size() << "\n";
        out << "Blocks:     " << analysis->blocks.size() << "\n";
        for (std::size_t i = 0; i < analysis->blocks.size() && i < kBlocksShown; ++i) {
            const auto& block = analysis->blocks[i];
            out << "  " << block.type << " at " << block.offset << ", " << block.length << " bytes, "
                << block.confidence << " (" << block.marker << ")\n";
        }
        if (analysis->blocks.size() > kBlocksShown) {
            out << "  … and " << analysis->blocks.size() - kBlocksShown << " more\n";
        }
        for (const auto& warning : analysis->warnings) out << "Warning:    " << warning << "\n";
    }
    return out.str();
}

int runInspect(const std::vector<std::string>& args) {
    const auto line = parseCommandLine("inspect", kUsage, args, {"--json"});
    if (!line) return kExitUsage;
    if (line->positionals.size() != 1 || line->has(kMockSourceArgument)) {
        std::cerr << "halvorn-cli: inspect: exactly one FILE is expected\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const std::filesystem::path path(line->positionals.front());

    ScannedFile file;
    Bytes content;
    try {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec) throw FileSystemError(ec.message());
        if (!std::filesystem::is_regular_file(status)) throw FileSystemError("Not a regular file.");
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) throw FileSystemError(ec.message());
        const auto time = std::filesystem::last_write_time(path, ec);
        if (ec) throw FileSystemError(ec.message());
        const auto millis = std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(time))
                                .time_since_epoch()
                                .count();
        SourceEntry entry;
        entry.file = path;
        content = readEntryContent(entry);
        const std::string name = path.filename().string();
        file = scanFileContent(FileFacts{name, name, static_cast<std::int64_t>(size), millis}, content);
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: cannot read " << path.string() << ": " << error.what() << "\n";
        return kExitUsage;
    }

    Json out;
    out["file"] = toJson(file);
    std::vector<std::pair<InspectSection, Json>> sections;
    for (const auto& section : inspectSections()) {
        if (!section.build) continue;
        if (auto value = section.build(file, content)) {
            out[section.key] = *value;
            sections.emplace_back(section, std::move(*value));
        }
    }

    if (line->has("--json")) {
        std::cout << dumpJson(out) << "\n";
    } else {
        std::cout << describeFile(file);
        for (const auto& [section, value] : sections) {
            const std::string text = section.describe ? section.describe(value) : std::string();
            std::cout << "\n[" << section.key << "]\n" << (text.empty() ? dumpJson(value) + "\n" : text);
            if (!text.empty() && text.back() != '\n') std::cout << "\n";
        }
    }
    std::cout.flush();
    return std::cout ? kExitSuccess : kExitFailed;
}

const CommandRegistrar registrar(Command{"inspect", kUsage, runInspect});

}  // namespace

}  // namespace halvorn::cli
