#include "ui/text/text_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace halvorn {
namespace {

// Both languages list the same keys in the same groups and order.
constexpr TextEntry kEnglishRows[] = {
    {"lcd.title", "HALVORN"},
};

constexpr TextEntry kRussianRows[] = {
    {"lcd.title", "HALVORN"},
};

constexpr bool keyLess(const TextEntry& a, const TextEntry& b) {
    return a.key < b.key;
}

// Sorted once at compile time, so a lookup is a binary search and needs no
// start-up work or shared mutable state.
template <std::size_t N>
constexpr std::array<TextEntry, N> sortedByKey(const TextEntry (&rows)[N]) {
    std::array<TextEntry, N> sorted = std::to_array(rows);
    std::sort(sorted.begin(), sorted.end(), keyLess);
    return sorted;
}

constexpr auto kEnglishByKey = sortedByKey(kEnglishRows);
constexpr auto kRussianByKey = sortedByKey(kRussianRows);

template <std::size_t N>
constexpr bool keysAreUnique(const std::array<TextEntry, N>& sorted) {
    return std::adjacent_find(sorted.begin(), sorted.end(),
                              [](const TextEntry& a, const TextEntry& b) { return a.key == b.key; }) == sorted.end();
}

static_assert(keysAreUnique(kEnglishByKey), "a key appears twice in the English texts");
static_assert(keysAreUnique(kRussianByKey), "a key appears twice in the Russian texts");

bool isRussian(std::string_view language) {
    return language == kLanguageRussian;
}

// The text of `key`, or an empty view when the key is absent; an empty text
// counts as absent anyway.
std::string_view findText(std::span<const TextEntry> sorted, std::string_view key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), TextEntry{key, {}}, keyLess);
    if (it == sorted.end() || it->key != key) return {};
    return it->text;
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    std::size_t from = 0;
    while ((from = text.find(placeholder, from)) != std::string::npos) {
        text.replace(from, placeholder.size(), value);
        // Resume after the inserted value so a value holding its own placeholder
        // is not expanded again.
        from += value.size();
    }
}

}  // namespace

std::string lookupText(std::string_view language, std::string_view key, const TextValues& values) {
    std::string_view found;
    if (isRussian(language)) found = findText(kRussianByKey, key);
    if (found.empty()) found = findText(kEnglishByKey, key);
    if (found.empty()) found = key;

    std::string text(found);
    for (const TextValue& value : values) {
        replaceAll(text, "{" + value.name + "}", value.value);
    }
    return text;
}

std::span<const TextEntry> textEntries(std::string_view language) {
    if (isRussian(language)) return kRussianRows;
    return kEnglishRows;
}

bool hasTextKey(std::string_view key) {
    return std::binary_search(kEnglishByKey.begin(), kEnglishByKey.end(), TextEntry{key, {}}, keyLess);
}

}  // namespace halvorn
