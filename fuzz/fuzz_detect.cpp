// Fuzzes file type detection and the signature text, and checks that the
// streamed scan gives the record the whole-content scan gives.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/intake/detection.h"
#include "core/intake/file_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks a name (and a chunk size), the rest is the content.
    static const char* const kNames[] = {"SONG.T01", "A.MID", "B.SYX", "C.X01", "D.K07", "E.m12", "F.J01",
                                         "G.IMG",    "H.BIN", "I.t99", "J.T1",  "K.TXT", "L",     "M."};
    const std::uint8_t selector = size > 0 ? data[0] : 0;
    const std::string name = kNames[selector % (sizeof kNames / sizeof kNames[0])];
    const halvorn::ByteView content = size > 0 ? halvorn::ByteView(data + 1, size - 1) : halvorn::ByteView();

    const halvorn::Detection detection = halvorn::detectFileType(name, content);
    if (detection.type.empty() || detection.notes.size() != 1) __builtin_trap();
    const std::string signature = halvorn::signatureText(content.first(std::min<std::size_t>(content.size(), 512)));
    if (signature.empty()) __builtin_trap();

    const halvorn::FileFacts facts{name, "Disk/" + name, static_cast<std::int64_t>(content.size()), 1};
    const halvorn::ScannedFile whole = halvorn::scanFileContent(facts, content);
    halvorn::FileScanner scanner(facts);
    const std::size_t chunk = 1 + selector / 16;
    for (std::size_t at = 0; at < content.size(); at += chunk) {
        scanner.update(content.subspan(at, std::min(chunk, content.size() - at)));
    }
    if (halvorn::toJson(scanner.finish()) != halvorn::toJson(whole)) __builtin_trap();
    return 0;
}
