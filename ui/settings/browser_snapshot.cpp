/*
 * Turns the browser window's state into JSON text and back. Writing goes through toJson to compact
 * text; snapshotText instead writes the state with an empty files array, finds that array with a
 * small scanner and pastes ready text over it. Reading parses the text once and hands it to small
 * typed readers, which answer a missing or ill-typed member with a default rather than failing the
 * whole record. The functions share no state, so the key names are what ties both directions
 * together.
 */
#include "ui/settings/browser_snapshot.h"

#include "ui/settings/remembered_settings.h"

namespace halvorn {

namespace {

Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// The result points into json and must not outlive it. A key that holds null gives a valid pointer
// to a null value, which is why the readers below test the type as well as the pointer.
const Json* member(const Json& json, const char* key) {
    if (!json.is_object()) return nullptr;
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

// The type is tested before get, which throws on a mismatch. A value of the wrong type takes the
// fallback too: a stored 5 is not turned into "5".
std::string text(const Json& json, const char* key, std::string fallback = {}) {
    const Json* value = member(json, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

// Keeps absent apart from empty: a stored "" comes back as an empty string, while null, a number
// or a missing key gives nullopt. The writer stores nullopt as null, so both directions agree.
std::optional<std::string> optionalText(const Json& json, const char* key) {
    const Json* value = member(json, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Integers only: a fraction or a text is not a size.
std::optional<std::int64_t> optionalInteger(const Json& json, const char* key) {
    const Json* value = member(json, key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    return value->get<std::int64_t>();
}

// A stored 0 and a missing size look the same here; where the difference matters, as for byteSize,
// optionalInteger is used.
std::int64_t integer(const Json& json, const char* key) {
    return optionalInteger(json, key).value_or(0);
}

double number(const Json& json, const char* key) {
    const Json* value = member(json, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

bool flag(const Json& json, const char* key) {
    const Json* value = member(json, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Items that are not strings are dropped and the rest close up: ["a", 3, "b"] gives two texts,
// with "b" at index 1.
std::vector<std::string> texts(const Json& json, const char* key) {
    std::vector<std::string> out;
    const Json* value = member(json, key);
    if (!value || !value->is_array()) return out;
    for (const Json& item : *value) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

// The object members of an array member; anything else in it is skipped.
template <typename Read>
auto objects(const Json& json, const char* key, Read read) {
    std::vector<decltype(read(json))> out;
    const Json* value = member(json, key);
    if (!value || !value->is_array()) return out;
    out.reserve(value->size());
    for (const Json& item : *value) {
        if (item.is_object()) out.push_back(read(item));
    }
    return out;
}

Detection detectionFromJson(const Json& json) {
    Detection detection;
    detection.type = text(json, "type");
    detection.label = text(json, "label");
    detection.confidence = text(json, "confidence");
    detection.notes = texts(json, "notes");
    detection.unsupported = flag(json, "unsupported");
    detection.supportedExport = optionalText(json, "supportedExport");
    detection.futureDecoder = optionalText(json, "futureDecoder");
    return detection;
}

ContainerAnalysis containerAnalysisFromJson(const Json& json) {
    ContainerAnalysis analysis;
    analysis.sourceFileName = text(json, "sourceFileName");
    analysis.containerType = text(json, "containerType");
    analysis.fileSize = integer(json, "fileSize");
    analysis.headerHex = text(json, "headerHex");
    analysis.headerAscii = text(json, "headerAscii");
    for (const std::string& run : texts(json, "printableStrings")) analysis.printableStrings.push_back(run);
    analysis.markers = objects(json, "markers", [](const Json& item) {
        return ContainerMarker{text(item, "marker"), integer(item, "offset"), text(item, "kind")};
    });
    analysis.blocks = objects(json, "blocks", [](const Json& item) {
        ContainerBlock block;
        block.type = text(item, "type");
        block.offset = integer(item, "offset");
        block.length = integer(item, "length");
        block.confidence = number(item, "confidence");
        block.marker = text(item, "marker");
        // Written by the main window from the bytes; a preview that is not
        // in that form is left empty. The extracted file name follows from
        // the container's name and is not read back.
        block.rawPreview = HexPreview::fromText(text(item, "rawPreview")).value_or(HexPreview());
        block.status = text(item, "status");
        return block;
    });
    analysis.warnings = texts(json, "warnings");
    analysis.conversionStatus = text(json, "conversionStatus");
    return analysis;
}

}  // namespace

SourceDescriptor sourceDescriptorFromJson(const Json& json) {
    SourceDescriptor source;
    source.kind = text(json, "kind");
    source.label = text(json, "label");
    source.fileCount = integer(json, "fileCount");
    source.byteSize = optionalInteger(json, "byteSize");
    source.note = text(json, "note");
    return source;
}

ScannedFile scannedFileFromJson(const Json& json) {
    ScannedFile file;
    file.id = text(json, "id");
    file.name = text(json, "name");
    file.path = text(json, "path");
    file.extension = text(json, "extension");
    file.size = integer(json, "size");
    file.modified = optionalText(json, "modified");
    file.signature = text(json, "signature");
    // A detection that is null or no object still goes through detectionFromJson, where member
    // finds nothing and each field comes out empty, false or absent. The two nested records below
    // are set only from real objects.
    if (const Json* detection = member(json, "detection")) file.detection = detectionFromJson(*detection);
    file.hexPreview = text(json, "hexPreview");
    file.sha256 = optionalText(json, "sha256");
    if (const Json* analysis = member(json, "containerAnalysis"); analysis && analysis->is_object()) {
        file.containerAnalysis = containerAnalysisFromJson(*analysis);
    }
    if (const Json* dump = member(json, "voiceDump"); dump && dump->is_object()) {
        VoiceDumpSummary summary;
        summary.frameCount = integer(*dump, "frameCount");
        summary.validVoiceFrames = integer(*dump, "validVoiceFrames");
        summary.yamahaBulkFrames = integer(*dump, "yamahaBulkFrames");
        summary.voices = objects(*dump, "voices", [](const Json& item) {
            return DumpVoiceEntry{static_cast<std::uint64_t>(integer(item, "offset")),
                                  static_cast<int>(integer(item, "slot")), text(item, "name"),
                                  static_cast<std::uint8_t>(integer(item, "mode"))};
        });
        file.voiceDump = std::move(summary);
    }
    return file;
}

Json toJson(const ContainerBrowserSnapshot& snapshot) {
    Json json = Json::object();
    json["source"] = snapshot.source ? toJson(*snapshot.source) : Json(nullptr);
    // Starts as an array so that no files are written as [] and not as null. snapshotText relies
    // on this, since snapshotFilesSpan accepts only a value that begins with "[".
    Json files = Json::array();
    for (const auto& file : snapshot.files) files.push_back(toJson(file));
    json["files"] = std::move(files);
    json["selectedId"] = optionalText(snapshot.selectedId);
    json["expandedIds"] = snapshot.expandedIds;
    json["language"] = snapshot.language;
    json["currentPackageName"] = optionalText(snapshot.currentPackageName);
    json["currentPackagePath"] = optionalText(snapshot.currentPackagePath);
    json["savedAt"] = snapshot.savedAt;
    Json songFiles = Json::object();
    for (const auto& [id, path] : snapshot.songFiles) songFiles[id] = path;
    json["songFiles"] = std::move(songFiles);
    return json;
}

void writeBrowserSnapshot(TextStore& store, const ContainerBrowserSnapshot& snapshot) {
    store.writeText(kBrowserSnapshotKey, dumpJsonCompact(toJson(snapshot)));
}

std::string snapshotFilesText(const std::vector<ScannedFile>& files) {
    Json array = Json::array();
    for (const auto& file : files) {
        // The trimming works on this JSON copy, so the caller's records keep their texts. When the
        // text is read back, the erased members take the readers' defaults.
        Json record = toJson(file);
        // The browser window draws no container header, printable runs or
        // block bytes (its selection shows the file's own preview): left out,
        // they are close to half the text of a large source, and so of the
        // time the window takes to follow it.
        if (auto analysis = record.find("containerAnalysis"); analysis != record.end() && analysis->is_object()) {
            for (const char* unused : {"headerHex", "headerAscii", "printableStrings"}) analysis->erase(unused);
            if (auto blocks = analysis->find("blocks"); blocks != analysis->end() && blocks->is_array()) {
                for (Json& block : *blocks) block.erase("rawPreview");
            }
        }
        array.push_back(std::move(record));
    }
    return dumpJsonCompact(array);
}

// filesText is pasted in unparsed, so it must be a complete JSON array: text that breaks the
// syntax would make parseBrowserSnapshot return the defaults for the whole snapshot.
std::string snapshotText(const ContainerBrowserSnapshot& snapshot, const std::string& filesText) {
    ContainerBrowserSnapshot head = snapshot;
    head.files.clear();
    std::string text = dumpJsonCompact(toJson(head));
    // With its files cleared the head carries an empty array, so the span covers just the two
    // characters "[]" and the other members stay as they are.
    const std::optional<TextSpan> files = snapshotFilesSpan(text);
    if (!files) return dumpJsonCompact(toJson(snapshot));
    text.replace(files->begin, files->end - files->begin, filesText);
    return text;
}

namespace {

// Past the string that starts at `at` (its opening quote); npos when it never ends.
std::size_t pastString(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Past the value that starts at `at`; npos when it never ends.
std::size_t pastValue(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::string_view::npos;
    if (text[at] == '"') return pastString(text, at);
    if (text[at] != '[' && text[at] != '{') {
        // A number, true, false or null runs up to the next delimiter. If the text ends first, the
        // search itself gives npos; a delimiter right at the start, as in {"a":,}, means there is
        // no value.
        const std::size_t end = text.find_first_of(",}] \t\r\n", at);
        return end == at ? std::string_view::npos : end;
    }
    // One counter serves both kinds of bracket. For [[1],{}] it goes 1, 2, 1, 2, 1, 0, and the
    // value ends just past the bracket that brings it to 0.
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = pastString(text, i);
            if (i == std::string_view::npos) return i;
            // pastString stops after the closing quote, and the loop's own step would then jump
            // over the next character, which in ["a"] is the closing bracket.
            --i;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
}

}  // namespace

// In {"files":[1]} the key takes positions 1 to 7, the colon is at 8 and the array starts at 9, so
// the result is {9, 12}.
std::optional<TextSpan> snapshotFilesSpan(std::string_view text) {
    constexpr std::string_view kKey = "\"files\"";
    std::size_t at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    at = skipSpace(text, at + 1);
    // A member named twice counts with its last value, as the parser takes it.
    std::optional<TextSpan> files;
    while (at < text.size() && text[at] == '"') {
        const std::size_t keyEnd = pastString(text, at);
        if (keyEnd == std::string_view::npos) return std::nullopt;
        const bool named = text.substr(at, keyEnd - at) == kKey;
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text[at] != ':') return std::nullopt;
        const std::size_t valueStart = skipSpace(text, at + 1);
        const std::size_t valueEnd = pastValue(text, valueStart);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        // Reading text[valueStart] stays in range because pastValue gives npos for a start at or
        // past the end. A later "files" that is no array clears an earlier span, since the last
        // value is the one that counts.
        if (named) files = text[valueStart] == '[' ? std::optional(TextSpan{valueStart, valueEnd}) : std::nullopt;
        at = skipSpace(text, valueEnd);
        // The span is handed out only once the closing brace is seen, so a text cut off after its
        // files gives nothing.
        if (at < text.size() && text[at] == '}') return files;
        if (at >= text.size() || text[at] != ',') return std::nullopt;
        at = skipSpace(text, at + 1);
    }
    // Reached when no quoted key stands where one is due, as in {} or {"a":1,}.
    return std::nullopt;
}

ContainerBrowserSnapshot parseBrowserSnapshot(std::optional<std::string_view> stored,
                                              std::string_view defaultLanguage) {
    ContainerBrowserSnapshot snapshot;
    snapshot.language = std::string(defaultLanguage);
    if (!stored) return snapshot;
    // With exceptions off, a text that does not parse gives a discarded value, which is not an
    // object, so the next test covers it too.
    const Json json = Json::parse(*stored, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return snapshot;

    if (const Json* source = member(json, "source"); source && source->is_object()) {
        snapshot.source = sourceDescriptorFromJson(*source);
    }
    snapshot.files = objects(json, "files", scannedFileFromJson);
    snapshot.selectedId = optionalText(json, "selectedId");
    snapshot.expandedIds = texts(json, "expandedIds");
    const std::string language = text(json, "language");
    // Any other text, including the empty one of a missing key, leaves the default set above,
    // which is not itself checked against these two.
    if (language == "en" || language == "ru") snapshot.language = language;
    snapshot.currentPackageName = optionalText(json, "currentPackageName");
    snapshot.currentPackagePath = optionalText(json, "currentPackagePath");
    snapshot.savedAt = text(json, "savedAt");
    if (const Json* songFiles = member(json, "songFiles"); songFiles && songFiles->is_object()) {
        for (const auto& [id, path] : songFiles->items()) {
            if (path.is_string()) snapshot.songFiles[id] = path.get<std::string>();
        }
    }
    return snapshot;
}

ContainerBrowserSnapshot readBrowserSnapshot(const TextStore& store, std::string_view defaultLanguage) {
    // The parser's view looks into the temporary that readText returns, which lives until the call
    // is over; the snapshot holds its own copies.
    return parseBrowserSnapshot(store.readText(kBrowserSnapshotKey), defaultLanguage);
}

}  // namespace halvorn
