#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A run of bytes inside a larger whole (a file's clusters inside a disk image).
struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace halvorn
