#pragma once
// The one way the program turns a record tree into JSON text.

#include <nlohmann/json.hpp>
#include <string>

namespace halvorn {

using Json = nlohmann::ordered_json;

// Indented by two spaces; invalid UTF-8 (a file name from an old disk, say) is
// replaced with U+FFFD instead of throwing.
std::string dumpJson(const Json& value);

// One line, same replacement rule; for logs and the CLI's compact output.
std::string dumpJsonCompact(const Json& value);

}  // namespace halvorn
