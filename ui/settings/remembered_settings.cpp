#include "ui/settings/remembered_settings.h"

#include <algorithm>
#include <utility>

#include "core/common/iso_time.h"

namespace halvorn {
namespace {

// White space as a JavaScript trim() knows it: ASCII blanks and the Unicode
// space separators, line separators and the byte order mark.
bool isBlankCodePoint(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool hasNonBlank(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        char32_t c = lead;
        std::size_t length = 1;
        if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0) {
            length = 4;
            c = lead & 0x07;
        }
        // A truncated or broken sequence is a character, and not a blank one.
        if (length > text.size() - pos) return true;
        for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        if (!isBlankCodePoint(c)) return true;
        pos += length;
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

bool isUiScaleOption(std::string_view value) {
    return std::find(std::begin(kUiScaleOptions), std::end(kUiScaleOptions), value) != std::end(kUiScaleOptions);
}

std::string readUiScale(TextStore& store) {
    const std::optional<std::string> stored = store.readText(kUiScaleKey);
    if (stored && isUiScaleOption(*stored)) return *stored;
    store.writeText(kUiScaleKey, "fit");
    return "fit";
}

void storeUiScale(TextStore& store, std::string_view value) {
    store.writeText(kUiScaleKey, value);
}

}  // namespace halvorn
