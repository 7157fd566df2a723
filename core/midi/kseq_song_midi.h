#pragma once
// The Standard MIDI File of a decoded song: format 1 at 96 ticks per quarter,
// a conductor track with the song name, tempo map and time signatures, then one
// track per exported sequencer track on its channel, named after it.

#include "core/common/bytes.h"
#include "core/midi/kseq_song.h"

namespace halvorn {

// Throws std::invalid_argument when an event cannot be written (a tick beyond
// the variable-length limit); the decoder's caps keep a decoded song far below.
Bytes writeSongMidi(const KseqSong& song);

// "Track 3", or "Pattern track" for the pattern chain's track.
std::string songTrackName(const KseqSongTrack& track);

}  // namespace halvorn
