#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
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

// A buffer for reading a file in pieces: left uninitialised (the reads fill
// it), and no larger than the file is expected to be, plus one byte so the
// read that finds the end needs no second call; a file that grew since still
// reads whole, in more pieces.
class ReadBuffer {
public:
    ReadBuffer(std::int64_t expectedSize, std::size_t largest)
        : size_(std::clamp<std::size_t>(expectedSize < 0 ? largest : static_cast<std::size_t>(expectedSize) + 1, 1,
                                        std::max<std::size_t>(largest, 1))),
          data_(std::make_unique_for_overwrite<std::uint8_t[]>(size_)) {}

    [[nodiscard]] std::uint8_t* data() { return data_.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> data_;
};

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace halvorn
