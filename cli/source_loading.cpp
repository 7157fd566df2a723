/*
 * Turns command-line words into a checked CommandLine, picks the SOURCE out of it and reads that
 * source into a LoadedSource. A command parses first, then takes its source from sourceArgument or
 * sourceArguments and hands it to loadSource or loadSources, which choose between the mock disk, a
 * folder, an image file and a merge of several flux reads. A failure comes back as an empty
 * optional, with the messages printed here, so the caller has only the exit status left to choose.
 * Damaged files stay in the result and are named on stderr.
 */
#include "cli/source_loading.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "core/common/errors.h"
#include "cli/stop_signals.h"
#include "core/intake/image_contents.h"

namespace halvorn::cli {

namespace {

void usageError(const std::string& command, const std::string& usage, const std::string& message) {
    std::cerr << "halvorn-cli: " << command << ": " << message << "\n"
              << "Usage: halvorn-cli " << usage << "\n";
}

// --inside given with a source that is no image file.
struct UsageError {};

// Gives an empty function when stderr is no terminal, so a redirected stderr gets no carriage
// returns.
ScanProgress progressBar() {
    if (isatty(STDERR_FILENO) == 0) return {};
    return [](std::size_t done, std::size_t total) {
        constexpr std::size_t kWidth = 30;
        // Integer division rounds down: 7 of 20 fills 7 * 30 / 20 = 10 of the 30 cells. A total of
        // 0 counts as full instead of dividing by zero. done must not exceed total, since kWidth -
        // filled is unsigned.
        const std::size_t filled = total == 0 ? kWidth : done * kWidth / total;
        std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done << "/"
                  << total << (done == total ? "\n" : "") << std::flush;
    };
}

}  // namespace

std::string escapedPath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // Plain char may be signed; without the cast the bytes of UTF-8 letters beyond ASCII would
        // be negative, count as below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += '\\';
            // The three digits come from the top two, middle three and low three bits: 0x1B gives
            // 0, 3, 3 and so \033, and 0x7F gives \177.
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    return out;
}

CommandArgument sourceArgumentHelp() {
    return {"SOURCE",
            "a folder (every file below it), a disk image file (read whole), or --mock; a source is only ever read",
            {}};
}

CommandOption mockOption() {
    return {kMockSourceArgument, "", "the built-in mock disk of synthetic files as SOURCE", {}};
}

CommandOption mergeOption() {
    return {kMergeFlag,
            "",
            "with --inside and two or more SOURCEs, each an HFE or SCP file or a KryoFlux folder read from the same "
            "disk: decode them into one sector image, a sector good in any read is good, and the sector map names "
            "the read each sector came from",
            {}};
}

CommandOption insideOption() {
    return {kInsideFlag,
            "",
            "read the files of the MS-DOS (FAT12/FAT16) file system inside a disk image file, with paths "
            "IMAGE/FOLDER/FILE, instead of the image as one file; an HFE or SCP file or a KryoFlux folder is "
            "decoded to sectors first; an image without one says why on stderr and is read whole",
            {}};
}

CommandOption outOption() {
    return {"--out", "DIR", "the folder the package is made in, as a new folder of its own (required)", {}};
}

// Works in three steps: refuse flags that carry a value, hand the arguments to CLI11 in the order
// it expects, then copy over just what was given. CLI11 fills line.positionals directly; flags and
// options are copied after the parse by their counts.
std::optional<CommandLine> parseCommandLine(const std::string& command, const std::string& usage,
                                            const std::vector<std::string>& args, const std::set<std::string>& flags,
                                            const std::set<std::string>& options) {
    CLI::App app;
    app.set_help_flag();  // --help is answered before a command runs
    app.allow_extras();   // unknown options are named below, in our words
    CommandLine line;
    std::set<std::string> flagNames = flags;
    flagNames.insert(kMockSourceArgument);
    std::map<std::string, CLI::Option*> flagOptions;
    for (const auto& name : flagNames) flagOptions[name] = app.add_flag(name)->disable_flag_override();
    std::map<std::string, std::string> values;
    std::map<std::string, CLI::Option*> valueOptions;
    for (const auto& name : options) {
        // CLI11 keeps a reference to values[name] and writes to it during the parse. Map elements
        // stay in place as further names are added, which a growing vector's would not. When an
        // option is given twice, the last value counts.
        valueOptions[name] = app.add_option(name, values[name])->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    app.add_option("positionals", line.positionals);

    // A flag given a value (--json=yes, --json=) is no option of ours; CLI11
    // would take some of those for the flag.
    for (const auto& arg : args) {
        // After "--" a word such as --json=yes is a positional, so the check ends here.
        if (arg == "--") break;
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos && flagNames.count(arg.substr(0, equals)) != 0) {
            usageError(command, usage, "unknown option '" + arg + "'");
            return std::nullopt;
        }
    }
    // "--out=" gives --out an empty value, which the command then rejects in
    // its own words; CLI11 would call the value missing.
    const auto optionsEnd = std::find(args.begin(), args.end(), std::string("--"));
    std::vector<std::string> reversed;  // CLI11 takes the arguments last first
    for (auto it = args.end(); it != args.begin();) {
        --it;
        const std::string& arg = *it;
        const std::string name = arg.substr(0, arg.size() - 1);
        // The parser takes words from the back, so pushing the empty value before the name makes
        // "--out=" read as --out followed by an empty word. Past "--" the word is a positional and
        // stays whole. The test for an empty argument must stand before arg.back().
        if (it < optionsEnd && !arg.empty() && arg.back() == '=' && options.count(name) != 0) {
            reversed.push_back("");
            reversed.push_back(name);
        } else {
            reversed.push_back(arg);
        }
    }
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& error) {
        // ArgumentMismatch derives from ParseError, so its handler has to come first.
        const std::string what = error.what();
        for (const auto& name : options) {
            // Relies on CLI11 beginning this message with the option's name and a colon. Comparing
            // the colon too keeps a name from matching a longer one that starts the same way.
            if (what.rfind(name + ":", 0) == 0) {
                usageError(command, usage, "option '" + name + "' needs a value");
                return std::nullopt;
            }
        }
        usageError(command, usage, what);
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        usageError(command, usage, error.what());
        return std::nullopt;
    }
    // allow_extras leaves unknown words here instead of throwing; the first one found ends the
    // parse.
    for (const auto& extra : app.remaining()) {
        if (extra == "--") continue;
        usageError(command, usage, "unknown option '" + extra + "'");
        return std::nullopt;
    }
    for (const auto& [name, option] : flagOptions) {
        if (option->count() > 0) line.flags.insert(name);
    }
    for (const auto& [name, option] : valueOptions) {
        // Tested by count and not by an empty value: "--out=" must arrive as an empty string,
        // while an option that was not given stays absent.
        if (option->count() > 0) line.options[name] = values[name];
    }
    return line;
}

std::optional<std::string> sourceArgument(const std::string& command, const std::string& usage,
                                          const CommandLine& line) {
    const bool mock = line.has(kMockSourceArgument);
    if (mock && line.positionals.empty()) return std::string(kMockSourceArgument);
    if (!mock && line.positionals.size() == 1) return line.positionals.front();
    // --mock together with a path also lands here: positionals is then not empty, so the message
    // is the one about exactly one SOURCE.
    usageError(command, usage, line.positionals.empty() ? "missing SOURCE" : "exactly one SOURCE is expected");
    return std::nullopt;
}

std::optional<LoadedSource> loadSource(const std::string& source, bool recursive, bool inside, ContentTapFactory tap,
                                       std::function<void(const std::vector<std::string>&)> walked,
                                       std::function<void()> scanned) {
    ReadSourceResult result;
    std::optional<SourceEntry> containingImage;
    std::optional<FatVolume> volume;
    std::shared_ptr<const DecodedDiskOutput> decodedDisk;
    ReadOptions options;
    options.recursive = recursive;
    options.progress = progressBar();
    options.tap = std::move(tap);
    options.walked = std::move(walked);
    options.scanned = std::move(scanned);
    // Lets the scan ask whether a stop signal was caught. stopReason has something to report only
    // after a StopOnSignals object has installed the handler.
    options.stopRequested = stopReason;
    bool image = false;
    try {
        if (source == kMockSourceArgument) {
            // UsageError has no base class, so the std::exception handler below can't take it and
            // the message about --inside is printed instead.
            if (inside) throw UsageError();
            // The mock disk is read without the options, so tap, walked and scanned are not passed
            // on to it.
            result = readMockSource();
        } else {
            std::error_code ec;
            const auto status = std::filesystem::status(source, ec);
            if (ec) throw FileSystemError(ec.message());
            // A KryoFlux folder is a directory that stands for one disk, so with --inside it takes
            // the image branch. Without --inside the same folder is read as ordinary files.
            const bool fluxFolder = inside && std::filesystem::is_directory(status) && isFluxImageSource(source);
            if (std::filesystem::is_directory(status) && !fluxFolder) {
                if (inside) throw UsageError();
                result = readFolderSource(source, options);
            } else {
                image = true;
                bool whole = true;
                if (inside) {
                    ImageContentsResult contents = readImageContentsSource(source, options);
                    if (contents.flux) {
                        std::cerr << "halvorn-cli: " << source << ": decoded " << contents.flux->summary << "\n";
                        // Kept by the back-up already: as the containing image, or as the source read whole.
                        decodedDisk = decodedDiskOutput(contents, contents.image.has_value() || !contents.volume);
                    }
                    // decodedDiskOutput needs contents complete, so it has run before the parts
                    // are moved out here. whole turns false only in this branch; an image without
                    // a file system goes on to the plain read below.
                    if (contents.volume) {
                        whole = false;
                        result = std::move(contents.source);
                        containingImage = std::move(contents.image);
                        volume = std::move(contents.volume);
                    } else {
                        std::cerr << "halvorn-cli: " << source << ": " << contents.noFileSystemReason
                                  << (fluxFolder ? " The stream files are read as they are.\n"
                                                 : " The image is read as one file.\n");
                    }
                }
                if (whole) result = fluxFolder ? readFolderSource(source, options) : readImageSource(source, options);
            }
        }
    } catch (const UsageError&) {
        std::cerr << "halvorn-cli: " << kInsideFlag << " reads the files inside a disk image file, not " << source
                  << "\n";
        return std::nullopt;
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: cannot read source " << source << ": " << error.what() << "\n";
        return std::nullopt;
    }
    for (const auto& file : result.unreadable) {
        if (file.reason == kStoppedBeforeRead) continue;  // the stop is told once, by the command
        std::cerr << "halvorn-cli: cannot read " << escapedPath(file.path) << ": " << file.reason << "\n";
    }
    for (const auto& file : result.files) {
        if (file.damage) std::cerr << "halvorn-cli: " << escapedPath(file.path) << ": " << *file.damage << "\n";
    }
    // A folder goes on without its unreadable files, but here one is enough to end the load. image
    // is also set for a KryoFlux folder taken with --inside, so a single unreadable stream file
    // counts as well.
    if (image && !result.unreadable.empty()) return std::nullopt;
    // Filled by position: the order must follow the fields of LoadedSource.
    return LoadedSource{std::move(result.descriptor), std::move(result.files),    std::move(result.entries),
                        std::move(result.unreadable), std::move(containingImage), std::move(volume),
                        std::move(decodedDisk)};
}

std::optional<LoadedSource> loadMergedSources(const std::vector<std::string>& sources, bool recursive) {
    std::vector<std::filesystem::path> reads;
    for (const std::string& source : sources) {
        // Each source is checked before the first one is decoded, so a wrong path in last place
        // costs no decoding time.
        if (!isFluxImageSource(source)) {
            std::cerr << "halvorn-cli: " << kMergeFlag << " merges HFE, SCP and KryoFlux reads of one disk, not "
                      << source << "\n";
            return std::nullopt;
        }
        reads.emplace_back(source);
    }
    ReadOptions options;
    options.recursive = recursive;
    options.progress = progressBar();
    LoadedSource loaded;
    try {
        ImageContentsResult contents = readFluxContentsSource(reads, options);
        std::cerr << "halvorn-cli: decoded " << contents.flux->summary << "\n";
        // Comes before the moves below, while contents is still complete. The branch without a
        // file system also takes its label from this result.
        loaded.decodedDisk = decodedDiskOutput(contents, !contents.volume);
        if (contents.volume) {
            loaded.descriptor = std::move(contents.source.descriptor);
            loaded.files = std::move(contents.source.files);
            loaded.entries = std::move(contents.source.entries);
            loaded.volume = std::move(contents.volume);
        } else {
            std::cerr << "halvorn-cli: " << contents.noFileSystemReason << " The image files are read as they are.\n";
            loaded.descriptor.kind = "image";
            loaded.descriptor.label = loaded.decodedDisk->label;
            std::int64_t bytes = 0;
            // Keeps files and entries in step, so that entries[i].scanned matches files[i];
            // scanned is copied before its entry is moved away. Two reads of 1000 and 1200 bytes
            // give a byteSize of 2200 and a fileCount of 2.
            for (SourceEntry& original : contents.flux->originals) {
                bytes += original.scanned.size;
                loaded.files.push_back(original.scanned);
                loaded.entries.push_back(std::move(original));
            }
            loaded.descriptor.byteSize = bytes;
            loaded.descriptor.fileCount = static_cast<std::int64_t>(loaded.files.size());
            loaded.descriptor.note = "Decoded " + contents.flux->summary + "; " + contents.noFileSystemReason;
        }
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: cannot read the reads to merge: " << error.what() << "\n";
        return std::nullopt;
    }
    for (const auto& file : loaded.files) {
        if (file.damage) std::cerr << "halvorn-cli: " << escapedPath(file.path) << ": " << *file.damage << "\n";
    }
    return loaded;
}

std::optional<std::vector<std::string>> sourceArguments(const std::string& command, const std::string& usage,
                                                        const CommandLine& line) {
    if (!line.has(kMergeFlag)) {
        auto one = sourceArgument(command, usage, line);
        if (!one) return std::nullopt;
        return std::vector<std::string>{*one};
    }
    // One path with --merge is refused, so what is returned below holds at least two. loadSources
    // relies on that.
    if (!line.has(kInsideFlag) || line.has(kMockSourceArgument) || line.positionals.size() < 2) {
        usageError(command, usage,
                   std::string(kMergeFlag) + " needs " + kInsideFlag + " and two or more reads of one disk");
        return std::nullopt;
    }
    return line.positionals;
}

std::optional<LoadedSource> loadSources(const std::vector<std::string>& sources, bool recursive, bool inside,
                                        ContentTapFactory tap,
                                        std::function<void(const std::vector<std::string>&)> walked,
                                        std::function<void()> scanned) {
    // The number of sources is the only sign of a merge here: sourceArguments returns one path
    // without --merge and two or more with it. inside is not looked at for several, because
    // sourceArguments has already required it.
    if (sources.size() == 1) {
        return loadSource(sources.front(), recursive, inside, std::move(tap), std::move(walked), std::move(scanned));
    }
    auto loaded = loadMergedSources(sources, recursive);
    // The merged load takes no callbacks, so walked and then scanned are called once it has
    // succeeded, with the files already read. After a failed load neither is called, and tap is
    // not used for a merge.
    if (loaded && walked) {
        std::vector<std::string> paths;
        for (const auto& file : loaded->files) paths.push_back(file.path);
        walked(paths);
    }
    if (loaded && scanned) scanned();
    return loaded;
}

}  // namespace halvorn::cli
