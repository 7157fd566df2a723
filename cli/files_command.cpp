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
// 1 MiB. The limit is tested after a whole record is appended, so the buffer can exceed it by up
// to one record.
constexpr std::size_t kFlushBytes = 1 << 20;

// Loads all sources into one result, then prints it as JSON or as tab-separated rows. Both forms
// go to stdout, and the state of that stream after the final flush feeds the exit status.
int runFiles(const CommandLine& line) {
    const auto sources = sourceArguments("files", kUsage, line);
    if (!sources) return kExitUsage;
    // The flag is negated because the parameter asks whether to go below the top folder.
    const auto loaded = loadSources(*sources, !line.has("--top-level"), line.has(kInsideFlag));
    if (!loaded) return kExitUsage;

    if (line.has("--json")) {
        // Written record by record, straight from the records, in the layout one
        // dump of the whole document gives: a disk's analyses can run to hundreds
        // of megabytes of JSON, and a tree of it costs more than the scan.
        std::string text = "{\n  \"source\": ";
        // Punctuation between the parts is written by hand and the writers fill in the values, all
        // into the same string. The depth, 1 here and 2 for file records, has to match the
        // hand-written indentation or the layout breaks.
        JsonTextWriter head(text, 1);
        writeJson(head, loaded->descriptor);
        text += ",\n  \"files\": ";
        // An empty list is closed on the same line as "[]"; the loop's form would spread the
        // brackets over two lines.
        if (loaded->files.empty()) {
            text += "[]";
        } else {
            text += "[\n";
            const auto& files = loaded->files;
            for (std::size_t i = 0; i < files.size(); ++i) {
                text += "    ";
                JsonTextWriter record(text, 2);
                writeJson(record, files[i]);
                // JSON allows no comma after the last element: with two files, the first record
                // ends in ",\n" and the second in "\n".
                text += i + 1 < files.size() ? ",\n" : "\n";
                if (text.size() >= kFlushBytes) {
                    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
                    // Only the contents go; the string object stays, and each record gets a fresh
                    // writer on it, so no writer carries on across a flush.
                    text.clear();
                }
            }
            text += "  ]";
        }
        text += "\n}\n";
        // Writes whatever remains since the last flush, at least the closing brackets.
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        for (const auto& file : loaded->files) {
            // Escaping keeps a tab or line feed inside a path from being taken for a column or row
            // boundary.
            std::cout << escapedPath(file.path) << "\t" << file.detection.label << "\t" << file.detection.confidence
                      << "\n";
        }
    }
    // Flushed before the stream is tested, so that a write failing only when buffered output is
    // pushed out, as on a full disk, still counts.
    std::cout.flush();
    return withDamage(std::cout ? kExitSuccess : kExitFailed, loaded->files);
}

const CommandRegistrar registrar(Command{
    .name = "files",
    .usage = kUsage,
    .help = {.summary = "Reads and classifies the source. Prints one line per file: its path, label and confidence, "
                        "separated by tabs, the path escaped as `ls -b` does (a backslash as \\\\, tab, line feed "
                        "and carriage return as \\t, \\n and \\r, any other control byte as \\ and three octal "
                        "digits). A file that cannot be read is named on stderr and left out; a linked folder is "
                        "never entered.",
             .arguments = {sourceArgumentHelp()},
             .options = {{"--top-level", "", "only the files directly in the folder, not those below it", {}},
                         {"--json", "", "{\"source\": …, \"files\": […]} in the report's record forms instead", {}},
                         insideOption(),
                         mergeOption(),
                         mockOption()},
             .examples = {"halvorn-cli files /media/floppy", "halvorn-cli files DISK.IMG --inside --json",
                          "halvorn-cli files READ1.scp READ2.hfe --inside --merge"}},
    .parsed = runFiles});

}  // namespace

}  // namespace halvorn::cli
