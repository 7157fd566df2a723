#pragma once
// The choices that survive a restart: the output folder and the UI scale. The
// language lives with the text table (readLanguage, storeLanguage).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "ui/text/text_store.h"

namespace halvorn {

inline constexpr std::string_view kOutputFolderKey = "halvorn.outputFolder";
// The older key of the same setting: read when the newer one is absent, never written.
inline constexpr std::string_view kLegacyOutputFolderKey = "halvorn.lastBackupDestination";
inline constexpr std::string_view kUiScaleKey = "halvorn.uiScale";
inline constexpr std::string_view kBrowserSnapshotKey = "halvorn.containerBrowserSnapshot";
inline constexpr std::string_view kBrowserDockEventKey = "halvorn.containerBrowserDockEvent";

// Shown until the host reports the real default output folder; never stored.
inline constexpr std::string_view kDefaultOutputFolderText = "~/Documents/Halvorn/Exports";

inline constexpr std::string_view kUiScaleOptions[] = {"fit", "1", "1.2", "1.5"};

struct RememberedOutputFolder {
    std::string label;    // the chosen folder's full path
    std::string savedAt;  // ISO 8601 UTC with milliseconds

    bool operator==(const RememberedOutputFolder&) const = default;
};

Json toJson(const RememberedOutputFolder& folder);

// The remembered folder, or none when nothing usable is stored. A stored text
// that does not parse, or whose label is missing or blank, is ignored and left as it is.
[[nodiscard]] std::optional<RememberedOutputFolder> readOutputFolder(const TextStore& store);

// Stores the folder chosen at `nowMs` (ms since 1970-01-01 UTC) under the newer key.
RememberedOutputFolder rememberOutputFolder(TextStore& store, std::string label, std::int64_t nowMs);

// The stored UI scale; anything but an exact option is repaired to "fit" in the store.
[[nodiscard]] std::string readUiScale(TextStore& store);

void storeUiScale(TextStore& store, std::string_view value);

[[nodiscard]] bool isUiScaleOption(std::string_view value);

}  // namespace halvorn
