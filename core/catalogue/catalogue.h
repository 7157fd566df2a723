#pragma once
// The catalogue of a box of disks: one row per disk, per file, per song and
// per voice bank, and the files found on more than one disk, all made from
// the records the finished packages carry (their manifests and JSON reports).
// Nothing here reads the file system: the caller hands each package's records
// over, and a way to read the few other package files the catalogue names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"

namespace halvorn {

// One package a disk was rescued into.
struct CataloguePackage {
    std::string action;              // "backup", "midi" or "voice-sysex"
    std::string path;                // relative to the batch's output folder, "/" between segments
    Json manifest;                   // manifest.json (null when unreadable)
    Json report;                     // reports/disk_report.json (null when unreadable)
    std::vector<std::string> files;  // every file of the package, package-relative
    // The text of one package-relative file, when it can be read.
    std::function<std::optional<std::string>(const std::string& path)> readText;
};

// One disk of the batch as its run left it.
struct CatalogueSource {
    std::string name;    // the disk's name (its packages' stem)
    std::string source;  // the source path as the batch found it
    std::string sha256;
    std::int64_t size = 0;
    std::string format;  // "FAT12", "FAT16", "image" (no file system found) or "folder"
    std::optional<std::string> label;
    std::string geometry;  // "80x2x9x512" (cylinders x heads x sectors x bytes), or empty
    std::string status;    // "complete", "completed with damage", "incomplete", "failed"
    int exitCode = 0;
    std::string reason;  // why it failed, when it did
    std::vector<CataloguePackage> packages;
};

struct CatalogueDiskRow {
    std::string name;
    std::string source;
    std::string sha256;
    std::int64_t size = 0;
    std::string format;
    std::optional<std::string> label;
    std::string geometry;
    std::int64_t files = 0;
    std::int64_t damagedFiles = 0;
    std::int64_t songs = 0;
    std::int64_t voices = 0;
    std::vector<std::string> packages;
    std::string status;
    int exitCode = 0;
    std::string reason;
    std::optional<std::string> diskMap;  // package-relative to the output folder, flux images only
};

struct CatalogueFileRow {
    std::string disk;
    std::string path;
    std::int64_t size = 0;
    std::string sha256;
    std::string type;
    std::string confidence;
    std::string status;
    std::string packagePath;  // relative to the output folder; empty when the file is in no package
};

struct CatalogueSongRow {
    std::string disk;
    std::string source;  // the file the song is in
    std::string name;
    std::string status;     // "decoded", "unsupported", or "not exported" (no MIDI package)
    std::string midi;       // relative to the output folder, when written
    std::string pianoRoll;  // relative to the output folder, when written
};

struct CatalogueVoiceBankRow {
    std::string disk;
    std::string source;  // the bank's file on the disk
    std::string sysex;   // relative to the output folder, when written
    std::int64_t voices = 0;
    std::vector<std::string> names;  // voice names, when the package lists them
};

struct CatalogueLocation {
    std::string disk;
    std::string path;
};

struct CatalogueDuplicate {
    std::string sha256;
    std::int64_t size = 0;
    std::vector<CatalogueLocation> locations;  // in disk order, at least two disks
};

struct Catalogue {
    std::vector<CatalogueDiskRow> disks;
    std::vector<CatalogueFileRow> files;
    std::vector<CatalogueSongRow> songs;
    std::vector<CatalogueVoiceBankRow> voiceBanks;
    std::vector<CatalogueDuplicate> duplicates;
};

// Rows in the order of `sources`, then of each disk's files as its records list them.
Catalogue buildCatalogue(const std::vector<CatalogueSource>& sources);

// The same one disk at a time, so a caller need not hold every disk's
// records at once: add each source, then find the duplicates.
void addToCatalogue(Catalogue& catalogue, const CatalogueSource& source);
void findDuplicates(Catalogue& catalogue);

// One CSV field: quoted (with doubled quotes) when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// The catalogue's files, each a header line and one line per row, lines ended by a line feed.
std::string disksCsv(const Catalogue& catalogue);
std::string filesCsv(const Catalogue& catalogue);
std::string duplicatesCsv(const Catalogue& catalogue);
std::string songsCsv(const Catalogue& catalogue);
std::string voicesCsv(const Catalogue& catalogue);

// {"disks": [...]}: the rows of disks.csv as records.
Json disksJson(const Catalogue& catalogue);
// Everything the catalogue page shows, for the page's template.
Json catalogueJson(const Catalogue& catalogue);

}  // namespace halvorn
