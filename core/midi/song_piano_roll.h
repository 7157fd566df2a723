#pragma once
// A piano-roll picture of a decoded song as a self-contained SVG that any
// browser opens: one lane per exported track, bar and beat lines, and every
// note as a bar whose colour follows its velocity (blue soft, red hard).

#include <string>

#include "core/midi/kseq_song.h"

namespace halvorn {

// Pictures stay a size a browser opens without trouble: a long song is drawn
// narrower per quarter note, and at most this many notes are drawn (the rest
// are counted in the picture's caption).
inline constexpr std::size_t kPianoRollMaxNotes = 50'000;

std::string renderPianoRollSvg(const KseqSong& song);

}  // namespace halvorn
