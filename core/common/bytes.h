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
// reads whole, in more pieces, never smaller than 64 KiB (a file that claimed
// to be empty is not read a byte at a time). Its memory goes back to a few
// spares of the thread's own when it is done: the next file reads into pages
// already mapped instead of faulting in fresh ones, which costs more than the
// read itself.
class ReadBuffer {
public:
    ReadBuffer(std::int64_t expectedSize, std::size_t largest)
        : size_(std::clamp<std::size_t>(expectedSize < 0 ? largest : static_cast<std::size_t>(expectedSize) + 1,
                                        std::clamp<std::size_t>(largest, 1, kSmallest),
                                        std::max<std::size_t>(largest, 1))) {
        std::vector<Spare>& spares = spareBuffers();
        const auto fits =
            std::find_if(spares.begin(), spares.end(), [&](const Spare& spare) { return spare.capacity >= size_; });
        if (fits != spares.end()) {
            memory_ = std::move(*fits);
            spares.erase(fits);
        } else {
            memory_ = Spare{size_, std::make_unique_for_overwrite<std::uint8_t[]>(size_)};
        }
    }
    ~ReadBuffer() {
        std::vector<Spare>& spares = spareBuffers();
        spares.push_back(std::move(memory_));
        if (spares.size() > kMostSpares) {
            spares.erase(std::min_element(spares.begin(), spares.end(),
                                          [](const Spare& a, const Spare& b) { return a.capacity < b.capacity; }));
        }
    }
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    [[nodiscard]] std::uint8_t* data() { return memory_.data.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    struct Spare {
        std::size_t capacity = 0;
        std::unique_ptr<std::uint8_t[]> data;
    };
    static constexpr std::size_t kSmallest = 64 << 10;
    // Readers nest (a copy read back while its source is still open), hence more than one.
    static constexpr std::size_t kMostSpares = 3;
    static std::vector<Spare>& spareBuffers() {
        static thread_local std::vector<Spare> spares;
        return spares;
    }

    std::size_t size_;
    Spare memory_;
};

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace halvorn
