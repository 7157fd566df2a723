#pragma once

// Which interface language to use, and remembering the user's choice.

#include <optional>
#include <string>
#include <string_view>

#include "ui/text/text_store.h"

namespace halvorn {

inline constexpr std::string_view kLanguageSettingKey = "halvorn.language";

// A stored "en" or "ru" wins; anything else counts as nothing stored. Then the
// system language tag decides: Russian when it begins with "ru" in any case,
// English otherwise (an empty tag included).
[[nodiscard]] std::string resolveLanguage(std::string_view systemLanguageTag,
                                          std::optional<std::string_view> storedValue);

// resolveLanguage of the stored choice. A bad stored value is left as it is.
[[nodiscard]] std::string readLanguage(const TextStore& store, std::string_view systemLanguageTag);

// Stores the choice; a language other than "en" and "ru" is stored as "en", the
// language the text table shows for it.
void storeLanguage(TextStore& store, std::string_view language);

}  // namespace halvorn
