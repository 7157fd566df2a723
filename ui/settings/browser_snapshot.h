#pragma once
// What the detached container browser window learns from the main window: one
// JSON record under one key of the shared settings store.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/intake/records.h"
#include "ui/text/text_store.h"

namespace halvorn {

struct ContainerBrowserSnapshot {
    std::optional<SourceDescriptor> source;
    std::vector<ScannedFile> files;
    std::optional<std::string> selectedId;
    std::vector<std::string> expandedIds;
    std::string language;
    std::optional<std::string> currentPackageName;
    std::optional<std::string> currentPackagePath;
    std::string savedAt;
    // Where the browser window reads a selected song file itself (read-only):
    // file id -> the file on disk, for song files that lie on disk as they are.
    std::map<std::string, std::string> songFiles;
};

// Every key is written; absent values are written as null.
Json toJson(const ContainerBrowserSnapshot& snapshot);

// Stores the snapshot under "halvorn.containerBrowserSnapshot". A store that
// refuses the text (a full store) keeps the previous snapshot; that is not an error.
void writeBrowserSnapshot(TextStore& store, const ContainerBrowserSnapshot& snapshot);

// The compact JSON array of the files, as the snapshot text carries it: each
// file's record without what the browser window never shows (the container's
// header texts and printable runs, the blocks' byte previews).
[[nodiscard]] std::string snapshotFilesText(const std::vector<ScannedFile>& files);

// The snapshot's text with `filesText` (snapshotFilesText of its files) in
// place of its own `files`, which are not read: a large source's files are
// turned into text once, not on every change of the selection.
[[nodiscard]] std::string snapshotText(const ContainerBrowserSnapshot& snapshot, const std::string& filesText);

// The stored text laid over the defaults field by field: a missing or
// ill-typed field takes its default, a file entry that is not an object is
// skipped, and a text that does not parse (or nothing) gives the defaults.
// `defaultLanguage` is the language of a snapshot that names none.
[[nodiscard]] ContainerBrowserSnapshot parseBrowserSnapshot(std::optional<std::string_view> text,
                                                            std::string_view defaultLanguage);

// Where the value of the top-level "files" member lies in a snapshot text:
// [begin, end) from its "[" to just past its "]" (the last, when it is named
// twice). Nothing when the text is no JSON object or has no such array member
// written plainly; the scan follows nesting and strings, not the whole grammar.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan&) const = default;
};
[[nodiscard]] std::optional<TextSpan> snapshotFilesSpan(std::string_view text);

// parseBrowserSnapshot of the text stored under the snapshot key.
[[nodiscard]] ContainerBrowserSnapshot readBrowserSnapshot(const TextStore& store, std::string_view defaultLanguage);

// The records as the snapshot carries them, read back leniently (same rules).
[[nodiscard]] SourceDescriptor sourceDescriptorFromJson(const Json& json);
[[nodiscard]] ScannedFile scannedFileFromJson(const Json& json);

}  // namespace halvorn
