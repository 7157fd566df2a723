#pragma once
// The hex preview form used across reports and previews: two upper-case digits
// per byte, one blank between bytes.

#include <cstddef>
#include <string>

#include "core/common/bytes.h"

namespace halvorn {

// The first `count` bytes (fewer when there are fewer); empty text for no bytes.
std::string formatHexBytes(ByteView bytes, std::size_t count);

}  // namespace halvorn
