/*
 * Keeps the output folder and the UI scale as texts in a TextStore. Nothing is cached: each read
 * goes back to the store and checks what it finds. Bad values are treated differently, as
 * readOutputFolder only reports none while readUiScale writes its default back.
 */
#include "ui/settings/remembered_settings.h"

#include <algorithm>
#include <utility>

#include "core/common/iso_time.h"
#include "core/common/utf8.h"

namespace halvorn {
namespace {

bool hasNonBlank(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char ch = decodeUtf8At(text, pos);
        // A broken sequence is a character, and not a blank one.
        if (!ch.valid || !isUnicodeWhiteSpace(ch.codePoint)) return true;
        // Moves by whole characters; a one-byte step would land inside a multi-byte space, which
        // would then count as broken and so as non-blank.
        pos += ch.length;
    }
    return false;
}

}  // namespace

Json toJson(const RememberedOutputFolder& folder) {
    Json json = Json::object();
    json["label"] = folder.label;
    json["savedAt"] = folder.savedAt;
    return json;
}

std::optional<RememberedOutputFolder> readOutputFolder(const TextStore& store) {
    std::optional<std::string> text = store.readText(kOutputFolderKey);
    // Only an absent newer key leads here; one that is present but unusable gives none, without
    // trying the older key.
    if (!text) text = store.readText(kLegacyOutputFolderKey);
    if (!text) return std::nullopt;

    const Json parsed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    const auto label = parsed.find("label");
    if (label == parsed.end() || !label->is_string()) return std::nullopt;
    const auto& labelText = label->get_ref<const std::string&>();
    if (!hasNonBlank(labelText)) return std::nullopt;

    const auto savedAt = parsed.find("savedAt");
    return RememberedOutputFolder{
        labelText, savedAt != parsed.end() && savedAt->is_string() ? savedAt->get<std::string>() : std::string()};
}

RememberedOutputFolder rememberOutputFolder(TextStore& store, std::string label, std::int64_t nowMs) {
    RememberedOutputFolder folder{std::move(label), isoUtcFromMillis(nowMs)};
    store.writeText(kOutputFolderKey, dumpJsonCompact(toJson(folder)));
    return folder;
}

// Compares the text, not the number: "1.0" is not an option although "1" is.
bool isUiScaleOption(std::string_view value) {
    return std::find(std::begin(kUiScaleOptions), std::end(kUiScaleOptions), value) != std::end(kUiScaleOptions);
}

std::string readUiScale(TextStore& store) {
    const std::optional<std::string> stored = store.readText(kUiScaleKey);
    if (stored && isUiScaleOption(*stored)) return *stored;
    // Also runs when nothing was stored yet. Through a SettingsView this is an ordinary write, so
    // other windows are told of it.
    store.writeText(kUiScaleKey, "fit");
    return "fit";
}

void storeUiScale(TextStore& store, std::string_view value) {
    store.writeText(kUiScaleKey, value);
}

}  // namespace halvorn
