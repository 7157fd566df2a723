#pragma once
// Text put inside the SVG pictures a package holds (piano rolls, disk maps).

#include <string>
#include <string_view>

namespace halvorn {

// `text` with &, <, > and " written as entities, for an element or an attribute.
std::string escapeXml(std::string_view text);

}  // namespace halvorn
