// halvorn-cli inspect FILE [--inside] [--json]: everything the program can say about
// one file; with --inside, the MS-DOS file system of a disk image.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "cli/registry.h"
#include "cli/source_loading.h"
#include "core/common/errors.h"
#include "core/common/json.h"
#include "core/image/fat_volume.h"
#include "core/intake/file_scan.h"
#include "core/intake/image_contents.h"
#include "core/intake/source_entry.h"
#include "core/package/decoded_disk.h"

namespace halvorn::cli {

namespace {

// Shown both in the registered help and in the usage error of runInspect, so the two cannot drift
// apart.
constexpr const char* kUsage = "inspect FILE [--inside] [--json]";
// Limits the block list of the text form, not the count printed above it: with 15 blocks,
// "Blocks:" says 15, twelve are listed and the closing line says 3 more.
constexpr std::size_t kBlocksShown = 12;

// Builds the text form of a scan. The lines for the time, export, SHA-256 and container appear
// only when the scan filled those fields, so the number of lines varies. The text ends with a
// newline, which lets runInspect put a blank line and a section heading straight after it.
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
        // The strict comparison keeps exactly twelve blocks from printing "and 0 more". It also
        // guards the unsigned subtraction below, which would wrap round to a huge number with
        // fewer blocks than the limit.
        if (analysis->blocks.size() > kBlocksShown) {
            out << "  … and " << analysis->blocks.size() - kBlocksShown << " more\n";
        }
        for (const auto& warning : analysis->warnings) out << "Warning:    " << warning << "\n";
    }
    return out.str();
}

// The singular is used for exactly 1: plural(1, "head", "heads") gives "1 head", and a count of 0
// gives "0 heads".
std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Text form of a file system, shared by inspectInside and inspectFlux. The volume arrives already
// read and nothing is opened here; the image argument is just the name to print.
std::string describeVolume(const std::string& image, const FatVolume& volume) {
    const FatGeometry& g = volume.geometry;
    // Two hex digits and the terminating null fill the three bytes. The zero padding keeps small
    // values two digits wide, so 9 prints as "09".
    char media[3];
    std::snprintf(media, sizeof media, "%02X", g.mediaByte);
    std::ostringstream out;
    out << "Image:       " << image << "\n";
    out << "File system: " << volume.fatType;
    if (volume.label) out << ", label " << *volume.label;
    if (volume.serialNumber) out << ", serial " << formatVolumeSerial(*volume.serialNumber);
    if (!volume.oemName.empty()) out << ", formatted by " << volume.oemName;
    out << "\n";
    out << "Geometry:    " << g.totalSectors << " sectors of " << g.bytesPerSector << " bytes, " << g.sectorsPerTrack
        << " per track, " << plural(g.heads, "head", "heads") << ", media byte " << media << "\n";
    out << "Layout:      " << plural(g.reservedSectors, "reserved sector", "reserved sectors") << ", "
        << plural(g.fatCount, "FAT", "FATs") << " of " << plural(g.sectorsPerFat, "sector", "sectors") << ", "
        << g.rootEntries << " root entries\n";
    out << "Clusters:    " << g.clusterCount << " of " << g.clusterBytes << " bytes; " << volume.freeClusters
        << " free (" << volume.freeBytes << " bytes), " << volume.badClusters << " bad, " << volume.lostClusters
        << " lost\n";
    out << "Folders:     " << volume.folders.size() << "\n";
    out << "Files:       " << volume.files.size() << " (" << damagedFileCount(volume) << " damaged)\n";
    for (const auto& problem : volume.problems) out << "Problem:     " << problem << "\n";
    for (const auto& file : volume.files) {
        out << "  " << file.path << "  " << file.declaredSize << " bytes";
        if (file.modified) out << "  " << formatDosTimestamp(*file.modified);
        // The declared size stays in front and the readable size follows the damage text, so a
        // file declared as 1000 bytes with 512 recovered shows both numbers and the loss can be
        // worked out.
        if (file.damage) out << "  " << *file.damage << " (" << file.readableSize << " bytes readable)";
        out << "\n";
    }
    return out.str();
}

// Goes from the single reads to the image made of them: first what each read found, with its
// warnings, then the geometry and the sector totals, then the sectors that are not good. Reads are
// listed even when no image came out of them.
std::string describeFlux(const std::string& name, const FluxContents& flux) {
    std::ostringstream out;
    out << name << ": decoded " << flux.summary << "\n";
    for (const FluxRead& read : flux.disk.reads) {
        out << "  read " << read.label << ": " << read.info.format << ", " << read.info.cylinders << " × "
            << read.info.heads << " tracks, " << read.info.revolutions << " revolution(s), " << read.sectorsFound
            << " data fields found\n";
        for (const auto& warning : read.info.warnings) out << "    warning: " << warning << "\n";
    }
    // The lines below dereference the image, so this test has to stay ahead of them.
    if (!flux.disk.image) return out.str();  // the reason follows as the missing file system's
    const SectorImage& image = *flux.disk.image;
    const SectorCounts counts = countSectors(image);
    out << "  geometry: " << describeGeometry(image.geometry) << "\n";
    out << "  sectors: " << counts.good << " good, " << counts.badCrc << " bad CRC, " << counts.missing << " missing, "
        << counts.disagreeing << " disagreeing";
    if (!image.extra.empty()) out << "; " << image.extra.size() << " outside the grid";
    out << "\n";
    // Good sectors are covered by the totals above. Each remaining one gets its own line, so an
    // image with nothing but good sectors adds no lines here.
    for (const ImageSector& sector : image.sectors) {
        if (sector.status != SectorStatus::good)
            out << "    " << sectorName(sector) << ": " << sectorStatusText(sector.status) << "\n";
    }
    return out.str();
}

// A flux or emulator image: what was decoded, then its file system when it has one.
int inspectFlux(const std::filesystem::path& path, bool json) {
    ImageContentsResult contents;
    try {
        contents = readFluxContentsSource({path});
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: cannot read " << path.string() << ": " << error.what() << "\n";
        // inspectInside hands this status on as a set value, so an unreadable flux image ends the
        // command and is not scanned as a plain file afterwards.
        return kExitUsage;
    }
    const std::string name = path.filename().string();
    const FluxContents& flux = *contents.flux;
    if (json) {
        Json out;
        out["image"] = name;
        out["decoded"] = flux.summary;
        const auto decoded = decodedDiskOutput(contents, true);
        // The sector map comes as JSON text and is parsed so that it nests as a structure;
        // assigned as it is, it would become one long quoted string. Empty text is not valid JSON
        // and would make the parser throw, so the reason for the missing map is given in that
        // case.
        if (!decoded->sectorMapJson.empty()) {
            out["sectorMap"] = Json::parse(decoded->sectorMapJson);
        } else {
            out["reason"] = flux.disk.reason;
        }
        // One of the two keys is written, never both, so a reader of the JSON can tell the cases
        // apart by which key is there.
        if (contents.volume) {
            out["fileSystem"] = toJson(*contents.volume);
        } else {
            out["noFileSystem"] = contents.noFileSystemReason;
        }
        std::cout << dumpJson(out) << "\n";
    } else {
        std::cout << describeFlux(name, flux);
        if (contents.volume) {
            std::cout << describeVolume(name, *contents.volume);
        } else {
            std::cout << "  " << contents.noFileSystemReason << "\n";
        }
    }
    // Output is buffered, so a full disk or a closed pipe may show up only when it is flushed.
    // Testing the stream before the flush could report success for text that was never written. A
    // failed write also takes precedence over the damage status below.
    std::cout.flush();
    if (!std::cout) return kExitFailed;
    if (contents.volume) {
        // Damaged files are named on stderr in the JSON form as well, which leaves stdout as one
        // parseable document.
        for (const FatFile& file : contents.volume->files) {
            if (file.damage) std::cerr << "halvorn-cli: " << escapedPath(file.path) << ": " << *file.damage << "\n";
        }
        if (damagedFileCount(*contents.volume) > 0) return kExitDamaged;
    }
    return kExitSuccess;
}

// The file-system summary, or nothing after a line on stderr when the image
// holds none (the file is then inspected as a whole, as without --inside).
std::optional<int> inspectInside(const std::filesystem::path& path, bool json) {
    // Flux sources go first and always produce a status. The empty result therefore comes only
    // from the other images, when no file system is found in them.
    if (isFluxImageSource(path)) return inspectFlux(path, json);
    FatReadResult read;
    try {
        read = readImageFileSystem(path);
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: cannot read " << path.string() << ": " << error.what() << "\n";
        return kExitUsage;
    }
    if (!read.volume) {
        std::cerr << "halvorn-cli: " << path.string() << ": " << read.reason
                  << " The image is inspected as one file.\n";
        return std::nullopt;
    }
    // From here on the order matches inspectFlux: print, flush, test the stream, then name the
    // damaged files and choose between the damaged and the success status.
    if (json) {
        Json out;
        out["image"] = path.filename().string();
        out["fileSystem"] = toJson(*read.volume);
        std::cout << dumpJson(out) << "\n";
    } else {
        std::cout << describeVolume(path.filename().string(), *read.volume);
    }
    std::cout.flush();
    if (!std::cout) return kExitFailed;
    for (const auto& file : read.volume->files) {
        if (file.damage) std::cerr << "halvorn-cli: " << path.filename().string() << "/" << file.path << ": " << *file.damage << "\n";
    }
    return damagedFileCount(*read.volume) > 0 ? kExitDamaged : kExitSuccess;
}

// With --inside the file system is tried first and usually settles the command. Otherwise the file
// is read whole and scanned, each registered section may add a value, and the result is printed as
// one JSON object or as text with a heading for each section.
int runInspect(const CommandLine& line) {
    // The mock source argument is turned down even when a single FILE stands beside it.
    if (line.positionals.size() != 1 || line.has(kMockSourceArgument)) {
        std::cerr << "halvorn-cli: inspect: exactly one FILE is expected\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const std::filesystem::path path(line.positionals.front());
    if (line.has(kInsideFlag)) {
        // Tests whether a status came back, not what it is: kExitSuccess ends the command here
        // too, and only std::nullopt lets the scan below run.
        if (const auto status = inspectInside(path, line.has("--json"))) return *status;
    }

    ScannedFile file;
    Bytes content;
    // Every failure up to the end of the scan is thrown, so all of them end in the one message
    // below, which names the path. The error_code overloads give the bare system text; the
    // exceptions of std::filesystem would usually repeat the path.
    try {
        std::error_code ec;
        // status() follows links, so a link to a regular file is accepted, while a folder or a
        // device is refused before anything is read from it.
        const auto status = std::filesystem::status(path, ec);
        if (ec) throw FileSystemError(ec.message());
        if (!std::filesystem::is_regular_file(status)) throw FileSystemError("Not a regular file.");
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) throw FileSystemError(ec.message());
        const auto time = std::filesystem::last_write_time(path, ec);
        if (ec) throw FileSystemError(ec.message());
        // The file clock may count from another epoch, so the time is converted to system time
        // first. floor rounds towards the past on both sides of 1970: 1.5 ms becomes 1, and -1.5
        // ms becomes -2.
        const auto millis = std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(time))
                                .time_since_epoch()
                                .count();
        SourceEntry entry;
        entry.file = path;
        content = readEntryContent(entry);
        const std::string name = path.filename().string();
        // The bare file name fills both of the first two facts, so the folder given on the command
        // line does not reach the scan.
        file = scanFileContent(FileFacts{name, name, static_cast<std::int64_t>(size), millis}, content);
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: cannot read " << path.string() << ": " << error.what() << "\n";
        return kExitUsage;
    }

    Json out;
    out["file"] = toJson(file);
    // Keeps each section beside its value, in registry order, because the text form needs the
    // describe function as well as the data.
    std::vector<std::pair<InspectSection, Json>> sections;
    for (const auto& section : inspectSections()) {
        if (!section.build) continue;
        // An empty result means the section does not apply to this file, and its key is then
        // absent. This loop is outside the try block above, so an exception from a section goes up
        // to runTool, which returns kExitFailed.
        if (auto value = section.build(file, content)) {
            // The copy into the JSON object has to come before the next statement, which moves the
            // value away.
            out[section.key] = *value;
            sections.emplace_back(section, std::move(*value));
        }
    }

    if (line.has("--json")) {
        std::cout << dumpJson(out) << "\n";
    } else {
        std::cout << describeFile(file);
        for (const auto& [section, value] : sections) {
            // A section without a describe function, or one that returns no text, is shown as its
            // JSON instead of an empty heading.
            const std::string text = section.describe ? section.describe(value) : std::string();
            std::cout << "\n[" << section.key << "]\n" << (text.empty() ? dumpJson(value) + "\n" : text);
            // Closes a text that lacks a final newline, so the next heading is still set off by a
            // blank line.
            if (!text.empty() && text.back() != '\n') std::cout << "\n";
        }
    }
    std::cout.flush();
    return std::cout ? kExitSuccess : kExitFailed;
}

// An option needs an entry under .options to be accepted, since runParsed builds the parser's
// lists from there. Setting .parsed makes runTool parse the arguments before it calls runInspect.
const CommandRegistrar registrar(Command{
    .name = "inspect",
    .usage = kUsage,
    .help = {.summary = "Prints everything Halvorn can say about one file: its detection, the inside of an All Data "
                        "container, the experimental decoding of a sequence file, the conversion of a one-song "
                        "file, the songs it holds and its voice banks. With --inside, the disk image's file system "
                        "instead: label, geometry, free space, and every damaged file.",
             .arguments = {{"FILE", "the one file to inspect (a disk image file with --inside)", {}}},
             .options = {{"--json", "", "the records as JSON instead of text", {}},
                         {kInsideFlag, "", "the MS-DOS (FAT12/FAT16) file system inside the disk image FILE", {}}},
             .examples = {"halvorn-cli inspect /media/floppy/SONG.M01", "halvorn-cli inspect DISK.IMG --inside"}},
    .parsed = runInspect});

}  // namespace

}  // namespace halvorn::cli
