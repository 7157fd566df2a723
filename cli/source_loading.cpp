#include "cli/source_loading.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "core/common/errors.h"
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
    ReadOptions options;
    options.recursive = recursive;
    options.progress = progressBar();
    options.tap = std::move(tap);
    options.walked = std::move(walked);
    options.scanned = std::move(scanned);
    bool image = false;
    try {
        if (source == kMockSourceArgument) {
            if (inside) throw UsageError();
            result = readMockSource();
        } else {
            std::error_code ec;
            const auto status = std::filesystem::status(source, ec);
            if (ec) throw FileSystemError(ec.message());
            if (std::filesystem::is_directory(status)) {
                if (inside) throw UsageError();
                result = readFolderSource(source, options);
            } else {
                image = true;
                bool whole = true;
                if (inside) {
                    ImageContentsResult contents = readImageContentsSource(source, options);
                    if (contents.volume) {
                        whole = false;
                        result = std::move(contents.source);
                        containingImage = std::move(contents.image);
                        volume = std::move(contents.volume);
                    } else {
                        std::cerr << "halvorn-cli: " << source << ": " << contents.noFileSystemReason
                                  << " The image is read as one file.\n";
                    }
                }
                if (whole) result = readImageSource(source, options);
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
        std::cerr << "halvorn-cli: cannot read " << escapedPath(file.path) << ": " << file.reason << "\n";
    }
    for (const auto& file : result.files) {
        if (file.damage) std::cerr << "halvorn-cli: " << escapedPath(file.path) << ": " << *file.damage << "\n";
    }
    if (image && !result.unreadable.empty()) return std::nullopt;
    return LoadedSource{std::move(result.descriptor), std::move(result.files),    std::move(result.entries),
                        std::move(result.unreadable), std::move(containingImage), std::move(volume)};
}

}  // namespace halvorn::cli
