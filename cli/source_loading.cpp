#include "cli/source_loading.h"

#include <unistd.h>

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

ScanProgress progressBar() {
    if (isatty(STDERR_FILENO) == 0) return {};
    return [](std::size_t done, std::size_t total) {
        constexpr std::size_t kWidth = 30;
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
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> CommandLine::option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::optional<CommandLine> parseCommandLine(const std::string& command, const std::string& usage,
                                            const std::vector<std::string>& args, const std::set<std::string>& flags,
                                            const std::set<std::string>& options) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            line.positionals.insert(line.positionals.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
            if (arg.size() > 1 && arg[0] == '-') {
                usageError(command, usage, "unknown option '" + arg + "'");
                return std::nullopt;
            }
            line.positionals.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (options.count(name) != 0) {
            if (equals != std::string::npos) {
                line.options[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                line.options[name] = args[++i];
            } else {
                usageError(command, usage, "option '" + name + "' needs a value");
                return std::nullopt;
            }
        } else if (equals == std::string::npos && (flags.count(arg) != 0 || arg == kMockSourceArgument)) {
            line.flags.insert(arg);
        } else {
            usageError(command, usage, "unknown option '" + arg + "'");
            return std::nullopt;
        }
    }
    return line;
}

std::optional<std::string> sourceArgument(const std::string& command, const std::string& usage,
                                          const CommandLine& line) {
    const bool mock = line.has(kMockSourceArgument);
    if (mock && line.positionals.empty()) return std::string(kMockSourceArgument);
    if (!mock && line.positionals.size() == 1) return line.positionals.front();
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
    options.stopRequested = stopReason;
    bool image = false;
    try {
        if (source == kMockSourceArgument) {
            if (inside) throw UsageError();
            result = readMockSource();
        } else {
            std::error_code ec;
            const auto status = std::filesystem::status(source, ec);
            if (ec) throw FileSystemError(ec.message());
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
    if (image && !result.unreadable.empty()) return std::nullopt;
    return LoadedSource{std::move(result.descriptor), std::move(result.files),    std::move(result.entries),
                        std::move(result.unreadable), std::move(containingImage), std::move(volume),
                        std::move(decodedDisk)};
}

std::optional<LoadedSource> loadMergedSources(const std::vector<std::string>& sources, bool recursive) {
    std::vector<std::filesystem::path> reads;
    for (const std::string& source : sources) {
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
    if (!line.has(kInsideFlag) || line.has(kMockSourceArgument) || line.positionals.size() < 2) {
        usageError(command, usage, std::string(kMergeFlag) + " needs " + kInsideFlag + " and two or more reads of one disk");
        return std::nullopt;
    }
    return line.positionals;
}

std::optional<LoadedSource> loadSources(const std::vector<std::string>& sources, bool recursive, bool inside,
                                        ContentTapFactory tap,
                                        std::function<void(const std::vector<std::string>&)> walked,
                                        std::function<void()> scanned) {
    if (sources.size() == 1) {
        return loadSource(sources.front(), recursive, inside, std::move(tap), std::move(walked), std::move(scanned));
    }
    auto loaded = loadMergedSources(sources, recursive);
    if (loaded && walked) {
        std::vector<std::string> paths;
        for (const auto& file : loaded->files) paths.push_back(file.path);
        walked(paths);
    }
    if (loaded && scanned) scanned();
    return loaded;
}

}  // namespace halvorn::cli
