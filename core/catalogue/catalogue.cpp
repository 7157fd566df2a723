/*
 * Turns the packages exported from scanned disks into one catalogue of disk, file, song and voice
 * bank rows, and renders that catalogue as CSV and JSON. Package reports and manifests are read
 * through accessors that answer a missing or mistyped value with an empty one, so an incomplete
 * package yields poorer rows instead of an exception. Rows are appended one source at a time, and
 * the disk row's counters grow along the way. Duplicates come from a separate pass over the
 * finished file rows, so that pass has to run after the last source has been added. The writers
 * only read the catalogue.
 */
#include "core/catalogue/catalogue.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace halvorn {

namespace {

// Gives an empty string when the value is no object, the key is absent or the entry is not a
// string, so callers can chain it on whatever they found.
std::string text(const Json& value, const char* key) {
    if (!value.is_object()) return {};
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts integers only: 12 gives 12, while 12.0, "12" and a missing key give 0.
std::int64_t number(const Json& value, const char* key) {
    if (!value.is_object()) return 0;
    const auto it = value.find(key);
    return it != value.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Returns a reference into the given value, or to a static null when there is nothing to find. The
// null is itself no object, so nested calls such as member(member(r, "backup"), "midiDecode") fall
// through to null at the first gap. The reference lasts as long as the value passed in.
const Json& member(const Json& value, const char* key) {
    static const Json none;
    if (!value.is_object()) return none;
    const auto it = value.find(key);
    return it == value.end() ? none : *it;
}

// The fallback is a static empty array, so a range-for over the result needs no check and pointers
// taken to its elements stay valid as long as the source JSON does.
const Json& arrayAt(const Json& value, const char* key) {
    static const Json empty = Json::array();
    const Json& found = member(value, key);
    return found.is_array() ? found : empty;
}

std::string joined(const std::string& packagePath, const std::string& inside) {
    // An empty inner path means that nothing was written, so the result stays empty instead of
    // becoming "package/", which would look like a real location.
    if (inside.empty()) return {};
    return packagePath + "/" + inside;
}

// The first package with this action wins. The pointer is into the source and null when no package
// matches, so callers test it before use.
const CataloguePackage* packageOf(const CatalogueSource& source, const std::string& action) {
    for (const auto& package : source.packages) {
        if (package.action == action) return &package;
    }
    return nullptr;
}

// A one-song file by the Yamaha suffix rule: ".M" and two digits, any case.
bool isOneSongName(const std::string& name) {
    // Without this check, size() - 4 would wrap around for a short name and substr would throw.
    // "TUNE.M01" has the tail ".M01" and passes; "TUNE.M1" has the tail "E.M1" and does not.
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] == 'M' || tail[1] == 'm') && std::isdigit(static_cast<unsigned char>(tail[2])) &&
           std::isdigit(static_cast<unsigned char>(tail[3]));
}

std::string lowered(std::string value) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

// The records of a CSV text (RFC 4180 quoting), for a voice list a package carries.
std::vector<std::vector<std::string>> parseCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // Two flags drive the parser: `quoted` is set while inside quotes, where commas and line
    // breaks are plain text, and `any` tells that the current record has begun. The second is
    // needed because a record can exist with an empty field, as with "" alone on a line.
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character, and the extra ++i
            // skips its second half. The input "a ""b""" thus gives the field a "b".
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is collected.
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
            // A blank line leaves `any` false and the field empty, so it adds no record. A line
            // holding just a comma adds one with two empty fields.
            if (any || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last record may lack a line break. An unclosed quote also ends here, with the rest of
    // the text as its field.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Voice names from every "…voices.csv" the package holds: the column named
// "name" (or "voice"), grouped by its bank column ("bank", "file", "source" or
// "sysex") when it has one.
std::map<std::string, std::vector<std::string>> voiceNamesOf(const CataloguePackage& package) {
    // Names from several lists of one package are merged under the same bank key. The key is empty
    // when the list has no bank column or the row is too short to reach it.
    std::map<std::string, std::vector<std::string>> byBank;
    if (!package.readText) return byBank;
    for (const auto& file : package.files) {
        if (!lowered(file).ends_with("voices.csv")) continue;
        const auto content = package.readText(file);
        if (!content) continue;
        const auto rows = parseCsv(*content);
        if (rows.empty()) continue;
        // The first row is taken as the header, compared in lower case, and the leftmost matching
        // column wins. A list without a name column is skipped as a whole, while a missing bank
        // column only leaves its names ungrouped.
        std::optional<std::size_t> nameColumn;
        std::optional<std::size_t> bankColumn;
        for (std::size_t c = 0; c < rows[0].size(); ++c) {
            const std::string header = lowered(rows[0][c]);
            if (!nameColumn && (header == "name" || header == "voice" || header == "voice name")) nameColumn = c;
            if (!bankColumn && (header == "bank" || header == "file" || header == "source" || header == "sysex")) {
                bankColumn = c;
            }
        }
        if (!nameColumn) continue;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // Records may be shorter than the header, so the index is checked against this row's
            // own length before it is used.
            if (*nameColumn >= rows[r].size() || rows[r][*nameColumn].empty()) continue;
            const std::string bank = bankColumn && *bankColumn < rows[r].size() ? rows[r][*bankColumn] : std::string();
            byBank[bank].push_back(rows[r][*nameColumn]);
        }
    }
    return byBank;
}

bool bankMatches(const std::string& key, const CatalogueVoiceBankRow& bank) {
    // An empty key stands for names without a bank and must not match a row whose source or SysEx
    // path is empty too.
    if (key.empty()) return false;
    const auto base = [](const std::string& path) {
        const std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    // A voice list may name a bank by full path or by file name alone, so both are tried against
    // the source and the SysEx path. The key "BANK1.syx" matches a bank whose SysEx path is
    // "pkg/out/BANK1.syx".
    return key == bank.source || key == bank.sysex || base(key) == base(bank.source) || base(key) == base(bank.sysex);
}

// Appends the rows of one source and leaves existing rows as they are. The disk row is pushed
// last, because its song, voice and damage counts are gathered while the other lists are filled.
void addDiskRows(const CatalogueSource& source, Catalogue& catalogue) {
    CatalogueDiskRow disk;
    disk.name = source.name;
    disk.source = source.source;
    disk.sha256 = source.sha256;
    disk.size = source.size;
    disk.format = source.format;
    disk.label = source.label;
    disk.geometry = source.geometry;
    disk.status = source.status;
    disk.exitCode = source.exitCode;
    disk.reason = source.reason;
    for (const auto& package : source.packages) {
        disk.packages.push_back(package.path);
        // The first package that lists the map supplies it; later ones are not looked at.
        if (!disk.diskMap &&
            std::find(package.files.begin(), package.files.end(), "reports/disk_map.svg") != package.files.end()) {
            disk.diskMap = joined(package.path, "reports/disk_map.svg");
        }
    }

    // The scan is the same in every package of the disk: the first report says it.
    const Json* report = nullptr;
    for (const auto& package : source.packages) {
        if (package.report.is_object()) {
            report = &package.report;
            break;
        }
    }
    std::map<std::string, std::string> confidenceOf;
    // Pointers into the chosen report, not copies. They hold because the source outlives this call
    // and arrayAt returns a reference.
    std::vector<const Json*> scanned;
    if (report != nullptr) {
        for (const auto& file : arrayAt(*report, "files")) {
            scanned.push_back(&file);
            confidenceOf[text(file, "path")] = text(member(file, "detection"), "confidence");
            if (file.is_object() && file.contains("damage")) ++disk.damagedFiles;
        }
    }
    // Counts the files in the scan report, not the rows added below, which may come from the
    // back-up manifest instead.
    disk.files = static_cast<std::int64_t>(scanned.size());

    // Files: the back-up's manifest says where each is and how it came through.
    if (const CataloguePackage* backup = packageOf(source, "backup"); backup && backup->manifest.is_object()) {
        for (const auto& entry : arrayAt(backup->manifest, "files")) {
            CatalogueFileRow row;
            row.disk = source.name;
            row.path = text(entry, "path");
            row.size = number(entry, "size");
            row.sha256 = text(entry, "sha256");
            row.type = text(entry, "type");
            // The manifest rows take their confidence from the scan report, matched by path. A
            // path the scan does not have gets an empty one.
            row.confidence = confidenceOf.count(row.path) ? confidenceOf[row.path] : std::string();
            row.status = text(entry, "status");
            row.packagePath = joined(backup->path, text(entry, "packagePath"));
            catalogue.files.push_back(std::move(row));
        }
    } else {
        for (const Json* file : scanned) {
            CatalogueFileRow row;
            row.disk = source.name;
            row.path = text(*file, "path");
            row.size = number(*file, "size");
            row.sha256 = text(*file, "sha256");
            row.type = text(member(*file, "detection"), "label");
            row.confidence = text(member(*file, "detection"), "confidence");
            row.status = file->contains("damage") ? "damaged" : "not backed up";
            catalogue.files.push_back(std::move(row));
        }
    }

    // Songs: the MIDI export's decodes, else the one-song files by name.
    if (const CataloguePackage* midi = packageOf(source, "midi"); midi && midi->report.is_object()) {
        const Json& decode = member(member(midi->report, "backup"), "midiDecode");
        for (const auto& song : arrayAt(decode, "songDecodes")) {
            CatalogueSongRow row;
            row.disk = source.name;
            row.source = text(song, "source");
            row.name = text(song, "name");
            row.status = text(song, "status");
            row.midi = joined(midi->path, text(song, "midi"));
            row.pianoRoll = joined(midi->path, text(song, "pianoRoll"));
            catalogue.songs.push_back(std::move(row));
            ++disk.songs;
        }
    } else {
        for (const Json* file : scanned) {
            if (!isOneSongName(text(*file, "name"))) continue;
            // The initialiser is positional: disk, source, name and status, then the two export
            // paths, empty because nothing was exported.
            catalogue.songs.push_back({source.name, text(*file, "path"), text(*file, "name"), "not exported", {}, {}});
            ++disk.songs;
        }
    }

    // Voice banks: what the SysEx export wrote, with the frame count of each
    // bank's manifest and the names its voice list gives.
    if (const CataloguePackage* sysex = packageOf(source, "voice-sysex"); sysex && sysex->report.is_object()) {
        // Marks where this disk's banks begin, so names are matched against them and not against
        // banks of disks added earlier. It is an index because push_back can invalidate iterators.
        const std::size_t first = catalogue.voiceBanks.size();
        const Json& exported = member(member(sysex->report, "backup"), "sysexExport");
        for (const auto& bank : arrayAt(exported, "files")) {
            CatalogueVoiceBankRow row;
            row.disk = source.name;
            row.source = text(bank, "source");
            row.sysex = joined(sysex->path, text(bank, "sysex"));
            const std::string manifestPath = text(bank, "manifest");
            if (!manifestPath.empty() && sysex->readText) {
                if (const auto manifestText = sysex->readText(manifestPath)) {
                    // The last argument turns parse exceptions off. Malformed text gives a
                    // discarded value, which is no object, so number() then returns 0 voices.
                    const Json manifest = Json::parse(*manifestText, nullptr, false);
                    row.voices = number(manifest, "frameCount");
                }
            }
            catalogue.voiceBanks.push_back(std::move(row));
        }
        for (auto& [bank, names] : voiceNamesOf(*sysex)) {
            // Computed anew for each bank key, since the push_back below may have moved the
            // vector's storage in the previous round.
            auto rows = catalogue.voiceBanks.begin() + static_cast<std::ptrdiff_t>(first);
            auto match = std::find_if(rows, catalogue.voiceBanks.end(),
                                      [&](const CatalogueVoiceBankRow& row) { return bankMatches(bank, row); });
            if (match == catalogue.voiceBanks.end()) {
                // Names the list does not tie to a bank still belong to the disk.
                catalogue.voiceBanks.push_back({source.name, bank, {}, 0, {}});
                // The push_back may have invalidated `match`, so it is set again to the row just
                // added.
                match = catalogue.voiceBanks.end() - 1;
            }
            match->names.insert(match->names.end(), names.begin(), names.end());
        }
        for (auto it = catalogue.voiceBanks.begin() + static_cast<std::ptrdiff_t>(first);
             it != catalogue.voiceBanks.end(); ++it) {
            // The larger of the frame count and the number of names is used, so a bank known from
            // one source only still counts. 32 frames with 30 names add 32; a row made from 5
            // loose names with 0 frames adds 5.
            disk.voices += std::max<std::int64_t>(it->voices, static_cast<std::int64_t>(it->names.size()));
        }
    }
    catalogue.disks.push_back(std::move(disk));
}

// Packs several values into one CSV cell. The semicolon keeps the separator itself from forcing
// quotes around the cell.
std::string joinedList(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += "; ";
        out += item;
    }
    return out;
}

// Quotes fields where needed and ends the record with a bare "\n". Header rows go through it as
// well.
std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csvField(fields[i]);
    }
    return line + "\n";
}

Json diskJson(const CatalogueDiskRow& disk) {
    Json j;
    j["name"] = disk.name;
    j["source"] = disk.source;
    j["sha256"] = disk.sha256;
    j["size"] = disk.size;
    j["format"] = disk.format;
    // Label, reason and disk map are left out when they have no value, so a reader of the JSON
    // must expect these keys to be absent.
    if (disk.label) j["label"] = *disk.label;
    j["geometry"] = disk.geometry;
    j["files"] = disk.files;
    j["damagedFiles"] = disk.damagedFiles;
    j["songs"] = disk.songs;
    j["voices"] = disk.voices;
    j["packages"] = disk.packages;
    j["status"] = disk.status;
    j["exitCode"] = disk.exitCode;
    if (!disk.reason.empty()) j["reason"] = disk.reason;
    if (disk.diskMap) j["diskMap"] = *disk.diskMap;
    return j;
}

}  // namespace

Catalogue buildCatalogue(const std::vector<CatalogueSource>& sources) {
    Catalogue catalogue;
    for (const auto& source : sources) addDiskRows(source, catalogue);
    findDuplicates(catalogue);
    return catalogue;
}

// Does not update the duplicates. After adding sources this way, findDuplicates has to be called
// before the duplicates are read or written.
void addToCatalogue(Catalogue& catalogue, const CatalogueSource& source) {
    addDiskRows(source, catalogue);
}

void findDuplicates(Catalogue& catalogue) {
    // Starting from an empty list lets this run again after more sources were added without
    // repeating earlier groups.
    catalogue.duplicates.clear();

    std::map<std::string, std::size_t> groupOf;
    std::vector<CatalogueDuplicate> groups;
    for (const auto& file : catalogue.files) {
        // A file without a hash cannot be compared. Without this line, such files would form one
        // group and appear as copies of each other.
        if (file.sha256.empty()) continue;
        // Stores the index that the new group is about to get, as the push_back follows on the
        // next line. An index stays valid when the vector grows, and keeping groups in a vector
        // preserves the order of first appearance, which the map would lose.
        auto [it, added] = groupOf.try_emplace(file.sha256, groups.size());
        if (added) groups.push_back({file.sha256, file.size, {}});
        groups[it->second].locations.push_back({file.disk, file.path});
    }
    for (auto& group : groups) {
        // Only content found under at least two different disk names is reported. Copies on A, A
        // and B give one group with three locations, while two copies on A alone give none. Two
        // sources of the same name count as one disk here.
        std::set<std::string> disks;
        for (const auto& location : group.locations) disks.insert(location.disk);
        if (disks.size() > 1) catalogue.duplicates.push_back(std::move(group));
    }
}

std::string csvField(const std::string& text) {
    // Text without a comma, quote or line break is returned unchanged. Otherwise it is wrapped in
    // quotes and inner quotes are doubled, so 5" disk, blue becomes "5"" disk, blue". parseCsv
    // reads this form back.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string disksCsv(const Catalogue& catalogue) {
    std::string out = csvLine({"disk", "source", "sha256", "size", "format", "label", "geometry", "files",
                               "damaged_files", "songs", "voices", "package", "status", "exit_code"});
    for (const auto& d : catalogue.disks) {
        // Values are matched to the header by position alone, so a new column must be added at the
        // same place in both lists. A missing label becomes an empty cell.
        out += csvLine({d.name, d.source, d.sha256, std::to_string(d.size), d.format, d.label.value_or(""), d.geometry,
                        std::to_string(d.files), std::to_string(d.damagedFiles), std::to_string(d.songs),
                        std::to_string(d.voices), joinedList(d.packages), d.status, std::to_string(d.exitCode)});
    }
    return out;
}

std::string filesCsv(const Catalogue& catalogue) {
    std::string out = csvLine({"disk", "path", "size", "sha256", "type", "confidence", "status", "package_path"});
    for (const auto& f : catalogue.files) {
        out +=
            csvLine({f.disk, f.path, std::to_string(f.size), f.sha256, f.type, f.confidence, f.status, f.packagePath});
    }
    return out;
}

std::string duplicatesCsv(const Catalogue& catalogue) {
    std::string out = csvLine({"sha256", "size", "copies", "locations"});
    for (const auto& d : catalogue.duplicates) {
        std::vector<std::string> locations;
        // A location reads "disk:path", so a file on two disks gives a cell such as "A:X.M01;
        // B:OLD/X.M01".
        for (const auto& l : d.locations) locations.push_back(l.disk + ":" + l.path);
        out += csvLine({d.sha256, std::to_string(d.size), std::to_string(d.locations.size()), joinedList(locations)});
    }
    return out;
}

std::string songsCsv(const Catalogue& catalogue) {
    std::string out = csvLine({"disk", "source", "name", "status", "midi", "piano_roll"});
    for (const auto& s : catalogue.songs) out += csvLine({s.disk, s.source, s.name, s.status, s.midi, s.pianoRoll});
    return out;
}

std::string voicesCsv(const Catalogue& catalogue) {
    std::string out = csvLine({"disk", "bank", "sysex", "voices", "names"});
    for (const auto& v : catalogue.voiceBanks) {
        // The voices column is the manifest's frame count alone, so a bank known just from a voice
        // list shows 0 beside its names.
        out += csvLine({v.disk, v.source, v.sysex, std::to_string(v.voices), joinedList(v.names)});
    }
    return out;
}

Json disksJson(const Catalogue& catalogue) {
    // Created as an array explicitly so that an empty catalogue is written as [] and not as null.
    Json disks = Json::array();
    for (const auto& disk : catalogue.disks) disks.push_back(diskJson(disk));
    Json j;
    j["disks"] = std::move(disks);
    return j;
}

Json catalogueJson(const Catalogue& catalogue) {
    // Extends the disks document with the other lists, so "disks" has the same content in both
    // outputs.
    Json j = disksJson(catalogue);
    Json files = Json::array();
    for (const auto& f : catalogue.files) {
        // A braced list whose elements are all pairs starting with a string becomes a JSON object,
        // so these rows turn into objects with named keys.
        files.push_back({{"disk", f.disk},
                         {"path", f.path},
                         {"size", f.size},
                         {"sha256", f.sha256},
                         {"type", f.type},
                         {"confidence", f.confidence},
                         {"status", f.status},
                         {"packagePath", f.packagePath}});
    }
    Json songs = Json::array();
    for (const auto& s : catalogue.songs) {
        songs.push_back({{"disk", s.disk},
                         {"source", s.source},
                         {"name", s.name},
                         {"status", s.status},
                         {"midi", s.midi},
                         {"pianoRoll", s.pianoRoll}});
    }
    Json voices = Json::array();
    for (const auto& v : catalogue.voiceBanks) {
        voices.push_back(
            {{"disk", v.disk}, {"source", v.source}, {"sysex", v.sysex}, {"voices", v.voices}, {"names", v.names}});
    }
    Json duplicates = Json::array();
    for (const auto& d : catalogue.duplicates) {
        // Unlike the CSV, which folds the locations into one cell, the JSON keeps disk and path
        // apart. The number of copies is not stored, as it is the length of this array.
        Json locations = Json::array();
        for (const auto& l : d.locations) locations.push_back({{"disk", l.disk}, {"path", l.path}});
        duplicates.push_back({{"sha256", d.sha256}, {"size", d.size}, {"locations", std::move(locations)}});
    }
    j["files"] = std::move(files);
    j["songs"] = std::move(songs);
    j["voiceBanks"] = std::move(voices);
    j["duplicates"] = std::move(duplicates);
    return j;
}

}  // namespace halvorn
