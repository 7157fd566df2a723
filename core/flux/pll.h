#pragma once
// Flux transition times to bit cells: a phase-locked clock that follows the
// drive's speed, as a floppy disk controller's data separator does.

#include "core/flux/tracks.h"

namespace halvorn {

// The cell width the track was most likely written with: of the usual MFM
// rates (250, 300 and 500 kbit/s), the one whose 2, 3 and 4 cell intervals
// cover most transitions, refined by the track's own timing. 0 for a track
// with no transitions.
double estimateCellNanoseconds(const FluxTrack& track);

// The cells of the track at about `cellNanoseconds` per cell, revolution
// starts carried over. A stretch without
// transitions is cut short: it holds no data.
CellTrack fluxToCells(const FluxTrack& track, double cellNanoseconds);

}  // namespace halvorn
