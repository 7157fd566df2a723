// Invariants of the package name sanitisers for any input bytes: a segment is
// never empty, never "." or "..", and holds no separator or control character;
// a stem is never empty, has no separator and at most 80 characters; a package
// path never climbs out of the package.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/package/package_naming.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool hasSeparator(std::string_view text) {
    return text.find_first_of("/\\") != std::string_view::npos;
}

std::size_t countCharacters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

void checkSegment(const std::string& segment) {
    check(!segment.empty());
    check(segment != "." && segment != "..");
    check(!hasSeparator(segment));
    for (unsigned char byte : segment) check(byte >= 0x20);
    check(segment.front() != '.' && segment.front() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    checkSegment(halvorn::sanitizePathSegment(input));
    // Sanitising is stable: a clean name stays as it is.
    const std::string once = halvorn::sanitizePathSegment(input);
    check(halvorn::sanitizePathSegment(once) == once);

    for (const auto& segment : halvorn::splitPackagePath(input)) checkSegment(segment);

    const std::string stem = halvorn::sanitizeOutputStem(input);
    check(!stem.empty() && stem != "." && stem != "..");
    check(!hasSeparator(stem));
    check(countCharacters(stem) <= 80);

    const std::string base = halvorn::baseName(input);
    check(!base.empty() && !hasSeparator(base));

    const std::string full = halvorn::packageFilePath("/pkg", input);
    check(full.rfind("/pkg/", 0) == 0);
    check(full.find("/../") == std::string::npos && full.find("/./") == std::string::npos);
    return 0;
}
