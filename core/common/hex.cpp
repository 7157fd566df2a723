#include "core/common/hex.h"

#include <algorithm>

namespace halvorn {

std::string formatHexBytes(ByteView bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t n = std::min(count, bytes.size());
    std::string text;
    if (n == 0) return text;
    text.resize(n * 3 - 1, ' ');
    char* out = text.data();
    for (std::size_t i = 0; i < n; ++i, out += 3) {
        out[0] = kDigits[bytes[i] >> 4];
        out[1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace halvorn
