#pragma once
// Turning a SOURCE argument (a folder, a disk image file, or --mock) into the
// source's descriptor, scanned files and entries, the same way for every command;
// plus the argument parser the commands share.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/registry.h"
#include "core/image/fat_volume.h"
#include "core/intake/records.h"
#include "core/intake/source_intake.h"
#include "core/package/decoded_disk.h"

namespace halvorn::cli {

inline constexpr const char* kMockSourceArgument = "--mock";

// Parses (with CLI11) against the flags and options a command accepts. On an
// unknown or incomplete argument prints "halvorn-cli: {command}: …" and the
// usage line on stderr and returns nothing (the command then returns
// kExitUsage). "--mock" is always accepted as a flag; everything after "--" is
// positional.
std::optional<CommandLine> parseCommandLine(const std::string& command, const std::string& usage,
                                            const std::vector<std::string>& args, const std::set<std::string>& flags,
                                            const std::set<std::string>& options = {});

// The SOURCE of a parsed command line: "--mock" when that flag was given, else
// the one positional argument. Prints a usage error and returns nothing when
// there is no source or more than one.
std::optional<std::string> sourceArgument(const std::string& command, const std::string& usage,
                                          const CommandLine& line);

inline constexpr const char* kInsideFlag = "--inside";
inline constexpr const char* kMergeFlag = "--merge";

// The help of what every SOURCE command takes alike.
CommandArgument sourceArgumentHelp();  // SOURCE
CommandOption mockOption();            // --mock
CommandOption insideOption();          // --inside
CommandOption mergeOption();           // --merge
CommandOption outOption();             // --out DIR

struct LoadedSource {
    SourceDescriptor descriptor;
    std::vector<ScannedFile> files;    // in path order
    std::vector<SourceEntry> entries;  // entries[i].scanned is files[i]
    std::vector<UnreadableFile> unreadable;
    // With --inside and a file system in the image: the image itself and its file system.
    std::optional<SourceEntry> containingImage;
    std::optional<FatVolume> volume;
    // With --inside and a flux or emulator image (or several with --merge):
    // what a back-up adds for the decoded disk, also when it holds no file system.
    std::shared_ptr<const DecodedDiskOutput> decodedDisk;
};

// A path as one line of text, in the manner of `ls -b`: a backslash becomes
// "\\", tab, line feed and carriage return "\t", "\n", "\r", every other control
// byte (00-1F, 7F) "\" and three octal digits; everything else is kept.
std::string escapedPath(const std::string& path);

// Reads SOURCE ("--mock", a folder or an image file). Each unreadable file of a
// folder is printed on stderr as "halvorn-cli: cannot read {path}: {reason}" (path
// escaped) and
// left out. Returns nothing after printing the reason on stderr when the source
// itself is missing or unreadable (an image counts as unreadable when its one
// file is): the command then returns kExitUsage. A progress bar goes to stderr
// only when stderr is a terminal.
// With `inside` an image file's source is the files of its MS-DOS file system;
// an image without one is read whole as usual, after a line on stderr saying
// why. `inside` with a folder or the mock disk is a usage error. `tap` sees the
// bytes of each file read from disk one by one (ReadOptions::tap), `walked` a
// folder's paths once its walk is done (ReadOptions::walked), `scanned` the
// end of the scan (ReadOptions::scanned).
std::optional<LoadedSource> loadSource(const std::string& source, bool recursive = true, bool inside = false,
                                       ContentTapFactory tap = {},
                                       std::function<void(const std::vector<std::string>&)> walked = {},
                                       std::function<void()> scanned = {});

// The reads of one disk given with --merge (each an HFE or SCP file or a
// KryoFlux folder), decoded and merged sector by sector, then read as
// loadSource reads one image with --inside. Without a file system on the
// merged disk, the source is the image files themselves. Same failures as loadSource.
std::optional<LoadedSource> loadMergedSources(const std::vector<std::string>& sources, bool recursive = true);

// The SOURCE arguments of a command that takes --merge: two or more with it
// (and --inside), else exactly one as sourceArgument says.
std::optional<std::vector<std::string>> sourceArguments(const std::string& command, const std::string& usage,
                                                        const CommandLine& line);

// loadSource for one SOURCE, loadMergedSources for several.
std::optional<LoadedSource> loadSources(const std::vector<std::string>& sources, bool recursive, bool inside,
                                        ContentTapFactory tap = {},
                                        std::function<void(const std::vector<std::string>&)> walked = {},
                                        std::function<void()> scanned = {});

}  // namespace halvorn::cli
