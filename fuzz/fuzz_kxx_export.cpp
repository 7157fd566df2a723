// Fuzzes the whole Kxx decode of the MIDI export on files as large as a disk
// holds: the input, repeated to 2 MiB, stands for a hostile or unlucky file
// made of one pattern (an event in every byte or few is the decoder's worst
// case). The decode must finish within the run's memory limit and timeout and
// give one of its statuses; a MIDI file it gives must be valid.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/midi/kxx_export.h"
#include "core/midi/smf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    constexpr std::size_t kFileBytes = std::size_t{2} << 20;
    halvorn::Bytes file;
    file.reserve(kFileBytes);
    while (file.size() < kFileBytes) file.insert(file.end(), data, data + std::min(size, kFileBytes - file.size()));

    const halvorn::KxxDecodeResult result = halvorn::decodeKxxForExport(file, "FUZZ.K01");
    const std::string& status = result.status;
    if (status != "success" && status != "low_confidence" && status != "failed") __builtin_trap();
    if (result.notesDecoded && *result.notesDecoded > static_cast<std::int64_t>(halvorn::kMaxDecodedEvents))
        __builtin_trap();
    if (status == "success" && (!result.midiBytes || !halvorn::checkStandardMidiFile(*result.midiBytes).valid))
        __builtin_trap();
    if (status != "success" && result.midiBytes) __builtin_trap();
    if (result.debugText.empty() || !result.debugJson.is_object()) __builtin_trap();
    return 0;
}
