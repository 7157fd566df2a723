// Fuzzes the voice bank conversion with synthetic SY1 files built from the
// input: a header, the 64 slot mode bytes, the file length and a byte pattern
// tiled over the voice data, so that whole banks come out; the checks are
// those of fuzz_voice_checks.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_voice_checks.h"

namespace {

using halvorn::fuzz::slotOffset;

halvorn::Bytes buildFile(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t flags = size > 0 ? data[0] : 0;
    std::size_t length = 65024 + (flags >> 6);
    if ((flags & 0x10) != 0 && size > 66) {
        // A file cut somewhere inside the voice area (or before it).
        length = (static_cast<std::size_t>(data[65]) << 8 | data[66]) % 65100;
    }
    halvorn::Bytes file(length, 0x7F);
    const std::size_t patternStart = std::min<std::size_t>(size, 67);
    if (size > patternStart) {
        for (std::size_t i = 0; i < length; ++i) file[i] = data[patternStart + i % (size - patternStart)];
    }
    static const std::string headers[] = {"SY1 ALL", "SY1 SYNALL", "SY1 SYNAL", "SY1 AL"};
    const std::string& header = headers[(flags >> 2) & 3];
    std::copy_n(header.begin(), std::min(header.size(), length), file.begin());
    for (int slot = 0; slot < 64; ++slot) {
        const std::size_t at = 1 + static_cast<std::size_t>(slot);
        if (at >= size || slotOffset(slot) >= length) continue;
        // Mostly table modes, so that whole banks come out; raw bytes now and then.
        file[slotOffset(slot)] = (flags & 0x20) != 0 ? data[at] : static_cast<std::uint8_t>(data[at] % 12);
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    halvorn::fuzz::checkVoiceBank(buildFile(data, size));
    return 0;
}
