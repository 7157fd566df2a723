#pragma once
// The MIDI-only export action: genuine Standard MIDI Files copied as they are,
// every Kxx file run through the experimental decoder (with its two decode
// reports whether or not a MIDI file came out), one-song KSEQ files converted.
// It writes no SysEx, raw copies or disk images, and ends with the closing step.

#include "core/package/export_records.h"

namespace halvorn {

// A Kxx or KSEQ file that cannot be converted never stops the export; a failed
// write does (FileSystemError propagates). Two sources that map to the same
// output name both keep their files: the later one gets " (2)", " (3)", ...
// before the extension, on its MIDI file and its decode reports alike.
ExportResult exportMidiOnly(ExportRequest& request);

}  // namespace halvorn
