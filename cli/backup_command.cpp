// halvorn-cli backup SOURCE... [--inside [--merge]] --out DIR [--mode file|file-plus-raw]: one back-up
// package below DIR, its path on stdout.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/package_command.h"
#include "cli/registry.h"
#include "cli/stop_signals.h"
#include "cli/source_loading.h"
#include "core/package/backup_action.h"
#include "host/package_folders.h"

namespace halvorn::cli {

namespace {

constexpr const char* kUsage = "backup SOURCE... [--inside [--merge]] --out DIR [--mode file|file-plus-raw]";

int fail(const std::string& message) {
    std::cerr << "halvorn-cli: backup: " << message << "\n";
    return kExitFailed;
}

int runBackup(const CommandLine& line) {
    const auto out = outputFolderOption(line);
    const std::string mode = line.option("--mode").value_or("file");
    if (!out || out->empty() || (mode != kModeFile && mode != kModeFilePlusRaw)) {
        std::cerr << "halvorn-cli: backup: "
                  << (!out || out->empty() ? "--out DIR is required" : "unknown mode '" + mode + "'")
                  << "\nUsage: halvorn-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const auto sources = sourceArguments("backup", kUsage, line);
    if (!sources) return kExitUsage;

    // The package is made first, so each file is copied into it in the same
    // read that scans it: one read of the source, and the disk busy from the start.
    const StopOnSignals stopOnSignals;
    reportIncompletePackages("backup", *out);
    std::optional<host::OpenedPackage> package;
    std::error_code ignored;
    const std::filesystem::path backupsRoot = std::filesystem::absolute(*out, ignored) / host::kBackupsFolderName;
    const bool backupsRootExisted = std::filesystem::exists(backupsRoot, ignored);
    try {
        package.emplace(host::createExportPackage(*out));
    } catch (const std::exception& error) {
        return fail("cannot make a package in " + *out + ": " + error.what());
    }
    // Once the walk has found every file, and when no two of them land on the
    // same package name, each copy takes its name as soon as it is made: the
    // back-up's end then has no renames left to wait for.
    auto loaded = loadSources(
        *sources, true, line.has(kInsideFlag),
        [&](const std::filesystem::path& file, const std::string& path) {
            return package->writer.stageCopy(backupTarget(path), file);
        },
        [&](const std::vector<std::string>& paths) {
            if (everyFileLandsOnItsOwnName(paths)) package->writer.nameStagedCopiesEarly();
        });
    if (!loaded) {
        const std::string packagePath = package->info.package_path;
        package.reset();
        host::removeUnusedPackage(packagePath);
        // A run that wrote nothing leaves nothing, not even the folder of packages.
        if (!backupsRootExisted) ::rmdir(backupsRoot.c_str());
        return kExitUsage;
    }
    host::ExportPackageArgs exportArgs;
    exportArgs.action = kActionBackup;
    exportArgs.parentDestination = *out;
    if (loaded->descriptor.kind == "image" && !loaded->entries.empty()) exportArgs.imageFile = loaded->entries.front();
    if (loaded->containingImage) {
        exportArgs.containingImage = loaded->containingImage;
        exportArgs.imageFile = loaded->containingImage;
    }
    exportArgs.decodedDisk = loaded->decodedDisk;
    exportArgs.mode = mode;
    ExportResult result;
    return runPackageExport("backup", *loaded, std::move(exportArgs), result, &*package);
}

const CommandRegistrar registrar(Command{
    .name = "backup",
    .usage = kUsage,
    .help = {.summary = "Writes one back-up package below DIR and prints its path. It holds the untouched original "
                        "files, the reports, the session log and the manifest; with --inside also the disk image "
                        "itself, byte for byte (of a flux or emulator image also the decoded sector image, "
                        "reports/sector_map.json and reports/disk_map.svg). A package that lacks a file says so: the "
                        "missing files are named on "
                        "stderr and the command exits 1.",
             .arguments = {sourceArgumentHelp()},
             .options = {outOption(),
                         {"--mode",
                          "MODE",
                          "file copies the source's files (the default); file-plus-raw also copies a disk image "
                          "SOURCE whole as image/NAME",
                          {kModeFile, kModeFilePlusRaw}},
                         insideOption(),
                         mergeOption(),
                         mockOption()},
             .exitCodes = packageExitCodes(),
             .examples = {"halvorn-cli backup /media/floppy --out ~/Rescue",
                          "halvorn-cli backup DISK.IMG --inside --out ~/Rescue",
                          "halvorn-cli backup READ1.scp READ2.hfe --inside --merge --out ~/Rescue"}},
    .parsed = runBackup});

}  // namespace

}  // namespace halvorn::cli
