#pragma once

// The bilingual interface texts ("en" and "ru") and their lookup. Plain C++ so the
// command-line tool writes the same log lines as the application.

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

inline constexpr std::string_view kLanguageEnglish = "en";
inline constexpr std::string_view kLanguageRussian = "ru";

// One {name} placeholder and the text put in its place. Integers are written in
// decimal without grouping.
struct TextValue {
    std::string name;
    std::string value;

    TextValue(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}
    TextValue(std::string name, std::string_view value) : name(std::move(name)), value(value) {}
    TextValue(std::string name, const char* value) : name(std::move(name)), value(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TextValue(std::string name, T value)
        : name(std::move(name)), value(std::to_string(value)) {}
};

// Applied in order; see lookupText.
using TextValues = std::vector<TextValue>;

struct TextEntry {
    std::string_view key;
    std::string_view text;
};

// The text of `key` in `language` ("en" when the language is neither "en" nor "ru"),
// falling back to the English text and then to the key itself when a text is
// missing or empty. Then every "{name}" of each value, in the given order, is
// replaced by its value; placeholders without a value stay as they are.
[[nodiscard]] std::string lookupText(std::string_view language, std::string_view key, const TextValues& values = {});

// lookupText with the language fixed: each window holds one and hands it to its panels.
class TranslateUi {
public:
    explicit TranslateUi(std::string language = std::string(kLanguageEnglish)) : language_(std::move(language)) {}

    [[nodiscard]] const std::string& language() const { return language_; }
    [[nodiscard]] std::string operator()(std::string_view key, const TextValues& values = {}) const {
        return lookupText(language_, key, values);
    }

private:
    std::string language_;
};

// Every row of one language, in table order ("en" for an unknown language).
[[nodiscard]] std::span<const TextEntry> textEntries(std::string_view language);

// Whether `key` is a row of the table.
[[nodiscard]] bool hasTextKey(std::string_view key);

namespace detail {

// lookupText over given tables, each sorted by key; lets tests reach the fallbacks
// for empty texts, which the real table does not have.
[[nodiscard]] std::string lookupTextIn(std::span<const TextEntry> englishByKey, std::span<const TextEntry> russianByKey,
                                       std::string_view language, std::string_view key, const TextValues& values);

}  // namespace detail

}  // namespace halvorn
