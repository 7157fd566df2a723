#pragma once
// The voice SysEx export action: every SY1 voice bank of the source becomes one
// TG77-safe voice bank in the package, with its manifest and debug files, and
// the package is closed with the reports, session log and package manifest.

#include "core/package/export_records.h"

namespace halvorn {

// Writes, per voice bank, the debug JSON, the debug text, then (success or
// partial only) the bank and its manifest. A failed write or read stops the
// action with FileSystemError; files already written stay and the package is not
// closed.
ExportResult exportVoiceSysex(ExportRequest& request);

}  // namespace halvorn
