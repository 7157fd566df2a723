#pragma once
// The back-up action: every source file copied untouched into original_files/,
// the disk image also into image/ on request, then the closing step.

#include "core/package/export_records.h"

namespace halvorn {

// Each copy is streamed from the source and verified afterwards: the SHA-256 of
// what was written must equal the SHA-256 of the source read just before. A
// failed or mismatching copy is counted and described in the messages and the
// action goes on; only a failure of the closing step propagates.
ExportResult backUpFiles(ExportRequest& request);

}  // namespace halvorn
