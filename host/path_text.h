#pragma once
// Paths crossing the host boundary as text: UTF-8 in, and on the way out any
// invalid UTF-8 (a name from an old disk) replaced by U+FFFD.

#include <filesystem>
#include <string>
#include <string_view>

namespace halvorn::host {

std::string pathToString(const std::filesystem::path& path);
std::filesystem::path pathFromText(std::string_view text);

}  // namespace halvorn::host
