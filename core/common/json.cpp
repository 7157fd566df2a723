/*
 * Serialises Json trees through the library's dump, where an indent of -1 means one line.
 */
#include "core/common/json.h"

namespace halvorn {

std::string dumpJson(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string dumpJsonCompact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace halvorn
