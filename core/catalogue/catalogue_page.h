#pragma once
// The catalogue page: a template (a whole HTML file) with the catalogue's
// records put in where it asks for them, so the page needs nothing but itself
// and the package files it links.

#include <string>
#include <string_view>

#include "core/common/json.h"

namespace halvorn {

// Where the template takes the records: a JavaScript value.
inline constexpr std::string_view kCatalogueDataMarker = "/*HALVORN_CATALOGUE_DATA*/null";

// The template with its marker replaced by `data` as JSON, written so that no
// name from a disk can end the script it stands in ("<", ">" and "&" escaped).
// A template without the marker comes back as it is.
std::string fillCataloguePage(std::string_view pageTemplate, const Json& data);

}  // namespace halvorn
