#pragma once
// A reader of Standard MIDI Files from anywhere (a recording of the
// instrument's playback, an old export): the notes with their lengths, the
// tempo map and the meters. It reads untrusted bytes: every read is checked,
// and a file it cannot read comes back with the reason instead of a throw.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn {

struct SmfNote {
    int track = 0;    // 0-based chunk number
    int channel = 0;  // 0-based
    int key = 0;
    int velocity = 0;
    std::int64_t tick = 0;
    std::int64_t length = 0;
};

struct SmfTempo {
    std::int64_t tick = 0;
    std::int64_t microsPerQuarter = 500'000;
};

struct SmfMeter {
    std::int64_t tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct SmfContent {
    std::optional<std::string> error;  // set when the file could not be read; nothing else is then
    int format = 0;
    int ticksPerQuarter = 0;
    std::vector<SmfNote> notes;      // by tick, then channel and key
    std::vector<SmfTempo> tempos;    // by tick, as written
    std::vector<SmfMeter> meters;    // by tick, as written
    std::int64_t unendedNotes = 0;   // struck and never released; ended at their track's end
    std::int64_t strayReleases = 0;  // releases of keys that were not sounding
};

// At most this many notes are read; a larger file is refused.
inline constexpr std::size_t kSmfMaxNotes = 2'000'000;

SmfContent readStandardMidiFile(ByteView bytes);

}  // namespace halvorn
