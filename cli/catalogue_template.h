#pragma once
// The catalogue page's template, assets/catalogue/index.html, built into the tool.

#include <string_view>

namespace halvorn::cli {

std::string_view catalogueTemplate();

}  // namespace halvorn::cli
