/*
 * Settles the interface language as "en" or "ru": a stored choice is checked against the two known
 * codes, and the system tag decides when that check fails.
 */
#include "ui/text/language.h"

#include <cctype>

#include "ui/text/text_table.h"

namespace halvorn {
namespace {

bool isKnownLanguage(std::string_view value) {
    return value == kLanguageEnglish || value == kLanguageRussian;
}

char asciiLower(char c) {
    // std::tolower has no defined result for a negative char, so the byte goes through unsigned
    // char first.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string resolveLanguage(std::string_view systemLanguageTag, std::optional<std::string_view> storedValue) {
    if (storedValue && isKnownLanguage(*storedValue)) return std::string(*storedValue);
    // Two letters decide, so "RU-ru" and "rus" both give Russian; the size test keeps shorter tags
    // from being indexed.
    bool russian = systemLanguageTag.size() >= 2 && asciiLower(systemLanguageTag[0]) == 'r' &&
                   asciiLower(systemLanguageTag[1]) == 'u';
    return std::string(russian ? kLanguageRussian : kLanguageEnglish);
}

std::string readLanguage(const TextStore& store, std::string_view systemLanguageTag) {
    std::optional<std::string> stored = store.readText(kLanguageSettingKey);
    if (!stored) return resolveLanguage(systemLanguageTag, std::nullopt);
    return resolveLanguage(systemLanguageTag, std::string_view(*stored));
}

void storeLanguage(TextStore& store, std::string_view language) {
    store.writeText(kLanguageSettingKey, isKnownLanguage(language) ? language : kLanguageEnglish);
}

}  // namespace halvorn
