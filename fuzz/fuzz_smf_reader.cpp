// Fuzzes the reader of outside MIDI files that compare-midi uses: any input
// either reads or is refused with a reason, never reads out of bounds, and a
// file that reads compares with itself as fully agreeing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/midi/midi_compare.h"
#include "core/midi/smf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::SmfContent content = halvorn::readStandardMidiFile(halvorn::ByteView(data, size));
    if (content.error) {
        if (!content.notes.empty() || content.ticksPerQuarter != 0) std::abort();
        return 0;
    }
    if (content.ticksPerQuarter <= 0) std::abort();
    for (const auto& note : content.notes) {
        if (note.length < 0 || note.channel < 0 || note.channel > 15 || note.key < 0 || note.key > 127) std::abort();
    }
    // Comparing costs time per channel pair; the fuzzer's inputs stay small.
    if (content.notes.size() <= 4096) {
        const halvorn::MidiComparison same = halvorn::compareMidi(content, content, 0);
        if (!same.agrees() || same.agreeing != static_cast<std::int64_t>(content.notes.size())) std::abort();
    }
    return 0;
}
